// Cache reader: any bytes give a table or an EErrore, never a crash.
#include "model/TTabella.h"
#include "model/UBinFormat.h"
#include "platform/EErrore.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTabella t(QStringLiteral("Fuzz"));
    try {
        TabellaDaBinFormat(t, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                           QStringLiteral("fuzz.bin"));
        // What loads must save again.
        (void)BinFormatDaTabella(t);
    } catch (const EErrore&) {
    }
    return 0;
}
