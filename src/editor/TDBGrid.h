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

private:
    void SeguiCursore(int riga);

    TDataSource* m_sorgente;
    TVistaGriglia* m_vista;
    TModelloTabella* m_modello;
    TNavigatore* m_navigatore;
};
