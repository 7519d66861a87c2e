#pragma once
// Where the archive lives for this user: the folders to index, and the
// firm's shared PostgreSQL archive when there is one ("Archivio" section of
// "Preferenze.ini"; the password never goes there: it is kept in a 0600 file
// of the per-user folder).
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
    // The libpq URI of the shared archive, with the password from its file.
    QString IndirizzoCondiviso() const;
    static QString FilePassword();
    static void SetPassword(const QString& password);
};
