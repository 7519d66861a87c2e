/*
 * Prints the chosen copies of a document and joins them with the linked PDF files into one PDF.
 * Esegui checks its input, loads the template, chooses the sections, has StampaCopie write the
 * pieces as temporary files, and hands them to UnisciPdf. The list m_pezzi holds both the order of
 * joining and the files to delete, so a piece enters it before its file is written, and Pulisci
 * empties it. ImpaginaCopia and MisuraCopia share the preparation but only lay out pages, without
 * writing pieces.
 */
#include "print/UStampa.h"

#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UCartelle.h"
#include "platform/UModuli.h"
#include "platform/UUtilita.h"
#include "print/IModuloQpdf.h"
#include "print/TReport.h"
#include "print/UFirme.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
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
    // A piece without the name of a linked file is the report's own output, so the message gives
    // its path instead.
    if (!pezzo.FileCollegato.isEmpty())
        return u"Il file collegato \"%1\" non è un documento PDF leggibile."_s.arg(pezzo.FileCollegato);
    return u"La copia stampata \"%1\" non è un documento PDF leggibile."_s.arg(pezzo.Percorso);
}

constexpr char kAutore[] = "QuarvoAttesta";

} // namespace

IModuloQpdf& ModuloQpdf()
{
    // The module is looked up on the first call and kept for later ones. If the lookup throws, the
    // static stays uninitialised and the next call tries again.
    static IModuloQpdf* modulo =
        reinterpret_cast<TModuloQpdfFn>(FunzioneModulo(u"qpdf"_s, kFunzioneModuloQpdf))();
    return *modulo;
}

void UnisciPdf(const QVector<TPezzo>& pezzi, const QString& uscita)
{
    if (pezzi.isEmpty())
        throw EErrore(u"Nessun documento da unire."_s);
    // The two lists run parallel to `pezzi`, so that the index the module hands back on failure
    // picks out the right piece.
    QStringList percorsi;
    QList<QVector<int>> pagine;
    for (const TPezzo& p : pezzi) {
        percorsi << p.Percorso;
        pagine << p.Pagine;
    }
    QByteArray unito;
    int pezzo = -1;
    QString errore;
    if (!ModuloQpdf().Unisci(percorsi, pagine, kAutore, unito, pezzo, errore)) {
        // The index starts at -1 and is still negative when the failure belongs to no single
        // piece; it must be ruled out before `pezzi` is indexed.
        if (pezzo < 0)
            throw EErrore(u"Impossibile scrivere il documento unito \"%1\".\n%2"_s.arg(uscita, errore));
        QString messaggio = DescrizionePezzo(pezzi[pezzo]);
        if (!errore.isEmpty())
            messaggio += u"\n"_s + errore;
        throw EErrore(messaggio);
    }
    // A new file of this user only (0600), put in place in one step.
    SostituisciFilePrivato(uscita, unito);
}

// --- the print run ---

namespace {

bool Vero(TTabella& t, const QString& campo)
{
    // A closed or empty table counts as an unchecked box, so callers need not test for a record
    // first.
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
    // Walking the fixed list sets the order and removes duplicates: ASL, Comune, ASL comes out as
    // Comune, ASL.
    for (const QString& d : DestinatariCopie())
        if (copie.contains(d))
            ordinate << d;
    return ordinate;
}

void RimuoviDocumentoUnito(const QString& unito)
{
    // A file that is not there is no error; one that cannot be removed stops the print.
    if (QFile::exists(unito) && !QFile::remove(unito))
        throw EErrore(u"Impossibile sostituire il documento \"%1\"."_s.arg(unito));
}

// A PDF file starts with "%PDF-" within its first kilobyte.
bool SembraPdf(const QByteArray& contenuto)
{
    // The whole five-byte marker must lie in the first 1024 bytes, so it may start at offset 1019
    // at the latest. Empty content fails the test.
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
    // Its destructor runs on return and on any exception from here on, so the temporary pieces and
    // the print copies do not outlive the run.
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
    // With no recipient chosen, one copy is still printed, with an empty label.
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
    // The handler keeps a pointer to this object, which owns the report through m_report.
    r.OnOutlineNodeCreate = [this](QString& didascalia) {
        ReportDocumentoOutlineNodeCreate(didascalia, &m_dati.PrintAttesta);
    };
}

void TStampa::ScegliSezioni()
{
    TReport& r = *m_report;
    const bool conformita = Vero(m_dati.TFrontespizio, u"DichiarazioneDiConformita"_s) && Conta(m_dati.TAttesta) > 0;
    r.MostraSezione(u"Dichiarazione_di_conformita"_s, conformita);
    // A declaration of conformity prints with exactly one of the two materials sections: the
    // simplified one if its box is checked or there are no article rows, the detailed one
    // otherwise. Without the declaration neither is shown.
    const bool semplificata = Vero(m_dati.TMateriale, u"Semplificata"_s) || Conta(m_dati.TArticoliNota) == 0;
    r.MostraSezione(u"Relazione_Materiali_Semplificata"_s, conformita && semplificata);
    r.MostraSezione(u"Relazione_Materiali_Dettagliata"_s, conformita && !semplificata);
    // Must come before the next line, which counts the rows this call has just rebuilt.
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

// Prints all copies into a single PDF and then describes each copy as a piece that uses only its
// own pages of that file. With two copies and one linked file the joining order is: pages of copy
// 0, linked file, pages of copy 1, linked file.
void TStampa::StampaCopie(const QStringList& copiePer)
{
    // Position that NuovoPezzo is about to give the report in m_pezzi. `report` is only a copy of
    // that entry, so the pages of the first copy have to be stored through this index.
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
            // Refills the print tables for the copy whose index the report passes in, so each copy
            // carries its own recipient.
            PreparaStampaAttesta(m_dati, copiePer.value(copia));
            PreparaStampaRispondenza(m_dati);
        },
        m_avanza);
    m_dati.PrintAttesta.Close();
    m_dati.PrintRispondenza.Close();
    // The linked files are written once and follow every copy: the joined
    // document then holds each of them once, whatever the copies.
    QVector<TPezzo> collegati;
    for (int k = 0; k < pagine.size(); ++k) {
        report.Pagine = pagine[k];
        if (k == 0) {
            m_pezzi[primo].Pagine = report.Pagine;
            // NuovoPezzo has already listed these files in m_pezzi, right after the first copy;
            // only the later copies have to append them again.
            collegati = ScriviFileCollegati();
        } else {
            m_pezzi.append(report);
            m_pezzi += collegati;
        }
    }
}

TImpaginato TStampa::ImpaginaCopia(const QString& copiaPer)
{
    // Called only for its check: an unknown recipient raises the error before any table is
    // touched. An empty label is accepted and gives a copy without recipient.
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

// Takes the same steps as Esegui before printing, but fills the print tables here, since laying
// out a single copy does not go through the callback of StampaCopie.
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

// Runs before the template is loaded, so that one unsuitable linked file cancels the whole print
// at once and is named in the message. A closed links table means there is nothing to check.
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

QVector<TPezzo> TStampa::ScriviFileCollegati()
{
    QVector<TPezzo> scritti;
    TTabella& link = m_dati.Link;
    if (!link.Active())
        return scritti;
    const int nome = link.FindFieldIndex(u"Link"_s), contenuto = link.FindFieldIndex(u"Contenuto"_s);
    // Read by row, so that the cursor of the links page does not move.
    for (int i = 0; i < link.RecordCount(); ++i) {
        // The name travels with the piece so that UnisciPdf can tell the user which linked file
        // could not be read.
        scritti << NuovoPezzo(TestoDaAnsi(link.ValoreRiga(i, nome).toByteArray()));
        ScriviFilePrivato(scritti.last().Percorso, link.ValoreRiga(i, contenuto).toByteArray());
    }
    return scritti;
}

void TStampa::Pulisci()
{
    // The same path can be listed once per copy; removing it again merely fails, and the result is
    // ignored. The reservation file that goes with each path is removed too.
    for (const TPezzo& p : std::as_const(m_pezzi)) {
        QFile::remove(p.Percorso);
        QFile::remove(PrenotazioneDi(p.Percorso));
    }
    // Emptying the list makes a second call harmless, as happens when the destructor follows
    // Esegui.
    m_pezzi.clear();
}
