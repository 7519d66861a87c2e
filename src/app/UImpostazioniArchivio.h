#pragma once
// Where the archive lives for this user: the folders to index, and the
// firm's shared PostgreSQL archive when there is one ("Archivio" section of
// "Preferenze.ini"; the password never goes there: it is kept in the
// desktop keyring where a Secret Service answers, else in a 0600 file of
// the per-user folder).
#include <QString>
#include <QStringList>

struct TImpostazioniArchivio
{
    QStringList cartelle;
    QString host, database, utente; // empty host: no shared archive
    int porta = 5432;
    QString radice; // the shared folder as this computer sees it

    static TImpostazioniArchivio Leggi();
    void Scrivi() const;
    bool Condiviso() const { return !host.isEmpty() && !database.isEmpty(); }
    // The libpq URI of the shared archive, with the kept password.
    QString IndirizzoCondiviso() const;
    static QString FilePassword();
    // The kept password (empty: none, libpq looks in ~/.pgpass). Read from
    // the keyring when it answers; a password still in the file then moves
    // to the keyring and the file goes.
    static QString Password();
    // Keeps the password in the keyring, else in the file; empty removes it
    // from both.
    static void SetPassword(const QString& password);
    // Where the password is kept, for the preferences dialog (empty: none).
    static QString DovePassword();
};
