#pragma once
// The official list of Italian provinces (with metropolitan cities and free
// municipal consortia) and of the abbreviations no longer in use, read from
// "Province.csv" in the program folder.
#include <QHash>
#include <QString>
#include <optional>

class TElencoProvince
{
public:
    struct TProvincia
    {
        QString Sigla;
        QString Nome; // first name of the list
        bool Attuale = true;
        QString SostituitaDa; // abbreviations that took over, for one no longer in use
    };

    TElencoProvince() = default;
    // Reads the list; on failure the list stays empty and Errore() says why.
    bool Carica(const QString& percorso);
    bool CaricaDati(const QByteArray& testo);
    // "Province.csv" of the program folder.
    static QString PercorsoPredefinito();

    bool Vuoto() const { return m_province.isEmpty(); }
    QString Errore() const { return m_errore; }
    int NumeroAttuali() const;

    // Finds an abbreviation or a name, without regard to case, accents,
    // blanks, hyphens, apostrophes or enclosing brackets ("(fi)", "Forli-Cesena").
    std::optional<TProvincia> Cerca(const QString& testo) const;

private:
    static QString Chiave(const QString& testo);
    QList<TProvincia> m_province;
    QHash<QString, int> m_indice;
    QString m_errore;
};
