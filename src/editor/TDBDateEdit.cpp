/*
 * Turns typed text or a calendar choice into a date, writes it to the bound field and shows it as
 * dd/MM/yyyy. Typing passes through Digitato, leaving the box through Finito, and the calendar
 * through setDate; all of them end in Scrivi. Aggiorna goes the other way, from field to box.
 * m_data holds the date last written or read, with DataNulla turned into an invalid date.
 */
#include "editor/TDBDateEdit.h"

#include "app/UIcone.h"
#include "app/UMessaggi.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

TDBDateEdit::TDBDateEdit(QWidget* parent)
    : QLineEdit(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    setPlaceholderText(u"gg/mm/aaaa"_s);
    // Limits characters and length alone. A half-typed date is still acceptable to the validator,
    // so editingFinished is raised and Finito can judge the text.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9/.\\- ]{0,10}"_s), this));
    auto* calendario = addAction(IconaStandard(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendario->setToolTip(u"Calendario"_s);
    connect(calendario, &QAction::triggered, this, &TDBDateEdit::ApriCalendario);
    connect(this, &QLineEdit::textEdited, this, &TDBDateEdit::Digitato);
    connect(this, &QLineEdit::editingFinished, this, &TDBDateEdit::Finito);
}

QDate TDBDateEdit::Interpreta(const QString& testo)
{
    static const QRegularExpression separata(
        u"^\\s*(\\d{1,2})[/.\\- ](\\d{1,2})[/.\\- ](\\d{2}|\\d{4})\\s*$"_s);
    static const QRegularExpression unita(u"^\\s*(\\d{2})(\\d{2})(\\d{2}|\\d{4})\\s*$"_s);
    QRegularExpressionMatch m = separata.match(testo);
    if (!m.hasMatch())
        m = unita.match(testo);
    if (!m.hasMatch())
        return {};
    int anno = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // "26" is 2026, but "98" is 1998: a certified installation may be old.
        anno += 2000;
        // The limit moves with the clock: in 2026 it is 2046, so "46" gives 2046 and "47" gives
        // 1947. Four-digit years are taken as typed.
        if (anno > QDate::currentDate().year() + 20)
            anno -= 100;
    }
    const QDate d(anno, m.captured(2).toInt(), m.captured(1).toInt());
    // QDate refuses days such as 31/02; dates up to and including DataNulla are refused too, since
    // that value stands for empty.
    return d.isValid() && d > DataNulla() ? d : QDate();
}

QString TDBDateEdit::Testo(QDate d)
{
    return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : QString();
}

QDate TDBDateEdit::date() const
{
    return m_data.isValid() ? m_data : DataNulla();
}

void TDBDateEdit::setDate(QDate d)
{
    if (d == DataNulla())
        d = QDate();
    setText(Testo(d));
    Scrivi(d);
}

// Typing 14/12/2026 passes through 14/12/20, itself a whole date: 2020 is written first, then
// replaced at the last digit.
void TDBDateEdit::Digitato(const QString& testo)
{
    // Each whole date is written at once, like the text boxes do, so that a
    // save from the tool bar never misses what was typed.
    if (testo.trimmed().isEmpty())
        Scrivi(QDate());
    else if (const QDate d = Interpreta(testo); d.isValid())
        Scrivi(d);
}

void TDBDateEdit::Finito()
{
    if (m_aggiornando)
        return;
    const QString testo = text();
    if (testo.trimmed().isEmpty() || Interpreta(testo).isValid()) {
        Digitato(testo);
        setText(Testo(m_data)); // the house form, 01/12/2026
        return;
    }
    // Not a date: back to the stored one, and say why.
    m_aggiornando = true;
    Aggiorna();
    m_aggiornando = false;
    MostraErrore(u"\"%1\" non è una data valida: scriverla come 14/12/2026."_s.arg(testo), this);
}

void TDBDateEdit::Scrivi(QDate d)
{
    // Leaving the box unchanged ends here, so it neither writes the field nor raises dateChanged.
    if (d == m_data)
        return;
    const bool scritto = m_legame->Scrivi([&](TCampo c) {
        if (d.isValid())
            c.SetAsDate(d);
        else
            c.Clear();
    });
    if (scritto) {
        m_data = d;
        emit dateChanged(date());
    }
}

void TDBDateEdit::ApriCalendario()
{
    QMenu menu(this);
    auto* calendario = new QCalendarWidget(&menu);
    calendario->setGridVisible(true);
    calendario->setSelectedDate(m_data.isValid() ? m_data : QDate::currentDate());
    auto* voce = new QWidgetAction(&menu);
    voce->setDefaultWidget(calendario);
    menu.addAction(voce);
    connect(calendario, &QCalendarWidget::clicked, &menu, [&](QDate d) {
        setDate(d);
        menu.close();
    });
    connect(calendario, &QCalendarWidget::activated, &menu, [&](QDate d) {
        setDate(d);
        menu.close();
    });
    menu.exec(mapToGlobal(rect().bottomLeft()));
}

void TDBDateEdit::Aggiorna()
{
    const auto campo = m_legame->Campo();
    QDate d = campo ? campo->AsDate() : QDate();
    if (d == DataNulla())
        d = QDate();
    m_data = d;
    // While the user types, a text that already means the field's date is left alone; otherwise
    // "14/12/20" would become "14/12/2020" under the cursor.
    if (text() != Testo(d) && !(hasFocus() && Interpreta(text()) == d && d.isValid()))
        setText(Testo(d));
    setEnabled(m_legame->Sorgente() && m_legame->Sorgente()->Pronto());
}
