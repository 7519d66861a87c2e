#pragma once
// The whole text of a file in writable memory. A big regular file is read
// into anonymous memory taken in huge pages rather than into the heap, so a
// document with large linked files opens without a page fault every 4 KiB;
// the file itself is never mapped, so another program that cuts it short
// meanwhile cannot crash the reader. Small files are simply read.
#include <QByteArray>
#include <QString>
#include <cstddef>

class TFileInMemoria
{
public:
    // Files at least this big go to their own memory.
    static constexpr std::size_t kSogliaMappa = 8u << 20;

    TFileInMemoria() = default;
    ~TFileInMemoria();
    TFileInMemoria(const TFileInMemoria&) = delete;
    TFileInMemoria& operator=(const TFileInMemoria&) = delete;

    // Reads the file; false, with Errore() saying why, when it cannot.
    bool Leggi(const QString& percorso);
    // The system's error number of a failed Leggi (0 when it has none).
    int CodiceErrore() const { return m_codice; }

    // Writes go to this process's copy only, never to the file.
    char* Dati() { return m_mappa ? static_cast<char*>(m_mappa) : m_testo.data(); }
    std::size_t Dimensione() const { return m_mappa ? m_dimensione : std::size_t(m_testo.size()); }
    QString Errore() const { return m_errore; }

private:
    void Libera();

    QByteArray m_testo;
    void* m_mappa = nullptr;
    std::size_t m_capacita = 0; // length of m_mappa
    std::size_t m_dimensione = 0;
    QString m_errore;
    int m_codice = 0;
};
