// Time from process start to "main window shown", each run a first start in
// fresh folders. Read the median of the repetitions.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void Avvio(benchmark::State& stato, const char* programma)
{
    for (auto _ : stato) {
        QTemporaryDir cartella;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), cartella.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), cartella.path());
        ambiente.insert(QStringLiteral("HOME"), cartella.path());
        ambiente.insert(QStringLiteral("ATTESTA_PROGRAM_DIR"), QStringLiteral(ATTESTA_BIN_DIR));
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start(QString::fromUtf8(programma), {});
        while (!p.canReadLine() && p.state() != QProcess::NotRunning)
            p.waitForReadyRead(10);
        const double secondi = t.nsecsElapsed() / 1e9;
        if (p.readLine().trimmed() != "mostrata") {
            stato.SkipWithError("the window was not shown");
            break;
        }
        stato.SetIterationTime(secondi);
        p.waitForFinished(30000);
    }
}

} // namespace

BENCHMARK_CAPTURE(Avvio, QuarvoAttesta, AVVIO_ATTESTA)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Avvio, FinestraQtVuota, AVVIO_VUOTA)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
