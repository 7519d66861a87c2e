// The switchboard cards filled with the keyboard through the window of a
// real document frame: Tab from field to field and on to the next card,
// nothing typed lost, the wheel over a drop-down scrolls the cards.
#include "UProvaFrame.h"
#include "editor/TDBCardView.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"
#include "editor/TPager.h"
#include "editor/UPaginaCertificato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Fills cards by sending key strokes to the page's window instead of to a chosen widget, so the
// current focus decides which editor receives them. TSchede builds a frame, opens the certificate
// page and keeps pointers to the card view and to the table behind it. The tests move the focus
// through the view and then read the results from the table's rows, which shows what has reached
// the record and not just the screen. Each test builds its own TSchede and must wait for an active
// window before it sends keys.
struct TSchede
{
    TProvaFrame p;
    TDBCardView* v = nullptr;
    TTabella* t = nullptr;

    TSchede()
    {
        p.pagina->resize(1045, 540);
        p.pagina->show();
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaCertificato);
        v = p.f->PageCertificato->Schede;
        t = &p.d().TQuadri;
    }
    QWindow* Finestra() const { return p.pagina->windowHandle(); }
    void Tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Finestra(), k, m); }
    void Scrivi(const QString& testo)
    {
        // toLatin1 gives 0 for a character outside Latin-1, so the texts passed here must stay
        // within that set.
        for (QChar c : testo)
            QTest::keyClick(Finestra(), c.toLatin1());
    }
    void Aggiungi() { QTest::mouseClick(v->Navigatore()->Bottone(TNavigatore::Aggiungi), Qt::LeftButton); }
    QString Valore(int riga, const QString& campo) const
    {
        return t->ValoreRiga(riga, t->FindFieldIndex(campo)).toString();
    }
};

} // namespace

class TestSchede : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;

private slots:
    void init() { reg = std::make_unique<TRegistroMessaggi>(); }
    void cleanup()
    {
        // An error logged during a test fails it here, even when its own checks passed.
        QVERIFY2(reg->errori.isEmpty(), qPrintable(reg->errori.join(u'\n')));
        reg.reset();
    }

    void quadroConTab()
    {
        TSchede s;
        // QApplication::focusWidget() is null while no window of the program is active.
        QVERIFY(QTest::qWaitForWindowActive(s.p.pagina.get()));
        s.Aggiungi();
        s.Aggiungi();
        QCOMPARE(s.v->NumeroSchede(), 2);
        // The new card's first field has the keyboard.
        QTRY_COMPARE(QApplication::focusWidget(), s.v->Editor(1, 0));
        s.v->Editor(0, 0)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), s.v->Editor(0, 0));
        // Leaves column 0, the drop-down for the type, so that "Q1" goes into column 1.
        s.Tasto(Qt::Key_Tab);
        s.Scrivi(u"Q1"_s);
        s.Tasto(Qt::Key_Tab);

        s.Scrivi(u"Quadro generale"_s);
        s.Tasto(Qt::Key_Tab);
        s.Scrivi(u"400V"_s); // a drop-down with free text
        s.Tasto(Qt::Key_Tab);
        s.Scrivi(u"25A"_s);
        s.Tasto(Qt::Key_Tab);
        s.Tasto(Qt::Key_Space); // "non contiene dispositivi elettronici"
        QCOMPARE(s.Valore(0, u"NumeroIdentificazione"_s), u"Q1"_s);
        QCOMPARE(s.Valore(0, u"Descrizione"_s), u"Quadro generale"_s);
        QCOMPARE(s.Valore(0, u"TensioneNominale"_s), u"400V"_s);
        QCOMPARE(s.Valore(0, u"CorrenteNominale"_s), u"25A"_s);
        QCOMPARE(s.t->ValoreRiga(0, s.t->FindFieldIndex(u"NoDispEle"_s)).toBool(), true);
        // On through the rest of the card to the next card's first field.
        const int resto = s.v->Modello()->columnCount() - 1 - 5;
        // The focus is on column 5 after five Tabs. With 12 columns, 12 - 1 - 5 = 6 more Tabs
        // reach column 11, the last one.
        for (int i = 0; i < resto; ++i)
            s.Tasto(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.v->Editor(0, s.v->Modello()->columnCount() - 1));
        s.Tasto(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.v->Editor(1, 0));
        s.Tasto(Qt::Key_Tab);
        s.Scrivi(u"Q2"_s);
        s.Tasto(Qt::Key_Tab);
        QCOMPARE(s.Valore(1, u"NumeroIdentificazione"_s), u"Q2"_s);
        // Writing into the second card must leave the first card's row alone.
        QCOMPARE(s.Valore(0, u"NumeroIdentificazione"_s), u"Q1"_s);
        QCOMPARE(s.t->State(), TStato::Browse);
    }

    // A drop-down just chosen keeps its value when the wheel scrolls the cards.
    void rotellaSullaTendinaScelta()
    {
        TSchede s;
        QVERIFY(QTest::qWaitForWindowActive(s.p.pagina.get()));
        for (int i = 0; i < 3; ++i)
            s.Aggiungi();
        auto* tipo = qobject_cast<QComboBox*>(s.v->Editor(0, 0));
        QVERIFY(tipo);
        tipo->setFocus();
        QTRY_VERIFY(tipo->hasFocus());
        // Down changes the choice of a closed drop-down, and the record must hold it at once,
        // without a Tab.
        s.Tasto(Qt::Key_Down); // "Quadro <= 125A"
        QCOMPARE(s.t->ValoreRiga(0, s.t->FindFieldIndex(u"TipoQuadro"_s)).toInt(), 1);
        QScrollBar* barra = s.v->findChild<QScrollArea*>()->verticalScrollBar();
        // The range is known only after the layout has run, and without one the last check could
        // not succeed.
        QTRY_VERIFY(barra->maximum() > 0);
        // Starts from the top, so a value above 0 at the end comes from the wheel.
        barra->setValue(0);
        // An angle of -120 is one notch downwards. A drop-down that took it would move on from
        // entry 1.
        QWheelEvent rotella(QPointF(5, 5), tipo->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tipo, &rotella);
        QCOMPARE(tipo->currentIndex(), 1);
        QCOMPARE(s.t->ValoreRiga(0, s.t->FindFieldIndex(u"TipoQuadro"_s)).toInt(), 1);
        QVERIFY(barra->value() > 0);
    }
};

QTEST_MAIN(TestSchede)
#include "tst_schede.moc"
