#pragma once
// Import of one sheet of an Excel 97-2003 workbook (.xls) into a table.
#include <QString>

class TTabella;

// Rows after the first `Skip` ones, up to the last used row, become records
// (empty rows included). `Create` rebuilds the fields from the sheet: one
// string field of `FieldLength` characters per column up to the last used
// one, named "A", "B", ... `Append` keeps the table's fields and records.
// `Sheet` counts from 1. `IsId`: the first field is an identity that the
// sheet does not hold. `SaveBin`, when not empty, is the cache written once
// the whole sheet has been read. Errors raise EErrore; the records posted
// before an error stay.
void ImportFromExcel(const QString& FileName, TTabella& Table, int Skip, bool Append, bool Create, int FieldLength,
                     int Sheet, bool IsId, const QString& SaveBin);

// Name of a field built from column `colonna` (0-based): "A".."Z", then as
// the spreadsheet names columns ("AA", "AB", ...).
QString NomeColonna(int colonna);
