// Cache reader: any bytes give a table or an EErrore, never a crash.
// The checksum would stop nearly every mutation at the header, so half of
// the inputs are taken as a payload and given a valid header first.
#include "model/TTabella.h"
#include "model/UBinFormat.h"
#include "platform/EErrore.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

quint32 Crc32(const QByteArray& b)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : b) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray ConTestata(const QByteArray& corpo)
{
    QByteArray t("QATTBIN\x1A", 8);
    auto intero = [&](quint64 v, int byte) {
        for (int i = 0; i < byte; ++i)
            t.append(char((v >> (8 * i)) & 0xFF));
    };
    intero(1, 4);
    intero(quint64(corpo.size()), 8);
    intero(Crc32(corpo), 4);
    return t + corpo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray resto(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 1) ? ConTestata(resto) : resto;
    TTabella t(QStringLiteral("Fuzz"));
    try {
        TabellaDaBinFormat(t, file, QStringLiteral("fuzz.bin"));
    } catch (const EErrore&) {
        return 0;
    }
    // What loads must save again and load the same.
    const QByteArray salvato = BinFormatDaTabella(t);
    TTabella r(QStringLiteral("Fuzz"));
    TabellaDaBinFormat(r, salvato, QStringLiteral("fuzz.bin"));
    if (BinFormatDaTabella(r) != salvato)
        __builtin_trap();
    return 0;
}
