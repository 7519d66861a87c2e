/*
 * Sets up the form at construction and leaves binding its controls to Collega.
 */
#include "editor/UPaginaFrontespizio.h"

#include "editor/TLegameCampo.h"

TPaginaFrontespizio::TPaginaFrontespizio(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}

void TPaginaFrontespizio::Collega(const TSorgenti& sorgenti)
{
    CollegaControlli(this, sorgenti);
}
