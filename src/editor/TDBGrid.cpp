/*
 * Shows a table as a spreadsheet-like grid and keeps its current row and the table's cursor
 * together. TVistaGriglia handles keys and cell moves, asking the model for a new row when a move
 * runs past the end; TDBGrid joins view, model, delegate and navigator and looks after column
 * widths. An open editor is stored before a new row is started or a navigator button acts. Two
 * flags carry state between calls: m_perTab links moveCursor to currentChanged, and m_adattando
 * separates the program's width changes from the user's.
 */
#include "editor/TDBGrid.h"

#include "app/UMessaggi.h"
#include "app/UPreferenze.h"
#include "editor/TDelegatoColonne.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TModelloTabella* TVistaGriglia::Modello() const
{
    return static_cast<TModelloTabella*>(model());
}

void TVistaGriglia::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (model() && model()->rowCount() == 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   u"<Nessun dato da visualizzare>"_s);
    }
}

void TVistaGriglia::ConfermaEditor()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The value must be committed before the editor closes, or the typed text would be lost.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TVistaGriglia::VaiARigaNuova(int colonna)
{
    ConfermaEditor();
    TModelloTabella* m = Modello();
    const int riga = m->AggiungiRiga();
    // AggiungiRiga may give no usable row; the current cell then stays where it was.
    if (riga < 0 || riga >= m->rowCount())
        return;
    const QModelIndex i = m->index(riga, std::clamp(colonna, 0, std::max(m->columnCount() - 1, 0)));
    setCurrentIndex(i);
    scrollTo(i);
    setFocus();
}

void TVistaGriglia::Invio()
{
    ConfermaEditor();
    TModelloTabella* m = Modello();
    const QModelIndex c = currentIndex();
    if (!c.isValid()) {
        if (m->rowCount() > 0)
            setCurrentIndex(m->index(0, 0));
        return;
    }
    // After tabbing from column 2 to column 4, Enter goes to column 2 of the next row. Without a
    // run of Tabs, m_colonnaInizio is -1 and the column stays the same.
    const int colonna = m_colonnaInizio >= 0 ? m_colonnaInizio : c.column();
    if (c.row() + 1 < m->rowCount())
        setCurrentIndex(m->index(c.row() + 1, colonna));
    else if (c.row() != m->RigaNuova()) // an empty new row stays the last
        VaiARigaNuova(colonna);
}

bool TVistaGriglia::event(QEvent* e)
{
    // Ctrl+A selects here; the window's Ctrl+A ("Apri...") must not run.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->matches(QKeySequence::SelectAll)) {
        e->accept();
        return true;
    }
    return QTableView::event(e);
}

void TVistaGriglia::keyPressEvent(QKeyEvent* e)
{
    TModelloTabella* m = Modello();
    const QModelIndex c = currentIndex();
    if (e->matches(QKeySequence::SelectAll)) {
        if (c.isValid())
            selectionModel()->select(c, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        e->accept();
        return;
    }
    // The keypad flag is dropped so that the keypad's Enter and digits count as plain keys. Shift
    // alone still counts as typing, for capitals; Ctrl or Alt does not.
    const Qt::KeyboardModifiers mod = e->modifiers() & ~Qt::KeypadModifier;
    const bool testo = !e->text().isEmpty() && e->text().at(0).isPrint() && !(mod & ~Qt::ShiftModifier);
    if (m->rowCount() == 0 && (testo || e->key() == Qt::Key_F2)) {
        // Typing into an empty grid starts its first row with that key.
        VaiARigaNuova(0);
        if (currentIndex().isValid())
            QTableView::keyPressEvent(e);
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Insert:
        if (mod == Qt::NoModifier) {
            VaiARigaNuova(c.isValid() ? c.column() : 0);
            e->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool avanti = e->key() == Qt::Key_Tab && !(mod & Qt::ShiftModifier);
        if (mod & Qt::ControlModifier) {
            ConfermaEditor();
            // Calls QWidget's version on purpose: with Tab navigation on, the item view's own
            // override would send the Tab back to this handler instead of moving the focus.
            QWidget::focusNextPrevChild(avanti); // Ctrl+Tab leaves the grid
        } else {
            const QModelIndex n = moveCursor(avanti ? MoveNext : MovePrevious, mod);
            if (n.isValid() && n != currentIndex())
                setCurrentIndex(n);
            // moveCursor sets the flag even when the cell doesn't change and currentChanged never
            // runs. Left set, it would make the next mouse click look like a Tab.
            m_perTab = false;
        }
        e->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mod == Qt::NoModifier && state() != EditingState) {
            Invio();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        // Past the last row, as in a spreadsheet: a new row.
        if (mod == Qt::NoModifier && c.row() == m->rowCount() - 1 && (m->RigaNuova() < 0 || c.row() != m->RigaNuova())) {
            VaiARigaNuova(std::max(c.column(), 0));
            e->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (state() != EditingState && c.isValid() && c.row() == m->RigaNuova()) {
            m->LasciaRigaNuova(); // still empty: given up
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

// Qt also calls this when Tab closes an open editor, so wrapping between rows and starting a new
// row work the same while editing.
QModelIndex TVistaGriglia::moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori)
{
    if (azione != MoveNext && azione != MovePrevious)
        return QTableView::moveCursor(azione, modificatori);
    TModelloTabella* m = Modello();
    const int righe = m->rowCount(), colonne = m->columnCount();
    const QModelIndex c = currentIndex();
    if (colonne == 0 || righe == 0)
        return {};
    if (!c.isValid())
        return m->index(0, 0);
    m_perTab = true;
    const int r = c.row(), k = c.column();
    if (azione == MovePrevious) {
        if (k > 0)
            return m->index(r, k - 1);
        return r > 0 ? m->index(r - 1, colonne - 1) : c;
    }
    if (k + 1 < colonne)
        return m->index(r, k + 1);
    if (r + 1 < righe)
        return m->index(r + 1, 0);
    if (r == m->RigaNuova())
        return m->index(r, 0); // an empty new row: round again
    // Past the last cell the list goes on with a new row.
    const int nuova = m->AggiungiRiga();
    // Adding the row can move the table's cursor, and SeguiCursore then changes the current cell,
    // which uses up the flag. It is set again for the move still to come.
    m_perTab = true;
    return nuova >= 0 ? m->index(nuova, 0) : c;
}

// The first Tab of a run records the column it left, and further Tabs keep it. A change by other
// means, such as a click or Enter, ends the run.
void TVistaGriglia::currentChanged(const QModelIndex& attuale, const QModelIndex& precedente)
{
    QTableView::currentChanged(attuale, precedente);
    if (m_perTab) {
        if (m_colonnaInizio < 0 && precedente.isValid())
            m_colonnaInizio = precedente.column();
        m_perTab = false;
    } else {
        m_colonnaInizio = -1;
    }
}

TDBGrid::TDBGrid(TDataSource* sorgente, TColonneDB colonne, QWidget* parent)
    : QWidget(parent), m_salvataggio(new QTimer(this)), m_sorgente(sorgente), m_vista(new TVistaGriglia(this)),
      m_modello(new TModelloTabella(sorgente, colonne, this)), m_navigatore(new TNavigatore(sorgente, this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_vista, 1);
    l->addWidget(m_navigatore);
    // Setting the model gives the view a new selection model, so this must come before the
    // connection to selectionModel() below.
    m_vista->setModel(m_modello);
    auto* delegato = new TDelegatoColonne(m_modello, m_vista);
    delegato->DopoInvio = [this] { m_vista->Invio(); };
    m_vista->setItemDelegate(delegato);
    m_vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_vista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_vista->horizontalHeader()->setStretchLastSection(true);
    m_vista->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    for (int c = 0; c < m_modello->columnCount(); ++c)
        m_vista->setColumnWidth(c, std::max(m_vista->columnWidth(c) + 16, 90));
    m_vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_vista->verticalHeader()->setDefaultSectionSize(m_vista->fontMetrics().height() + 8);
    m_vista->setAlternatingRowColors(true);
    m_vista->setTabKeyNavigation(true);

    // Columns are fitted when a list arrives, never while the user types.
    connect(m_modello, &TModelloTabella::Caricato, this, [this] {
        if (!m_larghezzeUtente)
            AdattaColonne();
    });
    // A reset clears the current cell. Its column is kept here so that SeguiCursore can return to
    // it on the row where the cursor then stands.
    connect(m_modello, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_vista->currentIndex().isValid())
            m_colonnaPrimaDelReset = m_vista->currentIndex().column();
    });
    connect(m_modello, &TModelloTabella::CursoreCambiato, this, &TDBGrid::SeguiCursore);
    // The two directions don't chase each other: when VaiA reports the cursor's move, SeguiCursore
    // finds the view already on that row and does nothing.
    connect(m_vista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& nuovo) {
                if (nuovo.isValid())
                    m_modello->VaiA(nuovo.row());
            });
    // What is being typed is stored before a button acts; a new row shows
    // at the end with the cursor in its first cell, and goes again with
    // "Annulla" or "Cancella" while nothing is written in it.
    m_navigatore->SetPrimaDiEseguire([this](TNavigatore::Pulsante p) {
        m_vista->ConfermaEditor();
        if (p == TNavigatore::Aggiungi) {
            m_vista->VaiARigaNuova(0);
            return true;
        }
        // Asked after ConfermaEditor, so a value just typed into the new row has been stored by
        // the time the row is judged still empty.
        if ((p == TNavigatore::Annulla || p == TNavigatore::Cancella) && m_modello->RigaNuovaSoloMostrata()) {
            m_modello->LasciaRigaNuova();
            return true;
        }
        return false;
    });

    m_salvataggio->setSingleShot(true);
    // Dragging a header raises sectionResized many times; each one restarts the timer, so the
    // widths are saved once, 400 ms after the last change.
    m_salvataggio->setInterval(400);
    connect(m_salvataggio, &QTimer::timeout, this, &TDBGrid::SalvaLarghezze);
    connect(m_vista->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int colonna) {
        // The last column fills the rest: its width follows the window.
        if (m_adattando || m_nomeLarghezze.isEmpty() || colonna >= m_modello->columnCount() - 1)
            return;
        m_larghezzeUtente = true;
        m_salvataggio->start();
    });
}

void TDBGrid::AdattaColonne()
{
    if (m_adattamentoInAttesa)
        return;
    m_adattamentoInAttesa = true;
    // Once per burst of changes (a whole list imported row by row).
    QTimer::singleShot(0, this, [this] {
        m_adattamentoInAttesa = false;
        // Checked again because RicordaLarghezze or a drag may have set the user's widths between
        // the request and this deferred run.
        if (m_larghezzeUtente)
            return;
        m_adattando = true;
        const int ultima = m_modello->columnCount() - 1;
        for (int c = 0; c < ultima; ++c) {
            // Content 60 and header 70 give 82, raised to 90; content 600 gives 612, cut to 480.
            // The next line never narrows a column, so one already 500 wide stays 500.
            const int contenuto = std::clamp(std::max(m_vista->LarghezzaContenuto(c),
                                                      m_vista->horizontalHeader()->sectionSizeHint(c)) + 12,
                                             90, 480);
            m_vista->setColumnWidth(c, std::max(contenuto, m_vista->columnWidth(c)));
        }
        m_adattando = false;
    });
}

void TDBGrid::RicordaLarghezze(const QString& nome)
{
    // The name is stored even when no widths are saved yet: without it, later drags would be
    // neither noticed nor saved.
    m_nomeLarghezze = nome;
    const QList<int> larghezze = LarghezzeColonne(nome);
    if (larghezze.isEmpty())
        return;
    m_adattando = true;
    // The saved list may be longer or shorter than the present columns, so both bounds apply. A
    // saved width of 5 becomes 20.
    for (int c = 0; c < larghezze.size() && c < m_modello->columnCount() - 1; ++c)
        m_vista->setColumnWidth(c, std::clamp(larghezze[c], 20, 2000));
    m_adattando = false;
    m_larghezzeUtente = true;
}

void TDBGrid::SalvaLarghezze()
{
    if (m_nomeLarghezze.isEmpty())
        return;
    QList<int> larghezze;
    for (int c = 0; c < m_modello->columnCount() - 1; ++c)
        larghezze << m_vista->columnWidth(c);
    SetLarghezzeColonne(m_nomeLarghezze, larghezze);
}

void TDBGrid::SeguiCursore(int riga)
{
    // While a cell is being stored the table passes through its post; the
    // view already stands where the user put it.
    if (m_vista->Modificando())
        return;
    const QModelIndex attuale = m_vista->currentIndex();
    // After a reset the current row is -1, which differs from any real row, so the cell is set
    // again in the remembered column.
    if (riga >= 0 && riga < m_modello->rowCount() && attuale.row() != riga)
        m_vista->setCurrentIndex(
            m_modello->index(riga, attuale.isValid() ? attuale.column() : m_colonnaPrimaDelReset));
}
