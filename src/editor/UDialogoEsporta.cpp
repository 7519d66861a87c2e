/*
 * Runs two interactive jobs, exporting a practice and signing a PDF. Each one asks for its
 * choices, then for the key if it signs, does the work under EseguiProteggendo and finally tells
 * the user what was written. The export choices make a round trip through the "Esporta" section of
 * the preferences: RicordaSceltaEsporta writes them and DialogoEsportaPer reads them back for the
 * next dialog. A PDF held in memory is first written to a temporary file and then takes the same
 * path as one on disk. Cancelling at any question returns false.
 */
#include "editor/UDialogoEsporta.h"

#include "app/UMessaggi.h"
#include "app/UPreferenze.h"
#include "editor/UDialogoFirma.h"
#include "firma/TFirmatario.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/TFileIni.h"
#include "platform/UUtilita.h"
#include "print/UEsportaPratica.h"
#include "print/UStampa.h"
#include "ui_UDialogoEsporta.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

TFDialogoEsporta::TFDialogoEsporta(const QString& cartella, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDialogoEsporta>())
{
    ui->setupUi(this);
    // The field shows native separators; Cartella() turns them back, so the rest of the code sees
    // only forward slashes.
    ui->edCartella->setText(QDir::toNativeSeparators(cartella));
    ui->cbCopia->addItems(DestinatariCopie());
    ui->cbCopia->setCurrentText(u"SUAP"_s);
    ui->pulsanti->button(QDialogButtonBox::Ok)->setText(u"&Esporta"_s);
    ui->pulsanti->button(QDialogButtonBox::Cancel)->setText(u"&Annulla"_s);
    // With a blank folder the button does nothing and the dialog stays open, so an accepted dialog
    // has a non-blank Cartella().
    connect(ui->pulsanti, &QDialogButtonBox::accepted, this, [this] {
        if (!ui->edCartella->text().trimmed().isEmpty())
            accept();
    });
    connect(ui->pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->btCartella, &QPushButton::clicked, this, [this] {
        const QString scelta =
            QFileDialog::getExistingDirectory(this, u"Cartella della pratica"_s, ui->edCartella->text());
        // Cancelling the folder picker returns an empty string, which must not erase the folder
        // already chosen.
        if (!scelta.isEmpty())
            ui->edCartella->setText(QDir::toNativeSeparators(scelta));
    });
}

TFDialogoEsporta::~TFDialogoEsporta() = default;

QString TFDialogoEsporta::Cartella() const
{
    return QDir::fromNativeSeparators(ui->edCartella->text().trimmed());
}

QString TFDialogoEsporta::Copia() const
{
    return ui->cbCopia->currentText();
}

bool TFDialogoEsporta::Firma() const
{
    return ui->chkFirma->isChecked();
}

void TFDialogoEsporta::SetCopia(const QString& copia)
{
    // The copy may come from a stored preference that the list does not contain; the current
    // choice then stays.
    if (ui->cbCopia->findText(copia) >= 0)
        ui->cbCopia->setCurrentText(copia);
}

void TFDialogoEsporta::SetFirma(bool firma)
{
    ui->chkFirma->setChecked(firma);
}

namespace {

const QString SezioneEsporta = u"Esporta"_s;

// Where the practice folders go unless the user keeps them elsewhere: beside
// the document, or in the documents folder for a new one.
QString CartellaNaturale(const QString& documento)
{
    if (documento.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documento).absolutePath();
}

// The export replaces the whole folder, so one document's folder is never
// proposed for another: the same document goes back where it went last;
// another one gets a folder of its own, named after it, in the place where
// the user put the last one.
QString CartellaProposta(const QString& documento)
{
    const TFileIni ini(FilePreferenze());
    const QString ultima = ini.LeggiStringa(SezioneEsporta, u"Cartella"_s, QString());
    // A new document has an empty path, so two unsaved documents would look like the same one;
    // they are excluded here and never get the last folder back through this test.
    if (!documento.isEmpty() && !ultima.isEmpty() &&
        ini.LeggiStringa(SezioneEsporta, u"Documento"_s, QString()) == documento)
        return ultima;
    QString madre = ini.LeggiStringa(SezioneEsporta, u"CartellaMadre"_s, QString());
    // An empty CartellaMadre stands for the natural place, as RicordaSceltaEsporta writes it. A
    // remembered folder that has since been removed is treated the same way.
    if (madre.isEmpty() || !QFileInfo(madre).isDir())
        madre = CartellaNaturale(documento);
    // Only the last suffix is dropped: "/lavori/Villa.2.dat" proposes "/lavori/Villa.2 - pratica".
    // An unsaved document proposes "Pratica".
    const QString nome =
        documento.isEmpty() ? u"Pratica"_s : QFileInfo(documento).completeBaseName() + u" - pratica"_s;
    return QDir(madre).filePath(nome);
}

} // namespace

void RicordaSceltaEsporta(const TFDialogoEsporta& dialogo, const QString& documento)
{
    TFileIni ini(FilePreferenze());
    const QString cartella = QFileInfo(dialogo.Cartella()).absoluteFilePath();
    const QString madre = QFileInfo(cartella).absolutePath();
    // Example: for "/lavori/a.dat", exporting to "/lavori/a - pratica" has the natural parent, so
    // an empty string is stored and the next document is again proposed beside itself. Exporting
    // to "/pratiche/a" stores "/pratiche", which then serves other documents too. Both sides are
    // cleaned so that different spellings of one path compare equal.
    const bool altrove =
        QDir::cleanPath(madre) != QDir::cleanPath(QFileInfo(CartellaNaturale(documento)).absoluteFilePath());
    // A preference only: an export goes on when it cannot be kept.
    ini.ScriviStringa(SezioneEsporta, u"Cartella"_s, cartella);
    // Stored exactly as given, because CartellaProposta compares it as plain text with the path it
    // receives.
    ini.ScriviStringa(SezioneEsporta, u"Documento"_s, documento);
    ini.ScriviStringa(SezioneEsporta, u"CartellaMadre"_s, altrove ? madre : QString());
    ini.ScriviStringa(SezioneEsporta, u"Copia"_s, dialogo.Copia());
    ini.ScriviStringa(SezioneEsporta, u"Firma"_s, dialogo.Firma() ? u"S"_s : u"N"_s);
}

std::unique_ptr<TFDialogoEsporta> DialogoEsportaPer(const QString& documento, QWidget* padre)
{
    auto dialogo = std::make_unique<TFDialogoEsporta>(CartellaProposta(documento), padre);
    const TFileIni ini(FilePreferenze());
    dialogo->SetCopia(ini.LeggiStringa(SezioneEsporta, u"Copia"_s, u"SUAP"_s));
    // Only "S" turns signing on; a missing or different value leaves it off.
    dialogo->SetFirma(ini.LeggiStringa(SezioneEsporta, u"Firma"_s, u"N"_s) == u"S"_s);
    return dialogo;
}

bool EsportaPraticaInterattiva(TDati& dati, const QString& documento, QWidget* padre)
{
    const std::unique_ptr<TFDialogoEsporta> scelta = DialogoEsportaPer(documento, padre);
    TFDialogoEsporta& dialogo = *scelta;
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // Saved before the key is asked and the export runs, so the choices come back even if either
    // of them is cancelled or fails.
    RicordaSceltaEsporta(dialogo, documento);
    TOpzioniEsportazione opzioni;
    opzioni.Cartella = dialogo.Cartella();
    opzioni.Copia = dialogo.Copia();
    // Declared outside the block because opzioni.Firma captures it by reference: the key must live
    // until the export ends. It also stays null when signing was not chosen, which the final
    // message tests.
    std::unique_ptr<TFirmatario> firmatario;
    if (dialogo.Firma()) {
        firmatario = TFDialogoFirma::ChiediFirmatario(padre);
        if (!firmatario)
            return false;
        opzioni.Firma = [&](const QByteArray& contenuto) { return firmatario->Firma(contenuto); };
    }
    // Lives outside the protected call, which returns only success or failure; the lambda leaves
    // the result here for the message.
    TEsitoEsportazione esito;
    const bool ok = EseguiProteggendo(
        [&] {
            esito = EsportaPratica(dati, opzioni, [padre](const QString& t) { MostraMessaggio(t, padre); });
        },
        padre);
    if (!ok)
        return false;
    QString testo = u"La pratica è stata esportata in \"%1\": %2 file e indice.txt."_s
                        .arg(QDir::toNativeSeparators(opzioni.Cartella))
                        .arg(esito.File.size());
    if (firmatario)
        testo += u"\nOgni file è firmato da %1."_s.arg(firmatario->Certificato().Titolare);
    for (const QString& avviso : std::as_const(esito.Avvisi))
        testo += u"\n\n"_s + avviso;
    MostraMessaggio(testo, padre);
    return true;
}

bool FirmaPdfInterattiva(const QString& pdf, QWidget* padre)
{
    // Covers both a document not printed yet and a printed file that has disappeared since.
    if (pdf.isEmpty() || !QFileInfo::exists(pdf)) {
        MostraMessaggio(u"Non c'è ancora un documento stampato da firmare: stampare prima il documento."_s,
                        padre);
        return false;
    }
    const QString proposto = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(u"Dichiarazione di conformita.pdf"_s);
    QString nome = QFileDialog::getSaveFileName(padre, u"Firma PDF"_s, proposto,
                                                u"Documento PDF (*.pdf);;Tutti i file (*)"_s);
    if (nome.isEmpty())
        return false;
    // Brings whatever was typed to one PDF name: "Casa.pdf.p7m" and "Casa" both become "Casa.pdf",
    // and "Casa.PDF" is kept. The signed file is then "Casa.pdf.p7m".
    if (nome.endsWith(u".p7m"_s, Qt::CaseInsensitive))
        nome.chop(4);
    if (!nome.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        nome += u".pdf"_s;
    const QString firmato = nome + u".p7m"_s;
    // The key is asked after the name, so giving up on the name costs no PIN.
    const std::unique_ptr<TFirmatario> firmatario = TFDialogoFirma::ChiediFirmatario(padre);
    if (!firmatario)
        return false;
    // The signed file beside the PDF under the chosen name.
    const bool ok = EseguiProteggendo(
        [&] {
            // Signing comes first: if it fails, an existing PDF under the chosen name has not been
            // removed yet.
            firmatario->FirmaFile(pdf, firmato);
            // When the chosen name is the source itself there is nothing to copy, and the removal
            // below would delete the PDF being signed.
            if (QFileInfo(nome).absoluteFilePath() != QFileInfo(pdf).absoluteFilePath()) {
                // QFile::copy refuses to overwrite, so an older file has to go first.
                QFile::remove(nome);
                if (!QFile::copy(pdf, nome))
                    throw EErrore(
                        u"Impossibile scrivere il file \"%1\"."_s.arg(QDir::toNativeSeparators(nome)));
            }
        },
        padre);
    if (!ok)
        return false;
    MostraMessaggio(u"Il documento firmato da %1 è stato scritto in \"%2\"."_s.arg(
                        firmatario->Certificato().Titolare, QDir::toNativeSeparators(firmato)),
                    padre);
    return true;
}

bool FirmaPdfInterattiva(const QByteArray& pdf, QWidget* padre)
{
    // Passing an empty path lets the other overload show its "nothing printed yet" message, so the
    // wording exists once.
    if (pdf.isEmpty())
        return FirmaPdfInterattiva(QString(), padre);
    const QString copia = FileTemporaneo(u".pdf"_s);
    // Removes the temporary file and its companion from PrenotazioneDi on each way out, exceptions
    // included. It is declared before the QFile, so it is destroyed after it, when the file is
    // already closed.
    struct TPulizia
    {
        QString f;
        ~TPulizia() { QFile::remove(f), QFile::remove(PrenotazioneDi(f)); }
    } pulizia{copia};
    QFile f(copia);
    // The flush makes a full disk show up here, before the key is asked. This error goes to the
    // caller as EErrore, as it is raised outside EseguiProteggendo.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.flush())
        throw EErrore(u"Impossibile scrivere il file %1: %2"_s.arg(copia, f.errorString()));
    // The other overload opens the file by its path, so the content has to be complete and
    // released by now.
    f.close();
    return FirmaPdfInterattiva(copia, padre);
}
