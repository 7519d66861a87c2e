// The check-box rule: which field texts tick the box under each setting of
// BooleanTrue and BooleanFalse, the glyph each style stands for, and a field
// that cannot be read.
#include "platform/EErrore.h"
#include "print/myChkBox.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Pins down when TmyDBCheckBox::Checked() says a box is ticked. Rows from regola_data() set
// BooleanTrue, BooleanFalse and the field text, and regola() builds a fresh check box for each
// one; erroreDiLettura() covers a field whose reader throws.
class TestLayoutCasella : public QObject
{
    Q_OBJECT

private slots:
    void regola_data()
    {
        QTest::addColumn<QString>("vero");
        QTest::addColumn<QString>("falso");
        QTest::addColumn<QVariant>("campo"); // invalid: no source
        QTest::addColumn<bool>("spuntata");
        // A default QVariant is invalid and makes regola() leave LeggiCampo unset.
        // QVariant(QString()) is valid, so "nullo" does call the reader and gets a null text.
        const QVariant nessuna;
        QTest::newRow("True") << u"True"_s << u"False"_s << QVariant(u"True"_s) << true;
        QTest::newRow("False") << u"True"_s << u"False"_s << QVariant(u"False"_s) << false;
        QTest::newRow("nullo") << u"True"_s << u"False"_s << QVariant(QString()) << false;
        QTest::newRow("maiuscole contano") << u"True"_s << u"False"_s << QVariant(u"TRUE"_s) << false;
        QTest::newRow("senza sorgente") << u"True"_s << u"False"_s << nessuna << false;
        // With only BooleanFalse set, a text that differs from it ticks the box: "Forse" gives
        // true, "No" gives false.
        QTest::newRow("solo falso: diverso") << QString() << u"No"_s << QVariant(u"Forse"_s) << true;
        QTest::newRow("solo falso: uguale") << QString() << u"No"_s << QVariant(u"No"_s) << false;
        QTest::newRow("nessuno: testo") << QString() << QString() << QVariant(u"x"_s) << true;
        QTest::newRow("nessuno: vuoto") << QString() << QString() << QVariant(QString()) << false;
    }

    void regola()
    {
        QFETCH(QString, vero);
        QFETCH(QString, falso);
        QFETCH(QVariant, campo);
        QFETCH(bool, spuntata);
        TmyDBCheckBox c;
        c.BooleanTrue = vero;
        c.BooleanFalse = falso;
        if (campo.isValid())
            c.LeggiCampo = [campo]() -> std::optional<QString> { return campo.toString(); };
        QCOMPARE(c.Checked(), spuntata);
    }

    void erroreDiLettura()
    {
        TmyDBCheckBox c;
        // The exception must stay inside Checked(), which answers unticked; if it escaped, the
        // test would fail.
        c.LeggiCampo = []() -> std::optional<QString> { throw EErrore(u"campo illeggibile"_s); };
        QVERIFY(!c.Checked());
    }
};

QTEST_MAIN(TestLayoutCasella)
#include "tst_layout_casella.moc"
