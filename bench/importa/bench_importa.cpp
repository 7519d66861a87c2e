// Material imports at the sizes a large installation reaches, and at the
// bounds: the list that the host program sends (table text read, every
// article completed from a Generi catalog of 200 rows, 100 kinds with one
// to three rows each); a wholesaler's list of up to 100,000 rows from a
// file; a reply of up to 1,000 fields; the texts refused at the bounds.
#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "model/UDati.h"
#include "model/UImportaOspite.h"
#include "model/UListaMateriali.h"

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

// A wholesaler's export of n rows, Windows-1252 with semicolons, its kinds
// written as descriptions: found by words, by leading words, or not at all.
QByteArray ListaGrossista(int n)
{
    QByteArray t = "Codice;Descrizione;Marca;Modello;Marchi;Q.t\xe0;Prezzo unitario \x80\r\n";
    for (int i = 0; i < n; ++i) {
        const int k = i % 100;
        const QByteArray descrizione = i % 4 == 0   ? "Descrizione del genere " + QByteArray::number(k) + ", riga 0"
                                       : i % 4 == 1 ? "descrizione genere " + QByteArray::number(k) + " riga 0 extra"
                                       : i % 4 == 2 ? "Articolo " + QByteArray::number(i) + " senza tipologia"
                                                    : "GEN" + QByteArray::number(k);
        t += "C" + QByteArray::number(i) + ";" + descrizione + ";ABB;M" + QByteArray::number(i) + ";CE IMQ;" +
             QByteArray::number(i % 7 + 1) + ";12,50 \x80\r\n";
    }
    return t;
}

// "Importa materiali..." without the dialogs: read, prepare (kinds looked
// up), add to a list of 50 articles.
void BM_ListaDaFile(benchmark::State& stato)
{
    const QByteArray testo = ListaGrossista(int(stato.range(0)));
    int aggiunti = 0, daScegliere = 0;
    for (auto _ : stato) {
        stato.PauseTiming();
        auto d = Documento();
        for (int i = 0; i < 50; ++i) {
            d->TArticoliNota.Append();
            d->TArticoliNota.Post();
        }
        stato.ResumeTiming();
        const TListaMateriali lista = LeggiListaMaterialiCsv(testo, u"lista.csv"_s);
        TTabella articoli;
        daScegliere = int(PreparaArticoli(lista, d->Generi, articoli).daScegliere.size());
        aggiunti = AggiungiArticoli(*d, articoli, false);
        stato.PauseTiming();
        d.reset();
        stato.ResumeTiming();
    }
    stato.counters["aggiunti"] = aggiunti;
    stato.counters["da_scegliere"] = daScegliere;
    stato.SetItemsProcessed(stato.iterations() * stato.range(0));
    stato.SetBytesProcessed(stato.iterations() * testo.size());
}
BENCHMARK(BM_ListaDaFile)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A table text of n fields and 1,000 rows (n × 1,000 values).
QByteArray RispostaLarga(int campi, int righe)
{
    QByteArray t = "@@FILE VERSION@@,251,\r\n@@TABLEDEF START@@\r\n";
    for (int c = 0; c < campi; ++c)
        t += "\"Campo" + QByteArray::number(c) + "=String,10,,,10,Data,\"\r\n";
    t += "@@TABLEDEF END@@\r\n";
    for (int c = 0; c < campi; ++c)
        t += "\"Campo" + QByteArray::number(c) + "\",";
    t += "\r\n";
    QByteArray riga;
    for (int c = 0; c < campi; ++c)
        riga += "\"v" + QByteArray::number(c % 10) + "\",";
    riga += "\r\n";
    return t + riga.repeated(righe);
}

void BM_RispostaCampi(benchmark::State& stato)
{
    const QByteArray testo = RispostaLarga(int(stato.range(0)), 1000);
    for (auto _ : stato) {
        TTabella t(u"Risposta"_s);
        ConvertCSVToDataSet(testo, t, true);
        benchmark::DoNotOptimize(t.RecordCount());
    }
    stato.SetItemsProcessed(stato.iterations() * stato.range(0) * 1000);
    stato.SetBytesProcessed(stato.iterations() * testo.size());
}
BENCHMARK(BM_RispostaCampi)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// What must be refused at once: a reply of 20,000 field definitions, and a
// CSV of 10,000 empty headings over 10,000 rows.
void BM_Rifiuti(benchmark::State& stato)
{
    QByteArray testo;
    if (stato.range(0) == 0) {
        testo = "@@TABLEDEF START@@\r\n";
        for (int i = 0; i < 20000; ++i)
            testo += "\"C" + QByteArray::number(i) + "=String,1\"\r\n";
        testo += "@@TABLEDEF END@@\r\nC0,\r\n";
    } else {
        testo = QByteArray(10000, ';') + QByteArray(10000, '\n');
    }
    for (auto _ : stato) {
        try {
            if (stato.range(0) == 0) {
                TTabella t;
                ConvertCSVToDataSet(testo, t, true);
            } else {
                LeggiListaMaterialiCsv(testo, u"vuote.csv"_s);
            }
            stato.SkipWithError("accettato");
        } catch (const EErroreLimite&) {
        }
    }
}
BENCHMARK(BM_Rifiuti)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
