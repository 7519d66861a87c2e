#pragma once
// Keeps an archive current without ever holding up the user: a thread of
// its own at the lowest priority, with its own database connection. Files
// the program opened or saved go first, between two batches of a folder
// scan; the folders are scanned for what changed since the last run.
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <functional>

class TIndicizzatore : public QObject
{
    Q_OBJECT
public:
    TIndicizzatore(QString database, QString radice, QObject* parent = nullptr);
    // The address asked for on the indexer's own thread when it first
    // connects: a password that comes from the desktop keyring (which may
    // be slow to answer, or ask to be unlocked) never holds up the window.
    TIndicizzatore(std::function<QString()> database, QString radice, QObject* parent = nullptr);
    // Stops after the file being read; what was indexed stays.
    ~TIndicizzatore() override;

    void IndicizzaCartelle(const QStringList& cartelle);
    void IndicizzaFile(const QString& percorso);
    // Nothing waiting and nothing being read (tests, the window's status).
    bool Inattivo();

signals:
    // Some entries changed (queued to the thread of this object).
    void Aggiornato();
    // The database could not be opened or written.
    void Errore(const QString& messaggio);

private:
    void Esegui();

    const std::function<QString()> m_database;
    const QString m_radice;
    QThread* m_thread = nullptr;
    QMutex m_mutex;
    QWaitCondition m_attesa;
    QStringList m_file, m_cartelle;
    bool m_fine = false;
    bool m_lavora = false;
};
