#pragma once
// Drop-down list with free text, bound to a text field: the list only
// offers values, the field takes whatever the user types or picks.
#include "editor/TControlloDB.h"

#include <QComboBox>

class TDBComboBox : public QComboBox, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }

protected:
    void wheelEvent(QWheelEvent* evento) override;

private:
    void Aggiorna();
    void Scrivi(const QString& testo);
    TLegameCampo* m_legame;
    bool m_aggiornando = false;
};
