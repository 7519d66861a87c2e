/*
 * Shows a small progress window driven by steps that the caller counts. Mostra resets the count
 * and takes the wait cursor, Incrementa advances, and Nascondi hides the window and gives the
 * cursor back. m_cursore tells whether this object holds an override cursor, so each one set is
 * restored once, by Nascondi or by the destructor.
 */
#include "app/UProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFProgress::TFProgress(QObject* proprietario)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window has no parent, so the owner's destruction is followed by signal. With `this` as
    // context the connection ends if the window goes first.
    if (proprietario)
        connect(proprietario, &QObject::destroyed, this, [this] { delete this; });
    setWindowTitle(u"Progress..."_s);
    setFont(QFont(u"Tahoma"_s, 8));
    setFixedSize(355, 59);

    m_label = new QLabel(this);
    QFont carattere(u"MS Sans Serif"_s);
    carattere.setStyleHint(QFont::SansSerif);
    carattere.setPixelSize(16);
    m_label->setFont(carattere);

    m_barra = new QProgressBar(this);
    m_barra->setTextVisible(false);
    m_barra->setFixedWidth(338);
    // LED segments on a lowered bevel.
    m_barra->setStyleSheet(
        u"QProgressBar { border: 1px inset gray; background: white; height: 17px; }"
        "QProgressBar::chunk { background-color: rgb(40, 211, 0); width: 7px; margin: 1px; }"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(m_label);
    layout->addWidget(m_barra);
}

TFProgress::~TFProgress()
{
    // Covers a window destroyed without Nascondi, which would leave the whole program with the
    // wait cursor.
    if (m_cursore)
        QApplication::restoreOverrideCursor();
}

void TFProgress::Mostra(const QString& Titolo, const QString& Messaggio, int Totale)
{
    // Override cursors stack up: a second Mostra that set another would need a second restore.
    if (!m_cursore) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursore = true;
    }
    setWindowTitle(Titolo);
    m_label->setText(Messaggio);
    m_totale = std::max(Totale, 0);
    m_posizione = 0;
    // A range of 0..0 would draw a busy bar; an empty one is meant.
    m_barra->setRange(0, std::max(m_totale, 1));
    m_barra->setValue(0);
    if (QScreen* schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
    show();
    // Taskbar progress: Qt offers no taskbar interface here, so there is none.
}

void TFProgress::Incrementa(int passi)
{
    // The count itself is not limited, only the bar: 12 steps of 10 show a full bar while
    // Posizione() gives 12.
    m_posizione += passi;
    m_barra->setValue(std::clamp(m_posizione, 0, m_barra->maximum()));
    // Paints at once, since a caller busy in its loop may not return to the event loop between
    // steps.
    repaint();
}

void TFProgress::Nascondi()
{
    hide();
    if (m_cursore) {
        QApplication::restoreOverrideCursor();
        m_cursore = false;
    }
}
