/*
 * Sets up the structure of four tables that hold report lines, report details, switchboards and
 * links. Each function works alone on the table it receives: old definitions go first, then the
 * fields are added in order, and an index comes last, where the table has one, because it refers
 * to fields by name.
 */
#include "model/UDefCampi.h"
#include "model/USchemi.h"

using namespace Qt::StringLiterals;
using enum TTipoCampo;

void DefinisciTRelazione(TTabella& t)
{
    t.ClearFields();
    t.ClearIndexDefs();
    AggiungiCampi(t, {
        {u"Id", AutoInc},
        {u"Gruppo", String, 1},
        {u"NumeroRiga", LargeInt},
        {u"Tipo", Integer},
        {u"Testo", Memo},
    });
    // Defined only: print preparation makes it current while it reads the lines.
    t.AddIndex(u"TRelazioneIndex1"_s, u"GRUPPO;NumeroRiga;ID"_s);
}

void DefinisciDettaglioRelazioni(TTabella& t)
{
    // This table gets no index here, so the function sets no order of its own for the records.
    t.ClearFields();
    AggiungiCampi(t, {
        {u"Gruppo", String, 100},
        {u"NumeroRiga", LargeInt},
        {u"Id", AutoInc},
        {u"Capitolo", String, 100},
        {u"Testo", Memo},
    });
}

void DefinisciTQuadri(TTabella& t)
{
    t.ClearFields();
    t.ClearIndexDefs();
    AggiungiCampi(t, {
        {u"Id", AutoInc},
        {u"TipoQuadro", Integer},
        {u"Dichiara", String, 100},
        {u"NumeroIdentificazione", String, 100},
        {u"Descrizione", String, 100},
        {u"TensioneNominale", String, 10},
        {u"CorrenteNominale", String, 10},
        {u"NoDispEle", Boolean},
        {u"NaturaDellaCorrente", String, 10},
        {u"Frequenza", String, 10},
        {u"DispEleEMC", Boolean},
        {u"CircuitoIngresso", String, 20},
        {u"GradoDiProtezione", String, 10},
        {u"DescrizioneQuadro", String, 100},
        {u"Norme", Memo},
        {u"Data", Date},
    });
    t.AddIndex(u"TQuadriIndex1"_s, u"Id"_s);
    // The name must be the one just passed to AddIndex; making it current puts the records in Id
    // order.
    t.SetIndexName(u"TQuadriIndex1"_s);
}

void DefinisciLink(TTabella& t)
{
    t.ClearFields();
    t.ClearIndexDefs();
    AggiungiCampi(t, {
        {u"Id", AutoInc},
        {u"NumeroRiga", LargeInt},
        {u"Link", String, 100},
        {u"Contenuto", Blob},
        {u"Image", Blob},
    });
    // Ordered by NumeroRiga, not by Id, so the sequence of the links follows their row number even
    // when it differs from the order in which they were added.
    t.AddIndex(u"LinkIndex2"_s, u"NumeroRiga"_s);
    t.SetIndexName(u"LinkIndex2"_s);
}
