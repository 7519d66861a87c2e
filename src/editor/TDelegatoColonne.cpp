/*
 * Picks a cell's editor from its column's mode, fills it from the model and hands the result back
 * to setData. The editing steps agree on the widget type: a drop-down or date box made by
 * createEditor is recognised by cast in setEditorData and setModelData, and the rest falls to the
 * base class. On Enter, eventFilter signals the view to store and close the editor, then runs
 * DopoInvio.
 */
#include "editor/TDelegatoColonne.h"

#include "editor/TFiltroRotella.h"
#include "editor/TModelloTabella.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QDateEdit>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

QWidget* TDelegatoColonne::createEditor(QWidget* parent, const QStyleOptionViewItem& opzioni,
                                        const QModelIndex& indice) const
{
    const TColonnaDB& col = m_modello->Colonne().at(indice.column());
    if (col.Modo == TColonnaDB::Scelta || col.Modo == TColonnaDB::Elenco) {
        auto* c = new QComboBox(parent);
        c->setEditable(col.Modo == TColonnaDB::Scelta);
        c->addItems(col.Voci);
        // Without the filter a wheel turn over the editor would change the choice instead of
        // scrolling the grid.
        TFiltroRotella::Installa(c);
        return c;
    }
    if (col.Modo == TColonnaDB::Data) {
        auto* d = new QDateEdit(parent);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
        d->setCalendarPopup(true);
        TFiltroRotella::Installa(d);
        return d;
    }
    return QStyledItemDelegate::createEditor(parent, opzioni, indice);
}

void TDelegatoColonne::setEditorData(QWidget* editor, const QModelIndex& indice) const
{
    const TColonnaDB& col = m_modello->Colonne().at(indice.column());
    const QVariant v = indice.data(Qt::EditRole);
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // Coded columns hold the position in Voci, so 2 selects the third entry; free-text columns
        // take the text as it is, even when the list lacks it.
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

bool TDelegatoColonne::eventFilter(QObject* oggetto, QEvent* evento)
{
    auto* editor = qobject_cast<QWidget*>(oggetto);
    if (editor && (evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::KeyPress)) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // Accepting the override makes Qt deliver the keys to the editor as an ordinary key press.
        if (evento->type() == QEvent::ShortcutOverride && tasto->matches(QKeySequence::SelectAll)) {
            // The editor's own "select all", never the window's Ctrl+A.
            evento->accept();
            return false;
        }
        const bool invio = tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter;
        // Enter on the numeric pad carries KeypadModifier, so that bit is masked out; Enter with
        // Ctrl, Shift or Alt goes to the base class.
        if (evento->type() == QEvent::KeyPress && invio && !(tasto->modifiers() & ~Qt::KeypadModifier)) {
            if (auto* c = qobject_cast<QComboBox*>(editor); c && c->view()->isVisible())
                return false; // Enter chooses from the open list
            // Stored now, not later from the event queue: the grid moves on
            // at once, and the editor is still the view's when it is stored.
            emit commitData(editor);
            // NoHint keeps the view from opening a neighbouring cell itself; the next step is left
            // to DopoInvio.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (DopoInvio)
                DopoInvio();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(oggetto, evento);
}
