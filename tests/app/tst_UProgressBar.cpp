/*
 * Drives a TFProgress through showing, counting, hiding and showing again, then through the loss
 * of its owner. Mostra and Nascondi work as a pair: the first puts up the window and an
 * application-wide wait cursor, the second takes both away. Deleting the owner must do the same
 * when Nascondi is never reached.
 */
#include "app/UProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestProgressBar : public QObject
{
    Q_OBJECT
private slots:
    void mostraIncrementaNascondi()
    {
        QWidget frame;
        TFProgress p(&frame);
        QCOMPARE(p.windowTitle(), u"Progress..."_s);
        QVERIFY(!p.parentWidget()); // a window of its own, with its own taskbar entry
        QVERIFY(p.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(p.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(p.size(), QSize(355, 59));
        QCOMPARE(p.AdvProgressBar1()->width(), 338);
        QVERIFY(!p.AdvProgressBar1()->isTextVisible());
        QVERIFY(p.AdvProgressBar1()->styleSheet().contains(u"rgb(40, 211, 0)"_s));

        p.Mostra(u"Salvataggio"_s, u"Salvataggio del documento..."_s, 9);
        QVERIFY(p.isVisible());
        QCOMPARE(p.windowTitle(), u"Salvataggio"_s);
        QCOMPARE(p.Label1()->text(), u"Salvataggio del documento..."_s);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        for (int i = 0; i < 8; ++i)
            p.Incrementa(1);
        QCOMPARE(p.AdvProgressBar1()->value(), 8);
        QCOMPARE(p.AdvProgressBar1()->maximum(), 9);
        // The bar stands at 8 of 9, so 5 more would make 13; the value stops at the maximum.
        p.Incrementa(5); // past the end the bar stays full
        QCOMPARE(p.AdvProgressBar1()->value(), 9);
        p.Nascondi();
        QVERIFY(!p.isVisible());
        QVERIFY(!QApplication::overrideCursor());

        // Shown again for another operation, it starts afresh.
        p.Mostra(u"Apertura"_s, u"Lettura..."_s, 0);
        QCOMPARE(p.AdvProgressBar1()->value(), 0);
        // QProgressBar turns into a busy indicator when minimum and maximum are both 0, so a total
        // of 0 needs a maximum above it.
        QVERIFY(p.AdvProgressBar1()->maximum() > 0); // an empty bar, not a busy one
        p.Nascondi();
    }

    void distruttaConIlProprietario()
    {
        auto* frame = new QWidget;
        // QPointer becomes null when its object is destroyed, so the test can check for that
        // without touching a dead pointer.
        QPointer<TFProgress> p = new TFProgress(frame);
        p->Mostra(u"Salvataggio"_s, u"..."_s, 3);
        delete frame; // the caller failed before Nascondi
        QVERIFY(!p);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestProgressBar)
#include "tst_UProgressBar.moc"
