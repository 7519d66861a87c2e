#pragma once
// Page of the declaration of conformity. The form holds the layout;
// the frame attaches the rules.
#include "editor/TSorgenti.h"
#include "ui_UPaginaConformita.h"

#include <QWidget>

class TPaginaConformita : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaConformita(QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    Ui::TPaginaConformita ui;
};
