#pragma once
// The archive of a firm's documents over one database: which .DTP files
// there are under the chosen folders, what they hold, and the search over
// them. The database keys each file by its path relative to the root folder
// when there is one (a shared folder seen under a different path on each
// computer), else by its absolute path; writes are upserts on that key, so
// several computers can index into one database at once.
//
// Other parts of the program keep their own tables in the same database:
// they bring them up with TDatabaseArchivio::PreparaModulo and may join
// them to "documenti" by its "id" or "percorso".
#include "archivio/TDatabaseArchivio.h"
#include "archivio/TSchedaDocumento.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TRiepilogoIndice
{
    int letti = 0;       // files read (new or changed)
    int nuovi = 0;
    int aggiornati = 0;
    int invariati = 0;   // size and time unchanged, or the same content
    int danneggiati = 0; // among those read
    int nonTrovati = 0;  // newly marked "non trovato"
    qint64 millisecondi = 0;
};

struct TRicerca
{
    QString testo; // every word, as a prefix; empty: every document
    QDate dal, al;
    QString comune;  // without regard to case and accents, as a prefix
    QString tipo;    // a kind of work ("Ampliamento")
    QString sezione; // a section key (TSchedaDocumento::ChiaviSezioni)
    int limite = 1000;
};

// A part of the program that keeps facts of its own about each entry: its
// schema module is brought up with the archive's, and it writes them in the
// same transaction as the entry. Added once, before any archive is made.
struct TEstensioneArchivio
{
    TDatabaseArchivio::TModulo schema;
    std::function<void(TDatabaseArchivio&, const QString& chiave, const TSchedaDocumento&)> scrivi;
};

class TArchivio
{
public:
    static void AggiungiEstensione(TEstensioneArchivio estensione);

    // The archive's own schema module ("archivio").
    static const TDatabaseArchivio::TModulo& Schema();
    // The per-user archive: "archivio.sqlite" in $XDG_DATA_HOME/Quarvo.
    static QString DatabaseLocale();

    // Brings the schema up to date (raises EErrore, see PreparaModulo).
    explicit TArchivio(TDatabaseArchivio& db, QString radice = {});

    TDatabaseArchivio& Database() const { return m_db; }
    QString Radice() const { return m_radice; }
    QString Chiave(const QString& assoluto) const;
    QString Assoluto(const QString& chiave) const;

    // Every .DTP under the folders: files whose size and time are those
    // indexed are not read; files gone from them become "non trovato".
    // `continua` is asked between files; false stops (what is done stays).
    TRiepilogoIndice Indicizza(const QStringList& cartelle, const std::function<bool()>& continua = {});
    // Called by Indicizza between two batches, outside any transaction: the
    // indexer reads there the files the program just opened or saved.
    std::function<void()> TraIFile;

    // One file now (the program saved or opened it); the entry as stored.
    TSchedaDocumento IndicizzaFile(const QString& percorso);
    // Stores an entry read elsewhere (another thread, an open document).
    void Registra(const TSchedaDocumento& scheda);

    // Matches in date order, newest first. Files marked "non trovato" stay
    // in the results until Pulisci.
    QList<TSchedaDocumento> Cerca(const TRicerca& ricerca);
    QList<TSchedaDocumento> NonTrovati();
    // Drops the entries marked "non trovato" (the user confirmed); how many.
    int Pulisci();
    // The distinct towns, for the filter.
    QStringList Comuni();

private:
    struct TNoto
    {
        qint64 dimensione, modificato;
        QString sha256, stato;
    };
    QHash<QString, TNoto> Noti();
    // Into `db`, this archive's connection or another to the same database.
    void Scrivi(TDatabaseArchivio& db, const TSchedaDocumento& s) const;
    QList<TSchedaDocumento> Schede(QSqlQuery& q);

    TDatabaseArchivio& m_db;
    QString m_radice;
};
