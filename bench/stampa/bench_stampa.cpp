// The print of a full document: every section, 200 articles, 100 report
// lines, 3 switchboards, 2 linked PDF files, in 3 copies; from the choice of
// the sections to the joined file. Counters: report pages per second and
// the time of the whole print.
// Then the example document with 14 (the example itself), 1,000 and 10,000
// articles in 2 copies: time, peak memory of the process and size of the
// joined file.
#include "UDocumentoEsempio.h"
#include "model/UDati.h"
#include "print/UStampa.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <malloc.h>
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

// A line of /proc/self/status, in KiB.
double StatoKiB(const QByteArray& chiave)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith(chiave + ':'))
            return riga.mid(chiave.size() + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the peak resident memory again from what the process holds now.
void AzzeraPicco()
{
    malloc_trim(0);
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void StampaArticoli(benchmark::State& stato)
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDati dati(opzioni);
    TDimensioniEsempio n;
    n.articoli = int(stato.range(0));
    RiempiDocumentoEsempio(dati, n);
    const QStringList copie = {u"Ditta installatrice"_s, u"Committente"_s};
    double picco = 0, prima = 0, dimensione = 0;
    int pagine = 0;
    for (auto _ : stato) {
        stato.PauseTiming();
        AzzeraPicco();
        prima = StatoKiB("VmRSS");
        stato.ResumeTiming();
        TStampa stampa(dati, {[](const QString&) {},
                              [&](const QString& unito) {
                                  picco = std::max(picco, StatoKiB("VmHWM"));
                                  stato.PauseTiming();
                                  dimensione = double(QFileInfo(unito).size());
                                  auto pdf = Poppler::Document::load(unito);
                                  pagine = pdf ? pdf->numPages() : 0;
                                  stato.ResumeTiming();
                              }});
        stampa.Esegui(copie);
    }
    stato.counters["pagine"] = pagine;
    stato.counters["file_KiB"] = dimensione / 1024;
    stato.counters["picco_MiB"] = picco / 1024;
    stato.counters["crescita_MiB"] = (picco - prima) / 1024;
}

} // namespace

BENCHMARK(StampaCompleta)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(StampaArticoli)->Arg(14)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
