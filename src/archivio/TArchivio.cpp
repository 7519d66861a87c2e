/*
 * Keeps a row for each document file in a database, SQLite or PostgreSQL, with a full-text index,
 * and answers searches from the rows without opening the files. Indicizza lists the files,
 * compares size and time with what Noti read, has the changed ones read and hands the results to
 * Scrivi; Registra and IndicizzaFile do this for a single document. Cerca builds a query and
 * Schede turns its rows back into records. Paths pass through Chiave on the way in and Assoluto on
 * the way out. A vanished file is first marked NonTrovato; its row stays until Pulisci deletes it.
 */
#include "archivio/TArchivio.h"

#include "archivio/TLettoriSchede.h"
#include "archivio/TScrittoriArchivio.h"
#include "archivio/UTestoRicerca.h"
#include "docfile/TImprontaFile.h"
#include "platform/EErrore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Columns written from a TSchedaDocumento, in this order.
const QStringList kColonne = {
    u"percorso"_s, u"cartella"_s,  u"nome"_s,        u"dimensione"_s,     u"modificato"_s,     u"sha256"_s,
    u"stato"_s,    u"messaggi"_s,  u"riferimento"_s, u"committente"_s,    u"indirizzo"_s,      u"comune"_s,
    u"provincia"_s, u"comune_chiave"_s, u"data"_s,   u"date"_s,           u"ditta"_s,          u"partita_iva"_s,
    u"tipo"_s,     u"uso"_s,       u"sezioni"_s,     u"quadri"_s,         u"gruppi_relazione"_s, u"file_collegati"_s,
    u"norme"_s,    u"indicizzato"_s};

// The UNIQUE on percorso is what the ON CONFLICT of the upsert needs. PostgreSQL keeps the search
// text in a column of the same table; SQLite keeps it in a separate fts5 table, tied to documenti
// by rowid = id, which Scrivi and Pulisci must keep in step by hand.
void CreaV1(TDatabaseArchivio& db)
{
    const bool pg = db.PostgreSQL();
    db.Esegui(u"CREATE TABLE documenti ("_s + (pg ? u"id BIGSERIAL PRIMARY KEY"_s : u"id INTEGER PRIMARY KEY"_s) +
              u", percorso TEXT NOT NULL UNIQUE, cartella TEXT NOT NULL, nome TEXT NOT NULL,"
              u" dimensione BIGINT NOT NULL, modificato BIGINT NOT NULL, sha256 TEXT NOT NULL,"
              u" stato TEXT NOT NULL, messaggi TEXT, riferimento TEXT, committente TEXT, indirizzo TEXT,"
              u" comune TEXT, provincia TEXT, comune_chiave TEXT, data TEXT, date TEXT, ditta TEXT,"
              u" partita_iva TEXT, tipo TEXT, uso TEXT, sezioni TEXT, quadri INTEGER, gruppi_relazione INTEGER,"
              u" file_collegati INTEGER, norme TEXT, indicizzato TEXT"_s +
              (pg ? u", ricerca TSVECTOR)"_s : u")"_s));
    db.Esegui(u"CREATE INDEX documenti_data ON documenti (data)"_s);
    db.Esegui(u"CREATE INDEX documenti_comune ON documenti (comune_chiave)"_s);
    if (pg) {
        db.Esegui(u"CREATE INDEX documenti_ricerca ON documenti USING GIN (ricerca)"_s);
        // Optional: where the server offers it, it folds what our own folding leaves.
        db.Prova(u"CREATE EXTENSION IF NOT EXISTS unaccent"_s);
    } else {
        db.Esegui(u"CREATE VIRTUAL TABLE documenti_testo USING fts5(testo, tokenize = 'unicode61 remove_diacritics 2')"_s);
    }
}

// ISO dates sort as text in the order of time ("2024-09-30" before "2024-10-01"), which the date
// limits and the sorting in Cerca rely on. An invalid date gives an empty string, stored as NULL
// through Nullabile.
QString Data(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Empty text becomes a typed NULL, so that IS NOT NULL in Comuni skips it and an undated document
// fails any date limit.
QVariant Nullabile(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The upsert of one entry, built once for each kind of database.
// Keyed on the path; an entry that already holds this content and state is
// left as it is, so two computers indexing one file write it once.
const QString& IstruzioneScrivi(bool pg, bool unaccent)
{
    static const auto costruisci = [](bool pg, bool unaccent) {
        // One placeholder for each column of kColonne, so the values in Scrivi must follow the
        // same order. On PostgreSQL one more is added at the end, for the search text.
        QStringList segnaposti(kColonne.size(), u"?"_s);
        QStringList aggiorna;
        // Leaves out the first column, the path: it is the key of the conflict and equal on both
        // sides.
        for (const QString& c : kColonne.mid(1))
            aggiorna << c + u" = excluded."_s + c;
        QString colonne = kColonne.join(u", "_s);
        if (pg) {
            colonne += u", ricerca"_s;
            // The 'italian' configuration must be the same as in Cerca; with another one the
            // stored word stems and the searched ones would not meet.
            segnaposti << (unaccent ? u"to_tsvector('italian'::regconfig, unaccent(CAST(? AS TEXT)))"_s
                                    : u"to_tsvector('italian'::regconfig, CAST(? AS TEXT))"_s);
            aggiorna << u"ricerca = excluded.ricerca"_s;
        }
        // The four compared columns are NOT NULL, so <> never yields NULL here. Size and time are
        // among them so that a file merely touched gets its new stamp stored and is passed over by
        // the next run.
        return u"INSERT INTO documenti ("_s + colonne + u") VALUES ("_s + segnaposti.join(u", "_s) +
               u") ON CONFLICT (percorso) DO UPDATE SET "_s + aggiorna.join(u", "_s) +
               u" WHERE documenti.sha256 <> excluded.sha256 OR documenti.stato <> excluded.stato"
               u" OR documenti.dimensione <> excluded.dimensione OR documenti.modificato <> excluded.modificato"_s;
    };
    static const QString sqlite = costruisci(false, false), pgSemplice = costruisci(true, false),
                         pgUnaccent = costruisci(true, true);
    return !pg ? sqlite : unaccent ? pgUnaccent : pgSemplice;
}

// "?" for LIKE: the user's text matched literally, as a prefix.
QString Prefisso(const QString& s)
{
    // The backslash is doubled first; done later, it would also double those put before % and _.
    // "50%_a" becomes "50\%\_a%", where only the last % is a wildcard.
    QString r = s;
    r.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    return r + u'%';
}

bool FileDocumento(const QString& nome)
{
    return nome.endsWith(u".dtp"_s, Qt::CaseInsensitive);
}

// A static inside a function exists from its first use, so extensions can be added even while
// other static objects are being set up.
QList<TEstensioneArchivio>& Estensioni()
{
    static QList<TEstensioneArchivio> estensioni;
    return estensioni;
}

} // namespace

// To be called before a TArchivio is built: the constructor prepares the tables of the extensions
// known by then, while Scrivi calls whichever are in the list at the time.
void TArchivio::AggiungiEstensione(TEstensioneArchivio estensione)
{
    Estensioni() << std::move(estensione);
}

const TDatabaseArchivio::TModulo& TArchivio::Schema()
{
    static const TDatabaseArchivio::TModulo modulo{u"archivio"_s, {CreaV1}};
    return modulo;
}

QString TArchivio::DatabaseLocale()
{
    QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dati + u"/Quarvo/archivio.sqlite"_s;
}

// An empty root leaves m_radice empty, and keys are then absolute paths. The base tables are
// prepared before those of the extensions, which can therefore build on documenti.
TArchivio::TArchivio(TDatabaseArchivio& db, QString radice) : m_db(db)
{
    if (!radice.isEmpty())
        m_radice = QDir::cleanPath(QDir(radice).absolutePath());
    m_db.PreparaModulo(Schema());
    for (const TEstensioneArchivio& e : Estensioni())
        m_db.PreparaModulo(e.schema);
}

// Under the root the key is the relative path, so computers that reach the same folder by
// different paths share the entries. With the root "/srv/doc", "/srv/doc/2024/a.dtp" gives
// "2024/a.dtp"; the slash in the test keeps "/srv/documenti/a.dtp" out, which stays absolute.
QString TArchivio::Chiave(const QString& assoluto) const
{
    const QString p = QDir::cleanPath(QFileInfo(assoluto).absoluteFilePath());
    if (!m_radice.isEmpty() && p.startsWith(m_radice + u'/'))
        return p.mid(m_radice.size() + 1);
    return p;
}

// The reverse of Chiave: a key that starts with a slash was stored absolute and is given back as
// it is.
QString TArchivio::Assoluto(const QString& chiave) const
{
    if (chiave.startsWith(u'/') || m_radice.isEmpty())
        return chiave;
    return m_radice + u'/' + chiave;
}

// A snapshot of what the database knew before the run, by key. Indicizza uses it to find changed
// files, to tell new from updated ones and to look for vanished ones.
QHash<QString, TArchivio::TNoto> TArchivio::Noti()
{
    QHash<QString, TNoto> noti;
    QSqlQuery q = m_db.Esegui(u"SELECT percorso, dimensione, modificato, sha256, stato FROM documenti"_s);
    while (q.next())
        noti.insert(q.value(0).toString(),
                    {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString(), q.value(4).toString()});
    return noti;
}

// Writes through the connection it is given and not through m_db, because the parallel writers
// pass their own. It opens no transaction: the caller does, so that row, search text and extension
// data are stored together or not at all.
void TArchivio::Scrivi(TDatabaseArchivio& db, const TSchedaDocumento& s) const
{
    QStringList date;
    for (const QDate& d : s.date)
        date << Data(d);
    const QString chiave = Chiave(s.file);
    // In the order of kColonne, value by value; a shift would put data into the wrong columns. The
    // folder is taken from the key, so it is relative wherever the key is. The sections are
    // wrapped as "|A|B|", so that Cerca can look for "|A|" and not hit a longer name.
    const QVariantList valori = {chiave,
                                 QFileInfo(chiave).path(),
                                 QFileInfo(s.file).fileName(),
                                 s.dimensione,
                                 s.modificato,
                                 s.sha256,
                                 s.stato,
                                 Nullabile(s.messaggi.join(u'\n')),
                                 Nullabile(s.riferimento),
                                 Nullabile(s.committente),
                                 Nullabile(s.indirizzo),
                                 Nullabile(s.comune),
                                 Nullabile(s.provincia),
                                 Nullabile(TestoDiRicerca(s.comune)),
                                 Nullabile(Data(s.data)),
                                 Nullabile(date.join(u' ')),
                                 Nullabile(s.ditta),
                                 Nullabile(s.partitaIva),
                                 Nullabile(s.tipo),
                                 Nullabile(s.uso),
                                 u"|"_s + s.sezioni.join(u'|') + u"|"_s,
                                 s.quadri,
                                 s.gruppiRelazione,
                                 s.fileCollegati,
                                 Nullabile(s.norme),
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate)};
    QVariantList tutti = valori;
    if (db.PostgreSQL())
        tutti << s.testo;
    db.EseguiRipetuta(IstruzioneScrivi(db.PostgreSQL(), db.Unaccent()), tutti);
    // The id is asked for after the upsert, when the row surely exists, whether inserted, updated
    // or left alone. The old text is deleted first, as the rowid can be used only once.
    if (!db.PostgreSQL()) {
        const QVariant id = db.ValoreRipetuto(u"SELECT id FROM documenti WHERE percorso = ?"_s, {chiave});
        db.EseguiRipetuta(u"DELETE FROM documenti_testo WHERE rowid = ?"_s, {id});
        db.EseguiRipetuta(u"INSERT INTO documenti_testo (rowid, testo) VALUES (?, ?)"_s, {id, s.testo});
    }
    // After the row itself, with the same connection and key, so an extension can refer to the
    // entry and shares its transaction.
    for (const TEstensioneArchivio& e : Estensioni())
        e.scrivi(db, chiave, s);
}

// A failure of any part, extensions included, undoes the whole entry and is passed on to the
// caller.
void TArchivio::Registra(const TSchedaDocumento& scheda)
{
    m_db.Inizia();
    try {
        Scrivi(m_db, scheda);
        m_db.Conferma();
    } catch (...) {
        m_db.Annulla();
        throw;
    }
}

TSchedaDocumento TArchivio::IndicizzaFile(const QString& percorso)
{
    // For a missing file just the state changes, so the data of the last reading remain
    // searchable. If the path was never indexed, the UPDATE touches no row.
    if (!QFileInfo::exists(percorso)) {
        m_db.Esegui(u"UPDATE documenti SET stato = ? WHERE percorso = ?"_s,
                    {TSchedaDocumento::NonTrovato, Chiave(percorso)});
        TSchedaDocumento s;
        s.file = QFileInfo(percorso).absoluteFilePath();
        s.stato = TSchedaDocumento::NonTrovato;
        return s;
    }
    TSchedaDocumento s = LeggiScheda(percorso);
    Registra(s);
    s.chiave = Chiave(s.file);
    return s;
}

// Works in stages: check the folders, list the files, pick the changed ones, read and write them
// in batches, then mark the vanished ones. When continua returns false the run stops early but
// keeps what is written. An exception undoes just the open batch; earlier ones stay.
TRiepilogoIndice TArchivio::Indicizza(const QStringList& cartelle, const std::function<bool()>& continua)
{
    QElapsedTimer tempo;
    tempo.start();
    TRiepilogoIndice r;
    QHash<QString, TNoto> noti = Noti();
    QStringList radici;
    for (const QString& c : cartelle) {
        const QFileInfo fi(c);
        // Stops before anything is written. A folder that is offline must not pass for an empty
        // one, or its entries would be marked as vanished.
        if (!fi.isDir())
            throw EErrore(u"La cartella %1 non esiste o non è una cartella."_s.arg(c));
        radici << QDir::cleanPath(fi.absoluteFilePath());
    }
    // One order for every indexer, so that two of them never wait on each
    // other's rows in opposite orders.
    QStringList file;
    for (const QString& c : radici) {
        QDirIterator it(c, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (FileDocumento(it.fileName()))
                file << it.filePath();
        }
    }
    std::sort(file.begin(), file.end());
    // Nested folders list a file twice: with "/a" and "/a/b" given, "/a/b/x.dtp" comes from both.
    // Sorting brings the two together for unique to drop one.
    file.erase(std::unique(file.begin(), file.end()), file.end());

    QSet<QString> visti;
    bool interrotto = false;
    constexpr int kLotto = 50; // files per transaction
    int nelLotto = 0;
    // With parallel writers m_db has no open transaction, and just the callback runs. For 120
    // files it is called after 50, after 100 and once more after the loop for the last 20.
    auto chiudiLotto = [&] {
        if (m_db.InTransazione())
            m_db.Conferma();
        nelLotto = 0;
        if (TraIFile)
            TraIFile();
    };
    try {
        // What changed since the last run, by size and time; the rest is
        // read on several threads while this one writes.
        QStringList daLeggere;
        for (const QString& p : file) {
            const QString chiave = Chiave(p);
            visti.insert(chiave);
            const auto it = noti.constFind(chiave);
            // stat only: QFileInfo's local times cost a time-zone lookup a file.
            const TImprontaFile fi = TImprontaFile::Metadati(p);
            // A file that was marked as not found and has come back with the same size and time
            // must still be read, or its entry would keep that state.
            if (it != noti.constEnd() && it->dimensione == fi.Dimensione() && it->modificato == fi.ModificatoMs() &&
                it->stato != TSchedaDocumento::NonTrovato)
                ++r.invariati;
            else
                daLeggere << p;
        }
        TLettoriSchede lettori(daLeggere);
        // A server analyses the text of each document: several connections
        // keep several of its processes at it.
        std::unique_ptr<TScrittoriArchivio> scrittori;
        constexpr int kPerPiuConnessioni = 16; // fewer files are not worth the connections
        // One to four writers, by the number of processor threads. SQLite stays with the single
        // connection, as it admits one writer at a time.
        if (m_db.PostgreSQL() && lettori.Numero() >= kPerPiuConnessioni)
            scrittori = std::make_unique<TScrittoriArchivio>(
                m_db, [this](TDatabaseArchivio& db, const TSchedaDocumento& s) { Scrivi(db, s); },
                std::clamp(QThread::idealThreadCount(), 1, 4), kLotto);
        for (int i = 0; i < lettori.Numero(); ++i) {
            if (continua && !continua()) {
                interrotto = true;
                break;
            }
            TSchedaDocumento s = lettori.Prossima();
            const auto it = noti.constFind(Chiave(s.file));
            // Same content and state although size or time differed: it counts as unchanged but is
            // still written, to store the new stamp. These two flags are worked out before s is
            // moved into the queue, after which it must not be read.
            const bool toccato = it != noti.constEnd() && it->sha256 == s.sha256 && it->stato == s.stato;
            const bool danneggiato = s.stato == TSchedaDocumento::Danneggiato;
            if (scrittori) {
                scrittori->Accoda(std::move(s));
            } else {
                // Opened with the first document of a batch, so no transaction is held while the
                // first file is awaited.
                if (!m_db.InTransazione())
                    m_db.Inizia();
                Scrivi(m_db, s);
            }
            if (toccato)
                ++r.invariati; // touched only
            else {
                ++r.letti;
                ++(it == noti.constEnd() ? r.nuovi : r.aggiornati);
                if (danneggiato)
                    ++r.danneggiati;
            }
            if (++nelLotto >= kLotto)
                chiudiLotto();
        }
        // Also reached after an interruption, so that documents already queued are finished, as is
        // the open batch below.
        if (scrittori)
            scrittori->Fine();
        chiudiLotto();
        // Entries under these folders whose file is gone.
        const bool completo = !interrotto && (!continua || continua());
        // Skipped after an interruption, asked once more here because the request may have come
        // during the last file.
        if (completo) {
            QStringList spariti;
            for (auto it = noti.cbegin(); it != noti.cend(); ++it) {
                // Met in this run, or already marked before: neither needs an update, and
                // nonTrovati therefore counts only the newly vanished.
                if (visti.contains(it.key()) || it->stato == TSchedaDocumento::NonTrovato)
                    continue;
                const QString assoluto = Assoluto(it.key());
                // Entries outside the given folders are left alone, since this run says nothing
                // about them. A file that the listing did not meet but that exists is kept as
                // well.
                for (const QString& c : radici)
                    if (assoluto.startsWith(c + u'/') && !QFileInfo::exists(assoluto)) {
                        spariti << it.key();
                        break;
                    }
            }
            if (!spariti.isEmpty()) {
                m_db.Inizia();
                for (const QString& k : spariti)
                    m_db.Esegui(u"UPDATE documenti SET stato = ? WHERE percorso = ?"_s, {TSchedaDocumento::NonTrovato, k});
                m_db.Conferma();
            }
            r.nonTrovati = int(spariti.size());
        }
        // After a big first index the planner must know the table has grown,
        // or it scans every row instead of using the text index.
        if (m_db.PostgreSQL() && r.letti >= 500)
            m_db.Esegui(u"ANALYZE documenti"_s);
    } catch (...) {
        // chiudiLotto may have committed just before the failure, and then there is nothing to
        // undo.
        if (m_db.InTransazione())
            m_db.Annulla();
        throw;
    }
    r.millisecondi = tempo.elapsed();
    return r;
}

// Reads by position, so the numbers must follow the column list of the SELECT in Cerca, from 0 for
// percorso to 21 for norme. The search text is not fetched and stays empty in these records.
QList<TSchedaDocumento> TArchivio::Schede(QSqlQuery& q)
{
    QList<TSchedaDocumento> elenco;
    while (q.next()) {
        TSchedaDocumento s;
        s.chiave = q.value(0).toString();
        s.file = Assoluto(s.chiave);
        s.dimensione = q.value(1).toLongLong();
        s.modificato = q.value(2).toLongLong();
        s.sha256 = q.value(3).toString();
        s.stato = q.value(4).toString();
        s.messaggi = q.value(5).toString().split(u'\n', Qt::SkipEmptyParts);
        s.riferimento = q.value(6).toString();
        s.committente = q.value(7).toString();
        s.indirizzo = q.value(8).toString();
        s.comune = q.value(9).toString();
        s.provincia = q.value(10).toString();
        s.data = QDate::fromString(q.value(11).toString(), Qt::ISODate);
        for (const QString& d : q.value(12).toString().split(u' ', Qt::SkipEmptyParts))
            s.date << QDate::fromString(d, Qt::ISODate);
        s.ditta = q.value(13).toString();
        s.partitaIva = q.value(14).toString();
        s.tipo = q.value(15).toString();
        s.uso = q.value(16).toString();
        // Splitting "|A|B|" leaves an empty piece at either end, which SkipEmptyParts drops; "||",
        // stored for no sections, gives an empty list.
        s.sezioni = q.value(17).toString().split(u'|', Qt::SkipEmptyParts);
        s.quadri = q.value(18).toInt();
        s.gruppiRelazione = q.value(19).toInt();
        s.fileCollegati = q.value(20).toInt();
        s.norme = q.value(21).toString();
        elenco << s;
    }
    return elenco;
}

// WHERE 1 = 1 lets each filter simply add its AND. Values go in as placeholders, in the order
// their conditions are added; an empty or invalid field of the request adds no condition.
QList<TSchedaDocumento> TArchivio::Cerca(const TRicerca& r)
{
    QString sql = u"SELECT d.percorso, d.dimensione, d.modificato, d.sha256, d.stato, d.messaggi, d.riferimento,"
                  u" d.committente, d.indirizzo, d.comune, d.provincia, d.data, d.date, d.ditta, d.partita_iva,"
                  u" d.tipo, d.uso, d.sezioni, d.quadri, d.gruppi_relazione, d.file_collegati, d.norme"
                  u" FROM documenti d WHERE 1 = 1"_s;
    QVariantList valori;
    const QStringList parole = ParoleRicerca(r.testo);
    if (!parole.isEmpty()) {
        QStringList termini;
        // Words hold only letters and digits: nothing in them is query syntax.
        if (m_db.PostgreSQL()) {
            // Words are matched by their beginning and all are required: "ross via" becomes
            // "ross:* & via:*" here, and in the SQLite branch two quoted prefixes side by side,
            // which fts5 joins with AND.
            for (const QString& p : parole)
                termini << p + u":*"_s;
            sql += u" AND d.ricerca @@ to_tsquery('italian'::regconfig, CAST(? AS TEXT))"_s;
            valori << termini.join(u" & "_s);
        } else {
            for (const QString& p : parole)
                termini << u'"' + p + u"\"*"_s;
            sql += u" AND d.id IN (SELECT rowid FROM documenti_testo WHERE documenti_testo MATCH ?)"_s;
            valori << termini.join(u' ');
        }
    }
    if (r.dal.isValid()) {
        sql += u" AND d.data >= ?"_s;
        valori << Data(r.dal);
    }
    if (r.al.isValid()) {
        sql += u" AND d.data <= ?"_s;
        valori << Data(r.al);
    }
    if (!TestoDiRicerca(r.comune).isEmpty()) {
        // Both sides go through TestoDiRicerca, the column when it is written and the request
        // here, so they are compared in the same folded form.
        sql += u" AND d.comune_chiave LIKE ? ESCAPE '\\'"_s;
        valori << Prefisso(TestoDiRicerca(r.comune));
    }
    if (!r.tipo.isEmpty()) {
        sql += u" AND d.tipo LIKE ? ESCAPE '\\'"_s;
        // The leading % makes this a search anywhere in the text, while the town above must start
        // with what was typed.
        valori << u'%' + Prefisso(r.tipo);
    }
    if (!r.sezione.isEmpty()) {
        sql += u" AND d.sezioni LIKE ? ESCAPE '\\'"_s;
        // Both bars are part of the pattern, so "A" looks for "%|A|%" and finds that whole section
        // name only.
        valori << u"%|"_s + Prefisso(r.sezione + u'|');
    }
    sql += u" ORDER BY d.data DESC, d.percorso LIMIT ?"_s;
    valori << r.limite;
    QSqlQuery q = m_db.Esegui(sql, valori);
    return Schede(q);
}

// Fills only key, path and state, the other fields keep their defaults.
QList<TSchedaDocumento> TArchivio::NonTrovati()
{
    QList<TSchedaDocumento> elenco;
    QSqlQuery q = m_db.Esegui(u"SELECT percorso FROM documenti WHERE stato = ? ORDER BY percorso"_s,
                              {TSchedaDocumento::NonTrovato});
    while (q.next()) {
        TSchedaDocumento s;
        s.chiave = q.value(0).toString();
        s.file = Assoluto(s.chiave);
        s.stato = TSchedaDocumento::NonTrovato;
        elenco << s;
    }
    return elenco;
}

// Deletes for good the entries marked as not found and returns how many they were; the files on
// disk are not touched.
int TArchivio::Pulisci()
{
    m_db.Inizia();
    try {
        // The search texts go first, because they are found through the rows of documenti that the
        // next statement removes.
        if (!m_db.PostgreSQL())
            m_db.Esegui(u"DELETE FROM documenti_testo WHERE rowid IN (SELECT id FROM documenti WHERE stato = ?)"_s,
                        {TSchedaDocumento::NonTrovato});
        QSqlQuery q = m_db.Esegui(u"DELETE FROM documenti WHERE stato = ?"_s, {TSchedaDocumento::NonTrovato});
        // The count is read before finish, which releases the statement ahead of the commit.
        const int n = q.numRowsAffected();
        q.finish();
        m_db.Conferma();
        return n;
    } catch (...) {
        m_db.Annulla();
        throw;
    }
}

// Towns are given as written in the documents, so two spellings of one town appear as two entries.
QStringList TArchivio::Comuni()
{
    QStringList elenco;
    QSqlQuery q = m_db.Esegui(
        u"SELECT DISTINCT comune FROM documenti WHERE comune IS NOT NULL AND stato <> ? ORDER BY comune"_s,
        {TSchedaDocumento::NonTrovato});
    while (q.next())
        elenco << q.value(0).toString();
    return elenco;
}
