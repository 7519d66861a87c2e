/*
 * Assembles a pager with two tabs at the bottom, one of which receives a grid of articles. The
 * grid is tied to its data source in the constructor, while the other controls of both tabs wait
 * for Collega. The tab forms must exist before the grid, which is placed in a container belonging
 * to the detailed one.
 */
#include "editor/UPaginaMateriali.h"

#include "editor/TDBGrid.h"
#include "editor/TPager.h"
#include "editor/UTabDettagliata.h"
#include "editor/UTabSemplificata.h"
#include "editor/USegnoTagli.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Both tabs are created without a parent; addTab hands them to the pager, which then owns them.
TPaginaMateriali::TPaginaMateriali(TDataSource* dsArticoliNota, QWidget* parent)
    : QWidget(parent), AdvOfficePager2(new TPager(this)), TabDettagliata(new TTabDettagliata),
      TabSemplificata(new TTabSemplificata)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(AdvOfficePager2);
    AdvOfficePager2->setObjectName(u"AdvOfficePager2"_s);
    AdvOfficePager2->setTabPosition(QTabWidget::South);
    TabDettagliata->setObjectName(u"TabDettagliata"_s);
    TabSemplificata->setObjectName(u"TabSemplificata"_s);
    AdvOfficePager2->addTab(TabDettagliata, u"Dettagliata"_s);
    AdvOfficePager2->addTab(TabSemplificata, u"Semplificata"_s);

    const TColonneDB colonne = {
        {u"Descrizione"_s, u"Tipologia materiale"_s},
        {u"Marca"_s, u"Marca"_s},
        {u"Modello"_s, u"Modello"_s},
        {u"Marchio1"_s, u"Marchio 1"_s},
        {u"Marchio2"_s, u"Marchio 2"_s},
        {u"Norme"_s, u"Norme di riferimento"_s},
        {u"Altri"_s, u"Altri riferimenti"_s},
    };
    GrigliaArticoli = new TDBGrid(dsArticoliNota, colonne, TabDettagliata->ui.contenitoreGriglia);
    GrigliaArticoli->setObjectName(u"GrigliaArticoliNota"_s);
    SegnaTagliArticoli(GrigliaArticoli);
    auto* lg = new QVBoxLayout(TabDettagliata->ui.contenitoreGriglia);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(GrigliaArticoli);
    GrigliaArticoli->Vista()->setColumnWidth(0, 260);
    GrigliaArticoli->RicordaLarghezze(u"GrigliaArticoliNota"_s);
    // The grid joins the form after it was built: Tab reaches it first, as
    // it stands above the other fields.
    const auto& u = TabDettagliata->ui;
    // Each call places its second widget right after its first, so the pairs form a chain and must
    // run in this order: grid, edRiferimento, cbCompatibile, cbIdoneo.
    QWidget::setTabOrder(GrigliaArticoli->Vista(), u.edRiferimento);
    QWidget::setTabOrder(u.edRiferimento, u.cbCompatibile);
    QWidget::setTabOrder(u.cbCompatibile, u.cbIdoneo);
}

// The source passed here does not reach the grid through this page, which gave it dsArticoliNota
// at construction.
void TPaginaMateriali::Collega(const TSorgenti& sorgenti)
{
    TabDettagliata->Collega(sorgenti);
    TabSemplificata->Collega(sorgenti);
}
