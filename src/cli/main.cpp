/*
 * Starts the process, finds the subcommand named by the first argument and turns its result into
 * the exit status. Subcommands enter the shared map before main begins, so main names none of
 * them. Around the call it sets the force flag and lets StatoFinale adjust the status. The two
 * output functions here serve the subcommands too.
 */
#include "UComandi.h"
#include "UDocumentoParziale.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

using namespace Qt::StringLiterals;

std::map<QString, TComando>& ComandiRegistrati()
{
    // Built on first use, so registrations in other files can run in any order during static
    // initialization.
    static std::map<QString, TComando> comandi;
    return comandi;
}

void ScriviOut(const QString& testo)
{
    const QByteArray b = testo.toUtf8();
    // Bytes go out with an explicit length, in UTF-8 whatever the locale, and are flushed at once
    // so that the two streams keep their order when they share a terminal.
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

void ScriviErr(const QString& testo)
{
    const QByteArray b = testo.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
    fflush(stderr);
}

static void Aiuto()
{
    QString t = u"Uso: attesta-cli COMANDO [ARGOMENTI]\n\n"
                u"Compagno a riga di comando di Quarvo Attesta.\n\n"
                u"Opzioni:\n  --help      mostra questo aiuto\n  --version   mostra la versione\n"_s;
    if (!ComandiRegistrati().empty()) {
        t += u"\nComandi:\n"_s;
        // The map is sorted by name, so the list does not depend on the order of registration.
        for (const auto& [nome, c] : ComandiRegistrati())
            t += AccettaForza(nome) ? u"  %1 [--forza]\n      %2\n"_s.arg(c.uso, c.descrizione)
                                    : u"  %1\n      %2\n"_s.arg(c.uso, c.descrizione);
        t += u"\nDocumenti aperti solo in parte (alcune tabelle non si leggono):\n"
             u"  allega, esporta, firma (di un .DTP), importa e resave non scrivono nulla ed escono con 4;\n"
             u"  con --forza procedono, lo dicono ed escono con 1. print stampa, lo dice ed esce con 1.\n"_s;
    }
    ScriviOut(t);
}

int main(int argc, char** argv)
{
    // Printing and pictures need QtGui; the offscreen platform keeps the
    // companion usable without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must follow the lines above: the constructor reads QT_QPA_PLATFORM to choose the platform
    // plugin.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"attesta-cli"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ATTESTA_VERSION));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        Aiuto();
        // Help that was asked for is a success; a call without arguments prints the same text but
        // counts as a usage error.
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == u"--version"_s) {
        ScriviOut(u"attesta-cli %1\n"_s.arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    const QString nome = args.takeFirst();
    auto it = ComandiRegistrati().find(nome);
    if (it == ComandiRegistrati().end()) {
        ScriviErr(u"Comando sconosciuto: %1 (vedi attesta-cli --help)\n"_s.arg(nome));
        return 2;
    }
    // Every --forza is removed, wherever it stands, because the command's own parser does not
    // expect it.
    if (AccettaForza(nome))
        ImpostaForza(args.removeAll(u"--forza"_s) > 0);
    return StatoFinale(it->second.esegui(args));
}
