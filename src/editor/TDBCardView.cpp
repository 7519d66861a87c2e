/*
 * Shows the records of a data source as a scrolling column of cards, one per model row, with one
 * editor per column. Model signals drive the display: changes in the rows lead to Ricostruisci,
 * changed data to AggiornaRighe and cursor moves to EvidenziaCorrente. Edits travel the other way,
 * from an editor's signal through Scrivi to the model. While AggiornaScheda fills the editors,
 * m_aggiornando keeps their signals from being written back. Editors know their record by row
 * number, which holds because cards are added and dropped at the end of the list.
 */
#include "editor/TDBCardView.h"

#include "app/UMessaggi.h"
#include "editor/TDBDateEdit.h"
#include "editor/TFiltroRotella.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDBCardView::TDBCardView(TDataSource* sorgente, TColonneDB colonne, QWidget* parent)
    : QWidget(parent), m_sorgente(sorgente),
      m_modello(new TModelloTabella(sorgente, std::move(colonne), this)),
      m_navigatore(new TNavigatore(sorgente, this)), m_scorrimento(new QScrollArea(this)),
      m_contenuto(new QWidget), m_lista(new QVBoxLayout(m_contenuto))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_navigatore);
    l->addWidget(m_scorrimento, 1);
    m_scorrimento->setWidgetResizable(true);
    // The scroll area takes ownership of m_contenuto, which was created without a parent.
    m_scorrimento->setWidget(m_contenuto);
    m_vuoto = new QLabel(u"<Nessun dato da visualizzare>"_s, m_contenuto);
    m_vuoto->setAlignment(Qt::AlignHCenter);
    m_vuoto->setEnabled(false);
    m_lista->addWidget(m_vuoto);
    // The stretch takes up the spare height, so a few cards stay at the top instead of spreading
    // out.
    m_lista->addStretch();
    // A new card is stored at once, so that it shows with its defaults, and
    // its first field takes the keyboard.
    m_navigatore->SetDopoInserimento([this] {
        TTabella* t = m_sorgente->DataSet();
        if (t && t->Modificabile())
            t->Post();
        // The row is asked for after Post, once the model has had the chance to add the new card.
        // If no card matches, the focus stays where it is.
        const int r = m_modello->RigaCorrente();
        if (r >= 0 && r < m_schede.size())
            for (QWidget* ed : m_schede[r].editor)
                if (ed->isEnabled() && (ed->focusPolicy() & Qt::TabFocus)) {
                    ed->setFocus(Qt::OtherFocusReason);
                    break;
                }
    });
    // One slot serves all three signals because it compares the number of cards with the number of
    // rows and does not need to know which rows changed.
    connect(m_modello, &QAbstractItemModel::modelReset, this, &TDBCardView::Ricostruisci);
    connect(m_modello, &QAbstractItemModel::rowsInserted, this, &TDBCardView::Ricostruisci);
    connect(m_modello, &QAbstractItemModel::rowsRemoved, this, &TDBCardView::Ricostruisci);
    connect(m_modello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) { AggiornaRighe(a.row(), b.row()); });
    connect(m_modello, &TModelloTabella::CursoreCambiato, this, &TDBCardView::EvidenziaCorrente);
    // Rows already in the model raise no signal, so the first cards are made here.
    Ricostruisci();
}

QWidget* TDBCardView::Editor(int scheda, int colonna) const
{
    if (scheda < 0 || scheda >= m_schede.size())
        return nullptr;
    const auto& e = m_schede[scheda].editor;
    return colonna >= 0 && colonna < e.size() ? e[colonna] : nullptr;
}

void TDBCardView::Ricostruisci()
{
    // Cards are kept by position and only the missing ones made or the extra
    // ones dropped, so that the field being typed in keeps the focus. A
    // dropped card may hold the editor whose signal led here: freed later.
    const int righe = m_modello->rowCount();
    // Taken before the loops, which bring the two counts level.
    const bool nuove = m_schede.size() < righe;
    // Dropping from the end keeps every remaining card's number equal to its position: going from
    // five rows to three removes cards 4 and 3, whichever records were deleted.
    while (m_schede.size() > righe) {
        TScheda s = m_schede.takeLast();
        s.cornice->hide();
        s.cornice->deleteLater();
    }
    while (m_schede.size() < righe) {
        const int r = int(m_schede.size());
        TScheda s;
        s.cornice = new QFrame(m_contenuto);
        s.cornice->setFrameShape(QFrame::StyledPanel);
        // The event filter reads this property to tell which card was touched; the editors below
        // carry the same one.
        s.cornice->setProperty("riga", r);
        s.cornice->installEventFilter(this);
        auto* form = new QFormLayout(s.cornice);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (int c = 0; c < m_modello->columnCount(); ++c) {
            QWidget* ed = CreaEditor(r, c, s.cornice);
            ed->setProperty("riga", r);
            ed->installEventFilter(this);
            s.editor.append(ed);
            form->addRow(m_modello->Colonne()[c].Titolo, ed);
        }
        // Position r puts the card after the earlier cards and before the empty-list label and the
        // stretch, which stay last.
        m_lista->insertWidget(r, s.cornice);
        // Shown now, not from the event queue: Tab and the focus skip
        // hidden fields, and the user may type on at once.
        if (m_contenuto->isVisible())
            s.cornice->show();
        m_schede.append(s);
    }
    if (nuove)
        OrdinaTab();
    m_vuoto->setVisible(righe == 0);
    // All cards are refilled, since a deletion in the middle makes the later cards show different
    // records. With no rows the range is 0 to -1 and nothing happens.
    AggiornaRighe(0, righe - 1);
    EvidenziaCorrente(m_modello->RigaCorrente());
    emit SchedeCambiate();
}

void TDBCardView::OrdinaTab()
{
    // Tab goes through the fields of a card and on to the next card, in the
    // order they show, whenever the cards were made.
    QWidget* prima = nullptr;
    for (const TScheda& s : m_schede)
        for (QWidget* ed : s.editor) {
            if (!(ed->focusPolicy() & Qt::TabFocus))
                continue;
            // Each call links one pair, so two cards with fields A and B give A0, B0, A1, B1.
            // Fields outside the Tab chain are skipped without breaking it.
            if (prima)
                QWidget::setTabOrder(prima, ed);
            prima = ed;
        }
}

// The handlers capture riga and colonna by value, so an editor keeps writing to the same position
// for as long as its card lives.
QWidget* TDBCardView::CreaEditor(int riga, int colonna, QWidget* padre)
{
    const TColonnaDB& col = m_modello->Colonne()[colonna];
    switch (col.Modo) {
    case TColonnaDB::Scelta:
    case TColonnaDB::Elenco: {
        auto* c = new QComboBox(padre);
        c->setFocusPolicy(Qt::StrongFocus);
        TFiltroRotella::Installa(c); // the wheel scrolls the cards
        c->addItems(col.Voci);
        c->setEditable(col.Modo == TColonnaDB::Scelta);
        if (col.Modo == TColonnaDB::Elenco) {
            // Sent when the user picks an entry, not when AggiornaScheda sets the index. The index
            // itself is the value stored.
            connect(c, &QComboBox::activated, this,
                    [this, riga, colonna](int i) { Scrivi(riga, colonna, i); });
        } else {
            // Otherwise pressing Enter would add the typed text to this card's list of choices.
            c->setInsertPolicy(QComboBox::NoInsert);
            connect(c, &QComboBox::textActivated, this,
                    [this, riga, colonna](const QString& s) { Scrivi(riga, colonna, s); });
            // Covers typed text, while textActivated covers a pick from the list. When both report
            // the same value, Scrivi drops the second.
            connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                    [this, riga, colonna, c] { Scrivi(riga, colonna, c->currentText()); });
        }
        return c;
    }
    case TColonnaDB::Casella: {
        auto* b = new QCheckBox(padre);
        connect(b, &QCheckBox::clicked, this, [this, riga, colonna](bool v) { Scrivi(riga, colonna, v); });
        return b;
    }
    case TColonnaDB::Data: {
        // Typed like the date boxes of the pages; an empty box is no date.
        auto* d = new QLineEdit(padre);
        d->setPlaceholderText(u"gg/mm/aaaa"_s);
        d->setMaximumWidth(140);
        // Restricts the characters and the length, not the date itself. It has to accept
        // half-typed text, because QLineEdit withholds editingFinished while its validator is
        // unsatisfied, and ScriviData would then never report the mistake.
        d->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9/.\\- ]{0,10}"_s), d));
        connect(d, &QLineEdit::editingFinished, this,
                [this, riga, colonna, d] { ScriviData(riga, colonna, d); });
        return d;
    }
    case TColonnaDB::Immagine: {
        auto* l = new QLabel(padre);
        // An empty picture takes almost no room; AggiornaScheda raises the height when there is an
        // image.
        l->setMinimumHeight(1);
        return l;
    }
    case TColonnaDB::Testo:
        break;
    }
    auto* e = new QLineEdit(padre);
    e->setReadOnly(col.SoloLettura);
    connect(e, &QLineEdit::editingFinished, this,
            [this, riga, colonna, e] { Scrivi(riga, colonna, e->text()); });
    return e;
}

void TDBCardView::Scrivi(int riga, int colonna, const QVariant& valore)
{
    // The read-only test is needed here as well, since check boxes and combo boxes are not locked
    // when created.
    if (m_aggiornando || m_modello->Colonne()[colonna].SoloLettura)
        return;
    const QModelIndex i = m_modello->index(riga, colonna);
    // Line edits report editingFinished on losing the focus even if nothing was typed; this keeps
    // merely passing through a field from writing to the model.
    if (i.data(Qt::EditRole) == valore)
        return;
    m_modello->setData(i, valore, Qt::EditRole);
}

void TDBCardView::ScriviData(int riga, int colonna, QLineEdit* casella)
{
    if (m_aggiornando)
        return;
    const QString testo = casella->text();
    const QDate d = TDBDateEdit::Interpreta(testo);
    // Blank text clears the date. An accepted date is rewritten in the standard form, whatever
    // form it was typed in.
    if (testo.trimmed().isEmpty() || d.isValid()) {
        // Dates are compared rather than texts, so retyping the stored date in another accepted
        // form writes nothing.
        if (d != m_modello->Valore(riga, colonna).toDate())
            Scrivi(riga, colonna, d);
        casella->setText(TDBDateEdit::Testo(d));
        return;
    }
    // Restored before the message appears: if the box then loses the focus and reports again, it
    // holds the stored date and not the rejected text. The message uses the copy taken above.
    casella->setText(TDBDateEdit::Testo(m_modello->Valore(riga, colonna).toDate()));
    MostraErrore(u"\"%1\" non è una data valida: scriverla come 14/12/2026."_s.arg(testo), this);
}

void TDBCardView::AggiornaRighe(int da, int a)
{
    // The range comes from the model and may reach past the cards that exist, so it is cut to them
    // at both ends.
    for (int r = std::max(da, 0); r <= a && r < m_schede.size(); ++r)
        AggiornaScheda(r);
}

void TDBCardView::AggiornaScheda(int riga)
{
    m_aggiornando = true;
    const auto& colonne = m_modello->Colonne();
    for (int c = 0; c < colonne.size(); ++c) {
        QWidget* w = m_schede[riga].editor[c];
        const QVariant v = m_modello->Valore(riga, c);
        const QString testo = m_modello->index(riga, c).data(Qt::EditRole).toString();
        if (colonne[c].Modo == TColonnaDB::Data) {
            // Tested before the general line edit branch, which would match too and show the
            // model's edit text instead. The cast relies on CreaEditor making a QLineEdit for Data
            // columns.
            static_cast<QLineEdit*>(w)->setText(TDBDateEdit::Testo(v.toDate()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Setting the text moves the caret to the end, so an editor that already shows the
            // right text is left alone while the user types.
            if (e->text() != testo)
                e->setText(testo);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            if (colonne[c].Modo == TColonnaDB::Elenco)
                cb->setCurrentIndex(v.toInt());
            else if (cb->currentText() != testo)
                cb->setEditText(testo);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            b->setChecked(v.toBool());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QPixmap p;
            // Shown whole, fitted into the 150 x 212 of a linked file's picture;
            // the card grows to hold it and the view scrolls.
            if (v.isValid() && p.loadFromData(v.toByteArray())) {
                // A 300 x 300 picture is scaled to 150 x 150; one of 100 x 80 keeps its size.
                l->setPixmap(p.width() > 150 || p.height() > 212
                                 ? p.scaled(150, 212, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : p);
                l->setMinimumHeight(l->pixmap().height());
            } else {
                // Without a readable picture the height must go back too, or the card would keep
                // the space of the previous one.
                l->clear();
                l->setMinimumHeight(1);
            }
        }
    }
    m_aggiornando = false;
}

// A row without a card, such as -1, leaves every frame plain and does not scroll.
void TDBCardView::EvidenziaCorrente(int riga)
{
    for (int r = 0; r < m_schede.size(); ++r)
        m_schede[r].cornice->setFrameShadow(r == riga ? QFrame::Raised : QFrame::Plain);
    if (riga >= 0 && riga < m_schede.size())
        m_scorrimento->ensureWidgetVisible(m_schede[riga].cornice, 0, 0);
}

// Watches the card frames and their editors. It runs before the widget handles the event, so the
// cursor is already on the touched card by then, and the event is passed on rather than consumed.
bool TDBCardView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress ||
        e->type() == QEvent::MouseButtonDblClick) {
        const int riga = o->property("riga").toInt();
        // Moving the cursor may lead to Ricostruisci, but dropped cards are freed later, so the
        // watched object can still be used below.
        if (riga != m_modello->RigaCorrente())
            m_modello->VaiA(riga);
        if (e->type() == QEvent::FocusIn && o->isWidgetType()) {
            // The field Tab reached is brought into sight, once the cards
            // have their places.
            QPointer<QWidget> campo = static_cast<QWidget*>(o);
            // The guarded pointer matters because the card may be deleted before the timer fires.
            QTimer::singleShot(0, this, [this, campo] {
                if (campo && campo->isVisible())
                    m_scorrimento->ensureWidgetVisible(campo, 8, 8);
            });
        }
        if (e->type() == QEvent::MouseButtonDblClick)
            emit DoppioClickScheda(riga);
    }
    return QWidget::eventFilter(o, e);
}
