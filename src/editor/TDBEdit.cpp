/*
 * Ties a line edit to a field: typing writes it, Aggiorna reads it back and takes the length limit
 * from the field's definition.
 */
#include "editor/TDBEdit.h"

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& testo) { m_legame->Scrivi([&](TCampo c) { c.SetAsString(testo); }); });
}

void TDBEdit::Aggiorna()
{
    const auto def = m_legame->Definizione();
    if (def && def->Tipo == TTipoCampo::String && def->Dimensione > 0)
        setMaxLength(def->Dimensione);
    const auto campo = m_legame->Campo();
    const QString testo = campo ? campo->AsString() : QString();
    // setText moves the cursor to the end, so an equal text is left untouched.
    if (text() != testo)
        setText(testo);
    setEnabled(m_legame->Sorgente() && m_legame->Sorgente()->Pronto());
}
