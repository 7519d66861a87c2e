#pragma once
// Writes index cards into a PostgreSQL archive over several connections at
// once, so that the server analyses the documents' text (to_tsvector and
// the text index) in as many backends. The cards are taken in the order
// they are queued, so each transaction takes its rows in path order, as
// every indexer does: two indexers never wait on each other in a circle.
// Each connection commits every `lotto` cards of its own.
#include "archivio/TDatabaseArchivio.h"
#include "archivio/TSchedaDocumento.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TFilo;

class TScrittoriArchivio
{
public:
    using TScrivi = std::function<void(TDatabaseArchivio&, const TSchedaDocumento&)>;

    // The connections are opened like `modello`'s, each on its own thread.
    TScrittoriArchivio(const TDatabaseArchivio& modello, TScrivi scrivi, int connessioni, int lotto);
    // Cards still queued are dropped; what was written is committed.
    ~TScrittoriArchivio();
    TScrittoriArchivio(const TScrittoriArchivio&) = delete;
    TScrittoriArchivio& operator=(const TScrittoriArchivio&) = delete;

    // Waits while the queue is full. Raises EErrore with a writer's error.
    void Accoda(TSchedaDocumento scheda);
    // Every card written and committed. Raises EErrore with the first error.
    void Fine();

private:
    void Scrivi(const TDatabaseArchivio& modello);
    void Ferma();
    void ControllaErrore();

    const TScrivi m_scrivi;
    const int m_lotto;
    std::vector<std::unique_ptr<TFilo>> m_fili;
    std::mutex m_mutex;
    std::condition_variable m_pronte, m_spazio;
    std::deque<TSchedaDocumento> m_coda;
    std::size_t m_massimo;
    bool m_chiusa = false; // no more cards: commit and end
    QString m_errore;
};
