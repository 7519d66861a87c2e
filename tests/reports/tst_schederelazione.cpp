// The cards of report lines walked with Tab as a user does, the keys going
// where the focus is: through a card and on to the next card, also to a
// card added after the others, with what is typed kept.
#include "editor/TDataSource.h"
#include "editor/TNavigatore.h"
#include "model/USchemi.h"
#include "reports/TMemoRiga.h"
#include "reports/TSchedeRelazione.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSchedeRelazione : public QObject
{
    Q_OBJECT

private slots:
    void tabDaSchedaAScheda()
    {
        TTabella t(u"TRelazione"_s);
        DefinisciTRelazione(t);
        t.Open();
        for (int i = 0; i < 2; ++i) {
            t.Append();
            t.FieldByName(u"Gruppo"_s).SetAsString(u"A"_s);
            t.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((i + 1) * 100);
            t.FieldByName(u"Testo"_s).SetAsString(u"riga %1"_s.arg(i + 1));
            t.Post();
        }
        TDataSource ds;
        ds.SetDataSet(&t);
        TSchedeRelazione v;
        v.Collega(&ds);
        v.resize(700, 500);
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        // A third line from the navigator: its card is made after the others.
        QTest::mouseClick(v.Navigatore()->Bottone(TNavigatore::Aggiungi), Qt::LeftButton);
        QCOMPARE(v.NumeroSchede(), 3);
        QWindow* finestra = v.windowHandle();
        auto tab = [&](const QWidget* meta) {
            for (int i = 0; i < 6 && QApplication::focusWidget() != meta; ++i)
                QTest::keyClick(finestra, Qt::Key_Tab);
            return QApplication::focusWidget() == meta;
        };
        v.Numero(0)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), v.Numero(0));
        QVERIFY(tab(v.Testo(0)));
        QTest::keyClick(finestra, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v.Numero(1)); // the next card
        QVERIFY(tab(v.Testo(1)));
        QTest::keyClick(finestra, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v.Numero(2)); // also the card added later
        QVERIFY(tab(v.Testo(2)));
        for (char c : QByteArrayLiteral("nuova"))
            QTest::keyClick(finestra, c);
        QCOMPARE(t.RecordCount(), 3);
        t.Last();
        QCOMPARE(t.FieldByName(u"Testo"_s).AsString(), u"nuova"_s);
    }
};

QTEST_MAIN(TestSchedeRelazione)
#include "tst_schederelazione.moc"
