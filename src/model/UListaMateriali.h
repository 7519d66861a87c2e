#pragma once
// Material lists from files: a CSV (UTF-8 with or without BOM, UTF-16 with
// BOM, or Windows-1252; comma, semicolon or tab, detected) or an Excel
// 97-2003 workbook (.xls, first sheet) whose first non-empty row names the
// columns. Every data row becomes one article: a row is never dropped. Its
// kind is looked up in the Generi catalog by code or by description; a row
// whose kind is not found is kept and marked as to be chosen.
//
// Three steps, so that the preview can show (and the user correct) what
// will happen before anything changes: LeggiListaMateriali reads the file
// and proposes a destination for each column; PreparaArticoli builds the
// articles; AggiungiArticoli adds them to the document.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class TDati;
class TTabella;

// The destination of a column that fills both marks: "CE IMQ", "CE, IMQ".
inline const QString kCampoMarchi = QStringLiteral("Marchi");

struct TListaMateriali
{
    struct TColonna
    {
        int indice = 0;           // position in the file's rows, from 0
        QString intestazione;     // as the file writes it, "colonna N" when empty
        QString campo;            // TArticoliNota field it fills, kCampoMarchi, empty: not imported
        bool riconosciuta = false; // the heading is a known one (Q.tà, Prezzo: known and not imported)
    };
    QString file;
    QVector<TColonna> colonne;    // every column of the file, in file order
    QVector<QStringList> righe;   // the data rows, empty rows left out
    QVector<int> numeri;          // the file's row number of each data row (1 = first row)

    QStringList Riconosciute() const; // headings of the imported columns
    QStringList Ignorate() const;     // headings of the others (with data)
};

// Raises EErrore with an Italian message naming the file: unreadable,
// empty, beyond the bounds of UCSVFormat.h, or without any known column.
// `RigheXls` is the one place where a workbook's cells are read.
TListaMateriali LeggiListaMateriali(const QString& percorso);
// The same for CSV text already in memory; `nome` names it in messages.
TListaMateriali LeggiListaMaterialiCsv(const QByteArray& testo, const QString& nome);
QVector<QStringList> RigheXls(const QString& percorso);

// Lower case, without accents, punctuation and symbols, single blanks:
// "Q.tà" and "q ta", "Prezzo unitario €" and "prezzo unitario" are equal.
QString TestoNormalizzato(const QString& testo);

// The TArticoliNota field a heading names (kCampoMarchi for "Marchi"); empty
// when none. `riconosciuta` tells a known heading that is not imported
// (quantities, prices) from an unknown one.
QString CampoPerIntestazione(const QString& intestazione, bool* riconosciuta = nullptr);

struct TArticoliPreparati
{
    int righe = 0;             // data rows of the file, one article each
    QVector<int> daScegliere;  // file row numbers whose kind was not found
    QVector<int> numeri;       // for each article of `articoli`, its file row
    QStringList testiFile;     // for each article, the kind as the file wrote it
};

// Fills `articoli` (fields of TArticoliNota) with one article per data row,
// in file order. A row whose kind (the Genere column, else the Descrizione
// column) matches a kind of `generi` (columns A to F, as in Generi) gets its
// code in Genere and is completed from the catalog as the host import does:
// marks ("X" keeps the file's), description, standards, other references,
// and one more article, after all the rows, per further catalog row of the
// kind. Any other row keeps what the file says; the file's kind text goes
// to Descrizione when that is empty, else to Altri.
TArticoliPreparati PreparaArticoli(const TListaMateriali& lista, TTabella& generi, TTabella& articoli);

// The catalog kind that `testo` names, or an empty text: by code or
// description exactly, then without case, accents and punctuation, then the
// description all of whose words the text holds, then the single
// description that holds the most of the text's leading words.
QString GenereDi(TTabella& generi, const QString& testo);

// Adds the prepared articles at the end of TArticoliNota, or replaces the
// list with them (`sostituisci`), in one step; the grid is redrawn once.
// Returns the number of articles added.
int AggiungiArticoli(TDati& documento, TTabella& articoli, bool sostituisci);
