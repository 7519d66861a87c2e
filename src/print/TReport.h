#pragma once
// The banded report: template loaded from a file, data pipelines over tables,
// layout in two passes into pages of primitives, painting into a PDF file.
#include "print/TPrimitiva.h"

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
    // Impagina, then paints into `file` (written whole or not at all).
    // PDF/A-1b when `pdfA`.
    void StampaPdf(const QString& file, bool pdfA = true);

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
    std::unique_ptr<TModelloReport> m_modello;
    QHash<QString, TPipeline> m_pipeline;
    QHash<QString, QString> m_variabili;
    friend class TImpaginatore;
};
