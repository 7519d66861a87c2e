#pragma once
// A named mutex of the user session: a lock file "<name>.lock" in the
// per-user runtime folder held with flock for the life of the object (or of
// the process), so the kernel releases it when the process ends.
#include <QString>

class TMutexNominato
{
public:
    enum class TEsito { Creato, GiaEsistente, Errore };

    TMutexNominato() = default;
    ~TMutexNominato();
    TMutexNominato(const TMutexNominato&) = delete;
    TMutexNominato& operator=(const TMutexNominato&) = delete;

    // Creates the mutex and takes it. GiaEsistente: another live process
    // holds it. Errore: MessaggioErrore() says why.
    TEsito Crea(const QString& nome);
    const QString& MessaggioErrore() const { return m_errore; }

    // The lock file that stands for the name (unsafe characters replaced).
    static QString FileDelNome(const QString& nome);

private:
    int m_fd = -1;
    QString m_errore;
};
