/*
 * Puts a page in a window of its own, with a single-tab pager, and lets OnClose refuse the
 * closing; an accepted close deletes the window.
 */
#include "app/TFinestraFlottante.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TFinestraFlottante::TFinestraFlottante(QWidget* pagina, const QString& titolo, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titolo);
    m_pager = new QTabWidget(this);
    // addTab reparents the page, so it is destroyed with this window unless moved out first.
    m_pager->addTab(pagina, titolo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pager);
}

void TFinestraFlottante::closeEvent(QCloseEvent* evento)
{
    if (OnClose && !OnClose(this))
        evento->ignore();
    else
        evento->accept();
}
