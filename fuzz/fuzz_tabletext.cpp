// Table text reader: any bytes give a table or an EErrore, never a crash;
// a table that loads survives a write and a second read.
#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "platform/EErrore.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTabella t(QStringLiteral("Fuzz"));
    try {
        ConvertCSVToDataSet(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), t, true);
    } catch (const EErrore&) {
        return 0;
    }
    const QByteArray scritto = TabellaInCSV(t);
    TTabella r(QStringLiteral("Fuzz"));
    ConvertCSVToDataSet(scritto, r, true); // must not raise
    if (TabellaInCSV(r) != scritto)
        abort();
    return 0;
}
