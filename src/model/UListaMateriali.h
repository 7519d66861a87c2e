#pragma once
// Material lists from files: a CSV (UTF-8 or Windows-1252, comma or
// semicolon, detected) or an Excel 97-2003 workbook (.xls, first sheet)
// whose first row names the columns. A heading matches a field of
// TArticoliNota without regard to case, or one of the common Italian
// headings ("Tipologia" for Genere, "Costruttore" for Marca, "Codice" for
// Modello). Other columns are listed, never guessed.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class TTabella;

struct TListaMateriali
{
    struct TColonna
    {
        QString intestazione; // as the file writes it
        QString campo;        // the TArticoliNota field it fills
    };
    QVector<TColonna> colonne;      // recognised, in file order
    QStringList colonneSconosciute; // headings that match no field
    int righe = 0;                  // articles read
    int righeSenzaMarca = 0;        // of which without a make: the completion drops them
};

// Reads the list into `articoli`, which gets the fields of TArticoliNota and
// one record per non-empty row. Raises EErrore with an Italian message on a
// file it cannot read or without any recognised column.
TListaMateriali LeggiListaMateriali(const QString& percorso, TTabella& articoli);
// The same for CSV text already in memory; `nome` names it in messages.
TListaMateriali LeggiListaMaterialiCsv(const QByteArray& testo, const QString& nome, TTabella& articoli);

// The TArticoliNota field a heading names; empty when none.
QString CampoPerIntestazione(const QString& intestazione);
