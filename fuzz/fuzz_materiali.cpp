// Material lists as CSV: any bytes are either refused with EErrore naming
// the file or give one article per data row, never fewer, kinds matched
// against the shipped Generi catalog.
#include "model/TTabella.h"
#include "model/UImportExcel.h"
#include "model/UListaMateriali.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A function-level static filled when a call finds it without fields, so the import runs at
// start-up and later inputs reuse the same table.
TTabella& Generi()
{
    static TTabella g(QStringLiteral("Generi"));
    if (g.FieldCount() == 0)
        ImportFromExcel(CartellaProgramma() + QStringLiteral("/Generi.xls"), g, 1, false, true, 255, 1, false,
                        QString());
    return g;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    Generi();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    TListaMateriali lista;
    try {
        // Only the reading may refuse: PreparaArticoli runs outside this try, so an EErrore raised
        // there escapes and stops the run.
        lista = LeggiListaMaterialiCsv(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)),
                                       QStringLiteral("listino.csv"));
    } catch (const EErrore& e) {
        if (!e.Messaggio().contains(QStringLiteral("listino.csv"))) {
            std::fprintf(stderr, "messaggio che non nomina il file: %s\n", qPrintable(e.Messaggio()));
            std::abort();
        }
        return 0;
    }
    // Fresh for each input, so its record count covers this list alone.
    TTabella articoli;
    const TArticoliPreparati p = PreparaArticoli(lista, Generi(), articoli);
    // More articles than rows are accepted, fewer are not, and numeri must hold one entry per
    // article. For 3 rows, 4 articles with 4 numbers pass; 2 articles abort.
    if (p.righe != lista.righe.size() || articoli.RecordCount() < p.righe ||
        p.numeri.size() != articoli.RecordCount()) {
        std::fprintf(stderr, "%lld righe, %d articoli: una riga è andata persa\n",
                     static_cast<long long>(lista.righe.size()), articoli.RecordCount());
        std::abort();
    }
    return 0;
}
