#pragma once
// Reader of the dataset XML block: finds the block of one table in a parsed
// XML document and replaces the records of a table with the ones it holds,
// matching fields by name.
#include <QString>

namespace pugi {
class xml_node;
}
class TCdataSeparati;
class TTabella;

// Looks up the first element named `sezione` at or below `radice`, depth
// first. Returns false, leaving `destinazione` untouched, when there is none.
// Any failure raises EErrore; a failure while the records are copied leaves
// `destinazione` with the records copied so far and no pending edit.
// `separati` gives the CDATA contents that the parse left out, if any.
bool XmlToDataSet(const pugi::xml_node& radice, const QString& sezione, bool copiaStruttura,
                  TTabella& destinazione, const TCdataSeparati* separati = nullptr);

// The first element named `nome` at or below `inizio` (or strictly below,
// when `compresoInizio` is false), in document order; null when none.
pugi::xml_node CercaElemento(const pugi::xml_node& inizio, const char* nome, bool compresoInizio);
