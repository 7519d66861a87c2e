/*
 * Takes wheel turns from the controls it is installed on and passes them to a scroll bar further
 * up the widget tree. One filter object serves them all and keeps no state between events. When no
 * ancestor can scroll, the turn goes on to the parents unhandled.
 */
#include "editor/TFiltroRotella.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

TFiltroRotella* TFiltroRotella::Istanza()
{
    // One for the whole program, freed with the application object.
    static TFiltroRotella* filtro = new TFiltroRotella(qApp);
    return filtro;
}

void TFiltroRotella::Installa(QWidget* controllo)
{
    if (controllo)
        controllo->installEventFilter(Istanza());
}

void TFiltroRotella::InstallaSotto(QWidget* radice)
{
    // findChildren leaves out `radice` itself; date boxes are caught by the spin box search.
    for (QComboBox* c : radice->findChildren<QComboBox*>())
        Installa(c);
    for (QAbstractSpinBox* s : radice->findChildren<QAbstractSpinBox*>())
        Installa(s);
}

bool TFiltroRotella::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() != QEvent::Wheel)
        return QObject::eventFilter(oggetto, evento);
    auto* w = qobject_cast<QWidget*>(oggetto);
    if (auto* c = qobject_cast<QComboBox*>(oggetto); c && c->view() && c->view()->isVisible())
        return false; // the open list scrolls
    auto* rotella = static_cast<QWheelEvent*>(evento);
    const QPoint delta = rotella->angleDelta();
    const bool orizzontale = std::abs(delta.x()) > std::abs(delta.y());
    const int verso = orizzontale ? delta.x() : delta.y();
    // The nearest scrolling area that can still move that way takes the turn.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        if (!area)
            continue;
        QScrollBar* barra = orizzontale ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (!barra || barra->minimum() == barra->maximum())
            continue;
        // A positive turn moves towards the minimum: with angleDelta (0, 120) an inner area
        // already at its top is passed over and the next one out gets the turn.
        if ((verso > 0 && barra->value() == barra->minimum()) || (verso < 0 && barra->value() == barra->maximum()))
            continue;
        QCoreApplication::sendEvent(barra, evento);
        return true;
    }
    evento->ignore(); // nowhere to scroll here: the parents may take it
    // True keeps the control itself from seeing the turn, even though the event is ignored.
    return true;
}
