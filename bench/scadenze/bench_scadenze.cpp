// Due dates of 10,000 installations: 100 documents of every kind (homes,
// shops, medical rooms, building sites, with and without maintenance) in 100
// folders, indexed once; then, timed, what the start page does each time it
// is shown: read the installations from the archive and compute every due
// check. Also the computation alone. Both engines.
#include "UImpiantiProva.h"
#include "UServerPostgres.h"
#include "scadenze/TScadenzario.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The two factors multiply to the 10,000 installations: each document exists once in each folder.
constexpr int kDocumenti = 100;
constexpr int kCartelle = 100;

// The test data and the databases shared by the benchmarks. The temporary folder holds the
// documents and the SQLite file, so the object must outlive every use of them.
struct TAmbiente
{
    QTemporaryDir dir;
    QString cartella;
    std::unique_ptr<TServerPostgres> pg;
    QMap<QString, QString> database;

    TAmbiente()
    {
        cartella = dir.filePath(u"impianti"_s);
        const QString prima = cartella + u"/0"_s;
        QDir().mkpath(prima);
        const char* const usi[] = {"Civile", "Commercio", "Industriale"};
        const char* const righe[] = {"Impianto di un appartamento.",
                                     "Ambulatorio con locali medici di gruppo 1.",
                                     "Impianto elettrico di cantiere.", "Negozio di abbigliamento."};
        QStringList file;
        // Use, first line and maintenance follow i with periods 3, 4 and 2. For i = 6 the result
        // is "Civile", a building site, with maintenance. As the period 2 divides 4, homes and
        // building sites get the maintenance line, while medical rooms and shops do not.
        for (int i = 0; i < kDocumenti; ++i) {
            TImpiantoProva p;
            p.nome = u"I%1"_s.arg(i, 3, 10, QChar(u'0'));
            p.uso = QString::fromLatin1(usi[i % 3]);
            // The dates lie 41 days apart, from 1 January 2015 to 11 February 2026 for i = 99, so
            // all come before the day used by the benchmarks.
            p.data = QDate(2015, 1, 1).addDays(i * 41);
            p.righe << std::pair{u"A"_s, QString::fromLatin1(righe[i % 4])};
            if (i % 2 == 0)
                p.righe << std::pair{u"E"_s, u"Controllo annuale del quadro."_s};
            file << ScriviImpianto(prima, p, i);
        }
        // The documents are written once, into folder 0; the other 99 folders receive file copies,
        // which avoids building 9,900 more documents.
        for (int c = 1; c < kCartelle; ++c) {
            const QString sotto = cartella + u"/%1"_s.arg(c);
            QDir().mkpath(sotto);
            for (const QString& f : file)
                QFile::copy(f, sotto + u'/' + QFileInfo(f).fileName());
        }
        if (TServerPostgres::Disponibile())
            pg = std::make_unique<TServerPostgres>();
    }

    // Returns the database for an engine, creating and indexing it on the first request and
    // handing out the stored name afterwards. An empty string means that PostgreSQL cannot be
    // used; that result is not stored.
    QString Database(const QString& motore)
    {
        if (!database.contains(motore)) {
            QString db;
            if (motore == u"postgresql"_s) {
                if (!pg || !pg->Avviato())
                    return {};
                db = pg->NuovoDatabase();
            } else {
                db = dir.filePath(u"scadenze.sqlite"_s);
            }
            TDatabaseArchivio d(db);
            TArchivio(d).Indicizza({cartella});
            // Recorded after the indexing, so an entry in the map stands for a filled database.
            database[motore] = db;
        }
        return database[motore];
    }
};

TAmbiente& Ambiente()
{
    static TAmbiente a;
    return a;
}

// The argument selects the engine: 0 for SQLite, 1 for PostgreSQL. The first call of Database may
// index all the documents, which happens before the timed loop.
void BM_ScadenzeDaArchivio(benchmark::State& state)
{
    const QString db = Ambiente().Database(state.range(0) == 0 ? u"sqlite"_s : u"postgresql"_s);
    if (db.isEmpty()) {
        state.SkipWithError("PostgreSQL non disponibile");
        return;
    }
    TDatabaseArchivio d(db);
    TArchivio archivio(d);
    TScadenzario scadenzario(archivio);
    // A fixed day instead of the current one keeps the number of due checks the same from run to
    // run.
    const QDate oggi(2026, 6, 15);
    qsizetype n = 0;
    for (auto _ : state) {
        const QList<TScadenza> elenco = scadenzario.Scadenze(oggi);
        n = elenco.size();
        benchmark::DoNotOptimize(elenco.constData());
    }
    state.counters["impianti"] = kDocumenti * kCartelle;
    state.counters["scadenze"] = double(n);
    state.SetItemsProcessed(state.iterations() * kDocumenti * kCartelle);
}

void BM_SoloCalcolo(benchmark::State& state)
{
    TDatabaseArchivio d(Ambiente().Database(u"sqlite"_s));
    TArchivio archivio(d);
    TScadenzario scadenzario(archivio);
    // Read from the archive once, outside the loop, so the time holds nothing but the computation.
    const QList<TImpianto> impianti = scadenzario.Impianti();
    const QDate oggi(2026, 6, 15);
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcolaScadenze(impianti, oggi).constData());
    state.SetItemsProcessed(state.iterations() * impianti.size());
}

} // namespace

// Five repetitions, of which the aggregates such as mean and deviation are reported, not the
// single runs.
BENCHMARK(BM_ScadenzeDaArchivio)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SoloCalcolo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
