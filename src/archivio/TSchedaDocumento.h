#pragma once
// What the archive knows of one document file: where it is, whether it
// could be read, and what a person looks it up by (reference, client,
// address, town, dates, firm, kind of work and use, sections, standards),
// with the text of every field for the full-text search.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct TIstantaneaDocumento;

struct TSchedaDocumento
{
    // The states a file has in the archive, as lists and attesta-cli show them.
    static const QString Leggibile;  // "leggibile"
    static const QString Danneggiato; // "danneggiato": could not be read at all
    static const QString InParte;    // "in parte": some tables could not be read
    static const QString NonTrovato; // "non trovato": gone since it was indexed

    // Section keys (column "sezioni" holds them between "|").
    static const QStringList ChiaviSezioni; // conformita, rispondenza, materiali, quadri, relazioni, collegati
    static QString NomeSezione(const QString& chiave); // "Dichiarazione di conformità", ...

    QString file;   // absolute path on this computer
    QString chiave; // the path as the database keys it (relative to the root when there is one)
    qint64 dimensione = 0;
    qint64 modificato = 0; // ms since the epoch
    QString sha256;        // hex
    QString stato = Leggibile;
    QStringList messaggi; // what the open said

    QString riferimento, committente, indirizzo, comune, provincia;
    QDate data;         // the latest declaration date
    QList<QDate> date;  // every declaration date
    QString ditta, partitaIva;
    QString tipo, uso;  // kinds of work and uses, joined by ", "
    QStringList sezioni; // keys
    int quadri = 0, gruppiRelazione = 0, fileCollegati = 0;
    QStringList gruppi; // the letters of the report groups that have lines ("A", "E")
    QString norme;
    QString testo; // normalised text of every field (index only)
    // The same for what describes the installation itself: every field but
    // the report groups of deadlines, maintenance and the installer's own
    // safety plan (D, E, H), whose standard texts name places of every kind.
    QString testoImpianto;

    QString Cartella() const;
};

// Fills the fields of `scheda` from a document's values.
void RiempiScheda(TSchedaDocumento& scheda, const TIstantaneaDocumento& foto);

// Reads the file with the document reader, read-only: it writes no document,
// lock or backup, and no installer default. A file that cannot be read at
// all comes back as "danneggiato" with its message.
TSchedaDocumento LeggiScheda(const QString& percorso);
