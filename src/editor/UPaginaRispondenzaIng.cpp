/*
 * Creates the form's controls in the constructor; Collega later ties them to the sources.
 */
#include "editor/UPaginaRispondenzaIng.h"

#include "editor/TLegameCampo.h"

TPaginaRispondenzaIng::TPaginaRispondenzaIng(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}

void TPaginaRispondenzaIng::Collega(const TSorgenti& sorgenti)
{
    CollegaControlli(this, sorgenti);
}
