#pragma once
// A private-profile (ini) file with the Windows semantics: section and key
// names without regard to case, the caller's default for a missing file,
// section or key, every other line kept on write, the file replaced
// atomically. Each call reads or writes the file afresh, like the Windows
// functions.
#include <QString>

class TFileIni
{
public:
    explicit TFileIni(QString percorso) : m_percorso(std::move(percorso)) {}
    const QString& Percorso() const { return m_percorso; }

    QString LeggiStringa(const QString& sezione, const QString& chiave, const QString& predefinito) const;
    int LeggiIntero(const QString& sezione, const QString& chiave, int predefinito) const;
    // Returns false when the file cannot be written; nothing is changed then.
    bool ScriviStringa(const QString& sezione, const QString& chiave, const QString& valore);
    // As ScriviStringa, but raises EErrore("Unable to write to <path>").
    void ScriviStringaOErrore(const QString& sezione, const QString& chiave, const QString& valore);

private:
    QString m_percorso;
};
