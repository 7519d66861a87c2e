/*
 * Shows the records of a data source as cards, described by a single table of rows that pairs
 * field names with captions, editor kinds and offered values. All the work is done in the
 * constructor: the table is handed to the card view, which then fills the page. There is no later
 * binding call, so the data source has to be supplied at construction.
 */
#include "editor/UPaginaCertificato.h"

#include "editor/TDBCardView.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPaginaCertificato::TPaginaCertificato(TDataSource* dsQuadri, QWidget* parent) : QWidget(parent)
{
    const QStringList tipi = {u"Quadro <= 32A"_s,          u"Quadro <= 125A"_s,           u"Quadro ANS"_s,
                              u"Quadro di potenza"_s,      u"Quadro di distribuzione"_s,  u"Quadro di cantiere fisso"_s,
                              u"Quadro di cantiere mobile"_s};
    // The first string of an entry is looked up as a field name at run time, so the compiler does
    // not catch a misspelling. Entries without a kind take the default one.
    const TColonneDB righe = {
        {u"TipoQuadro"_s, u"Tipo di quadro"_s, TColonnaDB::Elenco, tipi},
        {u"NumeroIdentificazione"_s, u"Numero Identificazione"_s},
        {u"Descrizione"_s, u"Descrizione"_s},
        {u"TensioneNominale"_s, u"Tensione Nominale"_s, TColonnaDB::Scelta, {u"400V"_s, u"230V"_s}},
        {u"CorrenteNominale"_s, u"Corrente Nominale"_s, TColonnaDB::Scelta, {u"16A"_s, u"20A"_s, u"25A"_s, u"32A"_s}},
        {u"NoDispEle"_s, u"non contiene dispositivi elettronici"_s, TColonnaDB::Casella},
        {u"NaturaDellaCorrente"_s, u"Natura della corrente"_s, TColonnaDB::Scelta, {u"a.c."_s, u"d.c."_s}},
        {u"Frequenza"_s, u"Frequenza"_s, TColonnaDB::Scelta, {u"50Hz"_s, u"60Hz"_s}},
        {u"DispEleEMC"_s, u"dispositivi elettronici conformi EMC"_s, TColonnaDB::Casella},
        {u"CircuitoIngresso"_s, u"Circuito ingresso"_s, TColonnaDB::Scelta, {u"monofase"_s, u"trifase"_s}},
        {u"GradoDiProtezione"_s, u"Grado di protezione"_s, TColonnaDB::Scelta,
         {u"IP20"_s, u"IP31"_s, u"IP40"_s, u"IP44"_s, u"IP54"_s, u"IP55"_s, u"IP65"_s, u"IP66"_s, u"IP67"_s}},
        {u"Data"_s, u"Data"_s, TColonnaDB::Data},
    };
    Schede = new TDBCardView(dsQuadri, righe, this);
    Schede->setObjectName(u"SchedeQuadri"_s);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Schede);
}
