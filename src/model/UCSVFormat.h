#pragma once
// The table text: the comma-separated form in which the host program sends
// a table (see docs/formato-testo-tabella.md). A block of field definitions,
// optionally one of index definitions, a header line and one line per row.
#include "platform/EErrore.h"

#include <QByteArray>
#include <QStringList>

class TTabella;

// Bounds of every table read from outside (table texts, material lists).
// Beyond them a reader refuses the text with a message before the table is
// touched: a reply or a list that large is a mistake or an attack, and the
// program must stay responsive and within its memory.
constexpr int kMassimoCampi = 1000;
constexpr int kMassimoRighe = 100000;
// Fields times rows: 1,000 fields and 100,000 rows each fit, not together.
constexpr qint64 kMassimoValori = 2000000;

// Raised by a reader when a text or a file is beyond those bounds.
class EErroreLimite : public EErrore
{
public:
    using EErrore::EErrore;
};

// Reads `CSV` into `Table`. With `NewTable` the table first drops its fields
// and indexes and takes those of the text; otherwise the text's columns are
// matched to the fields it has. Raises EErrore on text it cannot read. The
// index block is optional: a definition in it that cannot be used is
// skipped, and said in `note` when given.
void ConvertCSVToDataSet(const QByteArray& CSV, TTabella& Table, bool NewTable, QStringList* note = nullptr);

// The table as table text, UTF-8, every row in the table's present order.
QByteArray TabellaInCSV(TTabella& Table);

// Binary values as printable characters: the bytes as one bit stream, least
// significant bit first, in groups of six bits, each written as 32 + value.
QByteArray SeiBitDaByte(const QByteArray& dati);
// Raises EErrore on a character outside 32..95.
QByteArray ByteDaSeiBit(const QByteArray& testo);
