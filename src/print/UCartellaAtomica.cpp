/*
 * Replaces an exported folder as a whole. The constructor clears what dead runs left beside the
 * destination and makes an empty staging folder there; Sostituisci then gives it the destination's
 * name by renaming and removes the old export. The staging path doubles as the state: while it is
 * set, the destructor deletes that folder, and it is emptied once the replacement is done. Folder
 * names carry the process number and, for an old export set aside, its original name, which is all
 * a later run needs to tidy up.
 */
#include "print/UCartellaAtomica.h"

#include "platform/EErrore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

const QString TCartellaAtomica::Prefisso = u".esportazione-"_s;

namespace {

QByteArray N(const QString& percorso)
{
    return QFile::encodeName(percorso);
}

// Reads errno, so it has to be called before another system call can change it.
QString Errore()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A link counts as existing even when its target is gone, and so does a path that cannot be
// examined for a reason other than ENOENT.
bool Esiste(const QString& percorso)
{
    struct stat st{};
    return ::lstat(N(percorso).constData(), &st) == 0 || errno != ENOENT;
}

// Seconds since the epoch at which process `pid` started; 0 when unknown.
qint64 AvvioProcesso(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid)), sistema(u"/proc/stat"_s);
    if (!stat.open(QIODevice::ReadOnly) || !sistema.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray riga = stat.readAll();
    // Fields after the command name, which may hold blanks and parentheses.
    const QList<QByteArray> campi = riga.mid(riga.lastIndexOf(')') + 2).split(' ');
    // The list starts at the third field of the line, the state, so the start time, field 22, has
    // index 19.
    if (campi.size() < 20)
        return 0;
    qint64 btime = 0;
    for (const QByteArray& r : sistema.readAll().split('\n'))
        if (r.startsWith("btime "))
            btime = r.mid(6).trimmed().toLongLong();
    const long hz = ::sysconf(_SC_CLK_TCK);
    // The start is in clock ticks since boot: with btime 1000, 5000 ticks and 100 ticks a second
    // it gives 1050.
    return btime && hz > 0 ? btime + campi[19].toLongLong() / hz : 0;
}

// A staging folder is stale when the run that made it is over: its process
// is gone, or the number now belongs to a process that started after the
// folder was last written.
bool Finito(qint64 pid, const struct stat& st)
{
    // Another export of this same process may still be using its folder.
    if (pid == ::getpid())
        return false;
    // Signal 0 only probes. A failure other than ESRCH, such as EPERM, means that the process
    // exists.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    const qint64 avvio = AvvioProcesso(pid);
    // The extra second absorbs rounding: for a folder written at 5000, a process started at 5001
    // may still be its maker, one started at 5002 is not. An unknown start (0) keeps the folder.
    return avvio > 0 && avvio > qint64(st.st_mtim.tv_sec) + 1;
}

// Read from /proc because umask() tells the current value only by setting a new one, which would
// affect the whole process meanwhile.
mode_t Umask()
{
    QFile f(u"/proc/self/status"_s);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& r : f.readAll().split('\n'))
            if (r.startsWith("Umask:"))
                return mode_t(r.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

bool RimuoviTutto(const QString& cartella)
{
    // Links inside are removed, never followed.
    return QDir(cartella).removeRecursively();
}

} // namespace

int TCartellaAtomica::PulisciAvanzi(const QString& genitore)
{
    int gestiti = 0;
    const QStringList nomi =
        QDir(genitore).entryList({Prefisso + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& nome : nomi) {
        const QString percorso = QDir(genitore).filePath(nome);
        struct stat st{};
        // Only real directories of the current user are considered; lstat does not follow a link
        // that bears such a name.
        if (::lstat(N(percorso).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // PID "-" six characters of mkdtemp, then "~NAME" for an old folder set aside.
        const qsizetype trattino = nome.indexOf(u'-', Prefisso.size());
        bool numero = false;
        const qint64 pid = nome.mid(Prefisso.size(), trattino - Prefisso.size()).toLongLong(&numero);
        if (trattino < 0 || !numero || pid <= 0 || nome.size() < trattino + 7 || !Finito(pid, st))
            continue;
        // In ".esportazione-1234-Ab3xYz~Lavori" the prefix takes 14 characters, the PID is 1234,
        // the dash is at 18 and the tilde at 25; "Lavori" is the folder to restore.
        const qsizetype tilde = trattino + 7;
        if (nome.size() > tilde && nome[tilde] == u'~') {
            const QString originale = nome.mid(tilde + 1);
            if (originale.isEmpty())
                continue; // whose it was is not known: left alone
            const QString destinazione = QDir(genitore).filePath(originale);
            // Killed between the two renames: the old export goes back.
            if (!Esiste(destinazione)) {
                // With the destination missing, this may be the last copy of the export: if the
                // rename fails it is left for a later run, not deleted.
                if (::rename(N(percorso).constData(), N(destinazione).constData()) == 0)
                    ++gestiti;
                continue;
            }
        }
        if (RimuoviTutto(percorso))
            ++gestiti;
    }
    return gestiti;
}

TCartellaAtomica::TCartellaAtomica(const QString& cartella, std::function<bool(const QString&)> nostro)
    : m_nostro(std::move(nostro))
{
    QFileInfo fi(QFileInfo(cartella).absoluteFilePath());
    // An existing link is resolved, so that the folder it points to is replaced and the link
    // survives.
    if (fi.isSymLink() && fi.exists())
        fi = QFileInfo(fi.canonicalFilePath());
    m_cartella = QDir::cleanPath(fi.absoluteFilePath());
    if (fi.exists() && !fi.isDir())
        throw EErrore(u"\"%1\" non è una cartella."_s.arg(QDir::toNativeSeparators(cartella)));
    // Staging happens in the parent because rename works only within one file system. The root has
    // no parent and is refused below.
    const QString genitore = fi.absolutePath();
    if (fi.fileName().isEmpty() || m_cartella == genitore)
        throw EErrore(u"Non si può esportare in \"%1\": scegliere una sua sottocartella."_s.arg(
            QDir::toNativeSeparators(cartella)));
    if (!QDir().mkpath(genitore))
        throw EErrore(u"Impossibile creare la cartella \"%1\"."_s.arg(QDir::toNativeSeparators(genitore)));
    PulisciAvanzi(genitore);
    // mkdtemp writes the six characters into this buffer and creates the folder with mode 0700,
    // which is why Sostituisci sets the permissions before the rename.
    QByteArray modello = N(QDir(genitore).filePath(Prefisso + QString::number(::getpid()) + u"-XXXXXX"_s));
    if (!::mkdtemp(modello.data()))
        throw EErrore(u"Impossibile scrivere nella cartella \"%1\": %2"_s.arg(QDir::toNativeSeparators(genitore),
                                                                               Errore()));
    m_lavoro = QFile::decodeName(modello);
}

TCartellaAtomica::~TCartellaAtomica()
{
    if (!m_lavoro.isEmpty())
        RimuoviTutto(m_lavoro);
}

void TCartellaAtomica::Sostituisci()
{
    const QByteArray lavoro = N(m_lavoro), cartella = N(m_cartella);
    const QString nome = QDir::toNativeSeparators(m_cartella);
    struct stat st{};
    // NOREPLACE makes the rename fail if something took the name after this check. Where the file
    // system does not support the flag, a plain rename is tried.
    if (::lstat(cartella.constData(), &st) != 0) {
        // A new folder, as mkdir would make it.
        ::chmod(lavoro.constData(), 0777 & ~Umask());
        if (::renameat2(AT_FDCWD, lavoro.constData(), AT_FDCWD, cartella.constData(), RENAME_NOREPLACE) != 0 &&
            ((errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ||
             ::rename(lavoro.constData(), cartella.constData()) != 0))
            throw EErrore(u"Impossibile scrivere la cartella \"%1\": %2"_s.arg(nome, Errore()));
        m_lavoro.clear();
        return;
    }
    // The path was resolved in the constructor, so a link found here appeared later and is refused
    // too.
    if (!S_ISDIR(st.st_mode))
        throw EErrore(u"\"%1\" non è una cartella."_s.arg(nome));
    // The whole folder is replaced: whatever in it is not ours stops that.
    QStringList estranei;
    const QStringList voci = QDir(m_cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                        QDir::NoDotAndDotDot);
    for (const QString& voce : voci) {
        struct stat sv{};
        // An export into a subfolder of this one stages here, so its leftovers may be inside; they
        // do not count as foreign.
        const bool avanzo = voce.startsWith(Prefisso) &&
                            ::lstat(N(QDir(m_cartella).filePath(voce)).constData(), &sv) == 0 &&
                            S_ISDIR(sv.st_mode) && sv.st_uid == ::geteuid();
        // Without a function to recognise names, every entry other than such leftovers is foreign.
        if (!avanzo && !(m_nostro && m_nostro(voce)))
            estranei << voce;
    }
    if (!estranei.isEmpty()) {
        QString elenco = estranei.mid(0, 3).join(u", "_s);
        if (estranei.size() > 3)
            elenco += u" e altri %1"_s.arg(estranei.size() - 3);
        throw EErrore(u"La cartella \"%1\" contiene file che non vengono da un'esportazione della pratica (%2): "
                      u"l'esportazione sostituisce l'intera cartella. Scegliere una cartella nuova o vuota, "
                      u"oppure spostare altrove quei file."_s.arg(nome, elenco));
    }
    ::chmod(lavoro.constData(), st.st_mode & 07777);
    // Both names change hands in one step, so the destination is never missing. If the run dies
    // before the removal, the old export is left under a plain staging name, without "~", and
    // PulisciAvanzi deletes it.
    if (::renameat2(AT_FDCWD, lavoro.constData(), AT_FDCWD, cartella.constData(), RENAME_EXCHANGE) == 0) {
        // The old export now has the staging name.
        RimuoviTutto(m_lavoro);
        m_lavoro.clear();
        return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        throw EErrore(u"Impossibile sostituire la cartella \"%1\": %2"_s.arg(nome, Errore()));
    // No exchange here (some network shares): the old folder aside under a
    // name that says whose it is, then the new one in.
    QByteArray daParte = lavoro + '~';
    const QByteArray proprio = N(QFileInfo(m_cartella).fileName());
    // Too long a name would make the rename fail. It then ends at "~", and PulisciAvanzi, not
    // knowing whose it is, leaves it alone.
    if (QFileInfo(m_lavoro).fileName().toUtf8().size() + 1 + proprio.size() <= NAME_MAX)
        daParte += proprio;
    // From here to the next rename the destination does not exist; a run killed in between is what
    // PulisciAvanzi repairs.
    if (::rename(cartella.constData(), daParte.constData()) != 0)
        throw EErrore(u"Impossibile sostituire la cartella \"%1\": %2"_s.arg(nome, Errore()));
    if (::rename(lavoro.constData(), cartella.constData()) != 0) {
        // Saved first, because the rename that puts the old folder back can change errno. The new
        // folder is still in m_lavoro, so the destructor removes it.
        const QString motivo = Errore();
        ::rename(daParte.constData(), cartella.constData());
        throw EErrore(u"Impossibile sostituire la cartella \"%1\": %2"_s.arg(nome, motivo));
    }
    // The result of the removal is not checked: what remains is deleted by a later PulisciAvanzi,
    // which finds the destination in place.
    m_lavoro = QFile::decodeName(daParte);
    RimuoviTutto(m_lavoro);
    m_lavoro.clear();
}
