/*
 * Carries text both ways between the control and its bound field, with m_aggiornando keeping a
 * refresh from being written back as typing.
 */
#include "editor/TDBMemo.h"

using namespace Qt::StringLiterals;

TDBMemo::TDBMemo(QWidget* parent)
    : QPlainTextEdit(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_aggiornando || isReadOnly())
            return;
        QString testo = toPlainText();
        testo.replace(u'\n', u"\r\n"_s);
        m_legame->Scrivi([&](TCampo c) { c.SetAsString(testo); });
    });
}

void TDBMemo::Aggiorna()
{
    const auto campo = m_legame->Campo();
    QString testo = campo ? campo->AsString() : QString();
    testo.replace(u"\r\n"_s, u"\n"_s);
    // Setting the same text again would throw away the cursor position and the undo history.
    if (toPlainText() != testo) {
        m_aggiornando = true;
        setPlainText(testo);
        m_aggiornando = false;
    }
}
