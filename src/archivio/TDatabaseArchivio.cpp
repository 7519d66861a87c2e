/*
 * Opens one named Qt SQL connection per object, to a SQLite file or a PostgreSQL server chosen by
 * the address, and runs statements on it. The constructor picks the engine, and later calls look
 * the connection up again by its name. A failed statement becomes an EErrore whose address part
 * has the password removed. Repeated statements stay prepared in a hash until the destructor.
 * PreparaModulo compares a module's stored version with its number of steps, and Migra runs the
 * lacking ones in one locked transaction.
 */
#include "archivio/TDatabaseArchivio.h"

#include "platform/EErrore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Qt registers connections by name for the whole process, and adding a name twice replaces the
// first connection. The counter gives each object its own name, from whichever thread it is made.
QAtomicInt g_connessioni;

// Any number will do as long as every program that shares the database
// uses the same one.
constexpr qint64 kBloccoSchema = 0x41525448495649; // "ARCHIVI"

} // namespace

bool TDatabaseArchivio::IndirizzoPostgreSQL(const QString& indirizzo)
{
    return indirizzo.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           indirizzo.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

// A password can sit in the user part or in a "password" query item, so both are removed. A file
// path comes back unchanged.
QString TDatabaseArchivio::IndirizzoLeggibile(const QString& indirizzo)
{
    if (!IndirizzoPostgreSQL(indirizzo))
        return indirizzo;
    QUrl url(indirizzo);
    url.setPassword({});
    QUrlQuery q(url);
    q.removeAllQueryItems(u"password"_s);
    url.setQuery(q);
    return url.toString();
}

// m_leggibile is set before either opening method runs, because their error messages already use
// it.
TDatabaseArchivio::TDatabaseArchivio(const QString& indirizzo, int secondiConnessione)
    : m_connessione(u"archivio-%1"_s.arg(g_connessioni.fetchAndAddRelaxed(1))), m_indirizzo(indirizzo),
      m_secondi(secondiConnessione), m_leggibile(IndirizzoLeggibile(indirizzo))
{
    if (IndirizzoPostgreSQL(indirizzo))
        ApriPostgreSQL(indirizzo, secondiConnessione);
    else
        ApriSQLite(indirizzo);
}

// Opens from m_indirizzo, password included, since the readable form could not log in. Unaccent()
// stays false on the new connection until PreparaModulo runs on it.
std::unique_ptr<TDatabaseArchivio> TDatabaseArchivio::AltraConnessione() const
{
    return std::make_unique<TDatabaseArchivio>(m_indirizzo, m_secondi);
}

TDatabaseArchivio::~TDatabaseArchivio()
{
    if (m_transazione)
        Annulla();
    // Prepared queries hold on to the connection, so they go before it is removed.
    m_ripetute.clear();
    {
        // The inner block ends this handle's life before removeDatabase, which needs that no copy
        // of the connection is still in use.
        QSqlDatabase db = Db();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connessione);
}

QSqlDatabase TDatabaseArchivio::Db() const
{
    // false means a closed connection is handed back as it is, not silently reopened.
    return QSqlDatabase::database(m_connessione, false);
}

void TDatabaseArchivio::Errore(const QString& cosa, const QString& dettaglio) const
{
    // One arg call fills all three places, so a "%1" inside the engine's message is not taken for
    // a placeholder.
    throw EErrore(u"Archivio %1: %2 (%3)"_s.arg(m_leggibile, cosa, dettaglio.trimmed()));
}

void TDatabaseArchivio::ApriSQLite(const QString& percorso)
{
    m_motore = TMotore::SQLite;
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s))
        throw EErrore(u"Manca il driver SQLite di Qt (pacchetto libqt6sql6-sqlite): l'archivio %1 non si apre."_s
                          .arg(percorso));
    const QFileInfo fi(percorso);
    if (!QDir().mkpath(fi.absolutePath()))
        throw EErrore(u"Impossibile creare la cartella dell'archivio %1."_s.arg(fi.absolutePath()));
    if (!fi.exists()) {
        // The index names the user's clients: private from its first byte.
        // Another process may create it at the same moment: that one will do.
        QFile f(percorso);
        // NewOnly fails when the file exists, so a database created since the check above is never
        // truncated. SQLite takes the empty file as a new database.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw EErrore(u"Impossibile creare l'archivio %1: %2."_s.arg(percorso, f.errorString()));
        } else if (!QFileInfo::exists(percorso)) {
            throw EErrore(u"Impossibile creare l'archivio %1: %2."_s.arg(percorso, f.errorString()));
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connessione);
    db.setDatabaseName(percorso);
    // Milliseconds: a statement that meets another connection's lock waits up to 10 seconds before
    // failing.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    if (!db.open())
        Errore(u"impossibile aprire il file"_s, db.lastError().text());
    // Readers never wait for the indexer, and a crash never leaves half a batch.
    // Turning a new file to WAL needs it alone for a moment and SQLite does
    // not wait for that: a second indexer opening it at once waits here.
    for (int prova = 0;; ++prova) {
        try {
            Esegui(u"PRAGMA journal_mode=WAL"_s);
            break;
        } catch (const std::exception&) {
            // 500 pauses of 20 ms make about 10 seconds, then the last error goes to the caller.
            if (prova >= 500)
                throw;
            QThread::msleep(20);
        }
    }
    // With WAL, a power cut may lose the latest commits but does not corrupt the file. The setting
    // belongs to the connection, so it is made at each opening.
    Esegui(u"PRAGMA synchronous=NORMAL"_s);
}

void TDatabaseArchivio::ApriPostgreSQL(const QString& uri, int secondi)
{
    m_motore = TMotore::PostgreSQL;
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
        throw EErrore(u"Manca il driver PostgreSQL di Qt (pacchetto libqt6sql6-psql): l'archivio %1 non si apre."_s
                          .arg(m_leggibile));
    const QUrl url(uri);
    if (!url.isValid())
        throw EErrore(u"Indirizzo dell'archivio non valido: %1."_s.arg(m_leggibile));
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_connessione);
    QString host = url.host();
    int porta = url.port();
    // The path "/archivio" gives the name "archivio".
    QString nomeDb = url.path().mid(1);
    QString utente = url.userName();
    QString password = url.password();
    QStringList opzioni;
    bool attesa = false;
    const auto parametri = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // Query items replace what the address said before them; when one is repeated, the last wins.
    for (const auto& [chiave, valore] : parametri) {
        if (chiave == u"host"_s)
            host = valore;
        else if (chiave == u"port"_s)
            porta = valore.toInt();
        else if (chiave == u"dbname"_s)
            nomeDb = valore;
        else if (chiave == u"user"_s)
            utente = valore;
        else if (chiave == u"password"_s)
            password = valore;
        else {
            // The driver joins its options with ";" and spaces would split a value.
            if (valore.contains(u';') || valore.contains(u' ') || chiave.contains(u'='))
                throw EErrore(u"Parametro non ammesso nell'indirizzo dell'archivio %1: %2."_s.arg(m_leggibile, chiave));
            attesa = attesa || chiave == u"connect_timeout"_s;
            opzioni << chiave + u'=' + valore;
        }
    }
    // Defaults yield to the address: with keepalives_idle=30 given there, the 5 below is not
    // added. tcp_user_timeout is in milliseconds, so 5 seconds become 5000.
    if (!attesa)
        opzioni << u"connect_timeout=%1"_s.arg(secondi);
    // A server that vanishes mid-query is noticed in seconds, not at the
    // system's TCP timeout: the search then falls back to the local index.
    for (const QString& o : {u"keepalives_idle=5"_s, u"keepalives_interval=2"_s, u"keepalives_count=2"_s,
                             u"tcp_user_timeout=%1"_s.arg(secondi * 1000)})
        if (std::none_of(opzioni.cbegin(), opzioni.cend(),
                         [&](const QString& x) { return x.startsWith(o.section(u'=', 0, 0) + u'='); }))
            opzioni << o;
    opzioni << u"application_name=QuarvoAttesta"_s;
    db.setHostName(host);
    // The port is -1 when the address has none and 0 when its text is not a number; both leave the
    // driver's default.
    if (porta > 0)
        db.setPort(porta);
    db.setDatabaseName(nomeDb);
    db.setUserName(utente);
    if (!password.isEmpty())
        db.setPassword(password);
    db.setConnectOptions(opzioni.join(u';'));
    if (!db.open())
        Errore(u"connessione non riuscita"_s, db.lastError().text());
    // Silences notices such as the one PostgreSQL sends when CREATE TABLE IF NOT EXISTS finds the
    // table.
    Esegui(u"SET client_min_messages = warning"_s);
}

QSqlQuery TDatabaseArchivio::Esegui(const QString& sql, const QVariantList& valori)
{
    QSqlQuery q(Db());
    // Must be set before execution. Rows can then only be read onwards with next(), and are not
    // cached for going back.
    q.setForwardOnly(true);
    bool ok;
    if (valori.isEmpty()) {
        // PostgreSQL prepares only data statements: the rest runs as it is.
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : valori)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok)
        Errore(u"istruzione non riuscita"_s, q.lastError().text());
    return q;
}

QVariant TDatabaseArchivio::Valore(const QString& sql, const QVariantList& valori)
{
    QSqlQuery q = Esegui(sql, valori);
    return q.next() ? q.value(0) : QVariant();
}

// The SQL text is the key, so values belong in `valori`: spliced into the text, they would add a
// prepared statement for each value. The reference points into the hash, so read the result before
// any other call that may add or erase an entry.
QSqlQuery& TDatabaseArchivio::EseguiRipetuta(const QString& sql, const QVariantList& valori)
{
    auto it = m_ripetute.find(sql);
    if (it == m_ripetute.end()) {
        QSqlQuery q(Db());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            Errore(u"istruzione non riuscita"_s, q.lastError().text());
        it = m_ripetute.emplace(sql, std::move(q));
    }
    QSqlQuery& q = *it;
    // Releases the previous result so the statement can be bound and run again.
    q.finish();
    // Binding by position overwrites the last call's values. Pass one for every placeholder, or an
    // old value stays in place.
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori[i]);
    if (!q.exec()) {
        // Copied first, because erasing the entry destroys the query `q` refers to.
        const QString errore = q.lastError().text();
        m_ripetute.erase(it); // prepared again next time, on a connection that may have come back
        Errore(u"istruzione non riuscita"_s, errore);
    }
    return q;
}

QVariant TDatabaseArchivio::ValoreRipetuto(const QString& sql, const QVariantList& valori)
{
    QSqlQuery& q = EseguiRipetuta(sql, valori);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    // The value is already copied; finishing here keeps SQLite from holding a read open on an idle
    // statement.
    q.finish();
    return v;
}

void TDatabaseArchivio::Inizia()
{
    Esegui(PostgreSQL() ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
    // Set only once BEGIN has succeeded, so the destructor does not roll back a transaction that
    // never started.
    m_transazione = true;
}

void TDatabaseArchivio::Conferma()
{
    // If COMMIT fails, this throws with the flag still set, and the caller or the destructor can
    // still roll back.
    Esegui(u"COMMIT"_s);
    m_transazione = false;
}

void TDatabaseArchivio::Annulla() noexcept
{
    m_transazione = false;
    QSqlQuery q(Db());
    // Run directly and not through Esegui, so a failure is ignored and cannot replace the error
    // being handled.
    q.exec(u"ROLLBACK"_s);
}

int TDatabaseArchivio::VersioneModulo(const QString& nome)
{
    const QString tabella = PostgreSQL()
        ? u"SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?"_s
        : u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"_s;
    // Looks in the catalogue first: selecting from a missing table would be an error, and inside a
    // PostgreSQL transaction it would block the statements that follow.
    if (!Valore(tabella, {u"schema_versioni"_s}).isValid())
        return 0;
    return Valore(u"SELECT versione FROM schema_versioni WHERE modulo = ?"_s, {nome}).toInt();
}

void TDatabaseArchivio::PreparaModulo(const TModulo& modulo)
{
    // The number of steps is the latest known version. With 3 steps, a database at 1 is migrated,
    // one at 3 is left alone and one at 4 is refused.
    const int noto = int(modulo.passi.size());
    // Cheap check first, so that a newer database is never even locked for writing.
    const int prima = VersioneModulo(modulo.nome);
    if (prima > noto)
        throw EErrore(u"L'archivio %1 è di una versione più recente del programma (%2: versione %3, questo "
                      u"programma conosce fino alla %4). L'archivio non viene modificato: aggiornare Quarvo "
                      u"Attesta."_s.arg(m_leggibile, modulo.nome).arg(prima).arg(noto));
    if (prima < noto)
        Migra(modulo);
    // Read after the migration, since a step may have installed the extension.
    if (PostgreSQL())
        m_unaccent = Valore(u"SELECT 1 FROM pg_extension WHERE extname = ?"_s, {u"unaccent"_s}).isValid();
}

void TDatabaseArchivio::Migra(const TModulo& modulo)
{
    const int noto = int(modulo.passi.size());
    Inizia();
    try {
        // SQLite already holds its write lock from BEGIN IMMEDIATE. Here PostgreSQL waits for
        // other migrations; the lock ends with the transaction.
        if (PostgreSQL())
            Esegui(u"SELECT pg_advisory_xact_lock(?)"_s, {kBloccoSchema});
        Esegui(u"CREATE TABLE IF NOT EXISTS schema_versioni (modulo TEXT PRIMARY KEY, versione INTEGER NOT NULL)"_s);
        // Read again under the lock: another computer may have migrated since PreparaModulo
        // looked.
        const int versione = VersioneModulo(modulo.nome);
        if (versione > noto)
            throw EErrore(u"L'archivio %1 è di una versione più recente del programma (%2: versione %3, questo "
                          u"programma conosce fino alla %4). L'archivio non viene modificato: aggiornare Quarvo "
                          u"Attesta."_s.arg(m_leggibile, modulo.nome).arg(versione).arg(noto));
        // From version 1 with 3 steps, passi[1] and passi[2] run and 3 is stored. Steps run inside
        // this transaction, so they must not begin or commit one.
        for (int i = versione; i < noto; ++i)
            modulo.passi[i](*this);
        if (versione < noto)
            Esegui(u"INSERT INTO schema_versioni (modulo, versione) VALUES (?, ?) "
                   u"ON CONFLICT (modulo) DO UPDATE SET versione = excluded.versione"_s,
                   {modulo.nome, noto});
        Conferma();
    } catch (...) {
        // Undoes the steps and the version row together, so the stored version always matches the
        // tables.
        Annulla();
        throw;
    }
}

// After an error PostgreSQL refuses further statements until a rollback; going back to the
// savepoint keeps the work done before it.
bool TDatabaseArchivio::Prova(const QString& sql)
{
    Esegui(u"SAVEPOINT prova"_s);
    QSqlQuery q(Db());
    if (q.exec(sql)) {
        Esegui(u"RELEASE SAVEPOINT prova"_s);
        return true;
    }
    Esegui(u"ROLLBACK TO SAVEPOINT prova"_s);
    return false;
}

bool TDatabaseArchivio::Attivo()
{
    QSqlQuery q(Db());
    // isOpen knows only the local state, so a real query makes the round trip. Failure gives
    // false, not an exception.
    return Db().isOpen() && q.exec(u"SELECT 1"_s) && q.next();
}
