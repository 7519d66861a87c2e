// The archive's figures:
// - cold index of 1,000 generated documents (documents per second), beside
//   a plain read of the same files and an open of each by the document
//   reader, the two floors any index must stand on;
// - the same two from the disk: each file's pages are dropped from the
//   system's cache first (posix_fadvise), as after a restart;
// - re-index of 10,000 unchanged documents (size and time only);
// - one search over 10,000 documents, on SQLite and on a PostgreSQL server
//   started for the benchmark (median of the repetitions).
#include "UPraticheProva.h"
#include "UServerPostgres.h"
#include "archivio/TArchivio.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Times the document archive over files generated once in a temporary folder. A single lazily
// built environment, shared by every benchmark, holds 1,000 documents, ten copies of them, and one
// already filled database for each engine. The indexing benchmarks take a new database for each
// iteration, so that every document is new to it, while re-indexing and searching reuse the filled
// one. Each benchmark asks for the environment before its loop, which keeps the generation of
// files out of the timings. A benchmark with an engine argument ends with an error when that
// engine has no database to offer.
constexpr int kFreddi = 1000;
constexpr int kCopie = 10; // 10 folders of the same 1,000: 10,000 files

struct TAmbiente
{
    // Declared first and so destroyed last: the folder, with the files and SQLite databases in it,
    // is removed after the server object has gone.
    QTemporaryDir dir;
    QString pratiche; // 1,000 documents
    QString grande;   // 10,000
    QStringList file;
    std::unique_ptr<TServerPostgres> pg;
    QMap<QString, QString> indicizzati; // engine -> database with the 10,000

    TAmbiente()
    {
        pratiche = dir.filePath(u"pratiche"_s);
        grande = dir.filePath(u"grande"_s);
        QDir().mkpath(pratiche);
        for (int i = 0; i < kFreddi; ++i) {
            // The number is padded to four digits, so document 7 becomes P0007.DTP and the last
            // one P0999.DTP.
            file << pratiche + u"/P%1.DTP"_s.arg(i, 4, 10, QChar(u'0'));
            ScriviPratica(file.last(), PraticaNumero(i));
        }
        // The copies keep their file names and differ only by folder: P0007.DTP exists under
        // grande/0 to grande/9.
        for (int c = 0; c < kCopie; ++c) {
            const QString sotto = grande + u"/%1"_s.arg(c);
            QDir().mkpath(sotto);
            for (const QString& f : file)
                QFile::copy(f, sotto + u'/' + QFileInfo(f).fileName());
        }
        if (TServerPostgres::Disponibile())
            pg = std::make_unique<TServerPostgres>();
    }

    // Gives a new database at each call, or an empty string when the PostgreSQL server is absent
    // or did not start; callers must test for that before opening it.
    QString Database(const QString& motore)
    {
        if (motore == u"postgresql"_s)
            return pg && pg->Avviato() ? pg->NuovoDatabase() : QString();
        // The counter lasts for the whole run, so two calls give a1.sqlite and a2.sqlite and no
        // benchmark finds documents indexed by another.
        static int n = 0;
        return dir.filePath(u"a%1.sqlite"_s.arg(++n));
    }

    // Fills the big database on the first request for an engine and hands back the same one
    // afterwards. A failure is not remembered, so the next call tries again.
    QString Grande(const QString& motore)
    {
        if (!indicizzati.contains(motore)) {
            const QString db = Database(motore);
            if (db.isEmpty())
                return {};
            // This connection lives only inside the block; the callers open their own on the
            // database returned.
            TDatabaseArchivio d(db);
            TArchivio(d).Indicizza({grande});
            indicizzati[motore] = db;
        }
        return indicizzati[motore];
    }
};

TAmbiente& Ambiente()
{
    // Built by whichever benchmark runs first, so a filtered run pays for it too, but outside the
    // measured loop.
    static TAmbiente a;
    return a;
}

// Maps the benchmark's argument to an engine: 0 is SQLite, any other value PostgreSQL.
QString Motore(const benchmark::State& s)
{
    return s.range(0) == 0 ? u"sqlite"_s : u"postgresql"_s;
}

void BM_LetturaFile(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    qint64 byte = 0;
    for (auto _ : state)
        for (const QString& p : a.file) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            const QByteArray b = f.readAll();
            byte += b.size();
            benchmark::DoNotOptimize(b.constData());
        }
    state.SetItemsProcessed(state.iterations() * kFreddi);
    state.SetBytesProcessed(byte);
}

// Drops the files' pages from the page cache, so the next read goes to disk.
void Dimentica(const QStringList& file)
{
    for (const QString& p : file) {
        // An offset and length of 0 in the advice below cover the file from start to end. A file
        // that cannot be opened is passed over.
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

void BM_LetturaDaDisco(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        // Needed before each iteration, because the previous one has brought the same files back
        // into the cache.
        Dimentica(a.file);
        state.ResumeTiming();
        for (const QString& p : a.file) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(f.readAll().constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFreddi);
}

void BM_IndiceDaDisco(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        // A new database each time: on a reused one the documents would already be indexed, and
        // the loop would measure the unchanged case. The archive works on *d, so it is declared
        // after it and destroyed before it.
        auto d = std::make_unique<TDatabaseArchivio>(a.Database(u"sqlite"_s));
        auto archivio = std::make_unique<TArchivio>(*d);
        Dimentica(a.file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(archivio->Indicizza({a.pratiche}).nuovi);
    }
    state.SetItemsProcessed(state.iterations() * kFreddi);
}

void BM_AperturaDocumenti(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    for (auto _ : state)
        for (const QString& p : a.file) {
            TDati::TOpzioni o;
            // Must be set before the options are moved into the document. A new document is made
            // for each file, so its construction counts in the time as well.
            o.caricaCataloghi = false;
            TDocumento doc(std::move(o));
            doc.Dati().SetDefaultSoloLettura(true);
            benchmark::DoNotOptimize(doc.Apri(p));
        }
    state.SetItemsProcessed(state.iterations() * kFreddi);
}

void BM_IndiceFreddo(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        const QString db = a.Database(Motore(state));
        // With no server, the PostgreSQL variant reports an error and leaves the SQLite figures
        // untouched.
        if (db.isEmpty()) {
            state.SkipWithError("PostgreSQL non disponibile");
            return;
        }
        auto d = std::make_unique<TDatabaseArchivio>(db);
        auto archivio = std::make_unique<TArchivio>(*d);
        state.ResumeTiming();
        const TRiepilogoIndice r = archivio->Indicizza({a.pratiche});
        benchmark::DoNotOptimize(r.nuovi);
    }
    state.SetItemsProcessed(state.iterations() * kFreddi);
}

void BM_ReindiceInvariato(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    // The first call for an engine indexes all 10,000 documents here, before the timing starts, so
    // that even the first iteration finds them unchanged.
    const QString db = a.Grande(Motore(state));
    if (db.isEmpty()) {
        state.SkipWithError("PostgreSQL non disponibile");
        return;
    }
    TDatabaseArchivio d(db);
    TArchivio archivio(d);
    for (auto _ : state) {
        const TRiepilogoIndice r = archivio.Indicizza({a.grande});
        // Guards the meaning of the figure: unless all 1,000 x 10 = 10,000 documents are reported
        // unchanged, the run is marked as failed instead of giving a time for other work.
        if (r.invariati != kFreddi * kCopie)
            state.SkipWithError("documenti letti di nuovo");
    }
    state.SetItemsProcessed(state.iterations() * kFreddi * kCopie);
}

void BM_Cerca(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    const QString db = a.Grande(Motore(state));
    if (db.isEmpty()) {
        state.SkipWithError("PostgreSQL non disponibile");
        return;
    }
    TDatabaseArchivio d(db);
    TArchivio archivio(d);
    const QStringList ricerche = {u"tigli 12 2019"_s, u"berte"_s, u"garibaldi 4"_s, u"picchetto firenze"_s,
                                  u"cant"_s};
    int i = 0;
    qint64 trovati = 0;
    for (auto _ : state) {
        TRicerca r;
        // The five queries take turns: iteration 5 starts again from the first. The time is
        // therefore an average over different searches.
        r.testo = ricerche[i++ % ricerche.size()];
        r.limite = 200; // one screen of the list
        trovati += archivio.Cerca(r).size();
    }
    // Mean number of results per search; with the limit above, it shows how much each timed search
    // had to return.
    state.counters[u"trovati"_s.toStdString()] = double(trovati) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_LetturaFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AperturaDocumenti)->Unit(benchmark::kMillisecond);
// Real time is used because the server works in its own process, whose CPU time would not be
// counted here. The iterations are fixed at a few, as each one indexes 1,000 documents.
BENCHMARK(BM_IndiceFreddo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LetturaDaDisco)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_IndiceDaDisco)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReindiceInvariato)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Only the aggregates of the five repetitions are printed, the median among them.
BENCHMARK(BM_Cerca)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark options it recognises out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
