// Start-up of the real program against an empty Qt window: both started
// with "--misura-avvio", which ends them right after the first frame of
// their window is painted. The runs are interleaved, one of each in turn
// (the first of a pair alternating), each a first start in fresh folders;
// the counters are medians of 21 pairs, after one pair to warm the caches:
// wall time from start to exit, CPU time (user + system) and peak memory of
// the process, and the shared libraries mapped at the first paint.
//
// BENCH_AVVIO_PROGRAMMA names another build of QuarvoAttesta to measure
// (an earlier one, for a before-and-after), with its program folder beside it.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCoppie = 21;

struct TMisura
{
    double muroMs = 0, cpuMs = 0, memoriaMiB = 0;
    int librerie = -1;
    bool riuscita = false;
};

TMisura Avvia(const QString& programma)
{
    TMisura m;
    QTemporaryDir cartella;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // On the desktop's display, as users start it; without one, offscreen.
    if (!ambiente.contains(QStringLiteral("QT_QPA_PLATFORM")) &&
        !ambiente.contains(QStringLiteral("DISPLAY")) &&
        !ambiente.contains(QStringLiteral("WAYLAND_DISPLAY")))
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), cartella.filePath(QStringLiteral("config")));
    ambiente.insert(QStringLiteral("XDG_DATA_HOME"), cartella.filePath(QStringLiteral("data")));
    ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), cartella.path());
    ambiente.insert(QStringLiteral("HOME"), cartella.path());
    ambiente.insert(QStringLiteral("ATTESTA_PROGRAM_DIR"), QFileInfo(programma).absolutePath());

    std::vector<std::string> testi;
    for (const QString& v : ambiente.toStringList())
        testi.push_back(v.toStdString());
    std::vector<char*> env;
    for (std::string& t : testi)
        env.push_back(t.data());
    env.push_back(nullptr);
    std::string percorso = QFile::encodeName(programma).toStdString();
    std::string opzione = "--misura-avvio";
    char* argv[] = {percorso.data(), opzione.data(), nullptr};

    int tubo[2];
    if (pipe(tubo) != 0)
        return m;
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&azioni, tubo[0]);
    posix_spawn_file_actions_addclose(&azioni, tubo[1]);
    const auto inizio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int esito = posix_spawn(&pid, percorso.c_str(), &azioni, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&azioni);
    ::close(tubo[1]);
    if (esito != 0) {
        ::close(tubo[0]);
        return m;
    }
    QByteArray uscita;
    char buffer[256];
    for (ssize_t n; (n = ::read(tubo[0], buffer, sizeof buffer)) > 0;)
        uscita.append(buffer, n);
    ::close(tubo[0]);
    int stato = 0;
    rusage uso{};
    wait4(pid, &stato, 0, &uso);
    const auto fine = std::chrono::steady_clock::now();
    m.muroMs = std::chrono::duration<double, std::milli>(fine - inizio).count();
    m.cpuMs = (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
              (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
    m.memoriaMiB = uso.ru_maxrss / 1024.0;
    const QList<QByteArray> parole = uscita.trimmed().split(' ');
    m.riuscita =
        WIFEXITED(stato) && WEXITSTATUS(stato) == 0 && parole.size() == 2 && parole[0] == "disegnata";
    if (m.riuscita)
        m.librerie = parole[1].toInt();
    return m;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void AvvioAffiancato(benchmark::State& stato)
{
    const QString attesta = qEnvironmentVariableIsEmpty("BENCH_AVVIO_PROGRAMMA")
                                ? QStringLiteral(AVVIO_ATTESTA)
                                : qEnvironmentVariable("BENCH_AVVIO_PROGRAMMA");
    const QString vuota = QStringLiteral(AVVIO_VUOTA);
    for (auto _ : stato) {
        std::vector<double> muroA, muroV, cpuA, cpuV, memA, memV;
        int librerieA = 0, librerieV = 0;
        Avvia(attesta);
        Avvia(vuota);
        for (int i = 0; i < kCoppie; ++i) {
            const bool primaAttesta = i % 2 == 0;
            const TMisura uno = Avvia(primaAttesta ? attesta : vuota);
            const TMisura due = Avvia(primaAttesta ? vuota : attesta);
            const TMisura& a = primaAttesta ? uno : due;
            const TMisura& v = primaAttesta ? due : uno;
            if (!a.riuscita || !v.riuscita) {
                stato.SkipWithError("a start did not reach its first paint");
                return;
            }
            muroA.push_back(a.muroMs);
            muroV.push_back(v.muroMs);
            cpuA.push_back(a.cpuMs);
            cpuV.push_back(v.cpuMs);
            memA.push_back(a.memoriaMiB);
            memV.push_back(v.memoriaMiB);
            librerieA = a.librerie;
            librerieV = v.librerie;
        }
        const double ma = Mediana(muroA), mv = Mediana(muroV), ca = Mediana(cpuA), cv = Mediana(cpuV);
        stato.SetIterationTime(ma / 1e3);
        stato.counters["attesta_muro_ms"] = ma;
        stato.counters["vuota_muro_ms"] = mv;
        stato.counters["rapporto_muro"] = ma / mv;
        stato.counters["attesta_cpu_ms"] = ca;
        stato.counters["vuota_cpu_ms"] = cv;
        stato.counters["rapporto_cpu"] = ca / cv;
        stato.counters["attesta_MiB"] = Mediana(memA);
        stato.counters["vuota_MiB"] = Mediana(memV);
        stato.counters["attesta_librerie"] = librerieA;
        stato.counters["vuota_librerie"] = librerieV;
    }
}

} // namespace

BENCHMARK(AvvioAffiancato)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
