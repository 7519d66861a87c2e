#pragma once
// Paints laid-out pages: into a PDF file, or onto any QPainter (preview).
#include "print/TPrimitiva.h"

class QPainter;

// `painter` must be set up so that one unit is 0.01 mm with the origin at the
// top left corner of the printable area (see TReport::DisegnaPdf).
void DisegnaPagina(QPainter& painter, const TPagina& pagina);
