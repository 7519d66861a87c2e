#pragma once
// Editors of grid cells: a free-text drop-down for columns with a choice
// list, a fixed list for coded columns, a date picker for dates. Enter in an
// editor stores the cell at once and hands over to the grid (which moves
// down); Ctrl+A in an editor selects its text and never reaches the
// window's shortcuts.
#include <QStyledItemDelegate>

#include <functional>

class TModelloTabella;

class TDelegatoColonne : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TDelegatoColonne(TModelloTabella* modello, QObject* parent) : QStyledItemDelegate(parent), m_modello(modello) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const override;
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modello, const QModelIndex& indice) const override;

    // Run after Enter has stored and closed an editor.
    std::function<void()> DopoInvio;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    TModelloTabella* m_modello;
};
