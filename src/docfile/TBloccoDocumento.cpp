#include "docfile/TBloccoDocumento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <limits>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 DimensioneMassima = 4096; // a lock line is short; more is not a lock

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

std::optional<QByteArray> LeggiBlocco(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(DimensioneMassima);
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
    const int fd = ::open(a.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
    const std::optional<QByteArray> riga = LeggiBlocco(file);
    if (!riga || Tenuti().contains(Chiave(documento)))
        return std::nullopt;
    std::optional<TTitolareBlocco> t = TTitolareBlocco::DaRiga(*riga);
    if (!t) {
        TTitolareBlocco sconosciuto;
        sconosciuto.Leggibile = false;
        sconosciuto.Da = QFileInfo(file).lastModified();
        return sconosciuto;
    }
    const TTitolareBlocco io = TTitolareBlocco::Questo();
    if (t->Host == io.Host && (Nostro(*t) || Stantio(*t))) {
        // Only the stale line read here goes, not one written meanwhile.
        if (LeggiBlocco(file) == riga)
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
    const std::optional<QByteArray> riga = LeggiBlocco(FileBlocco(m_documento));
    if (!riga)
        return std::nullopt;
    std::optional<TTitolareBlocco> t = TTitolareBlocco::DaRiga(*riga);
    if (t && Nostro(*t))
        return std::nullopt;
    if (!t) {
        t = TTitolareBlocco();
        t->Leggibile = false;
        t->Da = QFileInfo(FileBlocco(m_documento)).lastModified();
    }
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
    const std::optional<QByteArray> riga = LeggiBlocco(file);
    if (!riga)
        return;
    const std::optional<TTitolareBlocco> t = TTitolareBlocco::DaRiga(*riga);
    // Another holder who opened it anyway and took the lock keeps it.
    if (t && Nostro(*t))
        QFile::remove(file);
}
