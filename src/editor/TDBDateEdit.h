#pragma once
// Date picker bound to a date field, in the Italian form dd/MM/yyyy. A null
// date shows as an empty box.
#include "editor/TControlloDB.h"

#include <QDateEdit>

class TDBDateEdit : public QDateEdit, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }
    static QDate DataNulla() { return QDate(1899, 12, 30); }

private:
    void Aggiorna();
    TLegameCampo* m_legame;
    bool m_aggiornando = false;
};
