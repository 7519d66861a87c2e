/*
 * Decides where the program reads and writes its own files. CartellaProgramma and CartellaUtente
 * find the two places; the last two functions choose by whether the given folder is writable, so a
 * file that had to be written to the user folder is found there by the next read.
 */
#include "platform/UCartelle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString CartellaProgramma()
{
    const QString forzata = qEnvironmentVariable("ATTESTA_PROGRAM_DIR");
    if (!forzata.isEmpty())
        return QDir::cleanPath(forzata);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or without one).
    return QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).absolutePath();
}

QString CartellaUtente()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.config"_s;
    const QString cartella = base + u"/Quarvo"_s;
    // mkpath gives the parents default modes; only the last folder is made 0700, by mkdir.
    QDir().mkpath(base);
    const QByteArray nome = QFile::encodeName(cartella);
    if (::mkdir(nome.constData(), 0700) != 0) {
        // Usually the folder exists already: lstat makes sure it is a real one of this user before
        // chmod, which would follow a link.
        struct stat st {};
        if (::lstat(nome.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(nome.constData(), 0700);
    }
    return cartella;
}

bool CartellaScrivibile(const QString& cartella)
{
    // access() also answers for read-only mounts, and for root.
    return ::access(QFile::encodeName(cartella).constData(), W_OK) == 0;
}

QString FileProgrammaDaLeggere(const QString& cartella, const QString& nome)
{
    const QString proprio = QDir(cartella).filePath(nome);
    // In a writable folder the path returned may name a file that does not exist.
    if (CartellaScrivibile(cartella))
        return proprio;
    const QString utente = QDir(CartellaUtente()).filePath(nome);
    return QFileInfo::exists(utente) ? utente : proprio;
}

QString FileProgrammaDaScrivere(const QString& cartella, const QString& nome)
{
    return CartellaScrivibile(cartella) ? QDir(cartella).filePath(nome) : QDir(CartellaUtente()).filePath(nome);
}
