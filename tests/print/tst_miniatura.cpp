// The first-page picture drawn in the helper process, and linking a file:
// what Poppler cannot open is refused, a helper that crashes or hangs costs
// only the picture.
#include "../editor/UProvaPdf.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "print/UFileCollegati.h"
#include "print/UMiniatura.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a caller cannot tell that from an
// empty file.
QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so earlier content is replaced. A failed open is silent; the QFile
// destructor flushes and closes, so the data has left the buffer when this returns.
void Scrivi(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    if (f.open(QIODevice::WriteOnly))
        f.write(dati);
}

// The data tables carry these values as int and the tests cast them back with TTipo(tipo).
enum class TTipo { Verticale, Orizzontale, Danneggiato, Cifrato, Testo, Vuoto };

// Writes a file of the requested kind and hands the path back, so the call can sit inside another
// expression.
QString Crea(const QString& percorso, TTipo tipo)
{
    switch (tipo) {
    case TTipo::Verticale:
        ScriviPdfProva(percorso, u"Schema"_s, 2);
        break;
    case TTipo::Orizzontale:
        ScriviPdfProva(percorso, u"Pianta"_s, 1, QPageLayout::Landscape);
        break;
    case TTipo::Danneggiato:
        // Only the header looks like a PDF: the catalog names no page tree, and there is no
        // cross-reference table or trailer.
        Scrivi(percorso, "%PDF-1.4\n1 0 obj << /Type /Catalog >>\ntroncato");
        break;
    case TTipo::Cifrato:
        ScriviPdfProva(percorso, u"Riservato"_s, 1);
        CifraPdf(percorso);
        break;
    case TTipo::Testo:
        Scrivi(percorso, "appunti del cantiere");
        break;
    case TTipo::Vuoto:
        Scrivi(percorso, "");
        break;
    }
    return percorso;
}

} // namespace

// Covers MiniaturaPdf alone, then AggiungiFileCollegato, which adds a record to the Link table.
// The slots share m_dir, which lives as long as the test object and is deleted with it, so file
// names must not clash where a test relies on its own content.
class TestMiniatura : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void miniatura_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("esito");
        QTest::addColumn<double>("aspetto"); // width / height of the picture
        // About 0.707 upright and 1.414 on its side. The rows with 0.0 expect no picture, and
        // miniatura() uses that value to choose its checks.
        const double a4 = 210.0 / 297.0;
        QTest::newRow("verticale") << int(TTipo::Verticale) << int(TEsitoMiniatura::Disegnata) << a4;
        QTest::newRow("orizzontale") << int(TTipo::Orizzontale) << int(TEsitoMiniatura::Disegnata) << 1 / a4;
        QTest::newRow("danneggiato") << int(TTipo::Danneggiato) << int(TEsitoMiniatura::NonLeggibile) << 0.0;
        QTest::newRow("cifrato") << int(TTipo::Cifrato) << int(TEsitoMiniatura::NonLeggibile) << 0.0;
        QTest::newRow("testo") << int(TTipo::Testo) << int(TEsitoMiniatura::NonLeggibile) << 0.0;
        QTest::newRow("vuoto") << int(TTipo::Vuoto) << int(TEsitoMiniatura::NonLeggibile) << 0.0;
    }
    void miniatura()
    {
        QFETCH(int, tipo);
        QFETCH(int, esito);
        QFETCH(double, aspetto);
        const QString pdf = Crea(m_dir.filePath(u"m%1.pdf"_s.arg(tipo)), TTipo(tipo));
        const TMiniatura m = MiniaturaPdf(Leggi(pdf));
        QCOMPARE(int(m.Esito), esito);
        if (aspetto == 0) {
            QVERIFY(m.Jpeg.isEmpty());
            QVERIFY(!m.Motivo.isEmpty());
            return;
        }
        QBuffer buffer;
        buffer.setData(m.Jpeg);
        QImageReader lettore(&buffer);
        QCOMPARE(lettore.format(), QByteArray("jpeg"));
        const QImage immagine = lettore.read();
        QVERIFY(immagine.width() <= 150 && immagine.height() <= 212);
        // The picture must fill its 150 x 212 frame in at least one direction. An upright A4
        // nearly fills both; a landscape one is 150 wide and about 106 high.
        QVERIFY(immagine.width() == 150 || immagine.height() == 212);
        // Whole pixels shift the ratio slightly: 150 / 106 is 1.4151 against 1.4143, well within
        // 0.02.
        QVERIFY(qAbs(double(immagine.width()) / immagine.height() - aspetto) < 0.02);
    }

    // A helper that crashes, hangs past its limit or cannot start: no
    // picture and a reason, within the limit, and this process goes on.
    void aiutoCheFallisce_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("motivo");
        // cat reads standard input to its end before the shell kills itself, so the crash comes
        // after the input has been taken.
        QTest::newRow("si schianta") << QByteArray("cat > /dev/null; kill -SEGV $$") << u"si è interrotto"_s;
        QTest::newRow("non finisce") << QByteArray("sleep 60") << u"non ha finito entro 5 secondi"_s;
        QTest::newRow("risponde male") << QByteArray("exit 1") << u"terminato con il codice 1"_s;
    }
    void aiutoCheFallisce()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, motivo);
        const QString pdf = Crea(m_dir.filePath(u"buono.pdf"_s), TTipo::Verticale);
        // Must stay in scope to the end of the function: the direct call and the later link are
        // both expected to fail for the same reason.
        const TAiutoFinto finto(m_dir.path(), script);
        QElapsedTimer orologio;
        orologio.start();
        const TMiniatura m = MiniaturaPdf(Leggi(pdf));
        // Leaves 3 seconds over the 5 second limit for starting and stopping the process, yet far
        // less than the 60 seconds the hanging script sleeps.
        QVERIFY(orologio.elapsed() < 8000);
        QCOMPARE(int(m.Esito), int(TEsitoMiniatura::Fallita));
        QVERIFY(m.Jpeg.isEmpty());
        QVERIFY2(m.Motivo.contains(motivo), qPrintable(m.Motivo));

        // Linked all the same, without a picture, and the caller is told why.
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        TDati dati(o);
        const TFileCollegato c = AggiungiFileCollegato(dati.Link, pdf);
        QCOMPARE(dati.Link.RecordCount(), 1);
        // The stored link is the file name in capitals without its folder, while the warning
        // checked below keeps the name as it is on disk.
        QCOMPARE(c.Link, u"BUONO.PDF"_s);
        QVERIFY(!c.Miniatura);
        QVERIFY(dati.Link.FieldByName(u"Image"_s).AsBytes().isEmpty());
        QVERIFY2(c.Avviso.contains(u"buono.pdf"_s) && c.Avviso.contains(motivo), qPrintable(c.Avviso));
    }

    // What Poppler cannot open is never linked: print would stop at it.
    void collegaRifiuta_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("danneggiato") << int(TTipo::Danneggiato);
        QTest::newRow("cifrato") << int(TTipo::Cifrato);
        QTest::newRow("testo") << int(TTipo::Testo);
    }
    void collegaRifiuta()
    {
        QFETCH(int, tipo);
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        TDati dati(o);
        const QString buono = Crea(m_dir.filePath(u"tavola.pdf"_s), TTipo::Verticale);
        // A good file goes in first, so that the refusal has an existing record and a used counter
        // to leave alone.
        const TFileCollegato c = AggiungiFileCollegato(dati.Link, buono);
        QCOMPARE(c.Link, u"TAVOLA.PDF"_s);
        QVERIFY(c.Miniatura);
        QVERIFY(c.Avviso.isEmpty());
        // Read after the good link; finding the same value at the end shows that a refused file
        // uses up no number.
        const qint64 contatore = dati.Link.ContatoreAutoInc();

        const QString rotto = Crea(m_dir.filePath(u"Verbale rotto.pdf"_s), TTipo(tipo));
        try {
            AggiungiFileCollegato(dati.Link, rotto);
            // Reached only if no exception came. The message check in the handler expects the
            // original spelling of the name, capital and space included.
            QFAIL("the file was linked");
        } catch (const EErrore& e) {
            QCOMPARE(e.Messaggio(), u"Verbale rotto.pdf non è un documento PDF leggibile: non è stato collegato."_s);
        }
        QCOMPARE(dati.Link.RecordCount(), 1);
        QCOMPARE(dati.Link.ContatoreAutoInc(), contatore);
        // Back in Browse means the refusal left no half-entered record open in the table.
        QCOMPARE(dati.Link.State(), TStato::Browse);
    }
};

QTEST_MAIN(TestMiniatura)
#include "tst_miniatura.moc"
