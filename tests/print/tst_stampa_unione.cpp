// Joining the pieces of a print with QPDF.
#include "platform/EErrore.h"
#include "print/UStampa.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <poppler-qt6.h>

// Has to come before the first qpdf header. At 4 qpdf uses std::shared_ptr alone, the type
// primoPezzoPdfA() takes from getStreamData.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace Qt::StringLiterals;

namespace {

// A PDF whose pages read "<nome> pagina <n>".
void ScriviPdf(const QString& percorso, const QString& nome, int pagine, bool pdfA = false)
{
    QPdfWriter pdf(percorso);
    // PDF/A-1b makes Qt add XMP metadata and an output intent, which the tests then look for in
    // the joined file.
    if (pdfA)
        pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    // Declared after the writer and so destroyed first: painting ends and the file is complete
    // when the function returns, ready for UnisciPdf.
    QPainter p(&pdf);
    QFont f(u"DejaVu Sans"_s);
    f.setPointSize(20);
    p.setFont(f);
    for (int i = 1; i <= pagine; ++i) {
        if (i > 1)
            pdf.newPage();
        p.drawText(QPointF(500, 1000), u"%1 pagina %2"_s.arg(nome).arg(i));
    }
}

// One entry per page, with runs of blanks reduced to one. A file that cannot be opened gives a
// single marker, which matches no expected text and shows up in the failure message.
QStringList TestiPagine(const QString& percorso)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(percorso);
    if (!doc)
        return {u"<illeggibile>"_s};
    QStringList testi;
    for (int i = 0; i < doc->numPages(); ++i)
        testi << doc->page(i)->text(QRectF()).simplified();
    return testi;
}

// A failed QVERIFY leaves this function only: the test is marked as failed, but its caller goes
// on.
void ScriviFile(const QString& percorso, const QByteArray& contenuto)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

} // namespace

class TestUnione : public QObject
{
    Q_OBJECT
private slots:
    void pagineInOrdine();
    void pagineScelte();
    void pezzoNonPdf_data();
    void pezzoNonPdf();
    void uscitaNonScrivibile();
    void primoPezzoPdfA();
};

void TestUnione::pagineInOrdine()
{
    QTemporaryDir cartella(QDir::tempPath() + u"/con spazi XXXXXX"_s);
    QVector<TPezzo> pezzi;
    // The join must give 3 + 1 + 2 + 1 = 7 pages. The two "Schema" pieces read alike but are
    // separate files, and both must appear, each in its own place.
    const QList<QPair<QString, int>> parti = {{u"Copia"_s, 3}, {u"Schema"_s, 1}, {u"Planimetria"_s, 2}, {u"Schema"_s, 1}};
    for (int i = 0; i < parti.size(); ++i) {
        const QString percorso = cartella.filePath(u"~pezzo %1.pdf"_s.arg(i));
        ScriviPdf(percorso, parti[i].first, parti[i].second);
        // The first piece has no name, the others carry that of a linked file, which error
        // messages quote. With no page list a piece is taken whole.
        pezzi.append({percorso, i ? u"FILE%1.PDF"_s.arg(i) : QString()});
    }
    const QString unito = cartella.filePath(u"QUARVOATTESTA.PDF"_s);
    UnisciPdf(pezzi, unito);
    QCOMPARE(TestiPagine(unito), (QStringList{u"Copia pagina 1"_s, u"Copia pagina 2"_s, u"Copia pagina 3"_s,
                                             u"Schema pagina 1"_s, u"Planimetria pagina 1"_s,
                                             u"Planimetria pagina 2"_s, u"Schema pagina 1"_s}));
    // A second join writes over the first.
    UnisciPdf(pezzi.mid(1, 1), unito);
    // One page where there were seven: pages left over from the first join would show here.
    QCOMPARE(TestiPagine(unito), QStringList{u"Schema pagina 1"_s});
}

// The copies of one report file: each piece takes its pages; a page taken
// twice is one content stream shown on two pages; a page the file does not
// have is an error naming the piece.
void TestUnione::pagineScelte()
{
    QTemporaryDir cartella;
    const QString report = cartella.filePath(u"~report.pdf"_s), schema = cartella.filePath(u"~schema.pdf"_s);
    ScriviPdf(report, u"Report"_s, 4, true);
    ScriviPdf(schema, u"Schema"_s, 1);
    const QString unito = cartella.filePath(u"QUARVOATTESTA.PDF"_s);
    // Pages count from 0, so {0, 2, 3} gives the pages that read 1, 3 and 4. In the eight joined
    // pages the report fills 0 to 2 and 4 to 6, the drawing 3 and 7.
    UnisciPdf({{report, {}, {0, 2, 3}},
               {schema, u"SCHEMA.PDF"_s},
               {report, {}, {1, 2, 3}},
               {schema, u"SCHEMA.PDF"_s}},
              unito);
    QCOMPARE(TestiPagine(unito),
             (QStringList{u"Report pagina 1"_s, u"Report pagina 3"_s, u"Report pagina 4"_s,
                          u"Schema pagina 1"_s, u"Report pagina 2"_s, u"Report pagina 3"_s,
                          u"Report pagina 4"_s, u"Schema pagina 1"_s}));
    QPDF pdf;
    pdf.processFile(QFile::encodeName(unito).constData());
    std::vector<QPDFPageObjectHelper> pagine = QPDFPageDocumentHelper(pdf).getAllPages();
    // Equal object numbers mean one stream. Contents held directly in the page would give 0
    // everywhere and seem shared, which the check that pages 0 and 4 differ would catch.
    auto contenuto = [&](int i) {
        return pagine[size_t(i)].getObjectHandle().getKey("/Contents").getObjGen();
    };
    QVERIFY(contenuto(1) == contenuto(5));
    QVERIFY(contenuto(2) == contenuto(6));
    QVERIFY(!(contenuto(0) == contenuto(4)));
    // A page object has one place in the page tree, so a page shown twice needs two of them even
    // though the content is shared.
    QVERIFY(pagine[1].getObjectHandle().getObjGen() != pagine[5].getObjectHandle().getObjGen());
    QVERIFY(pdf.getRoot().hasKey("/OutputIntents"));

    try {
        // The report has pages 0 to 3, so 4 is out of range; the valid page 0 before it must not
        // leave a partial file.
        UnisciPdf({{report, {}, {0, 4}}}, cartella.filePath(u"fuori.pdf"_s));
        QFAIL("the join should fail");
    } catch (const EErrore& e) {
        QVERIFY2(e.Messaggio().contains(u"non è un documento PDF leggibile"_s), qPrintable(e.Messaggio()));
    }
    QVERIFY(!QFile::exists(cartella.filePath(u"fuori.pdf"_s)));
}

void TestUnione::pezzoNonPdf_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<int>("posizione");
    QTest::newRow("testo") << QByteArray("Questo non è un PDF.\n") << 1;
    QTest::newRow("vuoto") << QByteArray() << 1;
    QTest::newRow("intestazione senza corpo") << QByteArray("%PDF-1.4\n%%EOF\n") << 2;
    // The length is given because the bytes include zeros; without it the array would end after
    // the first eight.
    QTest::newRow("immagine") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 2;
    QTest::newRow("prima copia rovinata") << QByteArray("%PDF-1.7\n1 0 obj << /Type /Catalog") << 0;
}

// The message names the linked file; no joined document is left behind.
void TestUnione::pezzoNonPdf()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(int, posizione);
    QTemporaryDir cartella;
    QVector<TPezzo> pezzi;
    for (int i = 0; i < 3; ++i) {
        const QString percorso = cartella.filePath(u"~%1.pdf"_s.arg(i));
        // Just one of the three pieces is bad. At position 2 the join meets two good ones before
        // it and must still write nothing.
        if (i == posizione)
            ScriviFile(percorso, contenuto);
        else
            ScriviPdf(percorso, u"Pezzo"_s, 1);
        pezzi.append({percorso, i ? u"ALLEGATO_%1.PDF"_s.arg(i) : QString()});
    }
    const QString unito = cartella.filePath(u"QUARVOATTESTA.PDF"_s);
    try {
        UnisciPdf(pezzi, unito);
        QFAIL("the join should fail");
    } catch (const EErrore& e) {
        // Position 2 expects "ALLEGATO_2.PDF" in the message; the piece at 0 has no name, so only
        // the end of the sentence is looked for.
        const QString atteso = posizione ? u"Il file collegato \"ALLEGATO_%1.PDF\" non è un documento PDF leggibile."_s.arg(posizione)
                                         : u"non è un documento PDF leggibile."_s;
        QVERIFY2(e.Messaggio().contains(atteso), qPrintable(e.Messaggio()));
    }
    QVERIFY(!QFile::exists(unito));
}

void TestUnione::uscitaNonScrivibile()
{
    QTemporaryDir cartella;
    const QString pezzo = cartella.filePath(u"~a.pdf"_s);
    ScriviPdf(pezzo, u"A"_s, 1);
    const QString unito = cartella.filePath(u"manca/QUARVOATTESTA.PDF"_s);
    QVERIFY_THROWS_EXCEPTION(EErrore, UnisciPdf({{pezzo, {}}}, unito));
    QVERIFY(!QFile::exists(unito));
    // An empty list has to be refused instead of giving a PDF with no pages.
    QVERIFY_THROWS_EXCEPTION(EErrore, UnisciPdf({}, cartella.filePath(u"x.pdf"_s)));
}

// Joining onto the first piece keeps its PDF/A metadata and output intent;
// the author is written in the information dictionary and, alike, in the
// XMP metadata (PDF/A wants them to agree), which stays unfiltered. The
// joined file is this user's only.
void TestUnione::primoPezzoPdfA()
{
    QTemporaryDir cartella;
    const QString copia = cartella.filePath(u"~copia.pdf"_s), collegato = cartella.filePath(u"~link.pdf"_s);
    // Only this piece is PDF/A, so the linked one cannot be the source of the metadata and output
    // intent checked below.
    ScriviPdf(copia, u"Copia"_s, 2, true);
    ScriviPdf(collegato, u"Schema"_s, 1, false);
    const QString unito = cartella.filePath(u"QUARVOATTESTA.PDF"_s);
    UnisciPdf({{copia, {}}, {collegato, u"SCHEMA.PDF"_s}}, unito);
    QPDF pdf;
    pdf.processFile(QFile::encodeName(unito).constData());
    QPDFObjectHandle radice = pdf.getRoot();
    QVERIFY(radice.hasKey("/Metadata"));
    QVERIFY(radice.hasKey("/OutputIntents"));
    QCOMPARE(TestiPagine(unito).size(), 3);

    QPDFObjectHandle metadati = radice.getKey("/Metadata");
    QVERIFY(!metadati.getDict().hasKey("/Filter"));
    const std::shared_ptr<Buffer> b = metadati.getStreamData(qpdf_dl_all);
    const QString xmp = QString::fromUtf8(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
    QVERIFY2(xmp.contains(u"<dc:creator><rdf:Seq><rdf:li>QuarvoAttesta</rdf:li></rdf:Seq></dc:creator>"_s),
             qPrintable(xmp));
    QVERIFY(xmp.contains(u"pdfaid:part"_s));
    // A second creator added beside one already there would fail here.
    QCOMPARE(xmp.count(u"<dc:creator>"_s), 1);
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(unito);
    QVERIFY(doc);
    QCOMPARE(doc->info(u"Author"_s), u"QuarvoAttesta"_s);
    // For a file of one's own Qt reports the same rights under both Owner and User. No group or
    // other flag may appear, which on Unix means mode 0600.
    QCOMPARE(QFile::permissions(unito), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A piece without XMP (not PDF/A): the author in the dictionary only.
    const QString semplice = cartella.filePath(u"semplice.pdf"_s);
    UnisciPdf({{collegato, u"SCHEMA.PDF"_s}}, semplice);
    doc = Poppler::Document::load(semplice);
    QVERIFY(doc);
    QCOMPARE(doc->info(u"Author"_s), u"QuarvoAttesta"_s);
}

// Drawing text needs a GUI application object, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestUnione)
#include "tst_stampa_unione.moc"
