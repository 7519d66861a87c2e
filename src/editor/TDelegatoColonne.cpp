#include "editor/TDelegatoColonne.h"

#include "editor/TModelloTabella.h"

#include <QComboBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

QWidget* TDelegatoColonne::createEditor(QWidget* parent, const QStyleOptionViewItem& opzioni,
                                        const QModelIndex& indice) const
{
    const TColonnaDB& col = m_modello->Colonne().at(indice.column());
    if (col.Modo == TColonnaDB::Scelta || col.Modo == TColonnaDB::Elenco) {
        auto* c = new QComboBox(parent);
        c->setEditable(col.Modo == TColonnaDB::Scelta);
        c->addItems(col.Voci);
        return c;
    }
    if (col.Modo == TColonnaDB::Data) {
        auto* d = new QDateEdit(parent);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
        d->setCalendarPopup(true);
        return d;
    }
    return QStyledItemDelegate::createEditor(parent, opzioni, indice);
}

void TDelegatoColonne::setEditorData(QWidget* editor, const QModelIndex& indice) const
{
    const TColonnaDB& col = m_modello->Colonne().at(indice.column());
    const QVariant v = indice.data(Qt::EditRole);
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        if (col.Modo == TColonnaDB::Elenco)
            c->setCurrentIndex(v.toInt());
        else
            c->setEditText(v.toString());
        return;
    }
    if (auto* d = qobject_cast<QDateEdit*>(editor)) {
        d->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, indice);
}

void TDelegatoColonne::setModelData(QWidget* editor, QAbstractItemModel* modello, const QModelIndex& indice) const
{
    const TColonnaDB& col = m_modello->Colonne().at(indice.column());
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        modello->setData(indice, col.Modo == TColonnaDB::Elenco ? QVariant(c->currentIndex()) : QVariant(c->currentText()));
        return;
    }
    if (auto* d = qobject_cast<QDateEdit*>(editor)) {
        modello->setData(indice, d->date());
        return;
    }
    QStyledItemDelegate::setModelData(editor, modello, indice);
}
