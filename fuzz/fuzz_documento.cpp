// libFuzzer target: any bytes opened as a .DTP document. The reader must
// report a damaged file in its own words and never crash.
// Run with ATTESTA_PROGRAM_DIR pointing at a copy of data/ (the switchboard
// texts are read while Quadri records load).
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    static int argc = 1;
    static char nome[] = "fuzz_documento";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication app(argc, argv);
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    static TDocumento documento(opzioni);
    documento.Dati().SetDefaultSoloLettura(true);
    documento.ApriDati(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)), QStringLiteral("fuzz.dtp"));
    return 0;
}
