#include "editor/UDialogoDitta.h"

#include "app/UMessaggi.h"
#include "model/UDati.h"
#include "model/UDefaultInstallatore.h"
#include "platform/EErrore.h"
#include "platform/TFileIni.h"
#include "ui_UDialogoDitta.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;
namespace DI = DefaultInstallatore;

namespace {

QString Etichetta(const QString& chiave)
{
    static const QHash<QString, QString> etichette = {
        {u"SottoScritto"_s, u"Il sottoscritto"_s},
        {u"RagioneSociale"_s, u"Ragione sociale"_s},
        {u"Settore"_s, u"Operante nel settore"_s},
        {u"IndirizzoSede"_s, u"Indirizzo della sede"_s},
        {u"NumeroSede"_s, u"Numero civico"_s},
        {u"ComuneSede"_s, u"Comune"_s},
        {u"ProvinciaSede"_s, u"Provincia"_s},
        {u"TelefonoSede"_s, u"Telefono"_s},
        {u"PartitaIVA"_s, u"Partita IVA"_s},
        {u"CIAA"_s, u"Iscritta alla C.C.I.A.A."_s},
        {u"DescrCIAA"_s, u"Testo C.C.I.A.A."_s},
        {u"DescrCIAA2"_s, u"Testo C.C.I.A.A. (seguito)"_s},
        {u"CittaCIAA"_s, u"C.C.I.A.A. di"_s},
        {u"NumeroCIAA"_s, u"Numero C.C.I.A.A."_s},
        {u"Albo"_s, u"Iscritta all'albo delle imprese artigiane"_s},
        {u"DescrAlbo"_s, u"Testo albo"_s},
        {u"DescrAlbo2"_s, u"Testo albo (seguito)"_s},
        {u"CittaAlbo"_s, u"Albo di"_s},
        {u"NumeroAlbo"_s, u"Numero albo"_s},
        {u"Responsabile"_s, u"Responsabile tecnico"_s},
        {u"Dichiarante"_s, u"Il dichiarante"_s},
    };
    return etichette.value(chiave, chiave);
}

} // namespace

TDialogoDitta::TDialogoDitta(QString lettura, QString scrittura, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TDialogoDitta>()), m_lettura(std::move(lettura)),
      m_scrittura(std::move(scrittura))
{
    ui->setupUi(this);
    Riempi(ui->CampiAttesta, DI::SezioneAttesta.toString());
    Riempi(ui->CampiPerito, DI::SezioneRispondenzaPerito.toString());
    Riempi(ui->CampiIng, DI::SezioneRispondenzaIng.toString());
    ui->cbAggiorna->setChecked(DI::LeggiAggiornaDitta(m_lettura));
    ui->cbAggiorna->setToolTip(u"Se la casella è accesa, confermando una dichiarazione con dati della ditta diversi "
                               u"questi diventano i dati proposti. Aprire un documento non li cambia mai."_s);
    connect(ui->Pulsanti, &QDialogButtonBox::accepted, this, &TDialogoDitta::accept);
    connect(ui->Pulsanti, &QDialogButtonBox::rejected, this, &TDialogoDitta::reject);
}

TDialogoDitta::~TDialogoDitta() = default;

void TDialogoDitta::Riempi(QWidget* contenitore, const QString& sezione)
{
    auto* forma = new QFormLayout(contenitore);
    const TFileIni ini(m_lettura);
    for (const DI::TChiaveDitta& c : DI::ChiaviSezione(sezione)) {
        const QString valore = ini.LeggiStringa(sezione, c.chiave, c.predefinito);
        QWidget* editore;
        if (c.booleano) {
            auto* casella = new QCheckBox(contenitore);
            casella->setChecked(DI::BooleanoDaTesto(valore));
            editore = casella;
        } else {
            auto* riga = new QLineEdit(valore, contenitore);
            riga->setMaxLength(c.chiave == u"ProvinciaSede" ? 2 : 100);
            editore = riga;
        }
        const QString nome = sezione + u'/' + c.chiave;
        editore->setObjectName(nome);
        forma->addRow(Etichetta(c.chiave), editore);
        m_editori.insert(nome, editore);
        m_ordine << nome;
    }
}

QWidget* TDialogoDitta::Editore(const QString& sezione, const QString& chiave) const
{
    return m_editori.value(sezione + u'/' + chiave);
}

void TDialogoDitta::Scrivi()
{
    TFileIni ini(m_scrittura);
    for (const QString& nome : m_ordine) {
        const QString sezione = nome.section(u'/', 0, 0);
        const QString chiave = nome.section(u'/', 1);
        QWidget* e = m_editori.value(nome);
        const QString valore = qobject_cast<QCheckBox*>(e)
                                   ? DI::TestoBooleano(static_cast<QCheckBox*>(e)->isChecked())
                                   : static_cast<QLineEdit*>(e)->text();
        ini.ScriviStringaOErrore(sezione, chiave, valore);
    }
    DI::ScriviAggiornaDitta(m_scrittura, ui->cbAggiorna->isChecked());
}

void TDialogoDitta::accept()
{
    // A file that cannot be written keeps the dialog open with what was typed.
    if (EseguiProteggendo([this] { Scrivi(); }, this))
        QDialog::accept();
}

void MostraDatiDitta(QWidget* padre)
{
    TDati dati; // only for where the defaults file is
    TDialogoDitta dialogo(dati.PercorsoDefault(), dati.PercorsoDefaultScrittura(), padre);
    dialogo.exec();
}
