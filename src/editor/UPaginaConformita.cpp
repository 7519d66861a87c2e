/*
 * Builds the form first; its controls meet the data only in Collega.
 */
#include "editor/UPaginaConformita.h"

#include "editor/TLegameCampo.h"

TPaginaConformita::TPaginaConformita(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}

void TPaginaConformita::Collega(const TSorgenti& sorgenti)
{
    CollegaControlli(this, sorgenti);
}
