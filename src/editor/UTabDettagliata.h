#pragma once
// Page of the detailed note of the materials (article grid below). The form holds the layout;
// the frame attaches the rules.
#include "editor/TSorgenti.h"
#include "ui_UTabDettagliata.h"

#include <QWidget>

class TTabDettagliata : public QWidget
{
    Q_OBJECT
public:
    explicit TTabDettagliata(QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    Ui::TTabDettagliata ui;
};
