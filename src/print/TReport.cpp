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

using namespace Qt::StringLiterals;

TReport::TReport() = default;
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
    m_modello = TModelloReport::Leggi(xml, nomeFile);
}

bool TReport::Caricato() const
{
    return m_modello != nullptr;
}

static TModelloReport& Modello(const std::unique_ptr<TModelloReport>& m)
{
    if (!m)
        throw EErrore(u"Il modello di stampa non è stato caricato."_s);
    return *m;
}

QStringList TReport::Sezioni() const
{
    QStringList nomi;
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
    TSezione* s = Modello(m_modello).TrovaSezione(nome);
    return s && s->Visibile;
}

void TReport::ImpostaPipeline(const QString& nome, TTabella* tabella, TLettura lettura)
{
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

TImpaginato TReport::Impagina()
{
    Modello(m_modello);
    if (BeforePrint)
        BeforePrint(*this);
    const int totale = TImpaginatore(*this, 0).Esegui().Pagine.size();
    return TImpaginatore(*this, totale).Esegui();
}

TImpaginato TReport::ImpaginaPerMisura()
{
    Modello(m_modello);
    return TImpaginatore(*this, 0).Esegui();
}

void TReport::StampaPdf(const QString& file, bool pdfA)
{
    DisegnaPdf(Impagina(), file, pdfA);
}

void TReport::DisegnaPdf(const TImpaginato& pagine, const QString& file, bool pdfA, const QString& titolo)
{
    QSaveFile uscita(file);
    if (!uscita.open(QIODevice::WriteOnly))
        throw EErrore(u"Impossibile scrivere il file %1: %2"_s.arg(file, uscita.errorString()));
    {
        QPdfWriter pdf(&uscita);
        constexpr int Dpi = 1200;
        pdf.setResolution(Dpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        if (pdfA)
            pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // Qt 6.4 writes no Author entry; the creator carries the program's name.
        pdf.setCreator(u"QuarvoAttesta"_s);
        pdf.setTitle(titolo.isEmpty() ? u"Dichiarazione di conformità"_s : titolo);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw EErrore(u"Impossibile scrivere il file %1."_s.arg(file));
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < pagine.Pagine.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            painter.save();
            const double scala = Dpi / 25.4 / CentPerMm;
            painter.scale(scala, scala);
            DisegnaPagina(painter, pagine.Pagine[i]);
            painter.restore();
        }
        painter.end();
    }
    if (!ConfermaSalvataggio(uscita))
        throw EErrore(u"Impossibile scrivere il file %1: %2"_s.arg(file, uscita.errorString()));
}
