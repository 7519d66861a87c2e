#pragma once
// Check box bound to a boolean field. A click by the user puts the record
// into edit, writes the new state and then raises Click, so that the page
// rules see the field already written.
#include "editor/TControlloDB.h"

#include <QCheckBox>

class TDBCheckBox : public QCheckBox, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }
    // Sets the state and writes the field without raising Click (the rules'
    // own flips).
    void Imposta(bool valore);
    int Tag() const { return property("tag").toInt(); }

signals:
    void Click(TDBCheckBox* sender);

private:
    void Aggiorna();
    TLegameCampo* m_legame;
};
