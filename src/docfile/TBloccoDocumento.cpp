#include "docfile/TBloccoDocumento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A lock line is short; a larger file is not a lock.
constexpr qint64 DimensioneMassima = 64 * 1024;
// A lock on a share that does not answer within this time counts as held
// by someone unknown: the window must not wait for the network.
constexpr std::chrono::milliseconds TempoMassimo(2000);

// Documents this process holds, with how many of its tabs hold each.
QHash<QString, int>& Tenuti()
{
    static QHash<QString, int> t;
    return t;
}

QString Chiave(const QString& documento)
{
    const QFileInfo f(documento);
    const QString canonico = f.canonicalFilePath();
    return canonico.isEmpty() ? f.absoluteFilePath() : canonico;
}

QByteArray Escape(const QString& s)
{
    QByteArray out;
    for (const char c : s.toUtf8()) {
        if (c == '\\' || c == ',' || c == ';')
            out += '\\';
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

// Fields up to the first unescaped ';'.
QList<QString> Campi(const QByteArray& riga)
{
    QList<QString> campi;
    QByteArray campo;
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const char c = riga[i];
        if (c == '\\' && i + 1 < riga.size()) {
            campo += riga[++i];
        } else if (c == ',' || c == ';') {
            campi << QString::fromUtf8(campo);
            campo.clear();
            if (c == ';')
                return campi;
        } else {
            campo += c;
        }
    }
    return {}; // no terminating ';': cut short
}

QDateTime AvvioSistema()
{
    QFile f(u"/proc/stat"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith("btime "))
            return QDateTime::fromSecsSinceEpoch(riga.mid(6).trimmed().toLongLong());
    return {};
}

// A process of this host that no longer runs, or that ran before the
// machine last started (its number may now belong to another program).
bool Stantio(const TTitolareBlocco& t)
{
    if (t.Pid <= 0 || t.Pid > std::numeric_limits<pid_t>::max())
        return true;
    if (::kill(pid_t(t.Pid), 0) != 0 && errno == ESRCH)
        return true;
    const QDateTime avvio = AvvioSistema();
    return avvio.isValid() && t.Da.isValid() && t.Da < avvio;
}

enum class TStatoBlocco { Assente, Letto, Illeggibile };

struct TLetturaBlocco
{
    TStatoBlocco Stato = TStatoBlocco::Illeggibile;
    QByteArray Riga;
    QDateTime Da; // the file's time, when known

    bool operator==(const TLetturaBlocco& altra) const { return Stato == altra.Stato && Riga == altra.Riga; }
};

bool Regolare(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_size <= DimensioneMassima;
}

// Anyone can put anything at the lock's name in a shared folder: only a
// short regular file is read, and nothing here can wait for a writer (a
// pipe), follow a link or read without end.
TLetturaBlocco LeggiOra(const QByteArray& file)
{
    TLetturaBlocco l;
    struct stat st{};
    if (::lstat(file.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            l.Stato = TStatoBlocco::Assente;
        return l;
    }
    l.Da = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    if (!Regolare(st)) // not even opened: opening a device can do things
        return l;
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            l.Stato = TStatoBlocco::Assente;
        return l;
    }
    // Swapped since the lstat: what was opened is what counts.
    if (::fstat(fd, &st) != 0 || !Regolare(st)) {
        ::close(fd);
        return l;
    }
    QByteArray dati(DimensioneMassima + 1, Qt::Uninitialized);
    qsizetype letti = 0;
    while (letti < dati.size()) {
        const ssize_t n = ::read(fd, dati.data() + letti, size_t(dati.size() - letti));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return l;
        }
        if (n == 0)
            break;
        letti += n;
    }
    ::close(fd);
    if (letti > DimensioneMassima) // grew since the fstat
        return l;
    dati.truncate(letti);
    l.Stato = TStatoBlocco::Letto;
    l.Riga = std::move(dati);
    return l;
}

// The reading runs on a thread of its own, so that a share that hangs
// costs at most TempoMassimo; the thread finishes on its own when the share
// answers.
TLetturaBlocco LeggiBlocco(const QString& file)
{
    struct TAttesa
    {
        std::mutex m;
        std::condition_variable cv;
        bool finito = false;
        TLetturaBlocco esito;
    };
    auto attesa = std::make_shared<TAttesa>();
    try {
        std::thread([attesa, percorso = QFile::encodeName(file)] {
            TLetturaBlocco l = LeggiOra(percorso);
            const std::lock_guard<std::mutex> lk(attesa->m);
            attesa->esito = std::move(l);
            attesa->finito = true;
            attesa->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return LeggiOra(QFile::encodeName(file)); // no thread to be had: read here
    }
    std::unique_lock<std::mutex> lk(attesa->m);
    if (!attesa->cv.wait_for(lk, TempoMassimo, [&] { return attesa->finito; }))
        return {};
    return attesa->esito;
}

TTitolareBlocco Sconosciuto(const QString& file, const TLetturaBlocco& l)
{
    TTitolareBlocco t;
    t.Leggibile = false;
    t.File = file;
    t.Da = l.Da;
    return t;
}

bool Nostro(const TTitolareBlocco& t)
{
    const TTitolareBlocco io = TTitolareBlocco::Questo();
    return t.Leggibile && t.Host == io.Host && t.Utente == io.Utente && t.Pid == io.Pid;
}

// Creates `file` with `contenuto` only if it does not exist, never leaving it
// empty or half written for a reader: the text goes to a temporary file that
// is then linked under the lock's name. Where links are not available (some
// network shares) an exclusive create serves.
enum class TCreazione { Creato, Esiste, Errore };
TCreazione CreaEsclusivo(const QString& file, const QByteArray& contenuto, bool sostituisci)
{
    QTemporaryFile temp(file + u".XXXXXX"_s);
    temp.setAutoRemove(true);
    if (!temp.open() || temp.write(contenuto) != contenuto.size() || !temp.flush())
        return TCreazione::Errore;
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QByteArray da = QFile::encodeName(temp.fileName());
    const QByteArray a = QFile::encodeName(file);
    if (sostituisci) {
        if (::rename(da.constData(), a.constData()) != 0)
            return TCreazione::Errore;
        temp.setAutoRemove(false);
        return TCreazione::Creato;
    }
    if (::link(da.constData(), a.constData()) == 0)
        return TCreazione::Creato;
    if (errno == EEXIST)
        return TCreazione::Esiste;
    const int fd = ::open(a.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? TCreazione::Esiste : TCreazione::Errore;
    const bool scritto = ::write(fd, contenuto.constData(), size_t(contenuto.size())) == contenuto.size();
    ::close(fd);
    if (!scritto)
        ::unlink(a.constData());
    return scritto ? TCreazione::Creato : TCreazione::Errore;
}

} // namespace

QString TTitolareBlocco::Descrizione() const
{
    if (!Leggibile)
        return u"un utente sconosciuto"_s;
    QString chi = Nome.isEmpty() ? Utente : u"%1 (%2)"_s.arg(Nome, Utente);
    return u"%1 sul computer %2"_s.arg(chi, Host);
}

QByteArray TTitolareBlocco::Riga() const
{
    return Escape(Nome) + ',' + Escape(Utente) + ',' + Escape(Host) + ',' + QByteArray::number(Pid) + ',' +
           Da.toOffsetFromUtc(Da.offsetFromUtc()).toString(Qt::ISODate).toUtf8() + ";\n";
}

std::optional<TTitolareBlocco> TTitolareBlocco::DaRiga(const QByteArray& riga)
{
    const QList<QString> campi = Campi(riga);
    if (campi.size() < 5)
        return std::nullopt;
    TTitolareBlocco t;
    t.Nome = campi[0];
    t.Utente = campi[1];
    t.Host = campi[2];
    bool numero = false;
    t.Pid = campi[3].toLongLong(&numero);
    t.Da = QDateTime::fromString(campi[4], Qt::ISODate);
    if (t.Utente.isEmpty() || t.Host.isEmpty() || !numero || !t.Da.isValid())
        return std::nullopt;
    return t;
}

TTitolareBlocco TTitolareBlocco::Questo()
{
    static const TTitolareBlocco io = [] {
        TTitolareBlocco t;
        if (const passwd* pw = ::getpwuid(::geteuid())) {
            t.Utente = QString::fromLocal8Bit(pw->pw_name);
            t.Nome = QString::fromLocal8Bit(pw->pw_gecos).section(u',', 0, 0).trimmed();
        }
        if (t.Utente.isEmpty())
            t.Utente = QString::number(::geteuid());
        t.Host = QSysInfo::machineHostName();
        if (t.Host.isEmpty())
            t.Host = u"localhost"_s;
        t.Pid = ::getpid();
        return t;
    }();
    TTitolareBlocco t = io;
    t.Da = QDateTime::currentDateTime();
    return t;
}

TBloccoDocumento::~TBloccoDocumento()
{
    Rilascia();
}

TBloccoDocumento::TBloccoDocumento(TBloccoDocumento&& altro) noexcept : m_documento(std::move(altro.m_documento))
{
    altro.m_documento.clear();
}

TBloccoDocumento& TBloccoDocumento::operator=(TBloccoDocumento&& altro) noexcept
{
    if (this != &altro) {
        Rilascia();
        m_documento = std::move(altro.m_documento);
        altro.m_documento.clear();
    }
    return *this;
}

QString TBloccoDocumento::FileBlocco(const QString& documento)
{
    const QFileInfo f(QFileInfo(documento).absoluteFilePath());
    return f.dir().filePath(u".~lock."_s + f.fileName() + u'#');
}

std::optional<TTitolareBlocco> TBloccoDocumento::Titolare(const QString& documento)
{
    const QString file = FileBlocco(documento);
    if (Tenuti().contains(Chiave(documento)))
        return std::nullopt;
    const TLetturaBlocco letto = LeggiBlocco(file);
    if (letto.Stato == TStatoBlocco::Assente)
        return std::nullopt;
    std::optional<TTitolareBlocco> t =
        letto.Stato == TStatoBlocco::Letto ? TTitolareBlocco::DaRiga(letto.Riga) : std::nullopt;
    if (!t)
        return Sconosciuto(file, letto);
    const TTitolareBlocco io = TTitolareBlocco::Questo();
    if (t->Host == io.Host && (Nostro(*t) || Stantio(*t))) {
        // Only the stale line read here goes, not one written meanwhile.
        if (LeggiBlocco(file) == letto)
            QFile::remove(file);
        return std::nullopt;
    }
    return t;
}

bool TBloccoDocumento::Prendi(const QString& documento, bool forza)
{
    const QString chiave = Chiave(documento);
    if (chiave == m_documento)
        return true;
    Rilascia();
    if (Tenuti().contains(chiave)) {
        ++Tenuti()[chiave];
        m_documento = chiave;
        return true;
    }
    const QString file = FileBlocco(chiave);
    const QByteArray riga = TTitolareBlocco::Questo().Riga();
    TCreazione esito = CreaEsclusivo(file, riga, forza);
    // A stale lock is cleared by Titolare: one more try then.
    if (esito == TCreazione::Esiste && !Titolare(chiave))
        esito = CreaEsclusivo(file, riga, false);
    if (esito != TCreazione::Creato)
        return false;
    Tenuti().insert(chiave, 1);
    m_documento = chiave;
    return true;
}

std::optional<TTitolareBlocco> TBloccoDocumento::PresoDaAltri() const
{
    if (m_documento.isEmpty())
        return std::nullopt;
    const QString file = FileBlocco(m_documento);
    const TLetturaBlocco letto = LeggiBlocco(file);
    if (letto.Stato == TStatoBlocco::Assente)
        return std::nullopt;
    std::optional<TTitolareBlocco> t =
        letto.Stato == TStatoBlocco::Letto ? TTitolareBlocco::DaRiga(letto.Riga) : std::nullopt;
    if (!t)
        return Sconosciuto(file, letto);
    if (Nostro(*t))
        return std::nullopt;
    return t;
}

void TBloccoDocumento::Rilascia()
{
    if (m_documento.isEmpty())
        return;
    const QString chiave = std::exchange(m_documento, QString());
    auto it = Tenuti().find(chiave);
    if (it == Tenuti().end() || --it.value() > 0)
        return;
    Tenuti().erase(it);
    const QString file = FileBlocco(chiave);
    const TLetturaBlocco letto = LeggiBlocco(file);
    if (letto.Stato != TStatoBlocco::Letto)
        return;
    const std::optional<TTitolareBlocco> t = TTitolareBlocco::DaRiga(letto.Riga);
    // Another holder who opened it anyway and took the lock keeps it.
    if (t && Nostro(*t))
        QFile::remove(file);
}
