#pragma once
// Page of the simplified note of the materials. The form holds the layout;
// the frame attaches the rules.
#include "editor/TSorgenti.h"
#include "ui_UTabSemplificata.h"

#include <QWidget>

class TTabSemplificata : public QWidget
{
    Q_OBJECT
public:
    explicit TTabSemplificata(QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    Ui::TTabSemplificata ui;
};
