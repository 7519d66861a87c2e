/*
 * Resolves the desktop's default program for a document and runs programs to their end.
 * ProgrammaAssociato takes the MIME type, asks xdg-mime for a desktop entry id, finds that file
 * through VoceDesktop and passes its text to EseguibileDaVoceDesktop; a step that finds nothing
 * ends the chain with an empty string. EseguiEAttendi stands apart from this chain: it starts a
 * program and holds its caller in a nested event loop.
 */
#include "platform/UProcessi.h"

#include "platform/UCartelle.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The first word of an Exec value, with the quoting rules of desktop entries.
QString PrimaParola(const QString& exec)
{
    QString parola;
    bool virgolette = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (virgolette) {
            // Inside quotes a backslash takes the next character as it is, so "/opt/a\"b" yields
            // /opt/a"b.
            if (c == u'\\' && i + 1 < exec.size())
                parola += exec[++i];
            else if (c == u'"')
                virgolette = false;
            else
                parola += c;
        } else if (c == u'"') {
            virgolette = true;
        } else if (c.isSpace()) {
            if (!parola.isEmpty())
                break;
        } else {
            parola += c;
        }
    }
    return parola;
}

QString VoceDesktop(const QString& id)
{
    QString percorso = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // "vendor-app.desktop" may lie in a "vendor" subfolder.
    for (qsizetype trattino = id.indexOf(u'-'); percorso.isEmpty() && trattino > 0;
         trattino = id.indexOf(u'-', trattino + 1)) {
        QString inCartella = id;
        inCartella[trattino] = u'/';
        percorso = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, inCartella);
    }
    return percorso;
}

QString Leggi(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programma, argomenti);
    // A program that cannot start also fails here. The kill and the short wait end one that is
    // still running after ten seconds, before QProcess is destroyed.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

QString EseguibileDaVoceDesktop(const QByteArray& voce)
{
    bool sezione = false;
    for (const QByteArray& r : voce.split('\n')) {
        const QByteArray riga = r.trimmed();
        if (riga.startsWith('[')) {
            // Other groups, such as desktop actions, have Exec keys of their own, which must not
            // be taken.
            sezione = riga == "[Desktop Entry]";
            continue;
        }
        if (!sezione || !riga.startsWith("Exec"))
            continue;
        const qsizetype uguale = riga.indexOf('=');
        // The prefix test above also lets longer keys through; this one compares the whole key and
        // allows blanks before the equals sign.
        if (uguale < 0 || riga.left(uguale).trimmed() != "Exec")
            continue;
        const QString parola = PrimaParola(QString::fromUtf8(riga.mid(uguale + 1)));
        if (parola.isEmpty())
            return {};
        if (parola.startsWith(u'/'))
            return QFileInfo(parola).isExecutable() ? parola : QString();
        return QStandardPaths::findExecutable(parola);
    }
    return {};
}

QString ProgrammaAssociato(const QString& documento)
{
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(documento);
    // Being set is tested apart from being empty: an empty value means no viewer, not a fall back
    // to the desktop's choice.
    if (tipo.inherits(u"application/pdf"_s) && qEnvironmentVariableIsSet("ATTESTA_PDF_VIEWER")) {
        const QString visore = qEnvironmentVariable("ATTESTA_PDF_VIEWER");
        if (visore.isEmpty() || visore.startsWith(u'/'))
            return visore;
        return QStandardPaths::findExecutable(visore);
    }
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
    if (xdgMime.isEmpty())
        return {};
    const QString id = Leggi(xdgMime, {u"query"_s, u"default"_s, tipo.name()}).section(u'\n', 0, 0);
    if (id.isEmpty() || id.contains(u'/'))
        return {};
    QFile voce(VoceDesktop(id));
    if (voce.fileName().isEmpty() || !voce.open(QIODevice::ReadOnly))
        return {};
    return EseguibileDaVoceDesktop(voce.read(1024 * 1024));
}

bool EseguiEAttendi(const QString& programma, const QStringList& argomenti, TModoFinestra modo)
{
    Q_UNUSED(modo) // a window's first show is the started program's own choice here
    QProcess p;
    const QFileInfo fi(programma);
    // A bare name has no folder of its own to run in, so it gets the program folder.
    p.setWorkingDirectory(programma.contains(u'/') ? fi.absolutePath() : CartellaProgramma());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    p.start(programma, argomenti);
    if (!p.waitForStarted(-1))
        return false;
    QEventLoop attesa;
    QObject::connect(&p, &QProcess::finished, &attesa, &QEventLoop::quit);
    // A short program may have ended during waitForStarted, before the signal was connected;
    // entering the loop then would wait forever.
    if (p.state() != QProcess::NotRunning)
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool EseguiEAttendi(const QString& programma, const QString& parametri, TModoFinestra modo)
{
    return EseguiEAttendi(programma, QProcess::splitCommand(parametri), modo);
}
