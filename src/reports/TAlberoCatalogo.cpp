/*
 * Builds the items of the catalog tree and turns a text item into a drag that carries its Id. The
 * node's state decides how an item behaves: a text can be dragged, while a group shows an expander
 * even before it has children. Enter on an item is passed on as a signal.
 */
#include "reports/TAlberoCatalogo.h"

#include "reports/TSchedeRelazione.h"

#include <QKeyEvent>
#include <QMimeData>

TVoceCatalogo::TVoceCatalogo(const QString& titolo, const TNodoCatalogo& nodo) : Nodo(nodo)
{
    setText(0, titolo);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (nodo.Stato == TNodoCatalogo::Testo) {
        f |= Qt::ItemIsDragEnabled;
        setToolTip(0, titolo);
    } else {
        // Groups open on demand: show that they can.
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    setFlags(f);
}

// Counts the ancestors: a top item is at level 0, its child at level 1.
int TVoceCatalogo::Livello() const
{
    int n = 0;
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++n;
    return n;
}

TAlberoCatalogo::TAlberoCatalogo(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false); // the double click opens the level itself
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible while the cards have the focus.
    QPalette p = palette();
    for (auto ruolo : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, ruolo, p.color(QPalette::Active, ruolo));
    setPalette(p);
}

QStringList TAlberoCatalogo::mimeTypes() const
{
    return {TSchedeRelazione::kMimeTesto};
}

QMimeData* TAlberoCatalogo::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Without data Qt starts no drag, so groups stay put. Voce casts without a check, so the tree
    // may hold only TVoceCatalogo items.
    if (items.size() != 1 || Voce(items[0])->Nodo.Stato != TNodoCatalogo::Testo)
        return nullptr;
    auto* m = new QMimeData;
    m->setData(TSchedeRelazione::kMimeTesto, QByteArray::number(Voce(items[0])->Nodo.Id));
    return m;
}

void TAlberoCatalogo::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentItem()) {
        // The base class is skipped, so that the view does not also act on the key.
        emit Invio();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}
