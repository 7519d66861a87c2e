#pragma once
// The style's standard icons, made once per process and then shared: each
// QStyle::standardIcon call finds and decodes its pictures again, and every
// navigator, date field and tool bar asks for the same few.
#include <QIcon>
#include <QStyle>

QIcon IconaStandard(QStyle::StandardPixmap icona);

// Fusion, with the standard icons it takes from Qt's own PNG files read as
// PNGs: Qt's reading guesses each file's format and so loads every
// image-format plugin at start-up. The pixels are the same.
QStyle* NuovoStileFusion();
