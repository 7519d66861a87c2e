#pragma once
// Reads document files for the index on several threads and hands their
// cards back one by one in the order given, so that the database is written
// from one thread and in one order while the next files are being read.
// The readers run at the priority of the thread that made them and read a
// few files ahead at most, so memory stays bounded by the largest files.
#include "archivio/TSchedaDocumento.h"

#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TFilo;

class TLettoriSchede
{
public:
    // `fili` 0: one per core, eight at most.
    explicit TLettoriSchede(QStringList percorsi, int fili = 0);
    // Waits for the files being read; the rest are never read.
    ~TLettoriSchede();
    TLettoriSchede(const TLettoriSchede&) = delete;
    TLettoriSchede& operator=(const TLettoriSchede&) = delete;

    int Numero() const { return int(m_percorsi.size()); }
    // The card of the next file in order, once read.
    TSchedaDocumento Prossima();

private:
    void Leggi();

    const QStringList m_percorsi;
    std::vector<std::optional<TSchedaDocumento>> m_schede;
    std::vector<std::unique_ptr<TFilo>> m_fili;
    std::mutex m_mutex;
    std::condition_variable m_letta, m_spazio;
    int m_daLeggere = 0; // next file a reader takes
    int m_consegnate = 0;
    int m_avanti = 0; // files read ahead of the one handed out at most
    bool m_fine = false;
};
