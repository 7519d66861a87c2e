#include "print/UStampa.h"

#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UAnsi.h"
#include "platform/UUtilita.h"
#include "print/TReport.h"
#include "print/UFirme.h"

#include <QFile>
#include <QFileInfo>

// Only the std::shared_ptr interface of QPDF, none of its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/Buffer.hh>

#include <QHash>
#include <memory>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

const QStringList& DestinatariCopie()
{
    static const QStringList destinatari = {
        u"Ditta installatrice"_s, u"Committente"_s, u"Comune"_s, u"CCIAA"_s, u"ASL"_s,
        u"ISPESL"_s, u"VV FF"_s, u"ARPAT"_s, u"SUAP"_s, u"INAIL"_s,
    };
    return destinatari;
}

QString PercorsoDocumentoUnito()
{
    // In this user's private folder: another user of the computer neither
    // reads it nor stops this user's print by holding the name.
    return UnisciPercorso(CartellaPrivata(), u"QUARVOATTESTA.PDF"_s);
}

namespace {

QString DescrizionePezzo(const TPezzo& pezzo)
{
    if (!pezzo.FileCollegato.isEmpty())
        return u"Il file collegato \"%1\" non è un documento PDF leggibile."_s.arg(pezzo.FileCollegato);
    return u"La copia stampata \"%1\" non è un documento PDF leggibile."_s.arg(pezzo.Percorso);
}

std::unique_ptr<QPDF> ApriPezzo(const TPezzo& pezzo)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        const QByteArray nome = QFile::encodeName(pezzo.Percorso);
        pdf->processFile(nome.constData());
        // A file that only "recovers" into an empty page tree is not a PDF either.
        if (QPDFPageDocumentHelper(*pdf).getAllPages().empty())
            throw EErrore(DescrizionePezzo(pezzo));
    } catch (const EErrore&) {
        throw;
    } catch (const std::exception& e) {
        throw EErrore(DescrizionePezzo(pezzo) + u"\n"_s + QString::fromLocal8Bit(e.what()));
    }
    return pdf;
}

constexpr const char* kAutore = "QuarvoAttesta";

// The document's author in its information dictionary and, so that a PDF/A
// file stays valid, in its XMP metadata (dc:creator) too.
void ScriviAutore(QPDF& pdf)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(kAutore));

    QPDFObjectHandle metadati = pdf.getRoot().getKey("/Metadata");
    if (!metadati.isStream())
        return;
    const std::shared_ptr<Buffer> dati = metadati.getStreamData(qpdf_dl_all);
    QByteArray xmp(reinterpret_cast<const char*>(dati->getBuffer()), qsizetype(dati->getSize()));
    if (xmp.contains("<dc:creator"))
        return;
    const qsizetype fine = xmp.lastIndexOf("</rdf:RDF>");
    if (fine < 0)
        return;
    xmp.insert(fine, QByteArray("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                "<dc:creator><rdf:Seq><rdf:li>") +
                         kAutore + "</rdf:li></rdf:Seq></dc:creator></rdf:Description>\n");
    metadati.replaceStreamData(xmp.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

} // namespace

void UnisciPdf(const QVector<TPezzo>& pezzi, const QString& uscita)
{
    if (pezzi.isEmpty())
        throw EErrore(u"Nessun documento da unire."_s);
    // Each file is read once, however many pieces take pages from it.
    std::vector<std::unique_ptr<QPDF>> aperti;
    QHash<QString, std::pair<QPDF*, std::vector<QPDFPageObjectHelper>>> file;
    auto apri = [&](const TPezzo& pezzo) -> std::pair<QPDF*, std::vector<QPDFPageObjectHelper>>& {
        auto it = file.find(pezzo.Percorso);
        if (it == file.end()) {
            aperti.push_back(ApriPezzo(pezzo));
            it = file.insert(pezzo.Percorso,
                             {aperti.back().get(), QPDFPageDocumentHelper(*aperti.back()).getAllPages()});
        }
        return *it;
    };
    QPDF& base = *apri(pezzi.first()).first;
    QPDFPageDocumentHelper pagine(base);
    // The base's own pages go back in the order the pieces ask for.
    for (QPDFPageObjectHelper& p : apri(pezzi.first()).second)
        pagine.removePage(p);
    std::set<QPDFObjGen> inBase;
    for (const TPezzo& pezzo : pezzi) {
        auto& [pdf, sue] = apri(pezzo);
        QVector<int> scelte = pezzo.Pagine;
        if (scelte.isEmpty())
            for (int i = 0; i < int(sue.size()); ++i)
                scelte.append(i);
        try {
            for (int i : scelte) {
                if (i < 0 || i >= int(sue.size()))
                    throw EErrore(DescrizionePezzo(pezzo));
                QPDFObjectHandle pagina = sue[size_t(i)].getObjectHandle();
                if (pdf == &base && !inBase.insert(pagina.getObjGen()).second)
                    // Shown again: a new page over the same contents and resources.
                    pagina = base.makeIndirectObject(pagina.shallowCopy());
                pagine.addPage(QPDFPageObjectHelper(pagina), false);
            }
        } catch (const EErrore&) {
            throw;
        } catch (const std::exception& e) {
            throw EErrore(DescrizionePezzo(pezzo) + u"\n"_s + QString::fromLocal8Bit(e.what()));
        }
    }
    std::unique_ptr<Buffer> unito;
    try {
        ScriviAutore(base);
        QPDFWriter scrittore(base);
        scrittore.setOutputMemory();
        scrittore.write();
        unito.reset(scrittore.getBuffer());
    } catch (const std::exception& e) {
        throw EErrore(u"Impossibile scrivere il documento unito \"%1\".\n%2"_s.arg(uscita, QString::fromLocal8Bit(e.what())));
    }
    // A new file of this user only (0600), put in place in one step; written
    // from the joined bytes where they are, without a second copy.
    SostituisciFilePrivato(uscita, QByteArray::fromRawData(reinterpret_cast<const char*>(unito->getBuffer()),
                                                           qsizetype(unito->getSize())));
}

// --- the print run ---

namespace {

bool Vero(TTabella& t, const QString& campo)
{
    return t.Active() && !t.IsEmpty() && t.FieldByName(campo).AsBoolean();
}

int Conta(const TTabella& t)
{
    return t.Active() ? t.RecordCount() : 0;
}

// The captions of the checked boxes, in the order in which the copies print.
QStringList CopieInOrdine(const QStringList& copie)
{
    QStringList ordinate;
    for (const QString& c : copie)
        if (!DestinatariCopie().contains(c))
            throw EErrore(u"Destinatario della copia sconosciuto: \"%1\"."_s.arg(c));
    for (const QString& d : DestinatariCopie())
        if (copie.contains(d))
            ordinate << d;
    return ordinate;
}

void RimuoviDocumentoUnito(const QString& unito)
{
    if (QFile::exists(unito) && !QFile::remove(unito))
        throw EErrore(u"Impossibile sostituire il documento \"%1\"."_s.arg(unito));
}

// A PDF file starts with "%PDF-" within its first kilobyte.
bool SembraPdf(const QByteArray& contenuto)
{
    return contenuto.left(1024).contains("%PDF-");
}

} // namespace

TStampa::TStampa(TDati& dati, TEventiStampa eventi)
    : m_dati(dati), m_eventi(std::move(eventi)), m_report(std::make_unique<TReport>())
{
}

TStampa::~TStampa()
{
    Pulisci();
}

QString TStampa::Esegui(const QStringList& copie)
{
    const QStringList ordinate = CopieInOrdine(copie);
    // An earlier print must never pass for this one, whatever stops it.
    const QString unito = PercorsoDocumentoUnito();
    RimuoviDocumentoUnito(unito);
    ControllaFileCollegati();
    struct TFine
    {
        TStampa& s;
        ~TFine()
        {
            s.Pulisci();
            try {
                s.m_dati.PrintAttesta.Close();
                s.m_dati.PrintRispondenza.Close();
            } catch (...) {
                // Closing only discards the copies; nothing to report.
            }
        }
    } fine{*this};

    CaricaModello();
    ScegliSezioni();
    m_dati.PrintAttesta.Close();
    m_dati.PrintAttesta.Open();
    m_dati.PrintAttesta.EmptyTable();
    Pulisci();
    StampaCopie(ordinate.isEmpty() ? QStringList{QString()} : ordinate);

    RimuoviDocumentoUnito(unito);
    UnisciPdf(m_pezzi, unito);
    if (m_avanza)
        m_avanza();
    if (m_eventi.Mostra)
        m_eventi.Mostra(unito);
    return unito;
}

void TStampa::CaricaModello()
{
    TReport& r = *m_report;
    r.Carica(UnisciPercorso(CartellaProgramma(), u"Report/QuarvoAttesta.rtm"_s));
    r.ImpostaPipeline(u"PipelineAttesta"_s, &m_dati.PrintAttesta);
    r.ImpostaPipeline(u"PipelineIntestazione"_s, &m_dati.TFrontespizio, TLettura::Corrente);
    r.ImpostaPipeline(u"PipelineRispondenza"_s, &m_dati.PrintRispondenza);
    r.ImpostaPipeline(u"PipelineMateriale"_s, &m_dati.TMateriale, TLettura::Corrente);
    r.ImpostaPipeline(u"PipelineArticoliNota"_s, &m_dati.TArticoliNota);
    r.ImpostaPipeline(u"PipelineQuadri"_s, &m_dati.TQuadri);
    r.ImpostaPipeline(u"PipelineDettaglioRelazioni"_s, &m_dati.DettaglioRelazioni);
    r.ImpostaStretch(u"ppDBImage1"_s, Vero(m_dati.TFrontespizio, u"Adatta"_s));
    r.BeforePrint = [](TReport& report) { ReportDocumentoBeforePrint(report); };
    r.OnOutlineNodeCreate = [this](QString& didascalia) {
        ReportDocumentoOutlineNodeCreate(didascalia, &m_dati.PrintAttesta);
    };
}

void TStampa::ScegliSezioni()
{
    TReport& r = *m_report;
    const bool conformita = Vero(m_dati.TFrontespizio, u"DichiarazioneDiConformita"_s) && Conta(m_dati.TAttesta) > 0;
    r.MostraSezione(u"Dichiarazione_di_conformita"_s, conformita);
    const bool semplificata = Vero(m_dati.TMateriale, u"Semplificata"_s) || Conta(m_dati.TArticoliNota) == 0;
    r.MostraSezione(u"Relazione_Materiali_Semplificata"_s, conformita && semplificata);
    r.MostraSezione(u"Relazione_Materiali_Dettagliata"_s, conformita && !semplificata);
    ConvertiRelazioni(m_dati, m_eventi.Messaggio);
    r.MostraSezione(u"Relazioni_Dichiarazione"_s, Conta(m_dati.DettaglioRelazioni) > 0);
    r.MostraSezione(u"Dichiarazione_di_rispondenza_perito"_s,
                    Vero(m_dati.TFrontespizio, u"DichiarazioneDiRispondenzaPerito"_s));
    r.MostraSezione(u"Dichiarazione_di_rispondenza_ingegnere"_s,
                    Vero(m_dati.TFrontespizio, u"DichiarazioneDiRispondenzaIng"_s));
}

void TStampa::StampaCopia(const QString& copiaPer)
{
    StampaCopie({copiaPer});
}

void TStampa::StampaCopie(const QStringList& copiePer)
{
    const qsizetype primo = m_pezzi.size();
    TPezzo report = NuovoPezzo(QString());
    // Made ours (0600, never through a link) before the report writes it.
    ScriviFilePrivato(report.Percorso);
    QVector<QHash<QString, QString>> valori;
    for (const QString& c : copiePer)
        valori.append({{u"PipelineAttesta.CopiaPer"_s, c}});
    const QVector<QVector<int>> pagine = m_report->StampaCopiePdf(
        report.Percorso, valori, true,
        [&](int copia) {
            PreparaStampaAttesta(m_dati, copiePer.value(copia));
            PreparaStampaRispondenza(m_dati);
        },
        m_avanza);
    m_dati.PrintAttesta.Close();
    m_dati.PrintRispondenza.Close();
    for (int k = 0; k < pagine.size(); ++k) {
        report.Pagine = pagine[k];
        if (k == 0)
            m_pezzi[primo].Pagine = report.Pagine;
        else
            m_pezzi.append(report);
        ScriviFileCollegati();
    }
}

TImpaginato TStampa::ImpaginaCopia(const QString& copiaPer)
{
    if (!copiaPer.isEmpty())
        CopieInOrdine({copiaPer});
    struct TChiudi
    {
        TDati& d;
        ~TChiudi()
        {
            try {
                d.PrintAttesta.Close();
                d.PrintRispondenza.Close();
            } catch (...) {
                // Closing only discards the copy; nothing to report.
            }
        }
    } chiudi{m_dati};
    PreparaCopia(copiaPer);
    return m_report->Impagina();
}

TImpaginato TStampa::MisuraCopia()
{
    PreparaCopia(QString());
    TImpaginato pagine = m_report->ImpaginaPerMisura();
    m_dati.PrintAttesta.Close();
    m_dati.PrintRispondenza.Close();
    return pagine;
}

void TStampa::PreparaCopia(const QString& copiaPer)
{
    CaricaModello();
    ScegliSezioni();
    m_dati.PrintAttesta.Close();
    m_dati.PrintAttesta.Open();
    m_dati.PrintAttesta.EmptyTable();
    PreparaStampaAttesta(m_dati, copiaPer);
    PreparaStampaRispondenza(m_dati);
}

TPezzo TStampa::NuovoPezzo(const QString& fileCollegato)
{
    TPezzo pezzo{FileTemporaneo(u".pdf"_s), fileCollegato};
    // Listed at once, so that the clean-up finds it whatever happens next.
    m_pezzi.append(pezzo);
    return pezzo;
}

void TStampa::ControllaFileCollegati()
{
    TTabella& link = m_dati.Link;
    if (!link.Active())
        return;
    const int nome = link.FindFieldIndex(u"Link"_s), contenuto = link.FindFieldIndex(u"Contenuto"_s);
    for (int i = 0; i < link.RecordCount(); ++i)
        if (!SembraPdf(link.ValoreRiga(i, contenuto).toByteArray()))
            throw EErrore(u"Il file collegato \"%1\" non è un documento PDF: la stampa è annullata."_s.arg(
                TestoDaAnsi(link.ValoreRiga(i, nome).toByteArray())));
}

void TStampa::ScriviFileCollegati()
{
    TTabella& link = m_dati.Link;
    if (!link.Active())
        return;
    const int nome = link.FindFieldIndex(u"Link"_s), contenuto = link.FindFieldIndex(u"Contenuto"_s);
    // Read by row, so that the cursor of the links page does not move.
    for (int i = 0; i < link.RecordCount(); ++i) {
        const TPezzo pezzo = NuovoPezzo(TestoDaAnsi(link.ValoreRiga(i, nome).toByteArray()));
        ScriviFilePrivato(pezzo.Percorso, link.ValoreRiga(i, contenuto).toByteArray());
    }
}

void TStampa::Pulisci()
{
    for (const TPezzo& p : std::as_const(m_pezzi)) {
        QFile::remove(p.Percorso);
        QFile::remove(PrenotazioneDi(p.Percorso));
    }
    m_pezzi.clear();
}
