#pragma once
// The report layout as read from the template file (docs/modello-report.md).
#include "print/TPrimitiva.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

enum class TTipoElemento {
    Testo, Dato, Memo, Ricco, Casella, Linea, Rettangolo, Cornice, Immagine, NumeroPagina, TotalePagine
};

struct TElemento
{
    TTipoElemento Tipo = TTipoElemento::Testo;
    QString Nome;
    double X = 0, Y = 0, W = 0, H = 0;
    bool HaW = false, HaH = false;
    TCarattere Carattere;
    TAllineamento Allinea = TAllineamento::Sinistra;
    bool ACapo = false;
    bool Sottolinea = false; // rule along the bottom edge of the box
    bool Cresce = false;     // memo and rich text: grows and continues
    QColor Colore = Qt::black;
    QColor Riempimento, Bordo;
    double Spessore = 0.75;
    QString Testo;                     // fixed text
    QString Sorgente, Campo, Variabile; // data elements
    QByteArray Rtf;                    // fixed rich text (Windows-1252 bytes)
    QString BooleanTrue = QStringLiteral("True"), BooleanFalse = QStringLiteral("False");
    TStileCasella Stile = TStileCasella::SpuntaEQuadrato;
    bool Adatta = true;
    QImage Immagine; // set by the program (signatures)
};

struct TBanda
{
    bool Presente = false;
    double Altezza = 0;
    bool Ripeti = false; // group header: again on every page of the group
    std::vector<TElemento> Elementi;
};

struct TGruppo
{
    bool Presente = false;
    QString Campo;
    bool NuovaPagina = true;
    bool Outline = false;
    TBanda Testata, Piede;
};

struct TSezione
{
    QString Nome, Outline, Pipeline;
    bool Visibile = true;
    bool SaltaSeVuota = false;
    TBanda TestataPagina, PiedePagina, Testata, Dettaglio, Piede;
    TGruppo Gruppo;
    std::vector<TSezione> Figli;
};

struct TModelloReport
{
    QString Nome;
    TCarattere Base;
    std::vector<TSezione> Sezioni;

    // Raises EErrore naming the file and the place of the fault.
    static std::unique_ptr<TModelloReport> Leggi(const QByteArray& xml, const QString& nomeFile);

    TSezione* TrovaSezione(const QString& nome);
    // Every element with that name, in every band.
    std::vector<TElemento*> TrovaElementi(const QString& nome);
};
