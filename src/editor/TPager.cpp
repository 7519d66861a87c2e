/*
 * Vetoes page changes after the fact: QTabWidget has already switched when Cambio runs, so a
 * refusal switches back to m_attuale, the last page accepted.
 */
#include "editor/TPager.h"

#include <QKeyEvent>
#include <QTabBar>

using namespace Qt::StringLiterals;

TPager::TPager(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &TPager::Cambio);
}

int TPager::PaginaPerNome(const QString& nome) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == nome)
            return i;
    return -1;
}

void TPager::Cambio(int pagina)
{
    if (m_ripristino)
        return;
    // Leaving a page that was just hidden or removed is never refused.
    const bool pagineEsistenti =
        m_attuale >= 0 && m_attuale < count() && pagina >= 0 && isTabVisible(m_attuale);
    if (pagineEsistenti && m_cambiando && !m_cambiando(pagina)) {
        // setCurrentIndex emits currentChanged at once and re-enters Cambio; the flag makes that
        // inner call return, so the way back is neither asked about nor announced.
        m_ripristino = true;
        setCurrentIndex(m_attuale);
        m_ripristino = false;
        return;
    }
    m_attuale = pagina;
    emit Cambiata(pagina);
}

void TPager::keyPressEvent(QKeyEvent* evento)
{
    const bool avanti = evento->key() == Qt::Key_PageDown;
    if ((avanti || evento->key() == Qt::Key_PageUp) && evento->modifiers() == Qt::ControlModifier) {
        // Hidden pages are stepped over and the ends do not wrap: with page 1 hidden,
        // Ctrl+PageDown goes from 0 to 2.
        for (int i = currentIndex() + (avanti ? 1 : -1); i >= 0 && i < count(); i += avanti ? 1 : -1)
            if (isTabVisible(i)) {
                setCurrentIndex(i);
                break;
            }
        evento->accept();
        return;
    }
    QTabWidget::keyPressEvent(evento);
}
