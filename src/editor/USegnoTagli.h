#pragma once
// The mark on a grid cell whose text the print will cut: a small red corner
// and a tooltip that says what will not print. The grid keeps its own
// editors; the mark is drawn over the cell as the grid paints it.
#include "editor/TDelegatoColonne.h"

#include <QHash>
#include <memory>

class TCaselleStampa;
class TDBGrid;

class TDelegatoTagli : public TDelegatoColonne
{
    Q_OBJECT
public:
    TDelegatoTagli(TModelloTabella* modello, std::shared_ptr<const TCaselleStampa> caselle, QObject* parent);
    ~TDelegatoTagli() override;

    // What of the cell's text will not print; empty when all of it prints.
    QString Tagliato(const QModelIndex& indice) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& opzioni,
               const QModelIndex& indice) const override;
    bool helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opzioni,
                   const QModelIndex& indice) override;

private:
    TModelloTabella* m_modello;
    std::shared_ptr<const TCaselleStampa> m_caselle;
    mutable QHash<QString, QString> m_memoria; // field and text -> what is cut
};

// Marks the cells of the article grid whose text the detailed material note
// would cut, measured against the boxes of the template in the program folder.
void SegnaTagliArticoli(TDBGrid* griglia);
