#pragma once
// The import of what the host design program Quarvo sends: the cover, the
// material list or the declaration, each as a table text (UCSVFormat.h).
// Shared by the document frame and attesta-cli; no widgets. Errors raise
// EErrore and end the import; the steps done before stay done.
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

class TDati;
class TTabella;

// The request kinds, carried in dwData of the request and of the reply.
enum class TTipoOspite : quint64 { Frontespizio = 1, Materiali = 2, Dichiarazione = 3 };

// Imports one reply: `dati` is the message's data block, read up to its
// first zero byte. Returns false, changing nothing, for any other kind.
// `scartati` receives the articles a material reply dropped (see below).
bool ImportaRisposta(TDati& documento, quint64 tipo, const QByteArray& dati, QStringList* scartati = nullptr);

// Kind 1: every column named as a field of TFrontespizio is assigned to the
// cover record, which is left in edit state.
void ImportaFrontespizio(TDati& documento, TTabella& risposta);
// Kind 2: replaces the article list with the rows of `articoli` (fields
// matched by name) and completes each article from the Generi catalog.
// Returns the articles dropped (without a make, or of a kind the catalog
// does not have), one line each, naming the article and the reason. None
// of them can be put back by the undo of a deletion.
QStringList ImportaMateriali(TDati& documento, TTabella& articoli);
// Kind 3: a new declaration of conformity from the first row.
void ImportaDichiarazione(TDati& documento, TTabella& risposta);
