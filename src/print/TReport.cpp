/*
 * Loads a banded template, takes the sources, variables and images to print with it, and turns it
 * into laid-out pages or a PDF file. A template has to be loaded before anything in it is changed
 * or laid out. Printing makes two passes: the first only counts the pages, the second knows the
 * total and hands each page to the PDF writer as soon as it is ready. For several copies, the
 * template's elements are checked first to decide whether one layout can serve them all.
 */
#include "print/TReport.h"
#include "platform/USalvataggio.h"

#include "platform/EErrore.h"
#include "print/TImpaginatore.h"
#include "print/TModelloReport.h"
#include "print/TPittore.h"
#include "print/UMisura.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

TReport::TReport()
{
    m_immagini.setMaxCost(64 * 1024 * 1024); // bytes of decoded pictures
}

// Defaulted here and not in the header, where TModelloReport is only declared: the unique_ptr
// needs the complete type to delete it.
TReport::~TReport() = default;

void TReport::Carica(const QString& percorso)
{
    const QString completo = QFileInfo(percorso).absoluteFilePath();
    QFile file(completo);
    if (!QFileInfo(completo).isFile())
        throw EErrore(u"File non trovato:"_s + u" "_s + completo);
    if (!file.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file %1: %2"_s.arg(completo, file.errorString()));
    CaricaDaTesto(file.readAll(), completo);
}

void TReport::CaricaDaTesto(const QByteArray& xml, const QString& nomeFile)
{
    // If Leggi raises, the assignment does not happen and the previous template stays loaded with
    // its pictures. Pipelines and variables are not touched, so they carry over to the new
    // template.
    m_modello = TModelloReport::Leggi(xml, nomeFile);
    m_immagini.clear();
}

bool TReport::Caricato() const
{
    return m_modello != nullptr;
}

// Takes a const pointer but returns a modifiable template, so const methods can use it too.
// Callers that ignore the result only want the check.
static TModelloReport& Modello(const std::unique_ptr<TModelloReport>& m)
{
    if (!m)
        throw EErrore(u"Il modello di stampa non è stato caricato."_s);
    return *m;
}

QStringList TReport::Sezioni() const
{
    QStringList nomi;
    // A std::function, because the lambda has to call itself by name. Each section comes before
    // its subsections.
    std::function<void(const std::vector<TSezione>&)> visita = [&](const std::vector<TSezione>& sezioni) {
        for (const TSezione& s : sezioni) {
            nomi << s.Nome;
            visita(s.Figli);
        }
    };
    if (m_modello)
        visita(m_modello->Sezioni);
    return nomi;
}

void TReport::MostraSezione(const QString& nome, bool visibile)
{
    TSezione* s = Modello(m_modello).TrovaSezione(nome);
    if (!s)
        throw EErrore(u"Il modello di stampa non ha la sezione %1."_s.arg(nome));
    s->Visibile = visibile;
}

bool TReport::SezioneVisibile(const QString& nome) const
{
    // Raises without a template, but an unknown name just gives false. The answer is the section's
    // own flag, whatever its parents say.
    TSezione* s = Modello(m_modello).TrovaSezione(nome);
    return s && s->Visibile;
}

void TReport::ImpostaPipeline(const QString& nome, TTabella* tabella, TLettura lettura)
{
    // Keeps the bare pointer, so the table has to outlive the layouts that read it. The same name
    // again replaces the earlier source.
    m_pipeline.insert(nome, TPipeline{tabella, lettura});
}

void TReport::ImpostaVariabile(const QString& nome, const QString& valore)
{
    m_variabili.insert(nome, valore);
}

bool TReport::HaElemento(const QString& nome) const
{
    return m_modello && !m_modello->TrovaElementi(nome).empty();
}

void TReport::ImpostaStretch(const QString& elemento, bool adatta)
{
    // Several elements may share one name: the setting goes to each of them.
    auto elementi = Modello(m_modello).TrovaElementi(elemento);
    if (elementi.empty())
        throw EErrore(u"Il modello di stampa non ha l'elemento %1."_s.arg(elemento));
    for (TElemento* e : elementi)
        e->Adatta = adatta;
}

void TReport::ImpostaImmagine(const QString& elemento, const QImage& immagine)
{
    auto elementi = Modello(m_modello).TrovaElementi(elemento);
    if (elementi.empty())
        throw EErrore(u"Il modello di stampa non ha l'elemento %1."_s.arg(elemento));
    for (TElemento* e : elementi)
        e->Immagine = immagine;
}

namespace {

// One PDF file being painted page by page.
class TFilePdf
{
public:
    static constexpr int Dpi = 1200;

    TFilePdf(const QString& file, bool pdfA, const QString& titolo) : m_nome(file), m_uscita(file)
    {
        if (!m_uscita.open(QIODevice::WriteOnly))
            throw EErrore(u"Impossibile scrivere il file %1: %2"_s.arg(file, m_uscita.errorString()));
        m_pdf = std::make_unique<QPdfWriter>(&m_uscita);
        m_pdf->setResolution(Dpi);
        m_pdf->setPageSize(QPageSize(QPageSize::A4));
        m_pdf->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        if (pdfA)
            m_pdf->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // Qt 6.4 writes no Author entry; the creator carries the program's name.
        m_pdf->setCreator(u"QuarvoAttesta"_s);
        m_pdf->setTitle(titolo.isEmpty() ? u"Dichiarazione di conformità"_s : titolo);
        if (!m_painter.begin(m_pdf.get()))
            throw EErrore(u"Impossibile scrivere il file %1."_s.arg(file));
        m_painter.setRenderHint(QPainter::Antialiasing);
    }

    // Paints the page (for one copy, when it differs between copies) and
    // returns its index in the file.
    int Pagina(const TPagina& pagina, int copia = -1)
    {
        // Beginning the painter already opened the first page; a newPage before it would leave a
        // blank one.
        if (m_pagine > 0)
            m_pdf->newPage();
        m_painter.save();
        // Device dots per layout unit: 1200 / 25.4 / 100 is about 0.472, so 100 mm (10000 units)
        // become about 4724 dots. The save and restore around it keep the scale from multiplying
        // page after page.
        const double scala = Dpi / 25.4 / CentPerMm;
        m_painter.scale(scala, scala);
        DisegnaPagina(m_painter, pagina, copia);
        m_painter.restore();
        return m_pagine++;
    }

    void Chiudi()
    {
        // The order matters: ending the painter completes the PDF, and the writer must be gone
        // before the file it writes to is confirmed.
        m_painter.end();
        m_pdf.reset();
        if (!ConfermaSalvataggio(m_uscita))
            throw EErrore(u"Impossibile scrivere il file %1: %2"_s.arg(m_nome, m_uscita.errorString()));
    }

private:
    QString m_nome;
    // Declared before the writer and the painter, so it is destroyed after them. When an exception
    // skips Chiudi, the unconfirmed QSaveFile drops its temporary file and an existing target
    // stays as it was.
    QSaveFile m_uscita;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPainter m_painter;
    int m_pagine = 0;
};

// The elements of every band of `s` and of its subsections.
void VisitaElementi(const TSezione& s, const std::function<void(const TElemento&)>& visita)
{
    for (const TBanda* b : {&s.TestataPagina, &s.PiedePagina, &s.Testata, &s.Dettaglio, &s.Piede,
                            &s.Gruppo.Testata, &s.Gruppo.Piede})
        for (const TElemento& e : b->Elementi)
            visita(e);
    // The group's field is not an element of a band, so a made-up one stands for it. It has no
    // source, so LayoutCondivisibile matches it by field name alone.
    if (s.Gruppo.Presente) {
        TElemento gruppo;
        gruppo.Tipo = TTipoElemento::Ricco; // decides page breaks: never shared
        gruppo.Campo = s.Gruppo.Campo;
        visita(gruppo);
    }
    for (const TSezione& f : s.Figli)
        VisitaElementi(f, visita);
}

} // namespace

int TReport::ContaPagine()
{
    TImpaginatore conta(*this, 0);
    conta.SoloConteggio();
    return conta.Esegui().Pagine.size();
}

// Shared when no field that differs between copies can change where pages
// break: such fields may only fill texts of a fixed size and check boxes.
bool TReport::LayoutCondivisibile(const QVector<QHash<QString, QString>>& copie) const
{
    // A key "Cliente.Nome" goes whole into `chiavi` and as "Nome" into `campi`. An element with
    // source Cliente and field Nome is found in the first, one with only the field Nome in the
    // second.
    QSet<QString> chiavi, campi;
    for (const QHash<QString, QString>& c : copie)
        for (auto it = c.cbegin(); it != c.cend(); ++it) {
            chiavi.insert(it.key());
            campi.insert(it.key().section(u'.', -1));
        }
    if (chiavi.isEmpty())
        return true;
    bool condivisibile = true;
    for (const TSezione& s : m_modello->Sezioni)
        VisitaElementi(s, [&](const TElemento& e) {
            if (e.Campo.isEmpty())
                return;
            // A band inherited from an outer section reads the source of the
            // section that prints it: without a source, the field name decides.
            const bool legge =
                e.Sorgente.isEmpty() ? campi.contains(e.Campo) : chiavi.contains(e.Sorgente + u'.' + e.Campo);
            const bool fisso = !e.Cresce && (e.Tipo == TTipoElemento::Dato || e.Tipo == TTipoElemento::Memo ||
                                             e.Tipo == TTipoElemento::Casella);
            if (legge && !fisso)
                condivisibile = false;
        });
    return condivisibile;
}

QImage TReport::Immagine(const QByteArray& dati)
{
    // The cache owns the object, so a copy is returned; it shares the pixels and the cache key of
    // the stored image.
    if (const QImage* i = m_immagini.object(dati))
        return *i;
    const QImage immagine = QImage::fromData(dati);
    // QCache may delete the object at once if it costs more than the maximum, so `immagine` is
    // returned and not the inserted one. Data that cannot be decoded gives a null image of 0
    // bytes, stored at cost 1 and not decoded again while it stays there.
    m_immagini.insert(dati, new QImage(immagine), std::max<qsizetype>(1, immagine.sizeInBytes()));
    return immagine;
}

TImpaginato TReport::Impagina()
{
    // Checked before BeforePrint, which would otherwise run on a report without a template.
    // BeforePrint in turn comes before the count, so that both passes see the same images.
    Modello(m_modello);
    if (BeforePrint)
        BeforePrint(*this);
    const int totale = ContaPagine();
    return TImpaginatore(*this, totale).Esegui();
}

TImpaginato TReport::ImpaginaPerMisura()
{
    Modello(m_modello);
    return TImpaginatore(*this, 0).Esegui();
}

void TReport::StampaPdf(const QString& file, bool pdfA)
{
    StampaCopiePdf(file, {}, pdfA);
}

QVector<QVector<int>> TReport::StampaCopiePdf(const QString& file,
                                              const QVector<QHash<QString, QString>>& copie, bool pdfA,
                                              const std::function<void(int)>& preparaCopia,
                                              const std::function<void()>& avanza)
{
    Modello(m_modello);
    // No copies means one copy without differing fields, which is how StampaPdf gets here. There
    // is thus at least one layout, and `pdf` is set by the time it is closed.
    const QVector<QHash<QString, QString>> valori =
        copie.isEmpty() ? QVector<QHash<QString, QString>>(1) : copie;
    const int n = int(valori.size());
    QVector<QVector<int>> pagine(n);
    std::optional<TFilePdf> pdf;
    int avanzate = 0;
    // Copies [da, a) from one layout.
    auto stampa = [&](int da, int a) {
        if (preparaCopia)
            preparaCopia(da);
        if (BeforePrint)
            BeforePrint(*this);
        // The file is opened only after the first count, so an error raised up to there has not
        // started any output.
        const int totale = ContaPagine();
        if (!pdf)
            pdf.emplace(file, pdfA, QString());
        // The layout engine is given the address of this list, which therefore has to live until
        // Esegui returns. Inside it copies are numbered from 0, hence `k - da` below.
        const QVector<QHash<QString, QString>> gruppo = valori.mid(da, a - da);
        TImpaginatore impaginatore(*this, totale);
        impaginatore.ImpostaCopie(&gruppo);
        int fatte = 0;
        impaginatore.PerOgniPagina([&](const TPagina& p) {
            const bool perCopia = std::any_of(p.Primitive.cbegin(), p.Primitive.cend(),
                                              [](const TPrimitiva& x) { return x.Copia >= 0; });
            // With two copies, a first page showing the recipient and a second without it, the
            // file gets pages 0 and 1 for the first and page 2 for the second: the result is {0,
            // 2} and {1, 2}.
            if (perCopia) {
                for (int k = da; k < a; ++k)
                    pagine[k].append(pdf->Pagina(p, k - da));
            } else {
                const int i = pdf->Pagina(p);
                for (int k = da; k < a; ++k)
                    pagine[k].append(i);
            }
            // Copy j of this layout is reported once j * totale <= fatte * copies. With 3 copies
            // and 6 pages that is after pages 2, 4 and 6; with 4 copies and 2 pages, two after
            // each page.
            ++fatte;
            // The copies of this layout are done in step with its pages.
            while (avanza && avanzate < a && (avanzate - da + 1) * totale <= fatte * (a - da)) {
                avanza();
                ++avanzate;
            }
        });
        impaginatore.Esegui();
        // Reports the copies still missing if the second pass gave fewer pages than the count.
        while (avanza && avanzate < a) {
            avanza();
            ++avanzate;
        }
    };
    if (LayoutCondivisibile(valori)) {
        stampa(0, n);
    } else {
        // Each copy gets its own preparation, count and total, but all go into the same file, so
        // page indexes run on from one copy to the next.
        for (int k = 0; k < n; ++k)
            stampa(k, k + 1);
    }
    pdf->Chiudi();
    return pagine;
}

void TReport::DisegnaPdf(const TImpaginato& pagine, const QString& file, bool pdfA, const QString& titolo)
{
    TFilePdf pdf(file, pdfA, titolo);
    // No copy is passed, so primitives meant for a single copy are not painted.
    for (const TPagina& p : pagine.Pagine)
        pdf.Pagina(p);
    pdf.Chiudi();
}
