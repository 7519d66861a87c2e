// Recovery folder: what a run that ended left behind, any bytes as its
// copies and their name files. Collecting it never deletes a copy: each
// one is either offered (still in place) or set aside, byte for byte.
#include "app/TAutosalvataggio.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Scrivi(const QString& percorso, const QByteArray& b)
{
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(b);
}

// Every file's contents under `cartella`.
QList<QByteArray> Contenuti(const QString& cartella)
{
    QList<QByteArray> c;
    QDirIterator it(cartella, {QStringLiteral("*.DTP")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            c << f.readAll();
    }
    return c;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    // The input is cut at each byte 0x01 into copy, name file, copy, name
    // file (a document's XML holds no such byte).
    const QList<QByteArray> parti = QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)).split('\x01');
    QTemporaryDir radice;
    const QString sessione = radice.filePath(QStringLiteral("4194303-abcdef"));
    QDir().mkpath(sessione);
    QList<QByteArray> copie;
    for (int i = 0; i < parti.size() && i < 4; ++i) {
        const QString nome = QStringLiteral("%1/%2.%3").arg(sessione).arg(i / 2 + 1).arg(i % 2 ? QStringLiteral("ini") : QStringLiteral("DTP"));
        Scrivi(nome, parti[i]);
        if (i % 2 == 0)
            copie << parti[i];
    }
    QStringList messi;
    {
        TAutosalvataggio autosalva([] { return QList<TFrameDocumento*>(); }, radice.path());
        const QList<TVoceRipristino> voci = autosalva.Raccogli(&messi);
        if (voci.size() + messi.size() != copie.size()) {
            std::fprintf(stderr, "%lld copie, %lld offerte, %lld messe da parte\n", (long long)copie.size(),
                         (long long)voci.size(), (long long)messi.size());
            std::abort();
        }
    }
    QList<QByteArray> dopo = Contenuti(radice.path());
    std::sort(copie.begin(), copie.end());
    std::sort(dopo.begin(), dopo.end());
    if (dopo != copie) {
        std::fprintf(stderr, "una copia è andata persa o è cambiata\n");
        std::abort();
    }
    return 0;
}
