#pragma once
// Page of the declaration of correspondence signed by a professional. The form holds the layout;
// the frame attaches the rules.
#include "editor/TSorgenti.h"
#include "ui_UPaginaRispondenzaPerito.h"

#include <QWidget>

class TPaginaRispondenzaPerito : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaRispondenzaPerito(QWidget* parent = nullptr);
    void Collega(const TSorgenti& sorgenti);

    Ui::TPaginaRispondenzaPerito ui;
};
