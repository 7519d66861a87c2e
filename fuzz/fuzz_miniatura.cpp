// First-page thumbnail: what the helper does with a linked drawing. Any
// bytes are either refused with a reason or drawn into the thumbnail box.
#include "aiuto/UDisegnoPdf.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const TDisegnoPdf d = DisegnaPdf(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)), true);
    if (!d.Leggibile && d.Motivo.isEmpty()) {
        std::fprintf(stderr, "rifiutato senza un motivo\n");
        std::abort();
    }
    if (!d.Jpeg.isEmpty()) {
        const QImage i = QImage::fromData(d.Jpeg, "JPG");
        if (i.isNull() || i.width() > kDimensioneMiniatura.width() || i.height() > kDimensioneMiniatura.height()) {
            std::fprintf(stderr, "miniatura fuori misura\n");
            std::abort();
        }
    }
    return 0;
}
