// "Controlla" on a large document: 1,000 articles, the eight technical
// reports ticked with their lines, 8 switchboards. The checks of the typed
// data must stay well under the time the same document takes to open
// (target: under 1/100); with the layout pass that finds the texts the print
// would cut, the whole check stays within 1/5 of printing the document, so
// that it can run before every print without the user noticing.
#include "UDocumentoEsempio.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "print/UStampa.h"
#include "verifica/UVerifica.h"
#include "verifica/UVerificaTagli.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TDocumento> Modulo()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto doc = std::make_unique<TDocumento>(opzioni);
    doc->Dati().SetDefaultSoloLettura(true);
    return doc;
}

// The large document, written once to a file.
const QString& FileGrande()
{
    static QTemporaryDir cartella;
    static const QString percorso = [] {
        auto doc = Modulo();
    TDati* dati = &doc->Dati();
        TDimensioniEsempio n;
        n.articoli = 1000;
        n.righeRelazione = 80;
        n.quadri = 8;
        n.fileCollegati = 1;
        RiempiDocumentoEsempio(*dati, n);
        // All eight report groups ticked, each with lines.
        TTabella& f = dati->TFrontespizio;
        f.Edit();
        for (auto c :
             {u"RelazioneTecnica", u"RelazioneDiRispondenza", u"VerificheEProve", u"ScadenziarioVerifiche",
              u"ManutenzioneImpianto", u"RelazioneProgetto", u"SpecificheTecniche", u"PianoOperativo"})
            f.FieldByName(QString::fromUtf16(c)).SetAsBoolean(true);
        f.Post();
        TTabella& r = dati->TRelazione;
        for (QChar g : u"BDFGH"_s)
            for (int i = 0; i < 10; ++i) {
                r.Append();
                r.FieldByName(u"Gruppo"_s).SetAsString(QString(g));
                r.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((r.FieldByName(u"Id"_s).AsInteger() + 1) * 100);
                r.FieldByName(u"Testo"_s).SetAsString(u"Paragrafo %1 del gruppo %2."_s.arg(i).arg(g));
                r.Post();
            }
        const QString p = cartella.filePath(u"grande.DTP"_s);
        doc->Salva(p, false);
        return p;
    }();
    return percorso;
}

void Apertura(benchmark::State& stato)
{
    const QString& p = FileGrande();
    for (auto _ : stato) {
        stato.PauseTiming();
        auto doc = Modulo();
        stato.ResumeTiming();
        if (doc->Apri(p) != TDocumento::TEsito::Caricato)
            stato.SkipWithError("the document does not open");
        stato.PauseTiming();
        doc.reset();
        stato.ResumeTiming();
    }
}

void Verifica(benchmark::State& stato)
{
    auto doc = Modulo();
    TDati* dati = &doc->Dati();
    doc->Apri(FileGrande());
    TElencoProvince province;
    province.Carica(TElencoProvince::PercorsoPredefinito());
    const TVerificaDocumento verifica(province);
    qsizetype problemi = 0;
    for (auto _ : stato)
        benchmark::DoNotOptimize(problemi = verifica.Verifica(*dati).size());
    stato.counters["articoli"] = dati->TArticoliNota.RecordCount();
    stato.counters["righe_relazioni"] = dati->TRelazione.RecordCount();
    stato.counters["problemi"] = double(problemi);
}

// The same document with no standards on any article: a thousand warnings,
// each with its message.
void VerificaMilleAvvisi(benchmark::State& stato)
{
    auto doc = Modulo();
    TDati* dati = &doc->Dati();
    doc->Apri(FileGrande());
    TTabella& a = dati->TArticoliNota;
    for (int i = 0; i < a.RecordCount(); ++i) {
        a.MoveTo(i);
        a.Edit();
        a.FieldByName(u"Norme"_s).Clear();
        a.Post();
    }
    TElencoProvince province;
    province.Carica(TElencoProvince::PercorsoPredefinito());
    const TVerificaDocumento verifica(province);
    qsizetype problemi = 0;
    for (auto _ : stato)
        benchmark::DoNotOptimize(problemi = verifica.Verifica(*dati).size());
    stato.counters["problemi"] = double(problemi);
}

// The layout pass of "Controlla" alone (the texts the print would cut),
// and the print of the same document it must stay well under (1/5).
void VerificaTagliStampa(benchmark::State& stato)
{
    auto doc = Modulo();
    TDati* dati = &doc->Dati();
    doc->Apri(FileGrande());
    qsizetype problemi = 0;
    for (auto _ : stato) {
        QList<TProblema> p;
        VerificaTagli(*dati, p);
        benchmark::DoNotOptimize(problemi = p.size());
    }
    stato.counters["tagli"] = double(problemi);
}

void Stampa(benchmark::State& stato)
{
    auto doc = Modulo();
    TDati* dati = &doc->Dati();
    doc->Apri(FileGrande());
    for (auto _ : stato) {
        TStampa stampa(*dati, {[](const QString&) {}, {}});
        benchmark::DoNotOptimize(stampa.Esegui({}));
    }
}

// Loading the provinces list, which the frame does once and the pre-print
// check on every print.
void CaricaProvince(benchmark::State& stato)
{
    for (auto _ : stato) {
        TElencoProvince p;
        benchmark::DoNotOptimize(p.Carica(TElencoProvince::PercorsoPredefinito()));
    }
}

} // namespace

BENCHMARK(Apertura)->Unit(benchmark::kMillisecond);
BENCHMARK(Verifica)->Unit(benchmark::kMicrosecond);
BENCHMARK(VerificaMilleAvvisi)->Unit(benchmark::kMicrosecond);
BENCHMARK(VerificaTagliStampa)->Unit(benchmark::kMillisecond);
BENCHMARK(Stampa)->Unit(benchmark::kMillisecond);
BENCHMARK(CaricaProvince)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
