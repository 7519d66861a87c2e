/*
 * Edits, tries and saves the connection to the shared archive. The constructor fills the fields
 * from the saved settings, Prova connects with what is typed and saves nothing, and accept writes
 * the settings and then the password, closing the dialog only if both succeed. The kept password
 * is never put in its field, so an empty field means "leave it as it is", not "no password".
 */
#include "app/UPreferenzeArchivio.h"

#include "app/UImpostazioniArchivio.h"
#include "app/UMessaggi.h"
#include "archivio/TArchivio.h"
#include "ui_UPreferenzeArchivio.h"

#include <QFileDialog>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

TFPreferenzeArchivio::TFPreferenzeArchivio(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFPreferenzeArchivio>())
{
    ui->setupUi(this);
    const TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
    ui->GruppoCondiviso->setChecked(imp.Condiviso());
    ui->Host->setText(imp.host);
    ui->Porta->setValue(imp.porta);
    ui->Database->setText(imp.database);
    ui->Utente->setText(imp.utente);
    ui->Radice->setText(imp.radice);
    if (!TImpostazioniArchivio::Password().isEmpty())
        ui->Password->setPlaceholderText(u"(conservata)"_s);
    ui->DovePassword->setText(TImpostazioniArchivio::DovePassword());
    // accept is virtual, so this connection reaches the override below, which saves before it
    // closes.
    connect(ui->Bottoni, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->Bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->Prova, &QPushButton::clicked, this, &TFPreferenzeArchivio::Prova);
    connect(ui->ScegliRadice, &QToolButton::clicked, this, [this] {
        const QString c = QFileDialog::getExistingDirectory(this, u"Cartella radice"_s, ui->Radice->text());
        if (!c.isEmpty())
            ui->Radice->setText(c);
    });
}

TFPreferenzeArchivio::~TFPreferenzeArchivio() = default;

void TFPreferenzeArchivio::Prova()
{
    // A fresh object, so that a trial leaves the saved settings alone. The root folder is not set
    // in it because TArchivio receives it directly.
    TImpostazioniArchivio imp;
    imp.host = ui->Host->text().trimmed();
    imp.porta = ui->Porta->value();
    imp.database = ui->Database->text().trimmed();
    imp.utente = ui->Utente->text().trimmed();
    QString indirizzo = imp.IndirizzoCondiviso();
    if (indirizzo.isEmpty()) {
        ui->Esito->setText(u"Scrivere host e database."_s);
        return;
    }
    if (!ui->Password->text().isEmpty()) {
        // The typed password is tried without being kept.
        QUrl url(indirizzo);
        QUrlQuery q(url);
        // Any password already in the address goes first, so that the typed one is the only one in
        // the query.
        q.removeAllQueryItems(u"password"_s);
        q.addQueryItem(u"password"_s, ui->Password->text());
        url.setQuery(q);
        indirizzo = url.toString(QUrl::FullyEncoded);
    }
    // The count is part of the trial: a server that accepts the connection but cannot answer the
    // query is reported as a failure too. The text of the exception goes to the result line and
    // the dialog stays open.
    try {
        TDatabaseArchivio db(indirizzo, 3);
        TArchivio archivio(db, ui->Radice->text());
        ui->Esito->setText(u"Connessione riuscita: %1 documenti nell'archivio condiviso."_s.arg(
            db.Valore(u"SELECT COUNT(*) FROM documenti"_s).toLongLong()));
    } catch (const std::exception& e) {
        ui->Esito->setText(QString::fromUtf8(e.what()));
    }
}

void TFPreferenzeArchivio::accept()
{
    // Starting from the saved settings keeps any value this dialog has no field for.
    TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
    const bool condiviso = ui->GruppoCondiviso->isChecked();
    // Unticking the group is recorded as an empty host; the other fields are still passed on as
    // typed.
    imp.host = condiviso ? ui->Host->text().trimmed() : QString();
    imp.porta = ui->Porta->value();
    imp.database = ui->Database->text().trimmed();
    imp.utente = ui->Utente->text().trimmed();
    imp.radice = ui->Radice->text().trimmed();
    // If Scrivi throws, the password is not touched; after any failure the dialog stays open with
    // the typed values.
    const bool ok = EseguiProteggendo(
        [&] {
            imp.Scrivi();
            if (!ui->Password->text().isEmpty())
                TImpostazioniArchivio::SetPassword(ui->Password->text());
        },
        this);
    if (ok)
        QDialog::accept();
}
