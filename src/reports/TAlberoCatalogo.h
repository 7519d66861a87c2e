#pragma once
// Tree of the report catalog (`TreeView1`). Each item owns the
// TNodoCatalogo it stands for; a text item can be dragged onto the cards.
#include "reports/UNodoCatalogo.h"

#include <QTreeWidget>

class TVoceCatalogo : public QTreeWidgetItem
{
public:
    TVoceCatalogo(const QString& titolo, const TNodoCatalogo& nodo);
    TNodoCatalogo Nodo;
    int Livello() const;
};

class TAlberoCatalogo : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TAlberoCatalogo(QWidget* parent = nullptr);
    static TVoceCatalogo* Voce(QTreeWidgetItem* item) { return static_cast<TVoceCatalogo*>(item); }

signals:
    // Enter on the selected node: the keyboard's double click.
    void Invio();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void keyPressEvent(QKeyEvent* e) override;
};
