/*
 * Keeps a combo box and a text field in step. Typing and picking go through Scrivi to the field,
 * and Aggiorna brings the field's text back, with m_aggiornando barring Scrivi meanwhile.
 */
#include "editor/TDBComboBox.h"

#include "editor/TFiltroRotella.h"

#include <QLineEdit>

TDBComboBox::TDBComboBox(QWidget* parent)
    : QComboBox(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The wheel must not change a value the user only scrolls past.
    setFocusPolicy(Qt::StrongFocus);
    TFiltroRotella::Installa(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDBComboBox::Scrivi);
    connect(this, &QComboBox::textActivated, this, &TDBComboBox::Scrivi);
}

void TDBComboBox::SetElencoFisso(bool si)
{
    setEditable(!si);
    // Turning editing on again creates a new line edit, which needs its own connection; if the box
    // was already editable, UniqueConnection prevents a second one.
    if (!si)
        connect(lineEdit(), &QLineEdit::textEdited, this, &TDBComboBox::Scrivi, Qt::UniqueConnection);
}

void TDBComboBox::Scrivi(const QString& testo)
{
    if (!m_aggiornando)
        m_legame->Scrivi([&](TCampo c) { c.SetAsString(testo); });
}

void TDBComboBox::Aggiorna()
{
    const auto campo = m_legame->Campo();
    const QString testo = campo ? campo->AsString() : QString();
    if (currentText() != testo) {
        m_aggiornando = true;
        int i = findText(testo, Qt::MatchExactly);
        if (i < 0 && !isEditable()) {
            // A value stored by an older program stays shown, and kept.
            addItem(testo);
            i = count() - 1;
        }
        // For free text missing from the list, i is -1: no item is current and setEditText shows
        // the text.
        setCurrentIndex(i);
        if (isEditable())
            setEditText(testo);
        m_aggiornando = false;
    }
}
