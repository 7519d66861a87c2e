// Big CDATA sections are left out of the parse and decoded on their own:
// the tree must be the one a plain parse of the whole text gives.
#include "UConfrontoXml.h"

#include <QtTest>

// Each text is read twice through LeggiDueVolte, once whole and once with its larger CDATA
// sections taken out, and the two results must match. The table drives the comparison with a
// threshold of 1, while the last test uses the real threshold. An empty result stands for a text
// that was refused.
class TstDocumentoXml : public QObject
{
    Q_OBJECT
private slots:
    void comeLaLetturaIntera_data();
    void comeLaLetturaIntera();
    void sezioniPiccoleRestanoAlParser();
};

void TstDocumentoXml::comeLaLetturaIntera_data()
{
    QTest::addColumn<QByteArray>("testo");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<int>("separati");
    const auto riga = [](const char* nome, QByteArray t, bool valido, int separati) {
        QTest::newRow(nome) << t << valido << separati;
    };
    riga("blocchi", "<?xml version=\"1.0\"?><a><b x=\"1\"><![CDATA[QUJD\r\nREVG]]></b><![CDATA[R0g=]]></a>", true, 2);
    // The marker inside quotes is attribute text, so only the section in the element's content
    // counts: 1, not 3.
    riga("cdata in un attributo", "<a x=\"<![CDATA[QUJD]]>\" y='<![CDATA['><![CDATA[QUJD]]></a>", true, 1);
    riga("maggiore in un attributo", "<a x='>' y=\"a>b<![CDATA[\"><![CDATA[QUJD]]></a>", true, 1);
    riga("cdata in un commento", "<a><!-- <![CDATA[QUJD]]> --><![CDATA[RA==]]></a>", true, 1);
    riga("cdata in un'istruzione", "<a><?pi <![CDATA[QUJD]]> ?><![CDATA[QQ==]]></a>", true, 1);
    riga("doctype", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><![CDATA[QUJD]]></a>", true, 0);
    // The two sections hold "QU]]" and ">JD", the usual way to carry "]]>" in CDATA; both are
    // counted.
    riga("sezione spezzata", "<a><![CDATA[QU]]]]><![CDATA[>JD]]></a>", true, 2);
    riga("sezione vuota", "<a><![CDATA[]]></a>", true, 0);
    // The explicit length of 24 keeps the bytes after the NUL, where a plain C string would end
    // after 14.
    riga("nul nella sezione", QByteArray("<a><![CDATA[QU\0JD]]></a>", 24), false, 0);
    riga("sezione non chiusa", "<a><![CDATA[QUJD</a>", false, 0);
    riga("virgolette non chiuse", "<a x=\"1><![CDATA[QUJD]]></a>", false, 0);
    riga("tag non chiuso", "<a <![CDATA[QUJD]]></a>", false, 0);
    riga("due radici", "<a><![CDATA[QUJD]]></a><b/>", true, 1);
}

void TstDocumentoXml::comeLaLetturaIntera()
{
    QFETCH(QByteArray, testo);
    QFETCH(bool, valido);
    QFETCH(int, separati);
    const TDueLetture l = LeggiDueVolte(testo, 1);
    QCOMPARE(l.separata, l.intera);
    QCOMPARE(!l.intera.isEmpty(), valido);
    QCOMPARE(l.separati, qsizetype(separati));
}

void TstDocumentoXml::sezioniPiccoleRestanoAlParser()
{
    // 6000 bytes become 8000 base64 characters, enough to be separated, while the 4 of "QUJD" stay
    // with the parser.
    const QByteArray grande = QByteArray(6000, 'x').toBase64();
    const QByteArray testo = "<a><![CDATA[QUJD]]><![CDATA[" + grande + "]]></a>";
    const TDueLetture l = LeggiDueVolte(testo, TDocumentoXml::kSogliaCdata);
    QCOMPARE(l.separata, l.intera);
    QCOMPARE(l.separati, qsizetype(1));
    QVERIFY(l.intera.contains(QByteArray(6000, 'x').toHex()));
}

QTEST_GUILESS_MAIN(TstDocumentoXml)
#include "tst_documentoxml.moc"
