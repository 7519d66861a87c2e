/*
 * Marks the grid cells whose text does not fit its box in the print template. Tagliato works out
 * the cut part of a cell and is the one test behind both the painted corner and the tooltip.
 * SegnaTagliArticoli builds the delegate on the boxes of the template and puts it in place of the
 * grid's present one.
 */
#include "editor/USegnoTagli.h"

#include "editor/TDBGrid.h"
#include "editor/TModelloTabella.h"
#include "platform/UCartelle.h"
#include "platform/UUtilita.h"
#include "print/UCaselleStampa.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using namespace Qt::StringLiterals;

TDelegatoTagli::TDelegatoTagli(TModelloTabella* modello, std::shared_ptr<const TCaselleStampa> caselle,
                               QObject* parent)
    : TDelegatoColonne(modello, parent), m_modello(modello), m_caselle(std::move(caselle))
{}

TDelegatoTagli::~TDelegatoTagli() = default;

QString TDelegatoTagli::Tagliato(const QModelIndex& indice) const
{
    const TColonneDB& colonne = m_modello->Colonne();
    if (!m_caselle || indice.column() < 0 || indice.column() >= colonne.size())
        return {};
    const QString& campo = colonne[indice.column()].Campo;
    if (!m_caselle->HaCasella(campo))
        return {};
    const QString testo = indice.data(Qt::EditRole).toString();
    if (testo.isEmpty())
        return {};
    // The separator keeps the two parts of the key apart, so that field "AB" with text "C" and
    // field "A" with text "BC" do not share an entry.
    const QString chiave = campo + u'\x1f' + testo;
    auto it = m_memoria.constFind(chiave);
    if (it == m_memoria.cend()) {
        // Painting asks again for the same cells at each repaint, hence the memory. It is emptied
        // whole once it passes 4096 entries, so that edited texts do not pile up.
        if (m_memoria.size() > 4096)
            m_memoria.clear();
        it = m_memoria.insert(chiave, m_caselle->Tagliato(campo, testo));
    }
    return *it;
}

void TDelegatoTagli::paint(QPainter* painter, const QStyleOptionViewItem& opzioni,
                           const QModelIndex& indice) const
{
    TDelegatoColonne::paint(painter, opzioni, indice);
    if (Tagliato(indice).isEmpty())
        return;
    // A small triangle in the top right corner, as spreadsheets mark a note.
    const QRect r = opzioni.rect;
    // A third of the row height, but at least 6 pixels: a row of 24 gives 8, a row of 12 gives 6.
    const int lato = std::max(6, r.height() / 3);
    QPainterPath angolo;
    angolo.moveTo(r.right() - lato + 1, r.top());
    angolo.lineTo(r.right() + 1, r.top());
    angolo.lineTo(r.right() + 1, r.top() + lato);
    angolo.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(angolo, QColor(0xC6, 0x28, 0x28));
    painter->restore();
}

bool TDelegatoTagli::helpEvent(QHelpEvent* evento, QAbstractItemView* vista,
                               const QStyleOptionViewItem& opzioni, const QModelIndex& indice)
{
    const QString tagliato = Tagliato(indice);
    if (evento->type() != QEvent::ToolTip || tagliato.isEmpty())
        return TDelegatoColonne::helpEvent(evento, vista, opzioni, indice);
    QToolTip::showText(evento->globalPos(),
                       u"Il testo non entra nella casella e in stampa viene tagliato: «%1»"_s.arg(tagliato),
                       vista, opzioni.rect);
    return true;
}

void SegnaTagliArticoli(TDBGrid* griglia)
{
    auto caselle = std::make_shared<const TCaselleStampa>(
        UnisciPercorso(CartellaProgramma(), u"Report/QuarvoAttesta.rtm"_s),
        u"Relazione_Materiali_Dettagliata"_s);
    auto* vecchio = qobject_cast<TDelegatoColonne*>(griglia->Vista()->itemDelegate());
    auto* delegato = new TDelegatoTagli(griglia->Modello(), std::move(caselle), griglia->Vista());
    // DopoInvio is carried over so that what was hooked on the old delegate goes on working. The
    // view does not own its delegate, so the old one is freed here, through the event loop, after
    // the new one has taken its place.
    if (vecchio) {
        delegato->DopoInvio = vecchio->DopoInvio;
        vecchio->deleteLater();
    }
    griglia->Vista()->setItemDelegate(delegato);
}
