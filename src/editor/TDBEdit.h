#pragma once
// Single-line edit bound to a text field; every keystroke writes the field.
#include "editor/TControlloDB.h"

#include <QLineEdit>

class TDBEdit : public QLineEdit, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }

private:
    void Aggiorna();
    TLegameCampo* m_legame;
};
