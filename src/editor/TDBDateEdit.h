#pragma once
// Date box bound to a date field, in the Italian form dd/MM/yyyy, with a
// calendar to pick from. The date is typed as text ("14/12/2026",
// "1-12-26", "14122026"): a spin-box date editor takes no typing into an
// empty box and none over a whole selection. A null date shows as an
// empty box; emptying the box clears the field.
#include "editor/TControlloDB.h"

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

class TDBDateEdit : public QLineEdit, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }

    // The shown date; DataNulla() for an empty box.
    QDate date() const;
    // Shows `d` and writes it, as a choice of the user would.
    void setDate(QDate d);
    static QDate DataNulla() { return QDate(1899, 12, 30); }
    // A typed date, or an invalid one when the text is not a whole date.
    static QDate Interpreta(const QString& testo);
    static QString Testo(QDate d);
    // Shows the calendar under the box.
    void ApriCalendario();

signals:
    void dateChanged(QDate data);

private:
    void Aggiorna();
    void Digitato(const QString& testo);
    void Finito();
    void Scrivi(QDate d);
    TLegameCampo* m_legame;
    QDate m_data; // what the box shows; invalid for empty
    bool m_aggiornando = false;
};
