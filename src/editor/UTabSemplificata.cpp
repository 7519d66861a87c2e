/*
 * Sets up the page's form; Collega then hands the page to CollegaControlli.
 */
#include "editor/UTabSemplificata.h"

#include "editor/TLegameCampo.h"

TTabSemplificata::TTabSemplificata(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}

void TTabSemplificata::Collega(const TSorgenti& sorgenti)
{
    CollegaControlli(this, sorgenti);
}
