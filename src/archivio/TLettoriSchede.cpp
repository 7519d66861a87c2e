/*
 * Readers take file indexes from a shared counter and put each card in the slot of its index, so
 * files may finish in any order while Prossima hands them out in list order. m_mutex guards slots
 * and counters; m_letta tells the consumer of a new card, m_spazio tells readers that the window
 * has moved.
 */
#include "archivio/TLettoriSchede.h"

#include "archivio/TFilo.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

TLettoriSchede::TLettoriSchede(QStringList percorsi, int fili)
    : m_percorsi(std::move(percorsi)), m_schede(std::size_t(m_percorsi.size()))
{
    if (fili <= 0)
        fili = std::clamp(QThread::idealThreadCount(), 1, 8);
    // No more readers than files: 3 files on 12 cores give 3 readers and a window of 6. An empty
    // list starts none.
    fili = std::min(fili, int(m_percorsi.size()));
    m_avanti = 2 * fili;
    for (int i = 0; i < fili; ++i) {
        m_fili.push_back(std::make_unique<TFilo>([this] { Leggi(); }));
        m_fili.back()->start(QThread::InheritPriority);
    }
}

TLettoriSchede::~TLettoriSchede()
{
    {
        std::lock_guard l(m_mutex);
        m_fine = true;
    }
    m_spazio.notify_all();
    for (auto& f : m_fili)
        f->wait();
}

void TLettoriSchede::Leggi()
{
    for (;;) {
        int i;
        {
            std::unique_lock l(m_mutex);
            // With 4 readers m_avanti is 8: files 0 to 7 are taken at once, and file 8 waits until
            // the first card is handed out.
            m_spazio.wait(l, [&] { return m_fine || m_daLeggere - m_consegnate < m_avanti; });
            if (m_fine || m_daLeggere >= int(m_percorsi.size()))
                return;
            i = m_daLeggere++;
        }
        // LeggiScheda tells a file's faults in the card; what escapes it
        // (memory run out) must not end the program from this thread.
        TSchedaDocumento s;
        try {
            s = LeggiScheda(m_percorsi[i]);
        } catch (const std::exception& e) {
            s = {};
            s.file = QFileInfo(m_percorsi[i]).absoluteFilePath();
            s.stato = TSchedaDocumento::Danneggiato;
            s.messaggi = {u"Impossibile leggere %1: %2."_s.arg(m_percorsi[i], QString::fromUtf8(e.what()))};
        }
        {
            std::lock_guard l(m_mutex);
            m_schede[std::size_t(i)] = std::move(s);
        }
        m_letta.notify_all();
    }
}

// Call it from one thread and at most Numero() times: the index is not checked against the list.
TSchedaDocumento TLettoriSchede::Prossima()
{
    std::unique_lock l(m_mutex);
    const std::size_t i = std::size_t(m_consegnate);
    m_letta.wait(l, [&] { return m_schede[i].has_value(); });
    TSchedaDocumento s = std::move(*m_schede[i]);
    m_schede[i].reset();
    ++m_consegnate;
    l.unlock();
    m_spazio.notify_all();
    return s;
}
