// The first-page picture of a 20-page drawing: drawn with Poppler in the helper process
// (MiniaturaPdf, file read included) against Ghostscript started with the
// command line the picture was once made with (gs on the PATH; the
// benchmark is skipped without it).
#include "print/UMiniatura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Points at the temporary folder that main owns. It is set before the benchmarks run, because both
// of them build their file paths from it.
QTemporaryDir* g_cartella = nullptr;

// A drawing sheet per page: a grid of lines, boxes and labels, like an
// installation drawing exported from a CAD program.
QString DisegnoDiVentiPagine()
{
    const QString percorso = g_cartella->filePath(u"disegno 20 pagine.pdf"_s);
    // The drawing is made once per run of the program: whichever benchmark comes first writes it
    // ahead of its timed loop, and the other finds it on disk.
    if (QFile::exists(percorso))
        return percorso;
    QPdfWriter pdf(percorso);
    pdf.setPageSize(QPageSize(QPageSize::A3));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(300);
    QPainter p(&pdf);
    const QRect area = p.viewport();
    for (int pagina = 1; pagina <= 20; ++pagina) {
        // A new QPdfWriter already stands on its first page, so newPage is called from the second
        // page on; calling it for page 1 too would give 21 pages.
        if (pagina > 1)
            pdf.newPage();
        p.setPen(QPen(Qt::black, 2));
        for (int i = 0; i < 400; ++i) {
            // The remainders keep both ends of a line inside the page while the factors scatter
            // the shapes: i = 10 starts at (370, 530), and a line that would pass the right edge
            // ends near the left one.
            const int x = (i * 37) % area.width(), y = (i * 53) % area.height();
            p.drawLine(x, y, (x + 400) % area.width(), (y + 250) % area.height());
            p.drawRect(x, y, 60, 40);
            if (i % 4 == 0)
                p.drawText(x + 5, y + 30, u"Q%1.%2"_s.arg(pagina).arg(i));
        }
        p.drawText(area.adjusted(100, 100, -100, -100), Qt::AlignRight | Qt::AlignBottom,
                   u"Tavola E.%1 - Schema unifilare"_s.arg(pagina));
    }
    return percorso;
}

void MiniaturaInProcesso(benchmark::State& stato)
{
    const QString disegno = DisegnoDiVentiPagine();
    qint64 byte = 0;
    for (auto _ : stato) {
        QFile f(disegno);
        f.open(QIODevice::ReadOnly);
        const QByteArray jpeg = MiniaturaPdf(f.readAll()).Jpeg;
        if (jpeg.isEmpty())
            stato.SkipWithError("no picture");
        byte = jpeg.size();
    }
    stato.counters["byte_jpeg"] = double(byte);
}

void MiniaturaGhostscript(benchmark::State& stato)
{
    const QString gs = QStandardPaths::findExecutable(u"gs"_s);
    // Checked before the drawing is made, so a machine without gs does no work here.
    if (gs.isEmpty()) {
        stato.SkipWithError("Ghostscript (gs) is not installed");
        return;
    }
    const QString disegno = DisegnoDiVentiPagine();
    const QString uscita = g_cartella->filePath(u"Image.jpg"_s);
    // Both paths go in with one arg call, so a % sign in the first is not taken for a placeholder.
    // The quotes keep the spaces of the drawing's name inside one argument when splitCommand cuts
    // the string.
    const QString parametri =
        u"-dNOPAUSE -dBATCH -sDEVICE=jpeg -dFirstPage=1 -dLastPage=1 -dDEVICEWIDTH=150 "
        u"-dDEVICEHEIGHT=212 -dPDFFitPage -sOutputFile=\"%1\" \"%2\""_s.arg(uscita, disegno);
    const QStringList argomenti = QProcess::splitCommand(parametri);
    for (auto _ : stato) {
        QProcess p;
        p.setWorkingDirectory(QFileInfo(gs).absolutePath());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(gs, argomenti);
        // -1 waits without limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
        QFile immagine(uscita);
        immagine.open(QIODevice::ReadOnly);
        if (immagine.readAll().isEmpty())
            stato.SkipWithError("Ghostscript left no picture");
        immagine.close();
        // The picture is removed so that the check in the next round cannot be satisfied by the
        // file of this one.
        immagine.remove();
    }
}

} // namespace

BENCHMARK(MiniaturaInProcesso)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(MiniaturaGhostscript)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which reads the variable when it is built. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir cartella;
    g_cartella = &cartella;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
