/*
 * Ties a check box to a boolean field both ways: clicks write the field, Aggiorna brings the
 * field's state back.
 */
#include "editor/TDBCheckBox.h"

TDBCheckBox::TDBCheckBox(QWidget* parent)
    : QCheckBox(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    // clicked comes from the user alone; setChecked doesn't raise it, so Aggiorna and Imposta
    // can't loop back here.
    connect(this, &QCheckBox::clicked, this, [this](bool stato) {
        if (m_legame->Scrivi([&](TCampo c) { c.SetAsBoolean(stato); }))
            emit Click(this);
        else
            Aggiorna();
    });
}

void TDBCheckBox::Imposta(bool valore)
{
    setChecked(valore);
    m_legame->Scrivi([&](TCampo c) { c.SetAsBoolean(valore); });
}

void TDBCheckBox::Aggiorna()
{
    const auto campo = m_legame->Campo();
    const bool stato = campo && campo->AsBoolean();
    if (isChecked() != stato)
        setChecked(stato);
}
