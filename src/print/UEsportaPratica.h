#pragma once
// The export of a document for the public offices' portals: one PDF/A-1b
// file per document of the paperwork, laid out by the print engine from the
// pages of one copy, the linked files under their own names, and
// "indice.txt" with the SHA-256 of every file. With a signature function
// every file is written signed, as "NAME.p7m", and no unsigned copy is left.
#include "print/UPreparaStampa.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TDati;

struct TOpzioniEsportazione
{
    QString Cartella;
    QString Copia = QStringLiteral("SUAP"); // recipient written on the copy; empty: none
    // Returns the signed form of a file's bytes; empty: the files are not signed.
    std::function<QByteArray(const QByteArray& contenuto)> Firma;
};

struct TFileEsportato
{
    QString Nome;   // as written in the folder
    int Pagine = 0; // pages of the document (0 for a linked file that is not a readable PDF)
    QString Sha256; // of the written file, lowercase hex
    bool Collegato = false;
};

struct TEsitoEsportazione
{
    QVector<TFileEsportato> File; // in the order of indice.txt
    QStringList Avvisi;           // linked files exported as they are
};

inline const QString kNomeIndice = QStringLiteral("indice.txt");

// Writes the export as the folder opzioni.Cartella (created when missing).
// The files are made in a hidden folder beside it, which replaces the folder
// in one step only when all are ready (see TCartellaAtomica): a failure (a
// wrong PIN, a full disk) or a kill leaves the export before whole. A folder
// that holds anything besides an earlier export is not replaced. Raises
// EErrore.
TEsitoEsportazione EsportaPratica(TDati& dati, const TOpzioniEsportazione& opzioni,
                                  const TMostraMessaggio& messaggio = {});

// True when the bytes are a PDF that declares PDF/A conformance in its XMP metadata.
bool EPdfA(const QByteArray& contenuto);
// A name usable as a file name on every desktop system.
QString NomeFileSicuro(QString nome);
