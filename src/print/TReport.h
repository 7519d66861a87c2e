#pragma once
// The banded report: template loaded from a file, data pipelines over tables,
// layout in two passes into pages of primitives, painting into a PDF file.
#include "print/TPrimitiva.h"

#include <QCache>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TTabella;
struct TModelloReport;

// Which records a pipeline reads: every record in the table's order, or only
// the current one.
enum class TLettura { Tutti, Corrente };

class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // Replaces the whole layout and resets visibility, stretch and images.
    // Raises "File non trovato: <path>" or a message on an invalid template.
    void Carica(const QString& percorso);
    void CaricaDaTesto(const QByteArray& xml, const QString& nomeFile = {});
    bool Caricato() const;

    QStringList Sezioni() const;
    void MostraSezione(const QString& nome, bool visibile); // raises on an unknown name
    bool SezioneVisibile(const QString& nome) const;

    void ImpostaPipeline(const QString& nome, TTabella* tabella, TLettura lettura = TLettura::Tutti);
    void ImpostaVariabile(const QString& nome, const QString& valore);
    void ImpostaStretch(const QString& elemento, bool adatta); // image elements
    void ImpostaImmagine(const QString& elemento, const QImage& immagine);
    bool HaElemento(const QString& nome) const;

    // Runs at the start of every Impagina/StampaPdf (signature images).
    std::function<void(TReport&)> BeforePrint;
    // Rewrites every outline caption before its node is added.
    std::function<void(QString&)> OnOutlineNodeCreate;

    // Two passes: the first counts the pages, the second prints "di m".
    TImpaginato Impagina();
    // One pass without BeforePrint, for measuring only: what fits and what
    // is cut (the page count prints as 0).
    TImpaginato ImpaginaPerMisura();
    // Lays the report out and paints it into `file` (written whole or not at
    // all), each page as soon as it is laid out. PDF/A-1b when `pdfA`.
    void StampaPdf(const QString& file, bool pdfA = true);

    // Several copies of the report in one file, laid out once: a counting
    // pass, then one pass that paints each page as soon as it is laid out
    // and drops it. `copie` gives, per copy, the values of the fields that
    // differ between copies ("Pipeline.Campo" -> text, such as the
    // recipient); a page that shows none of them is painted once and shared
    // by every copy. Returns, per copy, its pages in the file (0-based, in
    // order). A template whose page breaks could depend on such a field
    // gets one layout per copy; `preparaCopia(k)` then fills the sources
    // for copy k before its layout (in a shared layout: for the first copy).
    // `avanza` is called once per copy as the pages are painted.
    QVector<QVector<int>> StampaCopiePdf(const QString& file, const QVector<QHash<QString, QString>>& copie,
                                         bool pdfA = true, const std::function<void(int)>& preparaCopia = {},
                                         const std::function<void()>& avanza = {});

    // `titolo` is the document title of the file; empty: the declaration's.
    static void DisegnaPdf(const TImpaginato& pagine, const QString& file, bool pdfA = true,
                           const QString& titolo = {});
    static QString DumpPrimitive(const TImpaginato& pagine);

private:
    struct TPipeline
    {
        TTabella* Tabella = nullptr;
        TLettura Lettura = TLettura::Tutti;
    };
    int ContaPagine();
    bool LayoutCondivisibile(const QVector<QHash<QString, QString>>& copie) const;
    // A picture of a blob field, decoded once however many pages show it,
    // so that the PDF writer also embeds it once.
    QImage Immagine(const QByteArray& dati);

    std::unique_ptr<TModelloReport> m_modello;
    QHash<QString, TPipeline> m_pipeline;
    QHash<QString, QString> m_variabili;
    QCache<QByteArray, QImage> m_immagini;
    friend class TImpaginatore;
};
