#pragma once
// Paints laid-out pages: into a PDF file, or onto any QPainter (preview).
#include "print/TPrimitiva.h"

class QPainter;

// `painter` must be set up so that one unit is 0.01 mm with the origin at the
// top left corner of the printable area (see TReport::DisegnaPdf).
// `copia`: of a page laid out for several copies, the one to paint (the
// primitives of every copy and those of that copy); -1 paints the shared ones.
void DisegnaPagina(QPainter& painter, const TPagina& pagina, int copia = -1);
