#pragma once
// The print options dialog: the recipients for whom a labelled copy of the
// declaration is printed. Created for one print and freed afterwards; it has
// no behaviour of its own beyond telling which boxes are checked.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

class QCheckBox;
class QPushButton;
namespace Ui {
class TFPrintOption;
}

class TFPrintOption : public QDialog
{
    Q_OBJECT
public:
    explicit TFPrintOption(QWidget* parent = nullptr);
    ~TFPrintOption() override;

    // The ten boxes in the order in which their copies print.
    QList<QCheckBox*> Caselle() const;
    QPushButton* BottoneStampa() const;
    // Captions of the checked boxes, in print order.
    QStringList CopieScelte() const;

private:
    void AdattaCarattere();

    std::unique_ptr<Ui::TFPrintOption> ui;
};
