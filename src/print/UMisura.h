#pragma once
// Fonts and text measurement for the report. Layout and painting share one
// unit for text, a hundredth of a millimetre, so that what the layout
// measured is exactly what the painter draws.
#include "print/TPrimitiva.h"

#include <QFont>
#include <QStringList>

class QPaintDevice;

constexpr double CentPerMm = 100.0;

// Windows names of the template mapped to the fonts that stand in for them:
// Verdana -> DejaVu Sans, Arial -> Liberation Sans.
QString FamigliaSostituta(const QString& famiglia);
// Pixel size in hundredths of a millimetre.
QFont FontReport(const TCarattere& c);
// A device of 2540 dpi (one pixel = 0.01 mm) for laying out QTextDocuments.
QPaintDevice* DispositivoMisura();

double AltezzaRiga(const TCarattere& c);   // mm
double Ascendente(const TCarattere& c);    // mm
double LarghezzaTesto(const QString& testo, const TCarattere& c); // mm
// Text broken into lines that fit `larghezza` mm; explicit line breaks
// (CR, LF, CR LF) always break.
QStringList SpezzaRighe(const QString& testo, const TCarattere& c, double larghezza);
