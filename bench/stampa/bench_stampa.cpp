// The print of a full document: every section, 200 articles, 100 report
// lines, 3 switchboards, 2 linked PDF files, in 3 copies; from the choice of
// the sections to the joined file. Counters: report pages per second and
// the time of the whole print.
#include "UDocumentoEsempio.h"
#include "model/UDati.h"
#include "print/UStampa.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

void StampaCompleta(benchmark::State& stato)
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDati dati(opzioni);
    TDimensioniEsempio n;
    n.articoli = 200;
    n.righeRelazione = 100 - 17; // on top of the 17 lines of the example
    n.quadri = 3;
    n.fileCollegati = 2;
    RiempiDocumentoEsempio(dati, n);
    const QStringList copie = {u"Ditta installatrice"_s, u"Committente"_s, u"Comune"_s};
    int pagineReport = 0, pagineTotali = 0;
    for (auto _ : stato) {
        TStampa stampa(dati, {[](const QString&) {}, [&](const QString& unito) {
                                  stato.PauseTiming();
                                  auto pdf = Poppler::Document::load(unito);
                                  pagineTotali = pdf ? pdf->numPages() : 0;
                                  stato.ResumeTiming();
                              }});
        stampa.Esegui(copie);
        pagineReport = pagineTotali - int(copie.size()) * n.fileCollegati;
    }
    stato.counters["pagine_report"] = pagineReport;
    stato.counters["pagine_totali"] = pagineTotali;
    stato.counters["pagine_report_al_secondo"] =
        benchmark::Counter(double(pagineReport) * double(stato.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(StampaCompleta)->Unit(benchmark::kMillisecond)->MinTime(5.0);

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
