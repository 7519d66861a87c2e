#pragma once
// Drop-down list bound to a text field. With free text (the default) the
// list only offers values and the field takes whatever the user types or
// picks; with a fixed list (`elencoFisso`) only the listed values can be
// chosen. The wheel scrolls the page, never the value.
#include "editor/TControlloDB.h"

#include <QComboBox>

class TDBComboBox : public QComboBox, public TControlloDB
{
    Q_OBJECT
    Q_PROPERTY(bool elencoFisso READ ElencoFisso WRITE SetElencoFisso)
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    bool ElencoFisso() const { return !isEditable(); }
    void SetElencoFisso(bool si);
    TLegameCampo& Legame() override { return *m_legame; }

private:
    void Aggiorna();
    void Scrivi(const QString& testo);
    TLegameCampo* m_legame;
    bool m_aggiornando = false;
};
