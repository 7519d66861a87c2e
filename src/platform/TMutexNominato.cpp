/*
 * Maps a name to a lock file and tries once, without waiting, to lock it exclusively. Only a
 * successful Crea leaves a descriptor in m_fd, and closing that descriptor gives the lock up. The
 * file stays on disk afterwards, so its presence does not mean that the mutex is held.
 */
#include "platform/TMutexNominato.h"

#include "platform/UCartelle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TMutexNominato::~TMutexNominato()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TMutexNominato::FileDelNome(const QString& nome)
{
    QString cartella = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (cartella.isEmpty() || !QDir(cartella).exists())
        cartella = CartellaUtente();
    // The name comes from a file: keep it a plain file name.
    QString sicuro;
    for (const QChar c : nome)
        sicuro += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : u'_';
    // The hash is taken from the original name and gives 64 hex digits, which keeps the file name
    // short.
    if (sicuro.isEmpty() || sicuro.size() > 100)
        sicuro =
            QString::fromLatin1(QCryptographicHash::hash(nome.toUtf8(), QCryptographicHash::Sha256).toHex());
    return cartella + u'/' + sicuro + u".lock"_s;
}

TMutexNominato::TEsito TMutexNominato::Crea(const QString& nome)
{
    // A second Crea gives up the earlier lock first, even if the new attempt then fails.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    const QByteArray file = QFile::encodeName(FileDelNome(nome));
    // Close-on-exec: a program we start must not keep the mutex alive.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errore = QString::fromLocal8Bit(std::strerror(errno));
        return TEsito::Errore;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        const int errore = errno;
        ::close(fd);
        if (errore == EWOULDBLOCK)
            return TEsito::GiaEsistente;
        m_errore = QString::fromLocal8Bit(std::strerror(errore));
        return TEsito::Errore;
    }
    m_fd = fd;
    return TEsito::Creato;
}
