#pragma once
// Page of the declaration of correspondence signed by the installer's technical manager. The form holds the layout;
// the frame attaches the rules.
#include "editor/TSorgenti.h"
#include "ui_UPaginaRispondenzaIng.h"

#include <QWidget>

class TPaginaRispondenzaIng : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaRispondenzaIng(QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    Ui::TPaginaRispondenzaIng ui;
};
