#pragma once
// The print run of a document: sections chosen from the document, one full
// report per copy followed by the linked files, all pieces joined into
// "QUARVOATTESTA.PDF" in the temporary folder, pieces removed afterwards.
// Nothing here asks the user anything: the caller passes what to show.
#include "print/TPrimitiva.h"
#include "print/UPreparaStampa.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

class TDati;
class TReport;

// The recipients of the options dialog, in the order in which their copies print.
const QStringList& DestinatariCopie();

// "QUARVOATTESTA.PDF" in the temporary folder.
QString PercorsoDocumentoUnito();

struct TPezzo
{
    QString Percorso;
    QString FileCollegato; // name of the linked file it holds; empty for a report copy
    // The pages of the file that make this piece (0-based, in order); empty:
    // all. The copies of one print share one report file, each its pages.
    QVector<int> Pagine = {};
};

// Joins the pieces in order into `uscita` (the first piece is the base, so its
// metadata and output intent are kept). A page that several pieces take is
// written once and shown wherever they take it. Raises EErrore naming the
// piece that is not a readable PDF; `uscita` is not left behind then.
void UnisciPdf(const QVector<TPezzo>& pezzi, const QString& uscita);

struct TEventiStampa
{
    TMostraMessaggio Messaggio;                            // information messages
    std::function<void(const QString& documento)> Mostra; // shows the joined document, returns when done
};

class TStampa
{
public:
    TStampa(TDati& dati, TEventiStampa eventi);
    ~TStampa();
    TStampa(const TStampa&) = delete;
    TStampa& operator=(const TStampa&) = delete;

    // Prints the document for the given recipients (captions of
    // DestinatariCopie, in any order; none gives one unlabelled copy), joins
    // the pieces, shows the result and removes the pieces. Returns the path
    // of the joined document. Raises EErrore; the pieces never stay behind.
    QString Esegui(const QStringList& copie);

    // One copy: the print tables, the report run, then the linked files.
    void StampaCopia(const QString& copiaPer);
    // Several copies from one layout in one report file, each followed by
    // the linked files; they differ only in the recipient ("Copia per").
    void StampaCopie(const QStringList& copiePer);

    // The pages of one copy exactly as Esegui prints them, without writing
    // anything (the export splits them into one file per document).
    TImpaginato ImpaginaCopia(const QString& copiaPer);
    // The unlabelled copy laid out once, only to measure it ("Controlla").
    TImpaginato MisuraCopia();

    const QVector<TPezzo>& Pezzi() const { return m_pezzi; }
    // Hands the pieces over to the caller, who removes them (for example when
    // a viewer started from Mostra ends); this run then leaves them alone.
    QVector<TPezzo> CediPezzi() { return std::exchange(m_pezzi, {}); }
    // Called after each copy and after the join (a progress window steps).
    void SetAvanzamento(std::function<void()> avanza) { m_avanza = std::move(avanza); }
    TReport& Report() { return *m_report; }

private:
    void CaricaModello();
    void ScegliSezioni();
    void PreparaCopia(const QString& copiaPer);
    TPezzo NuovoPezzo(const QString& fileCollegato);
    void ControllaFileCollegati();
    // The pieces of the linked files, written now (also listed in m_pezzi).
    QVector<TPezzo> ScriviFileCollegati();
    void Pulisci();

    TDati& m_dati;
    TEventiStampa m_eventi;
    std::unique_ptr<TReport> m_report;
    QVector<TPezzo> m_pezzi;
    std::function<void()> m_avanza;
};
