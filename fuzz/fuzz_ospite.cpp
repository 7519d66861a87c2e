// Replies of the host program, through each of the three import kinds: the
// first byte picks the kind (cover, materials, declaration), the rest is the
// message's data block. Any bytes are imported or refused with EErrore.
#include "model/TTabella.h"
#include "model/UDati.h"
#include "model/UImportaOspite.h"
#include "platform/EErrore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<TDati> Nuovo()
{
    auto d = std::make_unique<TDati>(TDati::TOpzioni{});
    d->SetDefaultSoloLettura(true);
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n == 0)
        return 0;
    // One document for the whole run: catalogs are loaded once; each reply
    // meets whatever the earlier ones left, as in a long session.
    static std::unique_ptr<TDati> documento = Nuovo();
    const quint64 tipo = 1 + dati[0] % 3;
    try {
        ImportaRisposta(*documento, tipo, QByteArray(reinterpret_cast<const char*>(dati + 1), qsizetype(n - 1)));
    } catch (const EErrore&) {
    }
    // Keep the document small: replies of kind 3 add a declaration each.
    if (documento->TAttesta.RecordCount() > 50)
        documento = Nuovo();
    return 0;
}
