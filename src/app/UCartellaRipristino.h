#pragma once
// The files of the recovery folder, shared by autosave and recovery: each
// run's folder "<pid>-<random>" with its lock "sessione.lock", and per
// document "N.DTP" (the copy) with "N.ini" (its file's name).
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace CartellaRipristino {

inline const QString FileSessione = QStringLiteral("sessione.lock");
inline const QString SezioneRipristino = QStringLiteral("Ripristino");
inline const QString ChiaveDocumento = QStringLiteral("Documento");

inline QString Ini(const QString& copia)
{
    return copia.chopped(4) + QStringLiteral(".ini");
}

// Opens `lock` and takes it without waiting; -1 when another live process
// holds it (or it cannot be opened). The kernel lets go when the process
// ends, however it ends.
inline int Prendi(const QString& lock)
{
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A copy with its name file and the backup the writer may leave.
inline void Togli(const QString& copia)
{
    if (copia.isEmpty())
        return;
    QFile::remove(copia);
    QFile::remove(Ini(copia));
    QFile::remove(copia + QStringLiteral(".bak"));
}

} // namespace CartellaRipristino
