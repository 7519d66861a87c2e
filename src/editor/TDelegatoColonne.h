#pragma once
// Editors of grid cells: a free-text drop-down for columns with a choice
// list, a fixed list for coded columns, a date picker for dates.
#include <QStyledItemDelegate>

class TModelloTabella;

class TDelegatoColonne : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TDelegatoColonne(TModelloTabella* modello, QObject* parent) : QStyledItemDelegate(parent), m_modello(modello) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const override;
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modello, const QModelIndex& indice) const override;

private:
    TModelloTabella* m_modello;
};
