/*
 * Runs one background thread that takes files and folders from two queues and hands them to a
 * TArchivio. Callers add to the queues under m_mutex and wake m_attesa; Esegui sleeps there, takes
 * work out and indexes it with the mutex released, so a caller does not wait for a file to be
 * read. m_fine, under the same mutex, ends the thread, and results come back as signals.
 */
#include "archivio/TIndicizzatore.h"

#include "archivio/TArchivio.h"
#include "archivio/TFilo.h"

#include <QMutexLocker>
#include <memory>

TIndicizzatore::TIndicizzatore(QString database, QString radice, QObject* parent)
    : TIndicizzatore([database] { return database; }, std::move(radice), parent)
{
}

TIndicizzatore::TIndicizzatore(std::function<QString()> database, QString radice, QObject* parent)
    : QObject(parent), m_database(std::move(database)), m_radice(std::move(radice))
{
    m_thread = new TFilo([this] { Esegui(); });
    // Idle: on Linux SCHED_IDLE, which the lower Qt priorities are not; the
    // readers it starts inherit it, so a first index of a big folder takes
    // only the time the user leaves.
    m_thread->start(QThread::IdlePriority);
}

TIndicizzatore::~TIndicizzatore()
{
    {
        QMutexLocker l(&m_mutex);
        m_fine = true;
        m_attesa.wakeAll();
    }
    // The thread uses this object's members, so it must have ended before they are destroyed.
    m_thread->wait();
    delete m_thread;
}

void TIndicizzatore::IndicizzaCartelle(const QStringList& cartelle)
{
    QMutexLocker l(&m_mutex);
    for (const QString& c : cartelle)
        if (!m_cartelle.contains(c))
            m_cartelle << c;
    m_attesa.wakeAll();
}

void TIndicizzatore::IndicizzaFile(const QString& percorso)
{
    QMutexLocker l(&m_mutex);
    // A file leaves the queue before it is read, so one saved again during its reading is queued
    // anew and read once more.
    if (!m_file.contains(percorso))
        m_file << percorso;
    m_attesa.wakeAll();
}

bool TIndicizzatore::Inattivo()
{
    QMutexLocker l(&m_mutex);
    return !m_lavora && m_file.isEmpty() && m_cartelle.isEmpty();
}

void TIndicizzatore::Esegui()
{
    std::unique_ptr<TDatabaseArchivio> db;
    std::unique_ptr<TArchivio> archivio;
    auto fine = [this] {
        QMutexLocker l(&m_mutex);
        return m_fine;
    };
    // The files the program opened or saved, now.
    auto fileInAttesa = [&] {
        for (;;) {
            QString p;
            {
                QMutexLocker l(&m_mutex);
                if (m_file.isEmpty() || m_fine)
                    return;
                p = m_file.takeFirst();
            }
            archivio->IndicizzaFile(p);
            emit Aggiornato();
        }
    };
    for (;;) {
        QStringList cartelle;
        {
            QMutexLocker l(&m_mutex);
            m_lavora = false;
            while (!m_fine && m_file.isEmpty() && m_cartelle.isEmpty())
                m_attesa.wait(&m_mutex);
            if (m_fine)
                return;
            // Raised in the same locked block that empties m_cartelle, so Inattivo cannot see
            // empty queues and no work while folders are still to be scanned.
            m_lavora = true;
            cartelle = m_cartelle;
            m_cartelle.clear();
        }
        try {
            if (!db) {
                db = std::make_unique<TDatabaseArchivio>(m_database());
                archivio = std::make_unique<TArchivio>(*db, m_radice);
                archivio->TraIFile = fileInAttesa;
            }
            fileInAttesa();
            for (const QString& c : cartelle) {
                if (fine())
                    return;
                const TRiepilogoIndice r = archivio->Indicizza({c}, [&] { return !fine(); });
                if (r.letti > 0 || r.nonTrovati > 0)
                    emit Aggiornato();
            }
        } catch (const std::exception& e) {
            emit Errore(QString::fromUtf8(e.what()));
            // The archive refers to *db, so it goes first. With db empty, the next round asks for
            // the address and connects again.
            archivio.reset();
            db.reset();
        }
    }
}
