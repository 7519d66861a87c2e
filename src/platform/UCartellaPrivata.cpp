/*
 * Keeps temporary files where other users cannot read them and clears up what dead runs left.
 * CartellaPrivata creates and checks the base folder through open descriptors; the viewer-copy
 * folder is made inside it on first request and held by a flock until exit. PulisciCopieOrfane
 * tries that same lock to tell a live run from a dead one, so the lock must outlast the folder's
 * contents. The file writers work on whatever path they are given, and ProteggiCartellaUtente
 * separately tightens modes under the per-user folder.
 */
#include "platform/UCartellaPrivata.h"

#include "platform/EErrore.h"
#include "platform/UCartelle.h"
#include "platform/UUtilita.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString MessaggioSistema(int errore)
{
    return QString::fromLocal8Bit(std::strerror(errore));
}

// Closes a descriptor at the end of a scope.
struct TFd
{
    int fd = -1;
    explicit TFd(int f) : fd(f) {}
    ~TFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

QString Rifiuto(const QString& cartella, const QString& motivo)
{
    return u"La cartella dei file temporanei \"%1\" %2: per sicurezza non viene usata. Eliminarla o "
           u"chiedere all'amministratore del computer."_s.arg(cartella, motivo);
}

// write may take fewer bytes than offered, so the loop resumes at the offset reached: of 100 bytes
// with 60 taken, 40 are sent from offset 60. Empty data succeeds without a call. Callers report
// errno after false, so they save it before closing.
bool ScriviTutto(int fd, const QByteArray& dati)
{
    qsizetype scritti = 0;
    while (scritti < dati.size()) {
        const ssize_t n = ::write(fd, dati.constData() + scritti, size_t(dati.size() - scritti));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        scritti += n;
    }
    return true;
}

// Removes the folder opened as `fd` (named `nome` in `padre`) with all it
// holds, never following a link.
void RimuoviAlbero(int padre, const char* nome)
{
    // O_NOFOLLOW with O_DIRECTORY makes this fail on a link or a plain file; the entry itself is
    // then unlinked, not its target.
    const int fd = ::openat(padre, nome, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(padre, nome, 0);
        return;
    }
    // From here the stream owns fd and closedir closes it; only when fdopendir fails must fd be
    // closed by hand.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // Some file systems report DT_UNKNOWN: such an entry is tried as a file first, and Linux
        // answers EISDIR when it is a folder.
        if (e->d_type == DT_DIR)
            RimuoviAlbero(fd, e->d_name);
        else if (::unlinkat(fd, e->d_name, 0) != 0 && errno == EISDIR)
            RimuoviAlbero(fd, e->d_name);
    }
    ::closedir(d);
    ::unlinkat(padre, nome, AT_REMOVEDIR);
}

constexpr const char* kBloccoCopie = ".in-uso";

// This run's viewer-copy folder, held by a lock for the run's life: a folder
// whose lock nobody holds belongs to a run that ended without removing it.
class TCopieVisore
{
public:
    // The lock is released only after the tree is gone, so a cleaning run does not take the folder
    // for an orphan halfway through. Once the lock file itself is deleted, the folder's fresh
    // modification time keeps PulisciCopieOrfane away.
    ~TCopieVisore()
    {
        if (m_cartella.isEmpty())
            return;
        const QByteArray padre = QFile::encodeName(QFileInfo(m_cartella).path());
        const QByteArray nome = QFile::encodeName(QFileInfo(m_cartella).fileName());
        const int fd = ::open(padre.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            RimuoviAlbero(fd, nome.constData());
            ::close(fd);
        }
        if (m_blocco >= 0)
            ::close(m_blocco);
    }
    QString Cartella()
    {
        // The folder is reused while it exists; if something removed it during the run, a new one
        // with a new lock is made.
        if (!m_cartella.isEmpty() && QFileInfo(m_cartella).isDir())
            return m_cartella;
        const QString base = CartellaPrivata();
        QByteArray modello = QFile::encodeName(base + u"/visore-XXXXXX"_s);
        if (!::mkdtemp(modello.data()))
            throw EErrore(u"Impossibile creare la cartella \"%1\": %2"_s.arg(base, MessaggioSistema(errno)));
        const QString cartella = QFile::decodeName(modello);
        // O_CLOEXEC matters for the lock as well: a child program that inherited the descriptor
        // would keep the flock after this run ended.
        const int fd = ::open((modello + '/' + kBloccoCopie).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int errore = errno;
            if (fd >= 0)
                ::close(fd);
            throw EErrore(u"Impossibile creare la cartella \"%1\": %2"_s.arg(cartella, MessaggioSistema(errore)));
        }
        if (m_blocco >= 0)
            ::close(m_blocco);
        m_blocco = fd;
        m_cartella = cartella;
        return m_cartella;
    }

private:
    QString m_cartella;
    int m_blocco = -1;
};

// Built on first use; its destructor runs at normal exit. After a crash the kernel drops the lock
// and the folder stays for PulisciCopieOrfane.
TCopieVisore& CopieVisore()
{
    static TCopieVisore copie;
    return copie;
}

} // namespace

QString CartellaPrivata()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString nome = u"quarvo-attesta"_s;
    // A relative or missing runtime folder is ignored. The fallback may be shared by several
    // users, so the name then carries the effective uid, as in quarvo-attesta-1000.
    if (base.isEmpty() || !base.startsWith(u'/') || !QFileInfo(base).isDir()) {
        base = CartellaTemporanea();
        nome = u"quarvo-attesta-%1"_s.arg(::geteuid());
    }
    const QString cartella = UnisciPercorso(base, nome);
    const TFd padre(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (padre.fd < 0)
        throw EErrore(u"Impossibile usare la cartella \"%1\": %2"_s.arg(base, MessaggioSistema(errno)));
    const QByteArray n = QFile::encodeName(nome);
    if (::mkdirat(padre.fd, n.constData(), 0700) != 0 && errno != EEXIST)
        throw EErrore(u"Impossibile creare la cartella \"%1\": %2"_s.arg(cartella, MessaggioSistema(errno)));
    // Owner and mode are read from this descriptor, so they belong to the folder opened and not to
    // something swapped in under the same name.
    const TFd fd(::openat(padre.fd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat st {};
            const bool collegamento =
                ::fstatat(padre.fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            throw EErrore(Rifiuto(cartella, collegamento ? u"è un collegamento simbolico"_s
                                                         : u"non è una cartella"_s));
        }
        throw EErrore(u"Impossibile aprire la cartella \"%1\": %2"_s.arg(cartella, MessaggioSistema(errno)));
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0)
        throw EErrore(u"Impossibile aprire la cartella \"%1\": %2"_s.arg(cartella, MessaggioSistema(errno)));
    if (st.st_uid != ::geteuid())
        throw EErrore(Rifiuto(cartella, u"appartiene a un altro utente"_s));
    // A single group or other bit refuses the folder: 0755 & 077 is 055, while 0700 gives 0. The
    // mode is not repaired here.
    if ((st.st_mode & 077) != 0)
        throw EErrore(Rifiuto(cartella, u"è accessibile ad altri utenti"_s));
    return cartella;
}

QString FileTemporaneoIn(const QString& cartella, const QString& estensione)
{
    QString est = estensione;
    if (!est.isEmpty() && !est.startsWith(u'.'))
        est.prepend(u'.');
    for (int tentativo = 0; tentativo < 10000; ++tentativo) {
        const QString base =
            u"~%1"_s.arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')).toUpper();
        const QString prenotazione = UnisciPercorso(cartella, base + u".tmp"_s);
        const int fd = ::open(QFile::encodeName(prenotazione).constData(),
                              O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another try; a missing folder or a full disk would fail
            // again.
            if (errno == EEXIST)
                continue;
            throw EErrore(MessaggioSistema(errno));
        }
        ::close(fd);
        // With ".tmp" asked for, the reservation itself is the new name.
        const QString risultato = UnisciPercorso(cartella, base + est);
        if (risultato == prenotazione || !EsistePercorso(risultato))
            return risultato;
    }
    throw EErrore(MessaggioSistema(EEXIST));
}

void ScriviFilePrivato(const QString& percorso, const QByteArray& dati)
{
    const QByteArray nome = QFile::encodeName(percorso);
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2"_s.arg(percorso, MessaggioSistema(errno)));
    if (!ScriviTutto(fd, dati)) {
        const int errore = errno;
        ::close(fd);
        ::unlink(nome.constData());
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2"_s.arg(percorso, MessaggioSistema(errore)));
    }
    ::close(fd);
}

void SostituisciFilePrivato(const QString& percorso, const QByteArray& dati)
{
    const QFileInfo fi(percorso);
    // The temporary file lies beside the target because rename cannot cross file systems.
    QByteArray modello = QFile::encodeName(UnisciPercorso(fi.path(), u"."_s + fi.fileName() + u".XXXXXX"_s));
    // mkostemp creates the file exclusively, mode 0600.
    const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
    if (fd < 0)
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2"_s.arg(percorso, MessaggioSistema(errno)));
    // The data is flushed to disk before the rename, so a power cut does not leave the final name
    // on unwritten contents.
    const bool scritto = ScriviTutto(fd, dati) && ::fsync(fd) == 0;
    const int errore = errno;
    ::close(fd);
    if (!scritto || ::rename(modello.constData(), QFile::encodeName(percorso).constData()) != 0) {
        // A failed write reports the errno saved before close; a failed rename reports its own.
        const int e = scritto ? errno : errore;
        ::unlink(modello.constData());
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2"_s.arg(percorso, MessaggioSistema(e)));
    }
}

QString CartellaCopieVisore()
{
    return CopieVisore().Cartella();
}

void PulisciCopieOrfane()
{
    QString base;
    try {
        base = CartellaPrivata();
    } catch (const EErrore&) {
        return; // nothing of ours can be there
    }
    const TFd fd(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0)
        return;
    const QStringList cartelle = QDir(base).entryList({u"visore-*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& c : cartelle) {
        const QByteArray nome = QFile::encodeName(c);
        const TFd cartella(::openat(fd.fd, nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (cartella.fd < 0)
            continue;
        const TFd blocco(::openat(cartella.fd, kBloccoCopie, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (blocco.fd >= 0) {
            // flock conflicts between separate opens even within one process, so this run's own
            // folder is skipped too. When gained, the lock lasts until the end of the iteration
            // and keeps other cleaning runs off during the removal.
            if (::flock(blocco.fd, LOCK_EX | LOCK_NB) != 0)
                continue; // its run is alive
        } else {
            // A run that died before taking its lock: gone after a minute.
            struct stat st {};
            // With the clock at 1000, a folder changed at 950 stays and one changed at 940 goes.
            if (::fstat(cartella.fd, &st) != 0 || st.st_mtime > ::time(nullptr) - 60)
                continue;
        }
        RimuoviAlbero(fd.fd, nome.constData());
    }
}

namespace {

void Proteggi(int padre, const char* nome, int profondita)
{
    struct stat st {};
    if (::fstatat(padre, nome, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
        return;
    if (S_ISREG(st.st_mode)) {
        // 0644 becomes 0600 and 0755 loses its execute bits too; 0400 has no bit in 0177 and stays
        // read-only.
        if ((st.st_mode & 0177) != 0)
            ::fchmodat(padre, nome, st.st_mode & 0600, 0);
        return;
    }
    // The start folder has depth 0, so folders down to depth 32 are entered; plain files one level
    // deeper were handled above.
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
