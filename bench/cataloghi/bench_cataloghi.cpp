// Loading the three catalogs as a new document does: from the workbooks
// (import and cache writing, the first document) against from the caches
// (every later document). The catalogs are the shipped ones with each row
// repeated ten times, written as workbooks by ssconvert (gnumeric).
#include "model/TTabella.h"
#include "model/UCataloghi.h"
#include "model/UImportExcel.h"
#include "platform/UAnsi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Measures catalog loading from enlarged workbooks in a temporary program folder, made once on
// first use and shared by both benchmarks. The shipped sheets are read into tables, their rows
// multiplied, written as Gnumeric XML and converted to .xls. One benchmark deletes the cache files
// before each load; the other deletes them once and lets an untimed load write them again. Each
// sets up its own cache state, so they can run in either order.
constexpr int kVolte = 10;

// The ampersand must be replaced first: "a<b" becomes "a&lt;b", whereas in the opposite order the
// new entity would be escaped again into "a&amp;lt;b".
QString Xml(QString s)
{
    return s.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
}

// The sheet as Gnumeric XML, every cell as text, so that ssconvert guesses nothing.
QByteArray Gnumeric(const QList<QStringList>& righe)
{
    QString x = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                u"<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">"
                u"<gnm:SheetNameIndex><gnm:SheetName>Foglio1</gnm:SheetName></gnm:SheetNameIndex><gnm:Sheets><gnm:Sheet>"
                u"<gnm:Name>Foglio1</gnm:Name><gnm:Cells>\n"_s;
    // Rows and columns count from 0. Empty cells can be left out because each cell carries its own
    // position. The text is filled in last, so a "%1" inside a cell is not taken for a
    // placeholder.
    for (int r = 0; r < righe.size(); ++r)
        for (int c = 0; c < righe[r].size(); ++c)
            if (!righe[r][c].isEmpty())
                x += u"<gnm:Cell Row=\"%1\" Col=\"%2\" ValueType=\"60\">%3</gnm:Cell>\n"_s.arg(r).arg(c).arg(
                    Xml(righe[r][c]));
    x += u"</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n"_s;
    return x.toUtf8();
}

// Heading plus every data row of the shipped workbook, repeated.
void Moltiplica(const QString& origine, const QString& destinazione, const QString& lavoro)
{
    TTabella t;
    ImportFromExcel(origine, t, 0, false, true, 100000, 1, false, QString());
    QList<QStringList> righe;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList r;
        for (int i = 0; i < t.FieldCount(); ++i)
            r << t.Field(i).AsString();
        righe << r;
    }
    // The first row is the heading and is kept once; value(0) gives an empty row if nothing was
    // imported. With 50 data rows the result has 1 + 50 x 10 = 501 rows.
    QList<QStringList> tutte{righe.value(0)};
    for (int k = 0; k < kVolte; ++k)
        tutte += righe.mid(1);
    // The same intermediate file is overwritten for each workbook, so the conversions must run one
    // after another.
    const QString gnm = lavoro + u"/foglio.gnumeric"_s;
    QFile f(gnm);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Gnumeric(tutte)) < 0)
        qFatal("cannot write %s", qPrintable(gnm));
    // Closing flushes the buffered text before ssconvert, a separate process, reads the file.
    f.close();
    QProcess p;
    p.start(u"ssconvert"_s, {u"-T"_s, u"Gnumeric_Excel:excel_biff8"_s, gnm, destinazione});
    // Waits at most 120 seconds. Any failure stops the whole program, since timings on missing
    // workbooks would mean nothing.
    if (!p.waitForFinished(120000) || p.exitCode() != 0 || !QFile::exists(destinazione))
        qFatal("ssconvert failed for %s", qPrintable(destinazione));
}

struct TCartellaProva
{
    // The first folder holds the intermediate sheet, the second stands in for the program folder,
    // where workbooks and caches lie together.
    QTemporaryDir lavoro, programma;
    TCartellaProva()
    {
        const QString dati = QStringLiteral(ATTESTA_DATA_DIR);
        for (const QString& f : QStringList{u"Norme.xls"_s, u"Generi.xls"_s} + CartelleRelazioni())
            Moltiplica(dati + u'/' + f, programma.filePath(f), lavoro.path());
    }
    // Leaves the workbooks in place; a cache that does not exist yet is no error.
    void TogliCache()
    {
        for (const QString& c : {u"Norme.bin"_s, u"Relazioni.bin"_s, u"Generi.bin"_s})
            QFile::remove(programma.filePath(c));
    }
};

TCartellaProva& Cartella()
{
    static TCartellaProva c;
    return c;
}

void Carica(benchmark::State& stato)
{
    // New tables for each load, so nothing carries over from the previous one. The row total lets
    // the two benchmarks be checked for equal content.
    TTabella n(u"Norme"_s), r(u"Relazioni"_s), g(u"Generi"_s);
    CaricaCataloghi(n, r, g, Cartella().programma.path());
    stato.counters["righe"] = n.RecordCount() + r.RecordCount() + g.RecordCount();
}

void BM_DaCartelleDiLavoro(benchmark::State& stato)
{
    for (auto _ : stato) {
        stato.PauseTiming();
        // On the very first call this also builds the folder, conversions included, which is why
        // it stands in the paused part.
        Cartella().TogliCache();
        stato.ResumeTiming();
        Carica(stato);
    }
}
BENCHMARK(BM_DaCartelleDiLavoro)->Unit(benchmark::kMillisecond);

void BM_DallaCache(benchmark::State& stato)
{
    Cartella().TogliCache();
    {
        // These tables exist only for the load that writes the caches and are gone before the
        // timed loop.
        TTabella n, r, g;
        CaricaCataloghi(n, r, g, Cartella().programma.path());
    }
    for (auto _ : stato)
        Carica(stato);
}
BENCHMARK(BM_DallaCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
