/*
 * Turns a module or certificate file plus a PIN or password into an opened TFirmatario. The
 * constructor restores the last choices from TImpostazioniFirma, and rbCarta alone decides which
 * source is active from then on. accept() opens the key, keeps it in m_firmatario and saves the
 * choices; ChiediFirmatario runs the dialog and hands the key to its caller, who owns it.
 */
#include "editor/UDialogoFirma.h"

#include "firma/TFirmatario.h"
#include "firma/TSegreto.h"
#include "firma/UImpostazioniFirma.h"
#include "platform/EErrore.h"
#include "ui_UDialogoFirma.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFDialogoFirma::TFDialogoFirma(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFDialogoFirma>())
{
    ui->setupUi(this);
    // The way the user signed last comes back, so that signing again is
    // only the PIN or the password.
    const TImpostazioniFirma impostazioni = TImpostazioniFirma::Leggi();
    ui->edModulo->setText(ModuloPkcs11Predefinito());
    ui->edFile->setText(impostazioni.FileCertificato);
    // Set before the toggled signal is connected, so this change reaches no slot; the explicit
    // AggiornaSorgente() call below brings the fields in line.
    if (impostazioni.Metodo == u"File"_s)
        ui->rbFile->setChecked(true);
    if (!impostazioni.UltimoTitolare.isEmpty())
        ui->rbCarta->setToolTip(u"Ultimo certificato usato: %1"_s.arg(impostazioni.UltimoTitolare));
    // One signal is enough, because the source is always read from rbCarta and never from rbFile.
    connect(ui->rbCarta, &QRadioButton::toggled, this, &TFDialogoFirma::AggiornaSorgente);
    connect(ui->btModulo, &QPushButton::clicked, this, [this] { Sfoglia(true); });
    connect(ui->btFile, &QPushButton::clicked, this, [this] { Sfoglia(false); });
    connect(ui->pulsanti, &QDialogButtonBox::accepted, this, &TFDialogoFirma::accept);
    connect(ui->pulsanti, &QDialogButtonBox::rejected, this, &TFDialogoFirma::reject);
    // Enter signs; Alt+F belongs to "File di certificato".
    ui->pulsanti->button(QDialogButtonBox::Ok)->setText(u"Firma"_s);
    ui->pulsanti->button(QDialogButtonBox::Cancel)->setText(u"&Annulla"_s);
    AggiornaSorgente();
    ui->edPin->setFocus();
}

TFDialogoFirma::~TFDialogoFirma() = default;

// Only the fields of the active source are enabled, and the same secret field is relabelled as PIN
// or password.
void TFDialogoFirma::AggiornaSorgente()
{
    const bool carta = ui->rbCarta->isChecked();
    ui->edModulo->setEnabled(carta);
    ui->btModulo->setEnabled(carta);
    ui->edFile->setEnabled(!carta);
    ui->btFile->setEnabled(!carta);
    ui->lblPin->setText(carta ? u"&PIN"_s : u"&Password"_s);
}

void TFDialogoFirma::Sfoglia(bool modulo)
{
    QLineEdit* campo = modulo ? ui->edModulo : ui->edFile;
    const QString filtro = modulo ? u"Moduli PKCS#11 (*.so *.so.*);;Tutti i file (*)"_s
                                  : u"Certificati PKCS#12 (*.p12 *.pfx);;Tutti i file (*)"_s;
    const QString scelto = QFileDialog::getOpenFileName(this, modulo ? u"Modulo PKCS#11"_s : u"Certificato"_s,
                                                        QFileInfo(campo->text()).absolutePath(), filtro);
    // Cancelling the picker gives an empty string and keeps the path already there.
    if (!scelto.isEmpty())
        campo->setText(scelto);
}

void TFDialogoFirma::accept()
{
    QByteArray byte = ui->edPin->text().toUtf8();
    // Emptied before the key is opened, so the field is blank whether the attempt succeeds or
    // fails.
    ui->edPin->clear();
    TSegreto segreto = TSegreto::DaByte(byte);
    try {
        // Reads the current settings and changes only those of the chosen source: signing with a
        // file keeps the remembered module, card certificate and holder.
        TImpostazioniFirma impostazioni = TImpostazioniFirma::Leggi();
        if (ui->rbCarta->isChecked()) {
            // The last argument is the fingerprint saved after the previous card signature, an
            // identifier of the certificate used then.
            m_firmatario = TFirmatario::DaPkcs11(ui->edModulo->text().trimmed(), segreto,
                                                 impostazioni.UltimoCertificato);
            impostazioni.Metodo = u"Carta"_s;
            impostazioni.ModuloPkcs11 = ui->edModulo->text().trimmed();
            impostazioni.UltimoCertificato = m_firmatario->Certificato().Impronta;
            impostazioni.UltimoTitolare = m_firmatario->Certificato().Titolare;
        } else {
            const QString file = ui->edFile->text().trimmed();
            m_firmatario = TFirmatario::DaPkcs12(file, segreto);
            impostazioni.Metodo = u"File"_s;
            // Stored as an absolute path, so that it still points to the file when the program is
            // started from another directory.
            impostazioni.FileCertificato = QFileInfo(file).absoluteFilePath();
        }
        impostazioni.Scrivi(); // a preference only: signing goes on when it cannot be kept
    } catch (const EErrore& e) {
        // Opening the key failed, so the settings were not saved and the dialog is not closed; the
        // focus returns to the emptied secret for another try.
        ui->lblErrore->setText(e.Messaggio());
        ui->edPin->setFocus();
        return;
    }
    QDialog::accept();
}

// Ownership moves out, so a second call returns null.
std::unique_ptr<TFirmatario> TFDialogoFirma::PrendiFirmatario()
{
    return std::move(m_firmatario);
}

std::unique_ptr<TFirmatario> TFDialogoFirma::ChiediFirmatario(QWidget* padre)
{
    TFDialogoFirma dialogo(padre);
    if (dialogo.exec() != QDialog::Accepted)
        return nullptr;
    return dialogo.PrendiFirmatario();
}
