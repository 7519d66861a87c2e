#pragma once
// BinFormat: the cache files of the catalogs. One table whole: field
// definitions, index definitions, the current index and every record. Only
// this program writes and reads them, so the layout is our own (see
// docs/caricamento-cataloghi.md); every length and count is checked before it is trusted,
// and a damaged file is an error, never a partial load.
#include <QByteArray>
#include <QString>

class TTabella;

// The table in BinFormat. Rows go in insertion order, whatever the table's
// current order or filter.
QByteArray BinFormatDaTabella(TTabella& tabella);
// Replaces fields, indexes and records of `tabella` with those of `dati`.
// `nomeFile` names the source in error messages. Nothing changes when `dati`
// is not a whole, sound cache.
void TabellaDaBinFormat(TTabella& tabella, const QByteArray& dati, const QString& nomeFile);

// Saves through a temporary file renamed over `percorso`.
void SalvaTabellaBin(TTabella& tabella, const QString& percorso);
void CaricaTabellaBin(TTabella& tabella, const QString& percorso);
