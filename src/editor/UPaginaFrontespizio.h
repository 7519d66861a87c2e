#pragma once
// Page of the cover page. The form holds the layout;
// the frame attaches the rules.
#include "editor/TSorgenti.h"
#include "ui_UPaginaFrontespizio.h"

#include <QWidget>

class TPaginaFrontespizio : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaFrontespizio(QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    Ui::TPaginaFrontespizio ui;
};
