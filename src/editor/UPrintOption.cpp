#include "editor/UPrintOption.h"

#include "ui_UPrintOption.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

TFPrintOption::TFPrintOption(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFPrintOption>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(449, 247);
    AdattaCarattere();
    // Centred on the screen, not on the owner.
    if (const QScreen* schermo = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
}

TFPrintOption::~TFPrintOption() = default;

void TFPrintOption::AdattaCarattere()
{
    // Laid out for Tahoma 8 pt, which Linux lacks: the form asks for
    // Liberation Sans, and the size drops by half points until every caption
    // fits its 120-pixel box beside the check mark.
    const QCheckBox* campione = ui->cbDittaInstallatrice;
    const int segno = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, campione) +
                      style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, campione) + 2;
    QFont carattere = font();
    for (double punti = carattere.pointSizeF(); punti >= 6.0; punti -= 0.5) {
        carattere.setPointSizeF(punti);
        const QFontMetrics misure(carattere);
        bool entra = true;
        for (const QCheckBox* c : Caselle())
            entra = entra && segno + misure.horizontalAdvance(c->text()) <= c->width();
        if (entra)
            break;
    }
    for (QCheckBox* c : Caselle())
        c->setFont(carattere);
}

QList<QCheckBox*> TFPrintOption::Caselle() const
{
    return {ui->cbDittaInstallatrice,
            ui->cbCommittente,
            ui->cbComune,
            ui->cbCCIAA,
            ui->cbASL,
            ui->cbISPESL,
            ui->cbVVFF,
            ui->cbARPAT,
            ui->cbSUAP,
            ui->cbINAIL};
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
