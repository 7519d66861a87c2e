#pragma once
// Drop-downs and spin boxes of the document pages take no turn of the mouse
// wheel unless their list is open: the page (or grid, or cards) under the
// pointer scrolls instead, so scrolling past a field never changes it, not
// even the one just chosen and still holding the focus.
#include <QObject>

class QWidget;

class TFiltroRotella : public QObject
{
    Q_OBJECT
public:
    // Puts the filter on one control (a drop-down, a spin box, a date box).
    static void Installa(QWidget* controllo);
    // Puts it on every drop-down and spin box under `radice` now.
    static void InstallaSotto(QWidget* radice);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    using QObject::QObject;
    static TFiltroRotella* Istanza();
};
