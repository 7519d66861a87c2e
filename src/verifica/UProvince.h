#pragma once
// The official list of Italian provinces (with metropolitan cities and free
// municipal consortia) and of the abbreviations no longer in use, read from
// "Province.csv" in the program folder, with the towns of Sardinia
// ("ComuniSardegna.csv" beside it), whose new provinces have no official
// abbreviation yet.
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

class TElencoProvince
{
public:
    struct TProvincia
    {
        QString Sigla; // empty: not assigned yet
        QString Nome;  // first name of the list
        bool Attuale = true;
        QString SostituitaDa; // abbreviations (or names) that took over, "|" between them
        QDate Dal;            // in force, or suppressed, from this day; invalid when not given
        QString Regione;      // only where it matters ("Sardegna")
        bool Sarda() const { return Regione == u"Sardegna"; }
    };

    TElencoProvince() = default;
    // Reads the list, and the towns of Sardinia from the same folder; on
    // failure the list stays empty and Errore() says why. Without the towns
    // the list is usable and ErroreComuni() says why.
    bool Carica(const QString& percorso);
    bool CaricaDati(const QByteArray& testo);
    bool CaricaComuniSardi(const QByteArray& testo);
    // "Province.csv" of the program folder.
    static QString PercorsoPredefinito();

    bool Vuoto() const { return m_province.isEmpty(); }
    QString Errore() const { return m_errore; }
    QString ErroreComuni() const { return m_erroreComuni; }
    int NumeroAttuali() const;
    int NumeroComuniSardi() const { return int(m_comuniSardi.size()); }

    // Finds an abbreviation or a name, without regard to case, accents,
    // blanks, hyphens, apostrophes or enclosing brackets ("(fi)", "Forli-Cesena").
    std::optional<TProvincia> Cerca(const QString& testo) const;
    // A town of Sardinia, compared the same way ("Tortoli", "TORTOLI'").
    bool ComuneSardo(const QString& comune) const;
    // What took over a province no longer in use, for a message: "CA,
    // Medio Campidano (sigla non ancora assegnata)".
    QString Successori(const TProvincia& provincia) const;

private:
    static QString Chiave(const QString& testo);
    QList<TProvincia> m_province;
    QHash<QString, int> m_indice;
    QSet<QString> m_comuniSardi;
    QString m_errore;
    QString m_erroreComuni;
};
