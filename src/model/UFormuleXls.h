#pragma once
// FreeXL reads a formula cell as an empty one. This scanner walks the BIFF
// records of one worksheet, through a small reader of the compound file, to
// find formula cells, so that an import can refuse them.
#include <QByteArray>
#include <QString>
#include <optional>

struct TCellaXls
{
    unsigned int riga = 0;     // 0-based
    unsigned short colonna = 0; // 0-based
};

// The first formula cell of sheet `foglio` (from 1), if any. A file that
// the scanner cannot follow gives no answer: FreeXL has already judged it.
std::optional<TCellaXls> PrimaFormula(const QString& file, int foglio);
std::optional<TCellaXls> PrimaFormulaInDati(const QByteArray& dati, int foglio);
