#pragma once
// Field lists and index definitions of the data module's tables. Each
// function defines a closed table's structure from scratch.
class QString;
class TTabella;

// Cover and declarations (USchemiDichiarazioni.cpp)
void DefinisciTFrontespizio(TTabella& t);
void DefinisciTAttesta(TTabella& t);
void DefinisciTRispondenza(TTabella& t);
// Print copy of a declaration: Id, the declaration's fields up to Data,
// CopiaPer, then Responsabile, Dichiarante and Attestazione.
void DefinisciStampaDichiarazione(TTabella& stampa, const TTabella& dichiarazione, const QString& nomeIndice);

// Material note (USchemiMateriali.cpp)
void DefinisciTMateriale(TTabella& t);
// TArticoliNota and its two work tables.
void DefinisciArticoliNota(TTabella& t);

// Reports, switchboards and links (USchemiAllegati.cpp)
void DefinisciTRelazione(TTabella& t);
void DefinisciDettaglioRelazioni(TTabella& t);
void DefinisciTQuadri(TTabella& t);
void DefinisciLink(TTabella& t);
