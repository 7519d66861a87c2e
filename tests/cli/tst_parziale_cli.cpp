// Every subcommand on a document that opens only in part (its switchboards
// cannot be read): none writes over it or makes a file from it without
// --forza (exit 4), with --forza they do and end with 1, the print ends with
// 1; the document stays byte for byte as it was.
#include "UChiaveProva.h"
#include "UEseguiCli.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The callers rely
// on it: initTestCase then finds no "<Quadri>" and fails, and comandi compares the result with the
// non-empty m_parziale, so a vanished document fails too.
QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are listed as well, so a leftover dot file shows up. Sorting by name lets the
// result be compared with a fixed list.
QStringList Voci(const QString& cartella)
{
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// initTestCase builds the partial document, the signing key and a small PDF once. QtTest then runs
// comandi for each row of comandi_data, in a folder of its own below m_dir, so that no row sees
// the files of another. aiuto needs none of this and works on the intact example.
class TestParzialeCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Kept in memory as both the source of each row's document and the reference it is compared
    // with after the run.
    QByteArray m_parziale;
    TChiaveProvaCli m_chiave;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QByteArray testo = Leggi(CartellaProgramma() + u"/esempi/Esempio.DTP"_s);
        const qsizetype i = testo.indexOf("<Quadri>"), j = testo.indexOf("</Quadri>");
        QVERIFY(i > 0 && j > i);
        // The cut runs from the opening tag up to, but not including, "</Quadri>", so the closing
        // tag stays and the element becomes "<Quadri>non leggibile</Quadri>". The XML stays
        // balanced, and just the content of this one section is spoiled.
        m_parziale = testo.replace(i, j - i, "<Quadri>non leggibile");
        m_chiave = CreaChiaveProva(m_dir.path());
        QVERIFY(!m_chiave.P12.isEmpty());
        QPdfWriter pdf(m_dir.filePath(u"schema.pdf"_s));
        // Declared after pdf, so it is destroyed first: that ends the painting, and the PDF is
        // complete on disk when the function returns, before the first row uses it.
        QPainter p(&pdf);
        p.drawText(100, 100, u"Schema"_s);
    }

    // The paths differ from row to row, so the argument lists hold placeholder words that comandi
    // replaces.
    void comandi_data()
    {
        QTest::addColumn<QStringList>("argomenti"); // DOC, OUT: the document, an output path
        QTest::addColumn<bool>("forza");
        QTest::addColumn<int>("stato");
        QTest::addColumn<bool>("scritto"); // OUT made
        const QStringList resave{u"resave"_s, u"DOC"_s, u"OUT"_s};
        const QStringList importa{u"importa"_s, u"DOC"_s, u"--tipo"_s, u"frontespizio"_s, u"--testo"_s,
                                  u"OSPITE"_s, u"-o"_s, u"OUT"_s};
        // Here the output is the document itself. The row is run only without --forza, because
        // comandi wants the document unchanged in each row; the same goes for "allega" without -o.
        const QStringList importaSulDocumento{u"importa"_s, u"DOC"_s, u"--tipo"_s, u"frontespizio"_s,
                                              u"--testo"_s, u"OSPITE"_s, u"-o"_s, u"DOC"_s};
        const QStringList allega{u"allega"_s, u"DOC"_s, u"PDF"_s};
        const QStringList allegaAltrove{u"allega"_s, u"DOC"_s, u"PDF"_s, u"-o"_s, u"OUT"_s};
        // For this command OUT is a folder, not a file. The existence check in comandi accepts
        // either, so the rows need no special case.
        const QStringList esporta{u"esporta"_s, u"DOC"_s, u"--cartella"_s, u"OUT"_s};
        const QStringList firma{u"firma"_s, u"DOC"_s, u"--firma-p12"_s, u"P12"_s, u"--pin-file"_s, u"PIN"_s,
                                u"-o"_s, u"OUT"_s};
        const QStringList print{u"print"_s, u"DOC"_s, u"-o"_s, u"OUT"_s};
        QTest::newRow("resave") << resave << false << 4 << false;
        QTest::newRow("resave --forza") << resave << true << 1 << true;
        QTest::newRow("importa") << importa << false << 4 << false;
        QTest::newRow("importa --forza") << importa << true << 1 << true;
        QTest::newRow("importa sul documento") << importaSulDocumento << false << 4 << false;
        QTest::newRow("allega") << allega << false << 4 << false;
        QTest::newRow("allega -o") << allegaAltrove << false << 4 << false;
        QTest::newRow("allega -o --forza") << allegaAltrove << true << 1 << true;
        QTest::newRow("esporta") << esporta << false << 4 << false;
        QTest::newRow("esporta --forza") << esporta << true << 1 << true;
        QTest::newRow("firma") << firma << false << 4 << false;
        QTest::newRow("firma --forza") << firma << true << 1 << true;
        // The one row that writes its output without --forza, and still ends with 1.
        QTest::newRow("print") << print << false << 1 << true;
    }
    void comandi()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(bool, forza);
        QFETCH(int, stato);
        QFETCH(bool, scritto);
        // The row's name becomes its folder: "allega -o --forza" works in "allega_-o_--forza". Row
        // names must therefore stay distinct after this replacement.
        const QDir d(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        QVERIFY(d.mkpath(u"."_s));
        const QString doc = d.filePath(u"Parziale.DTP"_s), out = d.filePath(u"uscita"_s);
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_parziale);
        // Closing flushes the buffered bytes, so the command finds the whole document.
        f.close();
        // An argument is replaced only when it equals a placeholder entirely; options and plain
        // values pass through. The row {resave, DOC, OUT} becomes resave, then the paths of
        // Parziale.DTP and uscita in the row's folder.
        for (QString& a : argomenti)
            a = a == u"DOC"_s      ? doc
                : a == u"OUT"_s    ? out
                : a == u"PDF"_s    ? m_dir.filePath(u"schema.pdf"_s)
                : a == u"P12"_s    ? m_chiave.P12
                : a == u"PIN"_s    ? m_chiave.Pin
                : a == u"OSPITE"_s ? CartellaProgramma() + u"/esempi/ospite/frontespizio.txt"_s
                                   : a;
        if (forza)
            argomenti << u"--forza"_s;
        const TEsito e = Esegui(argomenti);
        QVERIFY2(e.stato == stato, e.err.constData());
        // Both messages are wanted whatever the exit status: --forza lets the command go on but
        // does not silence them.
        QVERIFY2(e.err.contains("Impossibile caricare i quadri del documento"), e.err.constData());
        QVERIFY2(e.err.contains("aperto solo in parte"), e.err.constData());
        if (stato == 4)
            QVERIFY2(e.err.contains("--forza"), e.err.constData());
        QCOMPARE(Leggi(doc), m_parziale);
        QCOMPARE(QFileInfo::exists(out), scritto);
        // Nothing else beside it: no backup, no half-made file or folder.
        QStringList attese{u"Parziale.DTP"_s};
        if (scritto)
            attese << u"uscita"_s;
        QCOMPARE(Voci(d.path()), attese);
    }

    void aiuto()
    {
        const TEsito e = Esegui({u"--help"_s});
        QCOMPARE(e.stato, 0);
        const QString t = QString::fromUtf8(e.out);
        for (const QString& c : {u"allega"_s, u"esporta"_s, u"firma"_s, u"importa"_s, u"resave"_s}) {
            // The line break and two spaces before the name, and the space after it, tie the match
            // to the start of a command's line in the help, not to a mention in running text.
            const qsizetype i = t.indexOf(u"\n  "_s + c + u' ');
            QVERIFY2(i >= 0, qPrintable(c));
            // The search for the end of the line starts at i + 1, because position i is itself a
            // line break and would give an empty line.
            QVERIFY2(t.mid(i, t.indexOf(u'\n', i + 1) - i).endsWith(u" [--forza]"_s), qPrintable(c));
        }
        QVERIFY(t.contains(u"escono con 4"_s));
        // --forza is not an argument of the others.
        const QString esempio = CartellaProgramma() + u"/esempi/Esempio.DTP"_s;
        QCOMPARE(Esegui({u"check"_s, esempio}).stato, 0);
        // The same call without the option has just returned 0, so the 2 can only come from
        // --forza.
        QCOMPARE(Esegui({u"check"_s, esempio, u"--forza"_s}).stato, 2);
    }
};

// Drawing text with QPainter needs a GUI application object, which this macro creates and
// QTEST_GUILESS_MAIN would not.
QTEST_MAIN(TestParzialeCli)
#include "tst_parziale_cli.moc"
