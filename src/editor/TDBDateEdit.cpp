#include "editor/TDBDateEdit.h"

using namespace Qt::StringLiterals;

TDBDateEdit::TDBDateEdit(QWidget* parent)
    : QDateEdit(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    setDisplayFormat(u"dd/MM/yyyy"_s);
    setCalendarPopup(true);
    setMinimumDate(DataNulla());
    setSpecialValueText(u" "_s);
    setDate(DataNulla());
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (m_aggiornando)
            return;
        m_legame->Scrivi([&](TCampo c) {
            if (d == DataNulla())
                c.Clear();
            else
                c.SetAsDate(d);
        });
    });
}

void TDBDateEdit::Aggiorna()
{
    const auto campo = m_legame->Campo();
    QDate d = campo ? campo->AsDate() : QDate();
    if (!d.isValid())
        d = DataNulla();
    if (date() != d) {
        m_aggiornando = true;
        setDate(d);
        m_aggiornando = false;
    }
}
