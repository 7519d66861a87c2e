#pragma once
// Work the user does not need in order to see the window (catalogs,
// recovery checks) waits for its first frame: `fai` runs once, from the
// event loop, after the first paint of the window that holds `widget`, or
// at the next turn of the loop when that window has been painted already.
// Nothing runs if `contesto` is gone by then.
#include <QObject>
#include <functional>

class QWidget;

void DopoPrimoDisegno(QWidget* widget, QObject* contesto, std::function<void()> fai);
