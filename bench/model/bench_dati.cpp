// Throughput and memory of the data module's tables at document scale:
// articles appended and posted with their rules, a filtered and ordered view
// over report lines, a sort on three fields.
#include "model/TTabella.h"
#include "model/UDati.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <malloc.h>
#include <random>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int NumeroRecord = 100'000;

TDati::TOpzioni SenzaCataloghi()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    return o;
}

// Heap bytes in use as glibc counts them for the whole process. A single reading says little; the
// benchmarks subtract one taken before the work from one taken after it.
size_t MemoriaInUso()
{
    return mallinfo2().uordblks;
}

// The highest resident size the process has reached, in kilobytes on Linux. It never falls, so a
// benchmark that runs later also reports the peak of those before it.
long PiccoKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// Modello differs for each i, while Genere repeats after 300 articles. The fields are looked up by
// name for each record, so that search is part of the time measured.
void AggiungiArticolo(TTabella& t, int i)
{
    t.Append();
    t.FieldByName(u"Descrizione"_s).SetAsString(u"Interruttore magnetotermico differenziale 1P+N"_s);
    t.FieldByName(u"Genere"_s).SetAsString(u"INT%1"_s.arg(i % 300));
    t.FieldByName(u"Marca"_s).SetAsString(u"Bticino"_s);
    t.FieldByName(u"Modello"_s).SetAsString(u"GC8813AC%1"_s.arg(i));
    t.FieldByName(u"Caratteristica"_s).SetAsString(u"16A"_s);
    t.FieldByName(u"Marchio1"_s).SetAsString(u"CE"_s);
    t.FieldByName(u"Marchio2"_s).SetAsString(u"IMQ"_s);
    t.FieldByName(u"Norme"_s).SetAsString(u"CEI EN 61009-1"_s);
    t.Post();
}

// Report lines in a shuffled order over the eight groups.
void RiempiRelazioni(TTabella& t, int quante)
{
    // The fixed seed gives the same shuffled order in each run, which keeps the timings
    // comparable.
    std::mt19937 caso(42);
    std::vector<int> ordine(static_cast<size_t>(quante));
    for (int i = 0; i < quante; ++i)
        ordine[size_t(i)] = i;
    std::shuffle(ordine.begin(), ordine.end(), caso);
    for (int i : ordine) {
        t.Append();
        t.FieldByName(u"Gruppo"_s).SetAsString(QString(QChar(u'A' + i % 8)));
        // Evaluated from left to right: i = 4001 falls in group B with 4001 / 8 = 500, and 500 %
        // 500 = 0, so its number is 0 again. Numbers run from 0 to 49,900 in steps of 100, and
        // with 100,000 lines each one occurs 25 times in a group.
        t.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(qint64(i / 8 % 500) * 100);
        t.FieldByName(u"Tipo"_s).SetAsInteger(i % 5 == 0 ? 1 : 0);
        t.FieldByName(u"Testo"_s).SetAsString(u"Verifica della continuità dei conduttori di protezione, riga %1"_s.arg(i));
        t.Post();
    }
}

void BM_ArticoliAppendPost(benchmark::State& state)
{
    const int quanti = int(state.range(0));
    size_t memoria = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from an empty module. Building it, reading the memory and destroying
        // it happen while the clock is stopped, so the time covers the appends and posts alone.
        auto dati = std::make_unique<TDati>(SenzaCataloghi());
        const size_t prima = MemoriaInUso();
        state.ResumeTiming();
        for (int i = 0; i < quanti; ++i)
            AggiungiArticolo(dati->TArticoliNota, i);
        state.PauseTiming();
        memoria = MemoriaInUso() - prima;
        // Guards against timing work that had no effect: all records must be there and the
        // document must be marked as changed.
        if (dati->TArticoliNota.RecordCount() != quanti || !dati->Modificato())
            state.SkipWithError("articles not stored");
        dati.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quanti);
    state.counters["byte_per_record"] = double(memoria) / quanti;
    state.counters["picco_MB"] = double(PiccoKb()) / 1024;
}
BENCHMARK(BM_ArticoliAppendPost)->Arg(10'000)->Arg(NumeroRecord)->Unit(benchmark::kMillisecond);

// Opening a report page's view: filtered to one group, ordered by NumeroRiga,
// then read from first to last.
void BM_VistaRelazioni(benchmark::State& state)
{
    TDati dati(SenzaCataloghi());
    // The lines are stored once, before the loop; their memory is measured here and each round
    // then opens a new view over the same table.
    const size_t prima = MemoriaInUso();
    RiempiRelazioni(dati.TRelazione, NumeroRecord);
    const size_t memoria = MemoriaInUso() - prima;
    qint64 righe = 0;
    for (auto _ : state) {
        TTabella vista;
        vista.AttachTo(dati.TRelazione);
        vista.SetFiltro([](TTabella& t) { return t.FieldByName(u"Gruppo"_s).AsString() == u"C"_s; });
        vista.SetFiltered(true);
        vista.SetIndexFieldNames(u"NumeroRiga"_s);
        vista.Open();
        qint64 somma = 0;
        for (vista.First(); !vista.Eof(); vista.Next())
            somma += vista.FieldByName(u"NumeroRiga"_s).AsLargeInt();
        benchmark::DoNotOptimize(somma);
        righe = vista.RecordCount();
    }
    // i % 8 == 2 gives group C, and 100,000 divides evenly by 8, so the view must hold 12,500
    // lines.
    if (righe != NumeroRecord / 8)
        state.SkipWithError("wrong number of lines in the view");
    state.SetItemsProcessed(state.iterations() * NumeroRecord);
    state.counters["righe_vista"] = double(righe);
    state.counters["byte_per_riga_relazione"] = double(memoria) / NumeroRecord;
}
BENCHMARK(BM_VistaRelazioni)->Unit(benchmark::kMillisecond);

// An edit through a view while ten more report pages watch the same table.
void BM_ModificaConUndiciViste(benchmark::State& state)
{
    TDati dati(SenzaCataloghi());
    RiempiRelazioni(dati.TRelazione, NumeroRecord);
    // Declared after the data module, so the views are destroyed before the table they are
    // attached to.
    std::vector<std::unique_ptr<TTabella>> viste;
    // Eleven views over eight groups: g = 0 to 7 show A to H, and 8 to 10 show A, B and C again.
    // Group C is thus watched by views 2 and 10.
    for (int g = 0; g < 11; ++g) {
        auto v = std::make_unique<TTabella>();
        v->AttachTo(dati.TRelazione);
        const QString gruppo(QChar(u'A' + g % 8));
        // The group is captured by value because the filter is used long after this pass of the
        // loop has ended.
        v->SetFiltro([gruppo](TTabella& t) { return t.FieldByName(u"Gruppo"_s).AsString() == gruppo; });
        v->SetFiltered(true);
        v->SetIndexFieldNames(u"NumeroRiga"_s);
        v->Open();
        viste.push_back(std::move(v));
    }
    TTabella& pagina = *viste[2];
    int n = 0;
    for (auto _ : state) {
        pagina.Append();
        pagina.FieldByName(u"Gruppo"_s).SetAsString(u"C"_s);
        // The numbers start above the highest stored one, 49,900, so each new line belongs at the
        // end of the view's order. The table grows by one line per round.
        pagina.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(50'000 + n++);
        pagina.FieldByName(u"Testo"_s).SetAsString(u"Nuova riga"_s);
        pagina.Post();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModificaConUndiciViste)->Unit(benchmark::kMicrosecond);

// Print preparation's order: Gruppo, NumeroRiga, Id.
void BM_OrdinamentoTreCampi(benchmark::State& state)
{
    TDati dati(SenzaCataloghi());
    RiempiRelazioni(dati.TRelazione, NumeroRecord);
    for (auto _ : state) {
        dati.TRelazione.SetIndexName(u"TRelazioneIndex1"_s);
        dati.TRelazione.First();
        benchmark::DoNotOptimize(dati.TRelazione.FieldByName(u"Id"_s).AsInteger());
        state.PauseTiming();
        // The index name is cleared with the clock stopped, so that the next round sets the order
        // anew instead of finding it already in place.
        dati.TRelazione.SetIndexName(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NumeroRecord);
}
BENCHMARK(BM_OrdinamentoTreCampi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The module reads its program folder; keep the benchmark away from the real one.
    QTemporaryDir programma;
    // Set before any TDati is built. The folder object lives until main returns, so the path stays
    // valid for all benchmarks.
    qputenv("ATTESTA_PROGRAM_DIR", programma.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
