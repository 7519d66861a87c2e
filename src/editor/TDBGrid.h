#pragma once
// Grid bound to a table, with its navigator below. The current row follows
// the table's cursor and the other way round; an empty grid says so.
#include "editor/TColonnaDB.h"
#include "editor/TDataSource.h"

#include <QTableView>

class TModelloTabella;
class TNavigatore;

class TVistaGriglia : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    int LarghezzaContenuto(int colonna) const { return sizeHintForColumn(colonna); }

protected:
    void paintEvent(QPaintEvent* e) override;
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
    // they hold, within 90 to 480 pixels.
    void AdattaColonne(bool soloAllarga);

private:
    void SeguiCursore(int riga);
    bool m_adattamentoInAttesa = false;

    TDataSource* m_sorgente;
    TVistaGriglia* m_vista;
    TModelloTabella* m_modello;
    TNavigatore* m_navigatore;
};
