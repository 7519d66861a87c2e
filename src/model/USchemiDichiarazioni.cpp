/*
 * Lays out the cover table, the two declaration tables and the table a declaration is printed
 * from. Both declarations go through one shared helper and differ by a single size. The print
 * table is derived from the field definitions of a declaration that is already defined, so that
 * declaration must be set up first; its structure then follows most later changes to the shared
 * list by itself.
 */
#include "model/UDefCampi.h"
#include "model/USchemi.h"

using namespace Qt::StringLiterals;
using enum TTipoCampo;

void DefinisciTFrontespizio(TTabella& t)
{
    // The cover has no index, and its list stands apart from the declarations: Committente holds
    // 70 characters here, against 100 or 130 there, so a longer name needs room in each table it
    // is written to.
    t.ClearFields();
    AggiungiCampi(t, {
        {u"Logo", Blob},
        {u"Adatta", Boolean},
        {u"Riferimento", String, 100},
        {u"Committente", String, 70},
        {u"Indirizzo", String, 100},
        {u"Comune", String, 100},
        {u"CAP", String, 5},
        {u"Citta", String, 100},
        {u"Oggetto", String, 100},
        {u"Oggetto1", String, 100},
        {u"DescrLavori", String, 100},
        {u"ZonaLavori", String, 100},
        {u"TipoDocumento", String, 100},
        {u"DichiarazioneDiConformita", Boolean},
        {u"DichiarazioneDiRispondenzaPerito", Boolean},
        {u"DichiarazioneDiRispondenzaIng", Boolean},
        {u"RelazioneTecnica", Boolean},
        {u"RelazioneDiRispondenza", Boolean},
        {u"VerificheEProve", Boolean},
        {u"ScadenziarioVerifiche", Boolean},
        {u"ManutenzioneImpianto", Boolean},
        {u"RelazioneProgetto", Boolean},
        {u"DocumentazioneTecnica", Boolean},
        {u"SpecificheTecniche", Boolean},
        {u"DocumentazioneImpianto", Boolean},
        {u"PlanimetrieElettriche", Boolean},
        {u"SchemiElettrici", Boolean},
        {u"PianoOperativo", Boolean},
        {u"DocumentiAllegati", Memo},
        {u"Altro", Memo},
        {u"AltroStampa", Memo},
        {u"Riferimento1", String, 100},
        {u"Riferimento2", String, 100},
        {u"Riferimento3", String, 100},
        {u"Riferimento4", String, 200},
        {u"CAPComune", String, 110, true},
    });
}

namespace {

// TAttesta and TRispondenza share every field; only Committente differs in size.
void DefinisciDichiarazione(TTabella& t, int dimensioneCommittente)
{
    // The position of Data in this list matters: DefinisciStampaDichiarazione copies the fields up
    // to it and stops. A field added before Data reaches the print table without further work,
    // while one added after it must also be written into the print list by hand.
    t.ClearFields();
    AggiungiCampi(t, {
        {u"Sottoscritto", String, 100},
        {u"RagioneSociale", String, 100},
        {u"Settore", String, 100},
        {u"IndirizzoSede", String, 100},
        {u"NumeroSede", String, 10},
        {u"ComuneSede", String, 100},
        {u"ProvinciaSede", String, 2},
        {u"TelefonoSede", String, 20},
        {u"PartitaIVA", String, 16},
        {u"CIAA", Boolean},
        {u"DescrCIAA", String, 100},
        {u"DescrCIAA2", String, 100},
        {u"CittaCIAA", String, 100},
        {u"NumeroCIAA", String, 20},
        {u"Albo", Boolean},
        {u"DescrAlbo", String, 100},
        {u"DescrAlbo2", String, 100},
        {u"CittaAlbo", String, 100},
        {u"NumeroAlbo", String, 20},
        {u"Impianto1", String, 100},
        {u"Impianto2", String, 100},
        {u"NuovoImpianto", Boolean},
        {u"Trasformazione", Boolean},
        {u"Ampliamento", Boolean},
        {u"Manutenzione", Boolean},
        {u"Altro", Boolean},
        {u"DescrAltro", String, 100},
        {u"Committente", String, dimensioneCommittente},
        {u"Comune", String, 100},
        {u"Provincia", String, 100},
        {u"Indirizzo", String, 100},
        {u"Numero", String, 10},
        {u"Proprietario", String, 100},
        {u"Industriale", Boolean},
        {u"Civile", Boolean},
        {u"Commercio", Boolean},
        {u"AltriUsi", Boolean},
        {u"DescrAltriUsi", String, 100},
        {u"Art5", Boolean},
        {u"DescrArt5", String, 100},
        {u"Norme", Boolean},
        {u"DescrNorme", String, 100},
        {u"Art6", Boolean},
        {u"DescrArt6", String, 100},
        {u"Controllo", Boolean},
        {u"Art7", Boolean},
        {u"DescrArt7", String, 100},
        {u"Relazione", Boolean},
        {u"DescrRelazione", String, 100},
        {u"Schema", Boolean},
        {u"DescrSchema", String, 100},
        {u"DichPrec", Boolean},
        {u"DescrDichPrec", String, 100},
        {u"Copia", Boolean},
        {u"Allegato1", String, 100},
        {u"Allegato2", String, 100},
        {u"Data", Date},
        {u"Responsabile", String, 100},
        {u"Dichiarante", String, 100},
        {u"Attestazione", Boolean},
    });
}

} // namespace

void DefinisciTAttesta(TTabella& t)
{
    DefinisciDichiarazione(t, 100);
}

void DefinisciTRispondenza(TTabella& t)
{
    DefinisciDichiarazione(t, 130);
}

void DefinisciStampaDichiarazione(TTabella& stampa, const TTabella& dichiarazione, const QString& nomeIndice)
{
    stampa.ClearFields();
    stampa.ClearIndexDefs();
    // Id comes before the copied fields and has no counterpart in the declaration; the index at
    // the end needs it.
    stampa.AddField(u"Id"_s, AutoInc);
    // Copies definitions in order, Data included, since the test comes after AddField. With the
    // shared list above, Data is the 57th of 60 fields, so the print table ends up with 1 + 57 + 4
    // = 62. If the source has no Data field, the loop copies everything, and the names added below
    // could then occur twice.
    for (const TDefCampo& def : dichiarazione.FieldDefs()) {
        stampa.AddField(def);
        if (def.Nome.compare(u"Data", Qt::CaseInsensitive) == 0)
            break;
    }
    // Responsabile, Dichiarante and Attestazione follow Data in the declaration, so the loop has
    // not taken them. Their types and sizes are repeated here and must be kept equal to those in
    // DefinisciDichiarazione.
    AggiungiCampi(stampa, {
        {u"CopiaPer", String, 100},
        {u"Responsabile", String, 100},
        {u"Dichiarante", String, 100},
        {u"Attestazione", Boolean},
    });
    // The caller chooses the index name, so each print table can have its own; the same name must
    // serve both calls, in this order.
    stampa.AddIndex(nomeIndice, u"Id"_s);
    stampa.SetIndexName(nomeIndice);
}
