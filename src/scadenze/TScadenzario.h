#pragma once
// The due dates of the periodic checks of every installation in the
// archive. What the rules look at is kept by the module "scadenze" beside
// the archive's entries (written with them, see TEstensioneArchivio); the
// checks the user records and the intervals the user chooses live in the
// same database, never in the document files.
#include "archivio/TArchivio.h"
#include "scadenze/URegoleScadenze.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

struct TScadenza
{
    // States as lists and attesta-cli show them.
    static const QString Scaduta;    // "scaduta"
    static const QString InScadenza; // "in scadenza": within the window asked for
    static const QString Prevista;   // "prevista": later

    QString file, chiave;
    QString riferimento, committente, indirizzo, comune, provincia;
    const TRegolaScadenza* regola = nullptr;
    int mesi = 0;
    QDate dichiarazione;  // the latest declaration
    QDate ultimaVerifica; // the last recorded check, invalid when none
    QDate scadenza;
    QString stato;

    QString Verifica() const { return regola ? regola->verifica : QString(); }
    QDate Base() const { return ultimaVerifica > dichiarazione ? ultimaVerifica : dichiarazione; }
};

// One installation with what the rules need: the input of the computation.
struct TImpianto
{
    QString chiave;
    QString riferimento, committente, indirizzo, comune, provincia;
    QDate dichiarazione;
    TFattiImpianto fatti;
    QHash<QString, QDate> eseguite; // check -> last date
    QHash<QString, int> intervalli; // check -> months chosen by the user
};

// The due checks of the installations, earliest first (then by path).
// `finestra`: days from `oggi` within which a check is "in scadenza".
QList<TScadenza> CalcolaScadenze(const QList<TImpianto>& impianti, const QDate& oggi, int finestra = 60);

class TScadenzario
{
public:
    static const TDatabaseArchivio::TModulo& Schema();
    // Adds the module to every archive made after it (done once at start by
    // this library; calling it again does nothing).
    static void Registra();

    explicit TScadenzario(TArchivio& archivio);

    // Entries indexed before the module existed get their facts: their files
    // are read (read-only). How many.
    int Completa(); // also drops the facts of entries the archive no longer has

    QList<TImpianto> Impianti();
    // Every due check; `finestra` as for CalcolaScadenze.
    QList<TScadenza> Scadenze(const QDate& oggi = QDate::currentDate(), int finestra = 60);
    // The checks overdue or due within `giorni`: overdue first, then by date.
    static QList<TScadenza> Entro(const QList<TScadenza>& tutte, const QDate& oggi, int giorni);

    // "Verifica eseguita il ...": records a check done on `data` for the
    // installation of `file` (indexed first when the archive does not know
    // it); its next due date. Raises EErrore with an Italian message when the
    // check does not apply, the date is in the future or the file cannot be
    // read.
    TScadenza RegistraEseguita(const QString& file, const QString& verifica, const QDate& data,
                               const QDate& oggi = QDate::currentDate());
    // The interval chosen for one installation (only for rules that allow it).
    void ImpostaIntervallo(const QString& file, const QString& verifica, int mesi);

private:
    QString ChiaveNota(const QString& file);
    TScadenza Scadenza(const QString& chiave, const QString& verifica, const QDate& oggi);

    TArchivio& m_archivio;
};
