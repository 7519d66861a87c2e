#pragma once
// One customer in the whole document: the client typed on the cover goes
// into a new declaration (of conformity or of correspondence), and the
// declaration's client fields keep following the cover for as long as they
// still hold what the cover gave them. Nothing is stored to know that: a
// field follows while its text equals what the cover gave it, so an edit on
// the declaration stops the following for that field, and the rule holds
// the same after the document is saved and opened again (docs/modulo-dati.md).
#include <QHash>
#include <QString>
#include <initializer_list>

class TTabella;

struct TComuneProvincia
{
    QString comune;
    QString sigla; // empty when the text names no province
};

// "Napoli (NA)", "Napoli(na)", "Napoli - NA", "Napoli, NA" and "Napoli NA"
// give Napoli and NA; without brackets the two letters must be capitals,
// so that a town whose name ends in a short word stays whole.
TComuneProvincia SeparaComuneProvincia(const QString& testo);

class TClienteFrontespizio
{
public:
    // Fills the empty client fields of a new declaration record from the cover.
    void CopiaInNuova(TTabella& frontespizio, TTabella& dichiarazione) const;
    // Runs after `campo` of the cover was assigned: each client field of the
    // declarations that still holds what the cover gave it takes the new
    // value. During a bulk copy into the cover (a document being read, its
    // controls disabled) it only takes note of the value.
    void CampoCambiato(TTabella& frontespizio, const QString& campo,
                       std::initializer_list<TTabella*> dichiarazioni);
    // The cover's fields the rule follows.
    static const QStringList& CampiFrontespizio();

private:
    QHash<QString, QString> m_precedente; // cover field -> its value before the last change
};
