#pragma once
// Page "Tipologie dei materiali": the sub-pager with the detailed note (the
// article grid) and the simplified note.
#include "editor/TSorgenti.h"

#include <QWidget>

class TDBGrid;
class TDataSource;
class TPager;
class TTabDettagliata;
class TTabSemplificata;

class TPaginaMateriali : public QWidget
{
    Q_OBJECT
public:
    TPaginaMateriali(TDataSource* dsArticoliNota, QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    TPager* AdvOfficePager2;
    TTabDettagliata* TabDettagliata;
    TTabSemplificata* TabSemplificata;
    TDBGrid* GrigliaArticoli;
};
