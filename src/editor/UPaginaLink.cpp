#include "editor/UPaginaLink.h"

#include "editor/TDBCardView.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPaginaLink::TPaginaLink(TDataSource* dsLink, QWidget* parent) : QWidget(parent)
{
    const TColonneDB righe = {
        {u"Link"_s, u"Link"_s, TColonnaDB::Testo, {}, true},
        {u"Image"_s, u"Anteprima"_s, TColonnaDB::Immagine, {}, true},
    };
    Schede = new TDBCardView(dsLink, righe, this);
    Schede->setObjectName(u"SchedeLink"_s);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Schede);
    setAcceptDrops(false);
}
