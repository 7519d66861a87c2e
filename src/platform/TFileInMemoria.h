#pragma once
// The whole text of a file in writable memory. A big regular file is copied
// by the kernel into sealed memory of the process and mapped copy-on-write,
// instead of being read into the heap: a document with large linked files
// opens without faulting in a private copy of every byte, and another
// program that cuts the file short meanwhile cannot crash the reader. Small
// files are simply read.
#include <QByteArray>
#include <QString>
#include <cstddef>

class TFileInMemoria
{
public:
    // Files at least this big are copied and mapped.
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
