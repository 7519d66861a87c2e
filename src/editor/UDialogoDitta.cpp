/*
 * Builds labelled editors from the key tables in DefaultInstallatore, fills them from one ini file
 * and writes them back to another path. Each editor is registered in m_editori under
 * "section/key", and the other methods find it again by that name. The constructor must fill the
 * attesta page before the letterhead, because the letterhead is composed from the editors of that
 * page. From then on, edits on that page flow through DatiDittaCambiati into the letterhead lines
 * while those still equal the last composed text. The edited values are saved only when accept()
 * runs Scrivi(), so cancelling discards them.
 */
#include "editor/UDialogoDitta.h"

#include "app/UMessaggi.h"
#include "model/UDati.h"
#include "model/UDefaultInstallatore.h"
#include "model/UIntestazioneDitta.h"
#include "platform/EErrore.h"
#include "platform/TFileIni.h"
#include "ui_UDialogoDitta.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <algorithm>

using namespace Qt::StringLiterals;
namespace DI = DefaultInstallatore;

namespace {

// A key missing from the table is returned as its own label, so a key added to the section tables
// still gets a usable row before it has a wording here.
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
    // Must come after Riempi has run for the attesta page: it composes the proposed lines from
    // those editors and connects to their signals, and would find neither if they did not exist
    // yet.
    RiempiIntestazione();
    ui->cbAggiorna->setChecked(DI::LeggiAggiornaDitta(m_lettura));
    ui->cbAggiorna->setToolTip(u"Se la casella è accesa, confermando una dichiarazione con dati della ditta diversi "
                               u"questi diventano i dati proposti. Aprire un documento non li cambia mai."_s);
    connect(ui->Pulsanti, &QDialogButtonBox::accepted, this, &TDialogoDitta::accept);
    connect(ui->Pulsanti, &QDialogButtonBox::rejected, this, &TDialogoDitta::reject);
    // The button recomposes even over lines the user wrote. Storing the same text in m_composta
    // makes the lines count as untouched again, so they resume following the data.
    connect(ui->Componi, &QPushButton::clicked, this, [this] {
        m_composta = Composta();
        SetIntestazione(m_composta);
    });
    // Runs once every field holds its text, since the widths are measured on the texts present at
    // this moment.
    AdattaAlContenuto();
    // Typing starts in the first field, not on the tab bar.
    if (QWidget* primo = Editore(DI::SezioneAttesta.toString(), u"SottoScritto"_s))
        primo->setFocus(Qt::OtherFocusReason);
}

TDialogoDitta::~TDialogoDitta() = default;

// Creates one row for each key of the section, with a check box for yes/no keys and a line edit
// for the rest. A key absent from the file takes its default from the table, and is then written
// out explicitly by Scrivi().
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
            // setMaxLength also cuts text already in the field, so a stored value longer than the
            // limit is shown, and later saved, shortened.
            riga->setMaxLength(c.chiave == u"ProvinciaSede" ? 2 : 100);
            editore = riga;
        }
        // This one name is the object name, the key in m_editori and the text Scrivi() splits back
        // into section and key. The section itself must therefore contain no slash.
        const QString nome = sezione + u'/' + c.chiave;
        editore->setObjectName(nome);
        forma->addRow(Etichetta(c.chiave), editore);
        m_editori.insert(nome, editore);
        // The hash has no order of its own; this list keeps the table order for writing.
        m_ordine << nome;
    }
}

void TDialogoDitta::RiempiIntestazione()
{
    static const char16_t* const etichette[] = {u"Riga 1 (ragione sociale)", u"Riga 2 (sede)",
                                                u"Riga 3 (telefono, partita IVA)", u"Riga 4 (iscrizioni)"};
    auto* forma = new QFormLayout(ui->CampiIntestazione);
    forma->setContentsMargins({});
    const QString sezione = DI::SezioneIntestazione.toString();
    // The label array has four entries, so RigheIntestazione must not grow past four without
    // adding labels.
    for (int i = 0; i < DI::RigheIntestazione; ++i) {
        auto* riga = new QLineEdit(ui->CampiIntestazione);
        riga->setMaxLength(DI::LunghezzaRiga(i));
        // Names count from 1 while the loop counts from 0: i = 0 gives "Riga1". Intestazione() and
        // SetIntestazione() rebuild the same names.
        const QString nome = sezione + u"/Riga"_s + QString::number(i + 1);
        riga->setObjectName(nome);
        forma->addRow(QString::fromUtf16(etichette[i]), riga);
        // Left out of m_ordine on purpose of the split in Scrivi(): the letterhead is saved by
        // DI::ScriviIntestazione, not key by key.
        m_editori.insert(nome, riga);
    }
    // Without the section (the first time) the lines are proposed from the
    // firm's data, and keep following them while left as proposed.
    m_composta = Composta();
    // m_composta is set even when saved lines are shown. Saved lines equal to the composition
    // therefore go on following the data, while different ones stay as they are.
    SetIntestazione(DI::HaIntestazione(m_lettura) ? DI::LeggiIntestazione(m_lettura) : m_composta);
    // Only the attesta page drives the letterhead; edits on the other two pages do not touch it.
    // Both kinds of editor are connected because Composta() reads the yes/no keys too.
    for (const DI::TChiaveDitta& c : DI::ChiaviSezione(DI::SezioneAttesta.toString())) {
        QWidget* e = Editore(DI::SezioneAttesta.toString(), c.chiave);
        if (auto* riga = qobject_cast<QLineEdit*>(e))
            connect(riga, &QLineEdit::textChanged, this, &TDialogoDitta::DatiDittaCambiati);
        else if (auto* casella = qobject_cast<QCheckBox*>(e))
            connect(casella, &QCheckBox::toggled, this, &TDialogoDitta::DatiDittaCambiati);
    }
}

// The cast is unchecked, so this may be called only after RiempiIntestazione has created every
// line.
QStringList TDialogoDitta::Intestazione() const
{
    QStringList righe;
    for (int i = 0; i < DI::RigheIntestazione; ++i)
        righe << static_cast<QLineEdit*>(
                     Editore(DI::SezioneIntestazione.toString(), u"Riga"_s + QString::number(i + 1)))
                     ->text();
    return righe;
}

void TDialogoDitta::SetIntestazione(const QStringList& righe)
{
    // value(i) yields an empty string past the end, so a list that is too short blanks the
    // remaining lines instead of failing.
    for (int i = 0; i < DI::RigheIntestazione; ++i)
        static_cast<QLineEdit*>(
            Editore(DI::SezioneIntestazione.toString(), u"Riga"_s + QString::number(i + 1)))
            ->setText(righe.value(i));
}

// Works from the editors, not from the file, so changes not yet saved are included. Check boxes
// are turned into the same text form that the file uses.
QStringList TDialogoDitta::Composta() const
{
    QHash<QString, QString> attesta;
    for (const DI::TChiaveDitta& c : DI::ChiaviSezione(DI::SezioneAttesta.toString())) {
        QWidget* e = Editore(DI::SezioneAttesta.toString(), c.chiave);
        if (auto* casella = qobject_cast<QCheckBox*>(e))
            attesta.insert(c.chiave, DI::TestoBooleano(casella->isChecked()));
        else if (auto* riga = qobject_cast<QLineEdit*>(e))
            attesta.insert(c.chiave, riga->text());
    }
    QStringList righe = DI::ComponiIntestazione(attesta);
    // The fields cut their text at the same limits. Without this cut, a composed line of 70
    // characters in a field limited to 60 would never equal what the field shows, and the lines
    // would stop following the data.
    for (int i = 0; i < righe.size(); ++i)
        righe[i] = righe[i].left(DI::LunghezzaRiga(i));
    return righe;
}

void TDialogoDitta::DatiDittaCambiati()
{
    // Lines the user wrote are theirs; lines as composed follow the data.
    const QStringList nuova = Composta();
    // The whole list is compared, so one line changed by hand stops all of them from following.
    // Example: with "A" composed and shown, data giving "AB" updates the field to "AB"; if the
    // user had written "X", "X" stays.
    if (Intestazione() == m_composta)
        SetIntestazione(nuova);
    // Updated in both cases, and only after the comparison, which needs the previous composition.
    // If the user later restores the composed text by hand, the lines follow again.
    m_composta = nuova;
}

void TDialogoDitta::AdattaAlContenuto()
{
    // Applies the style and its fonts now; measuring before that could use metrics that change
    // when the dialog is shown.
    ensurePolished();
    // Whole tab captions: the tab bar asks for the width of all of them.
    QTabBar* schede = ui->Schede->tabBar();
    schede->setElideMode(Qt::ElideNone);
    schede->setUsesScrollButtons(false);

    // Every line shows its whole text as the dialog opens (the long wordings
    // of the registrations too), all of the same width.
    const QList<QLineEdit*> righe = findChildren<QLineEdit*>();
    // Forty average characters is the least width, so that short or empty fields still leave room
    // to type.
    int testo = fontMetrics().averageCharWidth() * 40;
    for (const QLineEdit* e : righe)
        testo = std::max(testo, e->fontMetrics().horizontalAdvance(e->text()));
    for (QLineEdit* e : righe) {
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins() + e->contentsMargins();
        // 2 px each side inside the frame, and one more for the cursor.
        const QSize dentro(testo + 5 + m.left() + m.right(), e->sizeHint().height());
        e->setMinimumWidth(e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, dentro, e).width());
    }

    // The pages scroll only downwards: never is a field cut at the side.
    int altezza = 0, suggerita = 0;
    for (QScrollArea* area : {ui->PaginaAttesta, ui->PaginaPerito, ui->PaginaIng}) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int cornice = 2 * area->frameWidth();
        // The width of the vertical scroll bar is reserved in advance; when the bar appears it
        // would otherwise take that space from the fields, with no horizontal bar to reach them.
        area->setMinimumWidth(area->widget()->minimumSizeHint().width() + cornice +
                              area->verticalScrollBar()->sizeHint().width());
        altezza = std::max(altezza, area->widget()->sizeHint().height() + cornice);
        suggerita = std::max(suggerita, area->sizeHint().height());
    }
    suggerita = std::max(suggerita, ui->PaginaIntestazione->sizeHint().height());
    altezza = std::max(altezza, ui->PaginaIntestazione->sizeHint().height());

    // As tall as the longest page when the screen allows it.
    QSize dimensione(std::max(sizeHint().width(), minimumSizeHint().width()),
                     sizeHint().height() + std::max(0, altezza - suggerita));
    // Example: content 700, page hint 430 and dialog hint 520 give 520 + 270 = 790; on a screen
    // with 800 available the limit is 720, and the pages scroll.
    if (const QScreen* schermo = screen()) {
        const QRect utile = schermo->availableGeometry();
        // Room for the window frame the window manager adds.
        dimensione = dimensione.boundedTo(QSize(utile.width() - 16, utile.height() * 9 / 10));
    }
    // The minimum is applied last, so it wins over the screen limit.
    resize(dimensione.expandedTo(minimumSizeHint()));
}

// Returns null for an unknown name; callers that cast without a check must pass names that were
// registered.
QWidget* TDialogoDitta::Editore(const QString& sezione, const QString& chiave) const
{
    return m_editori.value(sezione + u'/' + chiave);
}

void TDialogoDitta::Scrivi()
{
    TFileIni ini(m_scrittura);
    for (const QString& nome : m_ordine) {
        // "Attesta/RagioneSociale" splits into "Attesta" and "RagioneSociale"; the key is
        // everything after the first slash.
        const QString sezione = nome.section(u'/', 0, 0);
        const QString chiave = nome.section(u'/', 1);
        QWidget* e = m_editori.value(nome);
        // Riempi registers only these two editor types under the names in m_ordine, which is what
        // allows the plain cast in the other branch.
        const QString valore = qobject_cast<QCheckBox*>(e)
                                   ? DI::TestoBooleano(static_cast<QCheckBox*>(e)->isChecked())
                                   : static_cast<QLineEdit*>(e)->text();
        ini.ScriviStringaOErrore(sezione, chiave, valore);
    }
    DI::ScriviIntestazione(m_scrittura, Intestazione());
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
    // Where the defaults file is, without building a data module (and its catalogs) for it.
    TDialogoDitta dialogo(TDati::PercorsoDefaultProgramma(), TDati::PercorsoDefaultProgrammaScrittura(), padre);
    dialogo.exec();
}
