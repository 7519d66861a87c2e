#pragma once
// The preview of a material list read from a file: the rows as they were
// understood, the columns that were not, and the choice to go on.
#include "model/UListaMateriali.h"

#include <QDialog>
#include <memory>

class TTabella;
namespace Ui {
class TFAnteprimaMateriali;
}

class TFAnteprimaMateriali : public QDialog
{
    Q_OBJECT
public:
    TFAnteprimaMateriali(const QString& file, const TListaMateriali& lista, TTabella& articoli,
                         QWidget* parent = nullptr);
    ~TFAnteprimaMateriali() override;

private:
    std::unique_ptr<Ui::TFAnteprimaMateriali> ui;
};
