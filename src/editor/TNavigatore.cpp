/*
 * Builds a row of buttons from a fixed list and runs the matching table operation on a click.
 * Pulsante ties the parts together: its values index kBottoni and m_bottoni and select the case in
 * Esegui. Callbacks let a view step in before an action, after an insertion and before a deletion.
 * AggiornaStato runs on each notification of the source and enables the buttons that apply at that
 * moment.
 */
#include "editor/TNavigatore.h"

#include "app/UIcone.h"
#include "app/UMessaggi.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
struct TDefinizione
{
    const char16_t* suggerimento;
    const char16_t* testo;
    QStyle::StandardPixmap icona;
};
// One entry for each button of Pulsante, in the same order: the constructor reads it by index, so
// a new button needs the same place in both.
const TDefinizione kBottoni[] = {
    {u"Inizio", u"|<", QStyle::SP_MediaSkipBackward},
    {u"Precedente", u"<", QStyle::SP_MediaSeekBackward},
    {u"Prossimo", u">", QStyle::SP_MediaSeekForward},
    {u"Ultimo", u">|", QStyle::SP_MediaSkipForward},
    {u"Aggiungi", u"+", QStyle::SP_FileDialogNewFolder},
    {u"Cancella", u"-", QStyle::SP_TrashIcon},
    {u"Modifica", u"\u270E", QStyle::SP_FileDialogDetailedView},
    {u"Conferma", u"\u2713", QStyle::SP_DialogApplyButton},
    {u"Annulla", u"\u2717", QStyle::SP_DialogCancelButton},
    {u"Aggiorna", u"\u21BB", QStyle::SP_BrowserReload},
};
} // namespace

TNavigatore::TNavigatore(TDataSource* sorgente, QWidget* parent) : QWidget(parent), m_sorgente(sorgente)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    for (int i = 0; i < NumeroPulsanti; ++i) {
        auto* b = new QToolButton(this);
        b->setToolTip(QString::fromUtf16(kBottoni[i].suggerimento));
        b->setAccessibleName(b->toolTip());
        b->setText(QString::fromUtf16(kBottoni[i].testo));
        b->setIcon(IconaStandard(kBottoni[i].icona));
        b->setAutoRaise(true);
        // A click must not take the focus away from the field or cell being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { Esegui(Pulsante(i)); });
        l->addWidget(b);
        m_bottoni[i] = b;
    }
    l->addStretch();
    connect(sorgente, &TDataSource::Cambiato, this, &TNavigatore::AggiornaStato);
    AggiornaStato();
}

void TNavigatore::Esegui(Pulsante p)
{
    if (!m_sorgente || !m_sorgente->Pronto())
        return;
    if (m_primaDiEseguire && m_primaDiEseguire(p))
        return;
    // The callback may have closed the table or switched the source off, so the earlier test no
    // longer counts.
    if (!m_sorgente->Pronto())
        return;
    TTabella* t = m_sorgente->DataSet();
    EseguiProteggendo([&] {
        switch (p) {
        case Inizio: t->First(); break;
        case Precedente: t->Prior(); break;
        case Prossimo: t->Next(); break;
        case Ultimo: t->Last(); break;
        case Aggiungi:
            t->Append();
            if (m_dopoInserimento)
                m_dopoInserimento();
            break;
        case Cancella:
            // A record being inserted is not stored yet, so it is given up without asking.
            if (t->State() == TStato::Insert)
                t->Cancel();
            else if (!t->IsEmpty() && (!m_confermaCancella || m_confermaCancella()))
                t->Delete();
            break;
        case Modifica: t->Edit(); break;
        case Conferma:
            // Esegui can also be called directly, whatever the state of the button, so the edit
            // state is tested here too.
            if (t->Modificabile())
                t->Post();
            break;
        case Annulla:
            if (t->Modificabile())
                t->Cancel();
            break;
        case Aggiorna: t->Refresh(); break;
        case NumeroPulsanti: break;
        }
    }, this);
}

void TNavigatore::AggiornaStato()
{
    const bool pronto = m_sorgente && m_sorgente->Pronto();
    TTabella* t = pronto ? m_sorgente->DataSet() : nullptr;
    const bool vuota = !t || t->IsEmpty();
    const bool modifica = t && t->Modificabile();
    const bool inizio = !t || t->RecNo() <= 0;
    // RecNo counts from 0: with 5 records, 4 is the last and disables Prossimo and Ultimo; with a
    // single record both directions are off.
    const bool fine = !t || t->RecNo() >= t->RecordCount() - 1;
    m_bottoni[Inizio]->setEnabled(pronto && !inizio);
    m_bottoni[Precedente]->setEnabled(pronto && !inizio);
    m_bottoni[Prossimo]->setEnabled(pronto && !fine);
    m_bottoni[Ultimo]->setEnabled(pronto && !fine);
    m_bottoni[Aggiungi]->setEnabled(pronto);
    // The table may still count as empty while its first record is being inserted; `modifica`
    // keeps the button usable to give that record up.
    m_bottoni[Cancella]->setEnabled(pronto && (!vuota || modifica));
    m_bottoni[Modifica]->setEnabled(pronto && !vuota && !modifica);
    m_bottoni[Conferma]->setEnabled(modifica);
    m_bottoni[Annulla]->setEnabled(modifica);
    m_bottoni[Aggiorna]->setEnabled(pronto);
}
