/*
 * Spreads cards over several writer threads, each with its own connection and transactions. Accoda
 * fills a bounded queue, Scrivi empties it, and Fine closes it and waits for the last commits. The
 * first failure is kept in m_errore under m_mutex: it stops every writer and is thrown to the
 * caller by the next Accoda or by Fine.
 */
#include "archivio/TScrittoriArchivio.h"

#include "archivio/TFilo.h"
#include "platform/EErrore.h"

TScrittoriArchivio::TScrittoriArchivio(const TDatabaseArchivio& modello, TScrivi scrivi, int connessioni,
                                       int lotto)
    : m_scrivi(std::move(scrivi)), m_lotto(lotto), m_massimo(std::size_t(4 * connessioni))
{
    for (int i = 0; i < connessioni; ++i) {
        // modello is captured by reference and read once the thread runs, so it must still exist
        // then. m_scrivi is called from several threads at once.
        m_fili.push_back(std::make_unique<TFilo>([this, &modello] { Scrivi(modello); }));
        m_fili.back()->start(QThread::InheritPriority);
    }
}

TScrittoriArchivio::~TScrittoriArchivio()
{
    {
        std::lock_guard l(m_mutex);
        m_coda.clear();
    }
    Ferma();
}

void TScrittoriArchivio::Ferma()
{
    {
        std::lock_guard l(m_mutex);
        m_chiusa = true;
    }
    m_pronte.notify_all();
    m_spazio.notify_all();
    for (auto& f : m_fili)
        f->wait();
    // With the list empty, the destructor's call after Fine has nothing left to wait for.
    m_fili.clear();
}

void TScrittoriArchivio::ControllaErrore()
{
    // Reads m_errore without locking: the caller must hold m_mutex.
    if (!m_errore.isEmpty())
        throw EErrore(m_errore);
}

void TScrittoriArchivio::Accoda(TSchedaDocumento scheda)
{
    std::unique_lock l(m_mutex);
    m_spazio.wait(l, [&] { return !m_errore.isEmpty() || m_coda.size() < m_massimo; });
    ControllaErrore();
    m_coda.push_back(std::move(scheda));
    l.unlock();
    m_pronte.notify_one();
}

void TScrittoriArchivio::Fine()
{
    Ferma();
    std::lock_guard l(m_mutex);
    ControllaErrore();
}

void TScrittoriArchivio::Scrivi(const TDatabaseArchivio& modello)
{
    // The model is only read here (its address), never used as a connection.
    std::unique_ptr<TDatabaseArchivio> db;
    int scritte = 0;
    try {
        db = modello.AltraConnessione();
        for (;;) {
            TSchedaDocumento s;
            {
                std::unique_lock l(m_mutex);
                m_pronte.wait(l, [&] { return m_chiusa || !m_errore.isEmpty() || !m_coda.empty(); });
                // Closing alone does not end the loop: queued cards are written first.
                if (!m_errore.isEmpty() || m_coda.empty())
                    break;
                s = std::move(m_coda.front());
                m_coda.pop_front();
            }
            m_spazio.notify_one();
            if (!db->InTransazione())
                db->Inizia();
            m_scrivi(*db, s);
            // With a lotto of 100, 237 cards are committed at 100 and 200, and the last 37 after
            // the loop.
            if (++scritte % m_lotto == 0)
                db->Conferma();
        }
        if (db->InTransazione())
            db->Conferma();
    } catch (const std::exception& e) {
        // Only this connection's cards since its last commit are undone; db is still null if
        // connecting failed.
        if (db && db->InTransazione())
            db->Annulla();
        {
            std::lock_guard l(m_mutex);
            if (m_errore.isEmpty())
                m_errore = QString::fromUtf8(e.what());
        }
        m_spazio.notify_all();
        m_pronte.notify_all();
    }
}
