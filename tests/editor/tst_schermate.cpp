// Every page fits the window's width at 1045 x 580 (the pages scroll only
// vertically). With ATTESTA_SCHERMATE set to a folder, each page is also
// saved there as a picture (tools/schermate/schermate.sh).
#include "UProvaFrame.h"
#include "editor/TDBCardView.h"
#include "editor/TNavigatore.h"
#include "editor/TPager.h"
#include "editor/UPaginaCertificato.h"
#include "editor/UPaginaMateriali.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QApplication>
#include <QtTest>

// Lays out a complete frame in a 1045 x 580 window and measures the result: scroll ranges, minimum
// widths, the geometry of the focus chain and the width of the tabs. Each test calls MyCreate
// first, waits until the window is exposed before it measures, and calls MyDestroy while the
// window still exists. The frame is a descendant of a window on the stack, so it is deleted with
// that window.
class TestSchermate : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;

    void Salva(QWidget* w, const QString& nome)
    {
        const QString cartella = qEnvironmentVariable("ATTESTA_SCHERMATE");
        // Unset and empty both mean no pictures. The folder must already exist, because save does
        // not create it. A failed save marks the test as failed but returns only from this helper,
        // so the caller goes on to the next page.
        if (!cartella.isEmpty())
            QVERIFY(w->grab().save(QDir(cartella).filePath(nome + u".png"_s)));
    }

    // Labels a widget for the failure message, with its class name when it has no object name. The
    // widget must have a parent, which holds for the descendants of a page passed here.
    static QString Nome(QWidget* w)
    {
        const QString nome =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        return nome + u" in "_s + w->parentWidget()->objectName();
    }

private slots:
    void init() { reg = std::make_unique<TRegistroMessaggi>(); }
    void cleanup() { reg.reset(); }

    void pagineNellaFinestra()
    {
        QWidget finestra;
        finestra.resize(1045, 580);
        auto* pagina = new QWidget(&finestra);
        pagina->setGeometry(0, 26, 1045, 554); // below the document tabs
        auto* f = new TFrameAttesta(pagina);
        f->MyCreate(pagina);
        f->setGeometry(pagina->rect());
        f->AdvOfficePager1->SetCambiando({});
        // One card is added so that the certificate page is measured with fields in it, not empty.
        f->PageCertificato->Schede->Navigatore()->Esegui(TNavigatore::Aggiungi);
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));
        for (int i = 0; i < f->AdvOfficePager1->count(); ++i) {
            // At most one correspondence page is shown at a time.
            f->AdvOfficePager1->setTabVisible(TFrameAttesta::PaginaRispondenzaPerito,
                                              i == TFrameAttesta::PaginaRispondenzaPerito);
            // On the Perito page only that tab is shown, and on every other page, the Ing one
            // included, only the Ing tab. The page about to be opened is therefore never the
            // hidden one of the two.
            f->AdvOfficePager1->setTabVisible(TFrameAttesta::PaginaRispondenzaIng,
                                              i != TFrameAttesta::PaginaRispondenzaPerito);
            f->AdvOfficePager1->setCurrentIndex(i);
            // Lets the page just opened finish its layout before it is measured.
            QCoreApplication::processEvents();
            QWidget* p = f->AdvOfficePager1->widget(i);
            // Areas on a hidden inner page are skipped, since they have no layout worth measuring.
            for (QScrollArea* s : p->findChildren<QScrollArea*>()) {
                if (!s->isVisibleTo(p))
                    continue;
                // A bar that shows but has a range of 0 passes, as there is nothing to scroll.
                QVERIFY2(!s->horizontalScrollBar()->isVisible() || s->horizontalScrollBar()->maximum() == 0,
                         qPrintable(p->objectName() + u" scorre in orizzontale"_s));
            }
            QVERIFY2(p->minimumSizeHint().width() <= 1045, qPrintable(p->objectName()));
            // The page, not the place it was built in, names the picture.
            auto* posto = qobject_cast<TPostoPagina*>(p);
            Salva(f, u"%1-%2"_s.arg(i).arg((posto ? posto->Pagina() : p)->objectName()));
        }
        // The loop does not switch the inner pager, so its second tab gets a picture of its own
        // here.
        f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaMateriali);
        f->PageTipologieDeiMateriali->AdvOfficePager2->setCurrentIndex(1);
        QCoreApplication::processEvents();
        Salva(f, u"4-PageTipologieDeiMateriali-Semplificata"_s);
        f->MyDestroy();
    }

    void ordineDiTabulazione()
    {
        // Tab walks every page in reading order: along a row, then down.
        QWidget finestra;
        finestra.resize(1045, 580);
        auto* f = new TFrameAttesta(&finestra);
        f->MyCreate(&finestra);
        f->setGeometry(finestra.rect());
        f->AdvOfficePager1->SetCambiando({});
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));
        // Breaks are collected over all pages, so one run reports every one of them.
        QStringList fuoriOrdine;
        // Every page, and the material page once more with "Semplificata".
        for (int i = 0; i <= f->AdvOfficePager1->count(); ++i) {
            const bool semplificata = i == f->AdvOfficePager1->count();
            if (semplificata) {
                // With 8 pages, i runs from 0 to 7 and the extra round at 8 is sent back to the
                // material page. From here i is a valid index again, so only the break at the end
                // of the body stops the loop from running on from that page.
                i = TFrameAttesta::PaginaMateriali;
                f->PageTipologieDeiMateriali->AdvOfficePager2->setCurrentIndex(1);
            }
            f->AdvOfficePager1->setTabVisible(i, true);
            f->AdvOfficePager1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QWidget* p = f->AdvOfficePager1->widget(i);
            // Holds the stops of the Tab key in chain order: visible, enabled widgets inside the
            // page that accept Tab. A widget with a focus proxy is left out because the focus goes
            // to its proxy.
            QList<QWidget*> catena;
            QWidget* w = p;
            // The chain is a ring through the whole window and normally ends back at p. The limit
            // keeps the test from hanging if it does not.
            for (int passi = 0; passi < 1000; ++passi) {
                w = w->nextInFocusChain();
                if (w == p)
                    break;
                // A pager's own tab bar comes first wherever it stands, as in every Qt program.
                if (p->isAncestorOf(w) && w->isVisibleTo(p) && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !qobject_cast<QTabBar*>(w) &&
                    !catena.contains(w))
                    catena << w;
            }
            for (int k = 1; k < catena.size(); ++k) {
                // Neighbours can have different parents, so both rectangles are mapped to the
                // page's coordinates.
                const QRect a(catena[k - 1]->mapTo(p, QPoint()), catena[k - 1]->size());
                const QRect b(catena[k]->mapTo(p, QPoint()), catena[k]->size());
                // Two widgets share a row when their centres differ by less than half the taller
                // height. With heights 24 and 40 and centres at 100 and 115, 15 is below 20: same
                // row, so only x is compared. With centres at 100 and 130 they are in different
                // rows, and the second may start further left.
                const bool stessaRiga =
                    std::abs(a.center().y() - b.center().y()) < std::max(a.height(), b.height()) / 2;
                if (stessaRiga ? b.x() < a.x() : b.center().y() < a.center().y())
                    fuoriOrdine << u"%1: %2 -> %3"_s.arg(p->objectName(), Nome(catena[k - 1]),
                                                         Nome(catena[k]));
            }
            if (semplificata)
                break;
        }
        QVERIFY2(fuoriOrdine.isEmpty(), qPrintable(fuoriOrdine.join(u"\n"_s)));
        f->MyDestroy();
    }

    void titoliInteriNellaBarra()
    {
        // The page names keep the system's size and are never cut: a bar too
        // long for the window scrolls instead.
        QWidget finestra;
        finestra.resize(1045, 580);
        auto* f = new TFrameAttesta(&finestra);
        f->MyCreate(&finestra);
        f->setGeometry(finestra.rect());
        TPager* pager = f->AdvOfficePager1;
        // Both tabs must be visible, since a hidden tab has an empty rectangle and would fail the
        // width check below. It also makes the bar as long as it can get.
        pager->setTabVisible(TFrameAttesta::PaginaRispondenzaPerito, true);
        pager->setTabVisible(TFrameAttesta::PaginaRispondenzaIng, true);
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));
        QTabBar* barra = pager->tabBar();
        QCOMPARE(barra->count(), 8);
        QCOMPARE(barra->font().pointSizeF(), QApplication::font().pointSizeF());
        for (int i = 0; i < barra->count(); ++i) {
            const QString titolo = barra->tabText(i);
            QVERIFY2(barra->tabRect(i).width() > barra->fontMetrics().horizontalAdvance(titolo),
                     qPrintable(titolo));
        }
        // The wished width decides what is expected: at 1200 the bar cannot fit in 1045 and the
        // arrows must show, at 900 they must not.
        const bool stanno = barra->sizeHint().width() <= finestra.width();
        bool frecce = false;
        // The bar's scroll arrows are tool buttons among its children, and one visible arrow is
        // enough.
        for (QToolButton* b : barra->findChildren<QToolButton*>())
            frecce = frecce || b->isVisible();
        QCOMPARE(frecce, !stanno);
        f->MyDestroy();
    }
};

QTEST_MAIN(TestSchermate)
#include "tst_schermate.moc"
