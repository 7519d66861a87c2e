// libFuzzer target: a text parsed with every CDATA section left out and
// decoded apart must give the tree that a plain parse gives.
#include "../tests/docfile/UConfrontoXml.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const TDueLetture l = LeggiDueVolte(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)), 1);
    if (l.intera != l.separata) {
        std::fprintf(stderr, "intera:\n%s\nseparata:\n%s\n", l.intera.constData(), l.separata.constData());
        std::abort();
    }
    return 0;
}
