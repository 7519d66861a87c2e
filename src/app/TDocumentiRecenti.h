#pragma once
// The documents the user opened or saved last, newest first, at most ten.
// Kept per user in "DocumentiRecenti.txt" (one full path per line, UTF-8),
// read afresh on every call so that two windows never undo each other's
// entries; a file that cannot be read or written leaves the list as it is.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TDocumentiRecenti
{
public:
    static constexpr int Massimo = 10;

    // The per-user file by default; tests and tools name another.
    explicit TDocumentiRecenti(QString file = FilePredefinito());
    static QString FilePredefinito();

    QStringList Elenco() const;
    // Puts `percorso` first (once), dropping the oldest beyond ten.
    void Aggiungi(const QString& percorso);
    void Rimuovi(const QString& percorso);

private:
    void Scrivi(const QStringList& elenco);
    QString m_file;
};
