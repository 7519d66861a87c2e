#pragma once
// Asks for the signing key: a smart card (PKCS#11 module) or a PKCS#12 file,
// and its PIN or password. The key is opened when the user confirms; a
// failure is shown in the dialog, which stays open for another try. The PIN
// field is emptied after every try and the secret is never stored.
#include <QDialog>
#include <memory>

class TFirmatario;
namespace Ui {
class TFDialogoFirma;
}

class TFDialogoFirma : public QDialog
{
    Q_OBJECT
public:
    explicit TFDialogoFirma(QWidget* parent = nullptr);
    ~TFDialogoFirma() override;

    // The opened key after Accepted.
    std::unique_ptr<TFirmatario> PrendiFirmatario();

    // Shows the dialog; null when the user cancels.
    static std::unique_ptr<TFirmatario> ChiediFirmatario(QWidget* padre);

    void accept() override;

private:
    void AggiornaSorgente();
    void Sfoglia(bool modulo);

    std::unique_ptr<Ui::TFDialogoFirma> ui;
    std::unique_ptr<TFirmatario> m_firmatario;
};
