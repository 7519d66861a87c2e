#pragma once
// The table text: the comma-separated form in which the host program sends
// a table (see docs/formato-testo-tabella.md). A block of field definitions,
// optionally one of index definitions, a header line and one line per row.
#include <QByteArray>

class TTabella;

// Reads `CSV` into `Table`. With `NewTable` the table first drops its fields
// and indexes and takes those of the text; otherwise the text's columns are
// matched to the fields it has. Raises EErrore on text it cannot read.
void ConvertCSVToDataSet(const QByteArray& CSV, TTabella& Table, bool NewTable);

// The table as table text, UTF-8, every row in the table's present order.
QByteArray TabellaInCSV(TTabella& Table);

// Binary values as printable characters: the bytes as one bit stream, least
// significant bit first, in groups of six bits, each written as 32 + value.
QByteArray SeiBitDaByte(const QByteArray& dati);
// Raises EErrore on a character outside 32..95.
QByteArray ByteDaSeiBit(const QByteArray& testo);
