/*
 * Builds the page from its form and passes it to CollegaControlli with `sorgenti`.
 */
#include "editor/UTabDettagliata.h"

#include "editor/TLegameCampo.h"

TTabDettagliata::TTabDettagliata(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}

void TTabDettagliata::Collega(const TSorgenti& sorgenti)
{
    CollegaControlli(this, sorgenti);
}
