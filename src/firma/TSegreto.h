#pragma once
// A password or PIN held only as long as one signature needs it: never
// copied, never converted to QString, wiped from memory when released.
#include <QByteArray>
#include <QString>

class TSegreto
{
public:
    TSegreto() = default;
    ~TSegreto();
    TSegreto(TSegreto&& altro) noexcept;
    TSegreto& operator=(TSegreto&& altro) noexcept;
    TSegreto(const TSegreto&) = delete;
    TSegreto& operator=(const TSegreto&) = delete;

    // Takes the bytes and wipes the caller's buffer.
    static TSegreto DaByte(QByteArray& byte);
    // The first line of a small file (line end removed). Raises EErrore.
    static TSegreto DaFile(const QString& percorso);

    bool Vuoto() const { return m_byte.isEmpty(); }
    int Lunghezza() const { return int(m_byte.size()); }
    // NUL-terminated.
    const char* Dati() const { return m_byte.constData(); }
    void Cancella();

private:
    QByteArray m_byte;
};
