// Our RTF reader: the formatting the switchboard texts use, the destinations
// it must skip, and damaged texts that must fail with a message.
#include "platform/EErrore.h"
#include "print/ULettoreRtf.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace Qt::StringLiterals;

namespace {

// "text" with each run's formatting: [b], [i], [u], [12pt] before the run.
QString Descrivi(const QTextDocument& doc)
{
    // Blocks are joined with "|" and a block's alignment comes first as <c>, <r> or <j>. Left or
    // default alignment prints nothing, so a paragraph after \pard shows its bare text.
    QStringList blocchi;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString s;
        const Qt::Alignment a = b.blockFormat().alignment();
        if (a & Qt::AlignHCenter)
            s += u"<c>"_s;
        else if (a & Qt::AlignRight)
            s += u"<r>"_s;
        else if (a & Qt::AlignJustify)
            s += u"<j>"_s;
        // A fragment covers neighbouring characters of equal format, so a new tag can appear only
        // where the format changes: in "a[b]bc" the c is already back to plain, with no tag to
        // announce it.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            QString stile;
            if (c.fontWeight() >= QFont::Bold)
                stile += u'b';
            if (c.fontItalic())
                stile += u'i';
            if (c.fontUnderline())
                stile += u'u';
            // Only a size the reader set itself is shown; without this test rows with no \fs would
            // print a size too.
            if (c.hasProperty(QTextFormat::FontPointSize))
                stile += QString::number(c.fontPointSize()) + u"pt"_s;
            s += (stile.isEmpty() ? QString() : u'[' + stile + u']') + f.text();
        }
        blocchi << s;
    }
    // A line break inside a paragraph is U+2028 in Qt; it becomes a backslash and an n, while a
    // tab stays a real tab.
    return blocchi.join(u'|').replace(QChar(QChar::LineSeparator), u"\\n"_s);
}

} // namespace

class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    void lettura_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("semplice") << QByteArray("{\\rtf1\\ansi Ciao mondo}") << u"Ciao mondo"_s;
        // The blank after a control word ends the word and is not text, hence no blanks in the
        // expected string.
        QTest::newRow("stili") << QByteArray("{\\rtf1 a\\b b\\b0 c{\\i i}{\\ul u\\ulnone n}}")
                               << u"a[b]bc[i]i[u]un"_s;
        // \fs counts half points, so \fs24 gives 12pt; the closing brace drops both bold and size.
        QTest::newRow("gruppo ripristina") << QByteArray("{\\rtf1 {\\b\\fs24 grosso}normale}")
                                           << u"[b12pt]grossonormale"_s;
        QTest::newRow("paragrafi e allineamento")
            << QByteArray("{\\rtf1\\pard\\qc Titolo\\par\\pard\\qj Testo\\par\\pard fine}")
            << u"<c>Titolo|<j>Testo|fine"_s;
        QTest::newRow("esadecimale e unicode")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 conformit\\'e0 \\u8364?uro \\'93x\\'94}")
            << u"conformità €uro “x”"_s;
        QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0\\u233 t\\u233}") << u"été"_s;
        QTest::newRow("tab e a capo") << QByteArray("{\\rtf1 a\\tab b\\line c}") << u"a\tb\\nc"_s;
        QTest::newRow("destinazioni saltate")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "{\\*\\generator Msftedit;}{\\info{\\title x}}\\f0 testo{\\*\\ignota nascosto}}")
            << u"testo"_s;
        QTest::newRow("simboli") << QByteArray("{\\rtf1 \\{graffe\\} e \\\\ barra}") << u"{graffe} e \\ barra"_s;
        QTest::newRow("plain") << QByteArray("{\\rtf1\\b\\i uno\\plain due}") << u"[bi]unodue"_s;
    }

    void lettura()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, atteso);
        QTextDocument doc;
        LeggiRtf(rtf, doc);
        QCOMPARE(Descrivi(doc), atteso);
    }

    // Indents in pixels of the device the caller lays out on; tab stops at
    // 96 dpi, which Qt scales to the device itself.
    void rientri()
    {
        QTextDocument doc;
        // 720 twips are half an inch, 12.7 mm; at 100 pixels per millimetre that gives 1270. The
        // tab ignores the last argument: half an inch at 96 dpi is 48.
        LeggiRtf("{\\rtf1\\pard\\li720\\fi-720\\tx720 (1)\\tab nota\\par}", doc, 100.0);
        const QTextBlockFormat f = doc.begin().blockFormat();
        QCOMPARE(qRound(f.leftMargin()), 1270);
        QCOMPARE(qRound(f.textIndent()), -1270);
        QCOMPARE(f.tabPositions().size(), 1);
        QCOMPARE(qRound(f.tabPositions().first().position), 48);
    }

    void danneggiato_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("leggibile"); // what print keeps of it
        QTest::newRow("vuoto") << QByteArray() << QString();
        QTest::newRow("non rtf") << QByteArray("Ciao") << QString();
        QTest::newRow("aperto") << QByteArray("{\\rtf1 Norma {\\b testo") << u"Norma testo"_s;
        QTest::newRow("chiuso di troppo") << QByteArray("{\\rtf1 testo}}") << u"testo"_s;
        QTest::newRow("hex troncato") << QByteArray("{\\rtf1 a\\'4") << u"a"_s;
        QTest::newRow("hex non valido") << QByteArray("{\\rtf1 a\\'zz}") << u"a"_s;
        QTest::newRow("barra finale") << QByteArray("{\\rtf1 a\\") << u"a"_s;
        // The overlong word is the only content, so nothing readable comes before the damage.
        QTest::newRow("parola lunga") << QByteArray("{\\rtf1 \\") + QByteArray(100, 'a') + "}" << QString();
        QTest::newRow("annidato") << QByteArray("{\\rtf1 x") + QByteArray(5000, '{') << u"x"_s;
    }

    void danneggiato()
    {
        QFETCH(QByteArray, rtf);
        QTextDocument doc;
        // QFAIL leaves the function, so the lenient reading below is checked only once the strict
        // one has thrown.
        try {
            LeggiRtf(rtf, doc);
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().startsWith(u"Il testo RTF è danneggiato"_s), qPrintable(e.Messaggio()));
        }
        // Print keeps what was read before the damage and goes on.
        QFETCH(QString, leggibile);
        // A fresh document, because the strict reading may have left part of the text in the first
        // one.
        QTextDocument stampa;
        QVERIFY(!LeggiRtfQuantoPossibile(rtf, stampa));
        QCOMPARE(stampa.toPlainText().trimmed(), leggibile);
    }
};

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
