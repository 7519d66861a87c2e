#include "editor/UPrintOption.h"

#include "ui_UPrintOption.h"

#include <QGuiApplication>
#include <QScreen>

TFPrintOption::TFPrintOption(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFPrintOption>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Laid out for Tahoma 8 pt, which Linux lacks: the form uses Liberation
    // Sans, whose narrower widths keep every caption inside its 120 pixels.
    setFixedSize(449, 247);
    // Centred on the screen, not on the owner.
    if (const QScreen* schermo = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
}

TFPrintOption::~TFPrintOption() = default;

QList<QCheckBox*> TFPrintOption::Caselle() const
{
    return {ui->cbDittaInstallatrice, ui->cbCommittente, ui->cbComune, ui->cbCCIAA, ui->cbASL,
            ui->cbISPESL,             ui->cbVVFF,        ui->cbARPAT,  ui->cbSUAP,  ui->cbINAIL};
}

QPushButton* TFPrintOption::BottoneStampa() const
{
    return ui->btnStampa;
}

QStringList TFPrintOption::CopieScelte() const
{
    QStringList copie;
    for (const QCheckBox* c : Caselle())
        if (c->isChecked())
            copie << c->text();
    return copie;
}
