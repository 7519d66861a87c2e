#pragma once
// Grid bound to a table, with its navigator below, that behaves as a
// spreadsheet: Tab and Shift+Tab walk the cells and keep the keyboard in the
// grid (Ctrl+Tab leaves it), typing in a cell starts editing it, Enter stores
// the cell and moves down, Escape gives the cell (or an empty new row) up.
// Enter or the down arrow on the last row, Tab on its last cell, Insert,
// and typing into an empty grid start a new row at the end. The current row follows the table's cursor and the
// other way round; an empty grid says so.
#include "editor/TColonnaDB.h"
#include "editor/TDataSource.h"

#include <QTableView>

class QTimer;
class TModelloTabella;
class TNavigatore;

class TVistaGriglia : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    int LarghezzaContenuto(int colonna) const { return sizeHintForColumn(colonna); }
    bool Modificando() const { return state() == EditingState; }
    // Stores and closes the open editor, if any.
    void ConfermaEditor();
    // Enter: the cell below, in the column where the last run of Tabs began;
    // on the last row a new row.
    void Invio();
    // Makes the new row at the end (started when there is none) current, in
    // its first cell, and brings it into sight.
    void VaiARigaNuova(int colonna = 0);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori) override;
    void currentChanged(const QModelIndex& attuale, const QModelIndex& precedente) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TModelloTabella* Modello() const;
    int m_colonnaInizio = -1; // where the current run of Tabs began
    bool m_perTab = false;    // the next current change comes from Tab
};

class TDBGrid : public QWidget
{
    Q_OBJECT
public:
    TDBGrid(TDataSource* sorgente, TColonneDB colonne, QWidget* parent = nullptr);
    TVistaGriglia* Vista() const { return m_vista; }
    TModelloTabella* Modello() const { return m_modello; }
    TNavigatore* Navigatore() const { return m_navigatore; }

    // Sizes the columns (all but the last, which fills the rest) to what
    // they hold, within 90 to 480 pixels. Done when rows are loaded into an
    // empty grid, never while the user works, and not at all once the user
    // has set the widths.
    void AdattaColonne();
    // The widths the user sets by hand are kept in the preferences under
    // `nome`, and given back to the grid now and at every start.
    void RicordaLarghezze(const QString& nome);

private:
    void SeguiCursore(int riga);
    void SalvaLarghezze();
    bool m_adattamentoInAttesa = false;
    bool m_adattando = false;      // widths set by the program, not the user
    bool m_larghezzeUtente = false; // the user's own widths are in force
    int m_colonnaPrimaDelReset = 0;
    QString m_nomeLarghezze;
    QTimer* m_salvataggio = nullptr;

    TDataSource* m_sorgente;
    TVistaGriglia* m_vista;
    TModelloTabella* m_modello;
    TNavigatore* m_navigatore;
};
