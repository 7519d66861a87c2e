#pragma once
// Print tables filled before every copy: the report reads the declarations
// through their print copies (one record each, labelled with the recipient)
// and the technical-report lines through DettaglioRelazioni, which carries
// the full title of every group.
#include <QString>
#include <functional>

class TTabella;
class TDati;

using TMostraMessaggio = std::function<void(const QString& testo)>;

// Printed title of a technical-report group ("A" -> "A - Relazione tecnica");
// empty for a code outside "A" to "H" (compared exactly, case-sensitively).
QString TitoloGruppo(const QString& codice);

// Leaves in `stampa` exactly one record: the copy of the current record of
// `origine` (nulls included; a record of nulls when `origine` is empty) with
// CopiaPer set to `copiaPer`.
void CopiaPerStampa(TTabella& origine, TTabella& stampa, const QString& copiaPer);

// Rebuilds `dettaglio` from the lines of `relazione` that have a group. An
// unknown group code is shown through `messaggio` and printed without title.
// `relazione` is left on the index it had.
void ConvertiRelazioni(TTabella& relazione, TTabella& dettaglio, const TMostraMessaggio& messaggio);

// Line feeds become CR LF, except after a CR seen since the previous line feed.
QString NormalizzaACapo(const QString& testo);

// The same operations on a document's data module.
void PreparaStampaAttesta(TDati& dati, const QString& copiaPer);
void PreparaStampaRispondenza(TDati& dati);
void ConvertiRelazioni(TDati& dati, const TMostraMessaggio& messaggio);
