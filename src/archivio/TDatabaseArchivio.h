#pragma once
// One connection to an archive database: a SQLite file (the per-user index)
// or a PostgreSQL server named by a libpq URI (a firm's shared archive).
// Statements go through Esegui with their values bound, never spliced into
// the text. The schema is kept in modules: each module brings its tables up
// to the version it knows, one step at a time, and a database that holds a
// newer version of a module than the program knows is refused untouched.
// A connection belongs to the thread that made it.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class TDatabaseArchivio
{
public:
    enum class TMotore { SQLite, PostgreSQL };

    // A schema module: steps[i] brings the module from version i to i + 1.
    struct TModulo
    {
        QString nome;
        QList<std::function<void(TDatabaseArchivio&)>> passi;
    };

    // `indirizzo`: a file path, or a postgresql:// (postgres://) URI in
    // libpq's form: user, password, host or socket folder (also as the
    // "host" parameter), port, database, other parameters passed on. Without
    // a password libpq reads PGPASSFILE or ~/.pgpass. Raises EErrore.
    explicit TDatabaseArchivio(const QString& indirizzo, int secondiConnessione = 5);
    ~TDatabaseArchivio();
    TDatabaseArchivio(const TDatabaseArchivio&) = delete;
    TDatabaseArchivio& operator=(const TDatabaseArchivio&) = delete;

    // Another connection to the same database, belonging to the calling
    // thread (any thread may call this).
    std::unique_ptr<TDatabaseArchivio> AltraConnessione() const;

    static bool IndirizzoPostgreSQL(const QString& indirizzo);
    // The address as messages show it: the password left out.
    static QString IndirizzoLeggibile(const QString& indirizzo);

    TMotore Motore() const { return m_motore; }
    bool PostgreSQL() const { return m_motore == TMotore::PostgreSQL; }
    QString Indirizzo() const { return m_leggibile; }
    // PostgreSQL has the unaccent extension in this database.
    bool Unaccent() const { return m_unaccent; }

    // Runs one statement with its values bound in order ("?" placeholders).
    // Raises EErrore with the engine's message.
    QSqlQuery Esegui(const QString& sql, const QVariantList& valori = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant Valore(const QString& sql, const QVariantList& valori = {});
    // The same for the statements a loop runs once a file: prepared once
    // for the connection and kept. A result must be read before its text
    // runs again.
    QSqlQuery& EseguiRipetuta(const QString& sql, const QVariantList& valori);
    QVariant ValoreRipetuto(const QString& sql, const QVariantList& valori);

    // One write transaction: SQLite takes the write lock at once, so two
    // writers wait for each other rather than fail.
    void Inizia();
    void Conferma();
    void Annulla() noexcept;
    bool InTransazione() const { return m_transazione; }

    // Brings `modulo` to its latest version under a lock that other
    // computers and processes respect. Raises EErrore when the database
    // holds a newer version (nothing is changed then).
    void PreparaModulo(const TModulo& modulo);
    // The module's version in the database, 0 when it has none.
    int VersioneModulo(const QString& nome);

    // Inside a transaction: runs a statement that may fail (an optional
    // extension) without spoiling the transaction; false when it failed.
    bool Prova(const QString& sql);

    // The server still answers (a trivial query).
    bool Attivo();

private:
    QSqlDatabase Db() const;
    [[noreturn]] void Errore(const QString& cosa, const QString& dettaglio) const;
    void ApriSQLite(const QString& percorso);
    void ApriPostgreSQL(const QString& uri, int secondi);
    void Migra(const TModulo& modulo);

    QString m_connessione;
    QString m_indirizzo; // as given, password and all: never shown
    int m_secondi;
    QString m_leggibile;
    QHash<QString, QSqlQuery> m_ripetute;
    TMotore m_motore = TMotore::SQLite;
    bool m_transazione = false;
    bool m_unaccent = false;
};
