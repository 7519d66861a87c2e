/*
 * Opens, connects and writes to local stream sockets. Indirizzo and NuovoSocket prepare the
 * address and the descriptor for both ConnettiUnix and AscoltaUnix; a descriptor they return
 * belongs to the caller, who gives it back through ChiudiUnix. Each timed call sets one deadline
 * at its start, so its retries share the time instead of renewing it.
 */
#include "platform/USocketUnix.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool Indirizzo(const QString& percorso, sockaddr_un& indirizzo)
{
    const QByteArray nome = QFile::encodeName(percorso);
    indirizzo = sockaddr_un{};
    indirizzo.sun_family = AF_UNIX;
    // The name must leave room for the closing zero, which the cleared structure already holds; a
    // longer path is refused, not cut.
    if (nome.isEmpty() || nome.size() >= qsizetype(sizeof(indirizzo.sun_path)))
        return false;
    std::memcpy(indirizzo.sun_path, nome.constData(), size_t(nome.size()));
    return true;
}

int NuovoSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

int Rimanenti(const QDeadlineTimer& scadenza)
{
    // poll takes a negative timeout as endless, so the value is held at zero or more.
    return int(std::max<qint64>(0, scadenza.remainingTime()));
}

} // namespace

void ChiudiUnix(int fd)
{
    // Linux frees the descriptor even when close is interrupted: no retry.
    if (fd >= 0)
        ::close(fd);
}

int ConnettiUnix(const QString& percorso, int attesaMs)
{
    sockaddr_un indirizzo;
    if (!Indirizzo(percorso, indirizzo))
        return -1;
    const QDeadlineTimer scadenza(attesaMs);
    for (;;) {
        const int fd = NuovoSocket();
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&indirizzo), sizeof(indirizzo)) == 0)
            return fd;
        // Saved first, because close may overwrite errno.
        const int errore = errno;
        ChiudiUnix(fd);
        // A full backlog refuses a non-blocking connect for now: try again
        // until the time runs out. Anything else means no one listens.
        if ((errore != EAGAIN && errore != EINTR) || scadenza.hasExpired())
            return -1;
        ::poll(nullptr, 0, std::min(10, Rimanenti(scadenza)));
    }
}

int AscoltaUnix(const QString& percorso)
{
    sockaddr_un indirizzo;
    if (!Indirizzo(percorso, indirizzo))
        return -1;
    const int fd = NuovoSocket();
    if (fd < 0)
        return -1;
    // Nobody can connect before listen(), so the mode is set in time.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&indirizzo), sizeof(indirizzo)) != 0) {
        // After a failed bind the path may be someone else's file, so it is not unlinked here,
        // unlike in the branch below.
        ChiudiUnix(fd);
        return -1;
    }
    if (::chmod(indirizzo.sun_path, 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::unlink(indirizzo.sun_path);
        ChiudiUnix(fd);
        return -1;
    }
    return fd;
}

bool ScriviTuttoUnix(int fd, const QByteArray& dati, int attesaMs)
{
    const QDeadlineTimer scadenza(attesaMs);
    qsizetype scritti = 0;
    while (scritti < dati.size()) {
        // send may take just part of the data, so the offset moves by what it took. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(fd, dati.constData() + scritti, size_t(dati.size() - scritti), MSG_NOSIGNAL);
        if (n > 0) {
            scritti += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd p{fd, POLLOUT, 0};
        const int pronto = ::poll(&p, 1, Rimanenti(scadenza));
        if (pronto < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out with the buffer still full.
        if (pronto <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}
