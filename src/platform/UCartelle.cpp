#include "platform/UCartelle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    QDir().mkpath(base);
    const QByteArray nome = QFile::encodeName(cartella);
    if (::mkdir(nome.constData(), 0700) != 0) {
        struct stat st {};
        if (::lstat(nome.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(nome.constData(), 0700);
    }
    return cartella;
}

namespace {

void Proteggi(int padre, const char* nome, int profondita)
{
    struct stat st {};
    if (::fstatat(padre, nome, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
        return;
    if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & 0177) != 0)
            ::fchmodat(padre, nome, st.st_mode & 0600, 0);
        return;
    }
    if (!S_ISDIR(st.st_mode) || profondita > 32)
        return;
    const int fd = ::openat(padre, nome, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if ((st.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            Proteggi(fd, e->d_name, profondita + 1);
    ::closedir(d);
}

} // namespace

void ProteggiCartellaUtente()
{
    const QByteArray cartella = QFile::encodeName(CartellaUtente());
    Proteggi(AT_FDCWD, cartella.constData(), 0);
}

bool CartellaScrivibile(const QString& cartella)
{
    // access() also answers for read-only mounts, and for root.
    return ::access(QFile::encodeName(cartella).constData(), W_OK) == 0;
}

QString FileProgrammaDaLeggere(const QString& cartella, const QString& nome)
{
    const QString proprio = QDir(cartella).filePath(nome);
    if (CartellaScrivibile(cartella))
        return proprio;
    const QString utente = QDir(CartellaUtente()).filePath(nome);
    return QFileInfo::exists(utente) ? utente : proprio;
}

QString FileProgrammaDaScrivere(const QString& cartella, const QString& nome)
{
    return CartellaScrivibile(cartella) ? QDir(cartella).filePath(nome) : QDir(CartellaUtente()).filePath(nome);
}
