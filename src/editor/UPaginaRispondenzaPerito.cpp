/*
 * The constructor only lays out the form, so its controls stay unbound until Collega runs.
 */
#include "editor/UPaginaRispondenzaPerito.h"

#include "editor/TLegameCampo.h"

TPaginaRispondenzaPerito::TPaginaRispondenzaPerito(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}

void TPaginaRispondenzaPerito::Collega(const TSorgenti& sorgenti)
{
    CollegaControlli(this, sorgenti);
}
