#include "editor/TPaginaPigra.h"

#include <QVBoxLayout>

TPostoPagina::TPostoPagina(TCrea crea, QWidget* parent) : QWidget(parent), m_crea(std::move(crea))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
}

QWidget* TPostoPagina::Pagina()
{
    if (m_pagina || !m_crea)
        return m_pagina;
    const TCrea crea = std::exchange(m_crea, nullptr);
    m_pagina = crea(this);
    layout()->addWidget(m_pagina);
    MettiInOrdine();
    if (isVisible()) {
        // Laid out before it is painted for the first time.
        layout()->activate();
        m_pagina->show();
    }
    emit Costruita(m_pagina);
    return m_pagina;
}

void TPostoPagina::MettiInOrdine()
{
    // A new widget joins the end of its window's tab order: the page's
    // controls go back to where the place stands, between the pages before
    // and after it, as if it had been built with them.
    QList<QWidget*> controlli;
    for (QWidget* w = m_pagina; w == m_pagina || m_pagina->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            controlli << w;
        if (w->nextInFocusChain() == m_pagina)
            break;
    }
    // Only a widget that takes the focus orders others after itself.
    const Qt::FocusPolicy politica = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget* prima = this;
    for (QWidget* w : controlli) {
        QWidget::setTabOrder(prima, w);
        prima = w;
    }
    setFocusPolicy(politica);
}

void TPostoPagina::showEvent(QShowEvent* evento)
{
    Pagina();
    QWidget::showEvent(evento);
}
