#pragma once
// The standards wizard: step one lists the kinds of installation known for
// the use of the building, step two the schematic descriptions of the chosen
// kind; "Fine" joins the standards of the chosen description into `Norme`.
#include "wizard/UQueryNorme.h"

#include <QDialog>
#include <memory>

class QStandardItemModel;
class TTabella;
namespace Ui {
class TFWizardNorme;
}

class TFWizardNorme : public QDialog
{
    Q_OBJECT
public:
    explicit TFWizardNorme(QWidget* parent = nullptr);
    ~TFWizardNorme() override;

    // The catalog that both selections read, the document's own Norme.
    void SetCatalogo(TTabella* norme) { m_norme = norme; }

    QString Uso;   // "INDUSTRIALE", "CIVILE", "COMMERCIO" or "ALTRI USI"
    QString Tipo;  // the kind chosen in step one
    QString Norme; // the result

    void FormShow();
    void DBGrid1DblClick();
    void bAvantiClick();
    void bIndietroClick();
    void AdvOfficePager1Change(int pagina);
    void DBGrid2DblClick();
    void bFineClick();
    void bAnnullaClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void FormCreate();
    void Avanti();
    void Fine();

    std::unique_ptr<Ui::TFWizardNorme> ui;
    TTabella* m_norme = nullptr;
    QStandardItemModel* m_q1;
    QStandardItemModel* m_q2;
    QVector<TRigaNorme> m_righeQ2;
};
