// Material lists in .xls: any bytes as a workbook go through the helper,
// which reads them in a process of its own; the program gets rows or an
// EErrore naming the file, whatever the helper meets. The helper's answer is
// decoded here too, so hostile answers are tried as well.
#include "platform/EErrore.h"
#include "platform/UAiuto.h"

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
    QVector<QStringList> righe;
    if (DecodificaRighe(b, righe) && DecodificaRighe(CodificaRighe(righe), righe) == false) {
        std::fprintf(stderr, "righe codificate che non si rileggono\n");
        std::abort();
    }
    static QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("listino.xls"));
    {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(b);
    }
    try {
        LeggiFoglioXls(percorso);
    } catch (const EErrore& e) {
        if (!e.Messaggio().contains(QStringLiteral("listino.xls"))) {
            std::fprintf(stderr, "messaggio che non nomina il file: %s\n", qPrintable(e.Messaggio()));
            std::abort();
        }
    }
    return 0;
}
