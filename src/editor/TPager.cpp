#include "editor/TPager.h"

#include <QFontMetrics>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace {
const int kMargineTitolo = 4; // pixels each side of a caption
}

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

void TPager::AdattaTitoli(QFont carattere, int larghezza)
{
    tabBar()->setStyleSheet(u"QTabBar::tab { padding: 3px %1px; }"_s.arg(kMargineTitolo));
    auto serve = [this](const QFont& f) {
        const QFontMetrics m(f);
        int totale = 0;
        for (int i = 0; i < count(); ++i)
            totale += m.horizontalAdvance(tabText(i)) + 2 * kMargineTitolo + 1;
        return totale;
    };
    while (carattere.pointSizeF() > 6.0 && serve(carattere) > larghezza)
        carattere.setPointSizeF(carattere.pointSizeF() - 0.5);
    tabBar()->setFont(carattere);
}

void TPager::Cambio(int pagina)
{
    if (m_ripristino)
        return;
    // Leaving a page that was just hidden or removed is never refused.
    const bool pagineEsistenti =
        m_attuale >= 0 && m_attuale < count() && pagina >= 0 && isTabVisible(m_attuale);
    if (pagineEsistenti && m_cambiando && !m_cambiando(pagina)) {
        m_ripristino = true;
        setCurrentIndex(m_attuale);
        m_ripristino = false;
        return;
    }
    m_attuale = pagina;
    emit Cambiata(pagina);
}
