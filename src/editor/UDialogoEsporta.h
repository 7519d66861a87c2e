#pragma once
// The choices of "Esporta pratica...": the folder, the recipient copy (one of
// the ten of the print, "SUAP" first proposed) and whether to sign.
#include <QDialog>
#include <memory>

namespace Ui {
class TFDialogoEsporta;
}

class TFDialogoEsporta : public QDialog
{
    Q_OBJECT
public:
    explicit TFDialogoEsporta(const QString& cartella, QWidget* parent = nullptr);
    ~TFDialogoEsporta() override;

    QString Cartella() const;
    QString Copia() const;
    bool Firma() const;
    void SetCopia(const QString& copia); // one of the ten, else left as it is
    void SetFirma(bool firma);

private:
    std::unique_ptr<Ui::TFDialogoEsporta> ui;
};

class TDati;

// The dialog of "Esporta pratica..." for the document `documento` (its path,
// empty for a new one), with the choices of the last export: the same
// document goes back to its folder, another one gets a folder named after it
// where the user put the last one.
std::unique_ptr<TFDialogoEsporta> DialogoEsportaPer(const QString& documento, QWidget* padre = nullptr);
// Keeps the choices of an accepted dialog for the next export, in
// "Preferenze.ini" (section "Esporta").
void RicordaSceltaEsporta(const TFDialogoEsporta& dialogo, const QString& documento);

// "Esporta pratica...": asks the choices and the key when signing, exports
// the document and tells what was written. `documento` is the document's
// path (empty for a new one), for the proposed folder. Returns whether the
// export was written.
bool EsportaPraticaInterattiva(TDati& dati, const QString& documento, QWidget* padre);
// "Firma PDF...": asks for a name "NAME.pdf", then the key; writes the PDF
// under that name and its signed form "NAME.pdf.p7m" beside it. Returns
// whether the signed file was written.
bool FirmaPdfInterattiva(const QString& pdf, QWidget* padre);
// The same for a PDF held in memory (a tab's last print, the preview's).
bool FirmaPdfInterattiva(const QByteArray& pdf, QWidget* padre);
