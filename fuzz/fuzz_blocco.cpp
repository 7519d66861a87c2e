// Lock files found beside a document on a shared folder: any bytes at the
// lock's name give a holder (known or unknown) or nobody, at once, and
// taking the lock over and letting it go leaves no lock behind.
#include "docfile/TBloccoDocumento.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const QByteArray b(reinterpret_cast<const char*>(dati), qsizetype(n));
    // The line parser alone, then the whole reading of a file.
    TTitolareBlocco::DaRiga(b);
    static QTemporaryDir cartella;
    const QString documento = cartella.filePath(QStringLiteral("Pratica.DTP"));
    const QString blocco = TBloccoDocumento::FileBlocco(documento);
    {
        QFile f(blocco);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(b);
    }
    const auto titolare = TBloccoDocumento::Titolare(documento);
    if (titolare && !titolare->Leggibile && titolare->File.isEmpty()) {
        std::fprintf(stderr, "un blocco illeggibile senza il nome del file\n");
        std::abort();
    }
    {
        TBloccoDocumento mio;
        if (mio.Prendi(documento, true) && TBloccoDocumento::Titolare(documento)) {
            std::fprintf(stderr, "il blocco appena preso risulta di un altro\n");
            std::abort();
        }
    }
    if (QFile::exists(blocco)) {
        std::fprintf(stderr, "il blocco rilasciato è rimasto\n");
        std::abort();
    }
    return 0;
}
