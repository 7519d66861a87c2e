// The material list that the host program sends, at the sizes a large
// installation reaches: reading the table text and completing every article
// from a Generi catalog of 300 rows (100 kinds with one to three rows each).
#include "model/TTabella.h"
#include "model/UDati.h"
#include "model/UImportaOspite.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TDati> Documento()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto d = std::make_unique<TDati>(o);
    TTabella& g = d->Generi;
    g.Close();
    g.ClearFields();
    for (int c = 0; c < 6; ++c)
        g.AddField(QString(QChar(u'A' + c)), TTipoCampo::String, 255);
    g.Open();
    for (int k = 0; k < 100; ++k)
        for (int r = 0; r <= k % 3; ++r) {
            g.Append();
            g.Field(0).SetAsString(u"GEN%1"_s.arg(k));
            g.Field(1).SetAsString(u"Descrizione del genere %1, riga %2"_s.arg(k).arg(r));
            g.Field(2).SetAsString(r == 0 ? u"X"_s : u"CE"_s);
            g.Field(3).SetAsString(u"IMQ"_s);
            g.Field(4).SetAsString(u"CEI EN 6%1"_s.arg(k));
            g.Field(5).SetAsString(u"Direttiva 2014/35/UE"_s);
            g.Post();
        }
    return d;
}

// n articles: one in ten without a make, one in ten of a kind without rows,
// one in twenty equal to the one before once completed.
QByteArray Risposta(int n)
{
    QByteArray t = "@@FILE VERSION@@,251,\r\n@@TABLEDEF START@@\r\n";
    for (const char* c : {"Descrizione", "Genere", "Marca", "Modello", "Marchio1"})
        t += QByteArray("\"") + c + "=String,50,,,50,Data,\"\r\n";
    t += "@@TABLEDEF END@@\r\n\"Descrizione\",\"Genere\",\"Marca\",\"Modello\",\"Marchio1\",\r\n";
    for (int i = 0; i < n; ++i) {
        const int modello = i % 20 == 1 ? i - 1 : i;
        const QByteArray genere = i % 10 == 3 ? "SCONOSCIUTO" : "GEN" + QByteArray::number(i % 100);
        t += "\"Articolo " + QByteArray::number(i) + "\",\"" + genere + "\",\"" +
             (i % 10 == 7 ? QByteArray() : QByteArray("ABB")) + "\",\"M" + QByteArray::number(modello) +
             "\",\"CE\",\r\n";
    }
    return t;
}

void BM_MaterialiDaQuarvo(benchmark::State& stato)
{
    const QByteArray testo = Risposta(int(stato.range(0)));
    int articoli = 0;
    for (auto _ : stato) {
        stato.PauseTiming();
        auto d = Documento();
        stato.ResumeTiming();
        ImportaRisposta(*d, 2, testo);
        articoli = d->TArticoliNota.RecordCount();
        stato.PauseTiming();
        d.reset();
        stato.ResumeTiming();
    }
    stato.counters["articoli_risultanti"] = articoli;
    stato.SetItemsProcessed(stato.iterations() * stato.range(0));
}
BENCHMARK(BM_MaterialiDaQuarvo)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
