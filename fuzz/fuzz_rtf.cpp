// RTF reader of the switchboard texts: any bytes read either into a text or
// refused with EErrore; the lenient reader used by print never raises.
#include "platform/EErrore.h"
#include "print/ULettoreRtf.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const QByteArray rtf(reinterpret_cast<const char*>(dati), qsizetype(n));
    QTextDocument documento;
    try {
        LeggiRtf(rtf, documento);
    } catch (const EErrore&) {
    }
    QTextDocument stampa;
    LeggiRtfQuantoPossibile(rtf, stampa, 1200.0 / 25.4);
    // Laying the text out is what print does next.
    stampa.setTextWidth(2000);
    stampa.size();
    return 0;
}
