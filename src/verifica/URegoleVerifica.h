#pragma once
// The rules of the document checks, one row each: where they apply, the
// field, the test, the severity and the message. Internal to the checker.
#include "verifica/UVerifica.h"

#include <QDate>
#include <QSet>
#include <QVariant>
#include <span>
#include <vector>

class TTabella;

// The part of the document a rule reads, which also decides when it applies.
enum class TAmbito {
    Frontespizio,     // the cover, always
    Conformita,       // the declaration of conformity, when ticked on the cover
    Rispondenza,      // the declaration of correspondence, either form
    Perito,           // the professional's form only
    Ing,              // the technical manager's form only
    Nota,             // the material note, when it is an attachment of the declaration
    NotaSemplificata, // the simplified note, when it is the one printed
    Articolo,         // every article of the detailed note, when that is printed
    Quadro,           // every switchboard certificate
    Relazioni         // the technical reports ticked on the cover
};

// Field positions found by name, kept over the records of one table.
using TIndiciCampi = std::vector<std::pair<QString, int>>;

// One record as it stands, also while it is edited or inserted.
class TRecordLetto
{
public:
    // `indici` caches the field positions over the records of one table.
    TRecordLetto(TTabella& tabella, int riga, TIndiciCampi* indici = nullptr)
        : m_t(tabella), m_riga(riga), m_indici(indici)
    {}
    QString Testo(const QString& campo) const; // trimmed
    bool Vuoto(const QString& campo) const;    // null or blanks only
    bool Vero(const QString& campo) const;
    QDate Data(const QString& campo) const;
    int Riga() const { return m_riga; }

private:
    QVariant Valore(const QString& campo) const;
    TTabella& m_t;
    int m_riga; // -1: the current record
    TIndiciCampi* m_indici;
};

struct TContesto
{
    TDati& dati;
    const TElencoProvince& province;
    QDate oggi;
    QSet<QString> gruppiConRighe; // report groups that have lines
};

// Both kinds of test return what they found wrong (possibly an empty text),
// or nothing when the rule is met.
using TTestRecord = std::optional<QString> (*)(const TRecordLetto& r, const TContesto& c,
                                               const QString& campo);
// A test of the field's own text; an empty text passes (a missing value is
// another rule's business). These also run while the user types. `comune`
// is the text of the rule's town field (empty for rules without one).
using TTestValore = std::optional<QString> (*)(const QString& valore, const TElencoProvince& province,
                                               const QString& comune);

struct TRegola
{
    TAmbito ambito;
    const char16_t* campo;
    const char16_t* seVero; // the rule applies only while this box is ticked; nullptr: always
    TTestRecord record;     // exactly one of the two tests
    TTestValore valore;
    TGravita gravita;
    const char16_t* messaggio; // "%1" takes what the test found
    const char16_t* comune = nullptr; // the town typed beside a province field
};

std::span<const TRegola> RegoleVerifica();
QString TabellaAmbito(TAmbito ambito);
