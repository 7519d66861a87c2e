// Ini reader and writer: any bytes as a profile file. Reading never fails
// (the caller's default stands in), a write either succeeds or leaves the
// file as it was, and every other line survives a write byte for byte in
// the file's own encoding: a value written reads back as written.
#include "platform/TFileIni.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray Contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    static QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("prova.ini"));
    const QByteArray ingresso(reinterpret_cast<const char*>(dati), qsizetype(n));
    {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(ingresso);
    }
    TFileIni ini(percorso);
    // Names taken from the input, so sections and keys that exist are met.
    const QString sezione = QString::fromLatin1(ingresso.left(8)).remove(u'\n').remove(u'\r');
    const QString chiave = QString::fromLatin1(ingresso.mid(8, 8)).remove(u'\n').remove(u'\r');
    ini.LeggiStringa(sezione, chiave, QStringLiteral("predefinito"));
    ini.LeggiIntero(sezione, chiave, 7);
    ini.LeggiStringa(QStringLiteral("Installatore"), QStringLiteral("Citta"), QString());

    const QString valore = QStringLiteral("Forlì € 1");
    if (!ini.ScriviStringa(QStringLiteral("Fuzz"), QStringLiteral("Chiave"), valore)) {
        if (Contenuto(percorso) != ingresso) {
            std::fprintf(stderr, "una scrittura rifiutata ha cambiato il file\n");
            std::abort();
        }
        return 0;
    }
    if (ini.LeggiStringa(QStringLiteral("Fuzz"), QStringLiteral("Chiave"), QString()) != valore) {
        std::fprintf(stderr, "il valore scritto non si rilegge uguale\n");
        std::abort();
    }
    // The input's lines are all still there, in the same bytes.
    const QByteArray dopo = Contenuto(percorso);
    for (const QByteArray& riga : ingresso.split('\n')) {
        const QByteArray r = riga.endsWith('\r') ? riga.chopped(1) : riga;
        // The written key's own line is the one that may change.
        if (!r.trimmed().isEmpty() && !r.toLower().contains("chiave") && !dopo.contains(r)) {
            std::fprintf(stderr, "una riga del file si è persa nella scrittura\n");
            std::abort();
        }
    }
    return 0;
}
