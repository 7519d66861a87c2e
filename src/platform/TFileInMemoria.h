#pragma once
// The whole text of a file in writable memory. A big regular file is mapped
// copy-on-write and read ahead in one go instead of being copied into the
// heap: a document with large linked files opens without first faulting in
// a private copy of every byte. Small files are simply read.
#include <QByteArray>
#include <QString>
#include <cstddef>

class TFileInMemoria
{
public:
    // Files at least this big are mapped.
    static constexpr std::size_t kSogliaMappa = 8u << 20;

    TFileInMemoria() = default;
    ~TFileInMemoria();
    TFileInMemoria(const TFileInMemoria&) = delete;
    TFileInMemoria& operator=(const TFileInMemoria&) = delete;

    // Reads the file; false, with Errore() saying why, when it cannot.
    bool Leggi(const QString& percorso);

    // Writes go to this process's copy only, never to the file.
    char* Dati() { return m_mappa ? static_cast<char*>(m_mappa) : m_testo.data(); }
    std::size_t Dimensione() const { return m_mappa ? m_dimensione : std::size_t(m_testo.size()); }
    QString Errore() const { return m_errore; }

private:
    void Libera();

    QByteArray m_testo;
    void* m_mappa = nullptr;
    std::size_t m_dimensione = 0;
    QString m_errore;
};
