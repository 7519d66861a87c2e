/*
 * Rebuilds the field lists of two tables from literal lists of names and types. Each function
 * clears the table before adding, so a second call gives the same fields instead of repeating
 * them.
 */
#include "model/UDefCampi.h"
#include "model/USchemi.h"

using enum TTipoCampo;

void DefinisciTMateriale(TTabella& t)
{
    t.ClearFields();
    // Only String entries carry a third value; Boolean and Memo entries leave it out.
    AggiungiCampi(t, {
        {u"Semplificata", Boolean},
        {u"Compatibile", Boolean},
        {u"Idoneo", Boolean},
        {u"SenzaNormativa", Memo},
        {u"CE", Boolean},
        {u"IMQ", Boolean},
        {u"Altra", Boolean},
        {u"Documentazione", Memo},
        {u"Informazioni", Boolean},
    });
}

void DefinisciArticoliNota(TTabella& t)
{
    t.ClearFields();
    AggiungiCampi(t, {
        {u"Descrizione", String, 200},
        {u"Genere", String, 25},
        {u"Marca", String, 25},
        {u"Modello", String, 50},
        {u"Caratteristica", String, 25},
        {u"Caratteristica2", String, 25},
        {u"Caratteristica3", String, 25},
        {u"Varie1", String, 25},
        {u"Varie2", String, 25},
        {u"Varie3", String, 25},
        {u"Marchio1", String, 50},
        {u"Marchio2", String, 50},
        {u"Norme", String, 100},
        {u"Altri", String, 100},
    });
}
