// Pages per second of the report engine: layout alone (two passes) and
// layout plus painting into a PDF file.
#include "model/TTabella.h"
#include "print/TReport.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Every field the declaration reads, filled with text of a realistic length.
void Riempi(TTabella& t, const QStringList& campi)
{
    // The fields are defined before Open, then a single record is posted. Each value is the
    // field's name plus a suffix, such as "Committente di prova"; the fields used as check boxes
    // also get text here.
    for (const QString& c : campi)
        t.AddField(c, TTipoCampo::String, 255);
    t.Open();
    t.Append();
    for (const QString& c : campi)
        t.FieldByName(c).SetAsString(c + u" di prova"_s);
    t.Post();
}

// The data behind all the reports: two tables of one record each for the declaration, and 1,000
// rows for the paragraphs. The constructor fills them, so a finished object is ready to be tied to
// a report.
struct TDocumento
{
    TTabella Frontespizio{u"TFrontespizio"_s}, Attesta{u"PrintAttesta"_s}, Righe{u"Righe"_s};
    TDocumento()
    {
        Riempi(Frontespizio, {u"Committente"_s, u"Indirizzo"_s, u"CAPComune"_s, u"Oggetto"_s, u"Oggetto1"_s,
                              u"DescrLavori"_s, u"ZonaLavori"_s, u"TipoDocumento"_s, u"Riferimento"_s,
                              u"Riferimento1"_s, u"Riferimento2"_s, u"Riferimento3"_s, u"Riferimento4"_s,
                              u"AltroStampa"_s, u"Logo"_s});
        Riempi(Attesta, {u"Sottoscritto"_s, u"RagioneSociale"_s, u"Settore"_s, u"IndirizzoSede"_s,
                         u"NumeroSede"_s, u"ComuneSede"_s, u"ProvinciaSede"_s, u"TelefonoSede"_s, u"PartitaIVA"_s,
                         u"DescrCIAA"_s, u"DescrCIAA2"_s, u"CittaCIAA"_s, u"NumeroCIAA"_s, u"DescrAlbo"_s,
                         u"DescrAlbo2"_s, u"CittaAlbo"_s, u"NumeroAlbo"_s, u"Impianto1"_s, u"Impianto2"_s,
                         u"DescrAltro"_s, u"Committente"_s, u"Comune"_s, u"Provincia"_s, u"Indirizzo"_s,
                         u"Proprietario"_s, u"DescrAltriUsi"_s, u"DescrArt5"_s, u"DescrNorme"_s, u"DescrArt6"_s,
                         u"DescrArt7"_s, u"DescrRelazione"_s, u"DescrSchema"_s, u"DescrDichPrec"_s,
                         u"Allegato1"_s, u"Allegato2"_s, u"CopiaPer"_s, u"Responsabile"_s, u"Dichiarante"_s,
                         u"Data"_s, u"CIAA"_s, u"Albo"_s, u"NuovoImpianto"_s, u"Trasformazione"_s,
                         u"Ampliamento"_s, u"Manutenzione"_s, u"Industriale"_s, u"Civile"_s, u"Commercio"_s,
                         u"AltriUsi"_s, u"Art5"_s, u"Norme"_s, u"Art6"_s, u"Controllo"_s, u"Art7"_s,
                         u"Relazione"_s, u"Schema"_s, u"DichPrec"_s, u"Copia"_s, u"Attestazione"_s});
        Righe.AddField(u"Gruppo"_s, TTipoCampo::String, 60);
        Righe.AddField(u"Numero"_s, TTipoCampo::Integer);
        Righe.AddField(u"Testo"_s, TTipoCampo::Memo);
        Righe.Open();
        // The rows are stored already sorted by group, 0 to 499 in A and 500 to 999 in C, so the
        // group changes once. Numero runs on across that change.
        for (int i = 0; i < 1000; ++i) {
            Righe.Append();
            Righe.FieldByName(u"Gruppo"_s).SetAsString(i < 500 ? u"A"_s : u"C"_s);
            Righe.FieldByName(u"Numero"_s).SetAsInteger(i);
            // Three copies of the sentence in a memo field, about 150 characters, give the text a
            // length that can need more than one line.
            Righe.FieldByName(u"Testo"_s).SetAsString(u"Paragrafo di una relazione tecnica che va a capo. "_s.repeated(3));
            Righe.Post();
        }
    }
};

// Built on the first call and kept until the program ends, so the table pointers given to the
// reports stay valid. The benchmarks first call it while setting up, which keeps the filling out
// of their timed loops.
TDocumento& Documento()
{
    static TDocumento d;
    return d;
}

// Loads the layout first, then ties the tables to its pipelines by name. The cover table is read
// in the mode TLettura::Corrente, the declaration table in the default one.
void Dichiarazione(TReport& r)
{
    r.Carica(QStringLiteral(ATTESTA_BIN_DIR "/Report/QuarvoAttesta.rtm"));
    r.ImpostaPipeline(u"PipelineIntestazione"_s, &Documento().Frontespizio, TLettura::Corrente);
    r.ImpostaPipeline(u"PipelineAttesta"_s, &Documento().Attesta);
}

void BM_ImpaginaDichiarazione(benchmark::State& stato)
{
    TReport r;
    Dichiarazione(r);
    qint64 pagine = 0;
    // Loading is done once above; each round lays the whole report out again. Pages are summed
    // over the rounds because a kIsRate counter is divided by the measured time.
    for (auto _ : stato)
        pagine += r.Impagina().Pagine.size();
    stato.counters["pagine/s"] = benchmark::Counter(double(pagine), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImpaginaDichiarazione)->Unit(benchmark::kMillisecond);

void BM_StampaPdfDichiarazione(benchmark::State& stato)
{
    QTemporaryDir cartella;
    TReport r;
    Dichiarazione(r);
    qint64 pagine = 0;
    for (auto _ : stato) {
        // The same file name is used in each round, so copies do not pile up in the folder.
        r.StampaPdf(cartella.filePath(u"copia.pdf"_s));
        // The page count is not read from the report: three pages are entered by hand for each
        // copy, so ten rounds add 30. It has to follow the layout if the declaration grows or
        // shrinks.
        pagine += 3;
    }
    stato.counters["pagine/s"] = benchmark::Counter(double(pagine), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StampaPdfDichiarazione)->Unit(benchmark::kMillisecond);

// 1000 growing paragraphs in two groups: about 40 pages.
void BM_StampaPdfRelazioni(benchmark::State& stato)
{
    QTemporaryDir cartella;
    TReport r;
    r.Carica(QStringLiteral(ATTESTA_TEST_DATA "/layout/motore.rtm"));
    r.ImpostaPipeline(u"PipelineRighe"_s, &Documento().Righe);
    qint64 pagine = 0;
    for (auto _ : stato) {
        // Layout and painting are called separately here, so the number of pages comes from the
        // very layout that is painted.
        TImpaginato p = r.Impagina();
        TReport::DisegnaPdf(p, cartella.filePath(u"relazioni.pdf"_s));
        pagine += p.Pagine.size();
    }
    stato.counters["pagine/s"] = benchmark::Counter(double(pagine), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StampaPdfRelazioni)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built, and regardless of what the caller chose, so no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
