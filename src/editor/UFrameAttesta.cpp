#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBGrid.h"
#include "editor/TDBImage.h"
#include "editor/TDBMemo.h"
#include "editor/TDataSource.h"
#include "editor/TLegameCampo.h"
#include "editor/TPager.h"
#include "editor/UPaginaCertificato.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaLink.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UPaginaRispondenzaIng.h"
#include "editor/UPaginaRispondenzaPerito.h"
#include "editor/UTabSemplificata.h"
#include "model/IFrameAttesta.h"
#include "model/UDati.h"

#include <QAction>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The data module asks which correspondence page is shown.
class TVisibilitaRispondenza : public IFrameAttesta
{
public:
    explicit TVisibilitaRispondenza(TFrameAttesta& frame) : m_frame(frame) {}
    bool PaginaRispondenzaPeritoVisibile() const override
    {
        return m_frame.AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaPerito);
    }
    bool PaginaRispondenzaIngVisibile() const override
    {
        return m_frame.AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaIng);
    }

private:
    TFrameAttesta& m_frame;
};

namespace {
const auto kSenzaNome = u"Senza Nome"_s;
}

TFrameAttesta::TFrameAttesta(QWidget* parent)
    : TFrameDocumento(parent), m_sceltaFile(SceltaFileQt),
      m_visibilita(std::make_unique<TVisibilitaRispondenza>(*this)), m_nomeFile(kSenzaNome)
{
    setObjectName(u"Frame"_s);
    for (TDataSource** ds :
         {&DSFrontespizio, &DSAttesta, &DSRispondenza, &DSMateriale, &DSArticoliNota, &DSQuadri, &DSLink})
        *ds = new TDataSource(this);
    DSFrontespizio->setObjectName(u"DSFrontespizio"_s);
    DSAttesta->setObjectName(u"DSAttesta"_s);
    DSRispondenza->setObjectName(u"DSRispondenza"_s);
    DSMateriale->setObjectName(u"DSMateriale"_s);
    DSArticoliNota->setObjectName(u"DSArticoliNota"_s);
    DSQuadri->setObjectName(u"DSQuadri"_s);
    DSLink->setObjectName(u"DSLink"_s);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    CreaAzioni();
    l->addWidget(BarraStrumenti);
    CreaPagine();
    l->addWidget(AdvOfficePager1, 1);
    CollegaRegole();
    // What the user types is pending in an unposted record until a save;
    // it still counts as a change, so that closing the tab asks first.
    for (TLegameCampo* legame : findChildren<TLegameCampo*>())
        connect(legame, &TLegameCampo::Scritto, this, [this] { m_modificheUtente = true; });

    OpenDialog.Salva = false;
    SaveDialog.Salva = true;
    SaveDialog.Titolo = u"File documento Quarvo_Attesta"_s;
    SaveDialog.Estensione = u"dtp"_s;
    SaveDialog.Filtro = u"Documento DTP|*.DTP|Tutti i Files|*.*"_s;
}

TFrameAttesta::~TFrameAttesta()
{
    MyDestroy();
}

void TFrameAttesta::CreaAzioni()
{
    BarraStrumenti = new QToolBar(this);
    BarraStrumenti->setObjectName(u"BarraStrumenti"_s);
    BarraStrumenti->setMovable(false);
    BarraStrumenti->setFloatable(false);
    BarraStrumenti->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BarraStrumenti->setContextMenuPolicy(Qt::PreventContextMenu);
    auto crea = [this](QAction*& a, const QString& nome, const QString& testo, const QString& suggerimento,
                       QStyle::StandardPixmap icona) {
        a = new QAction(style()->standardIcon(icona), testo, this);
        a->setObjectName(nome);
        // Short hint as tool tip, long hint for the status line.
        const QStringList parti = suggerimento.split(u'|');
        a->setToolTip(parti.value(0, testo).isEmpty() ? QString(testo).remove(u'&') : parti.value(0));
        a->setStatusTip(parti.value(1, parti.value(0)));
        BarraStrumenti->addAction(a);
        addAction(a);
    };
    crea(FileApri, u"FileApri"_s, u"&Apri..."_s, u"Apri|Apri un documento"_s, QStyle::SP_DialogOpenButton);
    crea(FileSalva, u"FileSalva"_s, u"&Salva"_s, u"Salva|Salva il documento"_s, QStyle::SP_DialogSaveButton);
    crea(FileSalvaCome, u"FileSalvaCome"_s, u"Salva come"_s, u"Salva come|Salva il documento"_s,
         QStyle::SP_DriveFDIcon);
    crea(FileStampa, u"FileStampa"_s, u"S&tampa"_s, u"Stampa|Stampa il documento"_s, QStyle::SP_FileIcon);
    crea(FileRecupera, u"FileRecupera"_s, u"Recupera da Quarvo"_s, QString(), QStyle::SP_ArrowDown);
    FileApri->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+A works as soon as the window shows, before any field has the
    // focus; only the frame of the visible tab answers it, and inside a text
    // field the field's own "select all" comes first.
    FileApri->setShortcutContext(Qt::WindowShortcut);
    connect(FileApri, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileApriExecute(); }, this); });
    connect(FileSalva, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileSalvaExecute(); }, this); });
    connect(FileSalvaCome, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileSalvaComeExecute(); }, this); });
    // Printing and the exchange with the host program come with their own work.
    FileStampa->setEnabled(false);
    FileRecupera->setEnabled(false);
}

void TFrameAttesta::CreaPagine()
{
    AdvOfficePager1 = new TPager(this);
    AdvOfficePager1->setObjectName(u"AdvOfficePager1"_s);
    AdvOfficePager1->setTabPosition(QTabWidget::South);
    AdvOfficePager1->setDocumentMode(true);
    PageFrontespizio = new TPaginaFrontespizio;
    PageDichiarazioneDiConformita = new TPaginaConformita;
    PageDichiarazioneDiRispondenzaPerito = new TPaginaRispondenzaPerito;
    pageDichiarazioneDiRispondenzaIng = new TPaginaRispondenzaIng;
    PageTipologieDeiMateriali = new TPaginaMateriali(DSArticoliNota);
    PageRelazioni = new QWidget;
    AdvOfficePager3 = new TPager(PageRelazioni);
    AdvOfficePager3->setObjectName(u"AdvOfficePager3"_s);
    auto* lr = new QVBoxLayout(PageRelazioni);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(AdvOfficePager3);
    PageCertificato = new TPaginaCertificato(DSQuadri);
    Pagelink = new TPaginaLink(DSLink);

    const std::pair<QWidget*, QString> pagine[] = {
        {PageFrontespizio, u"Frontespizio"_s},
        {PageDichiarazioneDiConformita, u"Dichiarazione di conformità"_s},
        {PageDichiarazioneDiRispondenzaPerito, u"Dichiarazione di rispondenza professionista"_s},
        {pageDichiarazioneDiRispondenzaIng, u"Dichiarazione di rispondenza"_s},
        {PageTipologieDeiMateriali, u"Tipologie dei materiali"_s},
        {PageRelazioni, u"Relazioni tecniche verifiche e manutenzione"_s},
        {PageCertificato, u"Certificato conformità quadro"_s},
        {Pagelink, u"Link esterni"_s},
    };
    const char* nomi[] = {"PageFrontespizio",
                          "PageDichiarazioneDiConformita",
                          "PageDichiarazioneDiRispondenzaPerito",
                          "pageDichiarazioneDiRispondenzaIng",
                          "PageTipologieDeiMateriali",
                          "PageRelazioni",
                          "PageCertificato",
                          "Pagelink"};
    int i = 0;
    for (const auto& [pagina, titolo] : pagine) {
        pagina->setObjectName(QString::fromLatin1(nomi[i++]));
        AdvOfficePager1->addTab(pagina, titolo);
    }
    AdvOfficePager1->setTabVisible(PaginaRispondenzaPerito, false);
    AdvOfficePager1->setTabVisible(PaginaRispondenzaIng, false);
    AdvOfficePager1->setCurrentIndex(PaginaFrontespizio);
    // The window was laid out for Tahoma 8 pt, which Linux lacks: Liberation
    // Sans has Arial's narrower widths, and the size drops from 8 pt until
    // all eight captions fit the window's 1045 pixels without scroll arrows.
    AdvOfficePager1->AdattaTitoli(QFont(u"Liberation Sans"_s, 8), 1045);

    const TSorgenti sorgenti = [this](const QString& nome) { return findChild<TDataSource*>(nome); };
    PageFrontespizio->Collega(sorgenti);
    PageDichiarazioneDiConformita->Collega(sorgenti);
    PageDichiarazioneDiRispondenzaPerito->Collega(sorgenti);
    pageDichiarazioneDiRispondenzaIng->Collega(sorgenti);
    PageTipologieDeiMateriali->Collega(sorgenti);
}

void TFrameAttesta::CollegaRegole()
{
    AdvOfficePager1->SetCambiando([this](int nuova) { return AdvOfficePager1Changing(nuova); });
    connect(PageTipologieDeiMateriali->AdvOfficePager2, &TPager::Cambiata, this,
            [this](int p) { EseguiProteggendo([&] { AdvOfficePager2Change(p); }, this); });

    auto& f = PageFrontespizio->ui;
    connect(f.cbAdatta, &TDBCheckBox::Click, this, [this] { cbAdattaClick(); });
    connect(f.iLogo, &TDBImage::DoppioClick, this,
            [this] { EseguiProteggendo([this] { iLogoDblClick(); }, this); });
    connect(f.AdvGlowButton1, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { AdvGlowButton1Click(); }, this); });
    connect(f.AdvGlowButton2, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { AdvGlowButton2Click(); }, this); });
    for (TDBCheckBox* b : CaselleAllegati())
        connect(b, &TDBCheckBox::Click, this,
                [this](TDBCheckBox* s) { EseguiProteggendo([&] { AggiornaDocumentiAllegati(s); }, this); });

    for (TDBCheckBox* b : GruppoTipoLavoro())
        connect(b, &TDBCheckBox::Click, this,
                [this](TDBCheckBox* s) { EseguiProteggendo([&] { DBAdvOfficeCheckBox9Click(s); }, this); });
    for (TDBCheckBox* b : GruppoUso())
        connect(b, &TDBCheckBox::Click, this,
                [this](TDBCheckBox* s) { EseguiProteggendo([&] { DBAdvOfficeCheckBox14Click(s); }, this); });
    connect(PageTipologieDeiMateriali->TabSemplificata->ui.cbAltra, &TDBCheckBox::Click, this,
            [this](TDBCheckBox* s) { DBAdvOfficeCheckBox7Click(s); });
}

QList<TDBCheckBox*> TFrameAttesta::CaselleAllegati() const
{
    const auto& f = PageFrontespizio->ui;
    return {f.cbDichiarazioneDiConformita,
            f.cbRelazioneTecnica,
            f.cbRelazioneDiRispondenza,
            f.cbVerificheEProve,
            f.cbScadenziarioVerifiche,
            f.cbManutenzioneImpianto,
            f.cbRelazioneProgetto,
            f.cbSpecificheTecniche,
            f.cbPianoOperativo,
            f.cbDichiarazioneDiRispondenzaPerito,
            f.cbDichiarazioneDiRispondenzaIng};
}

QList<TDBCheckBox*> TFrameAttesta::GruppoTipoLavoro() const
{
    const auto& c = PageDichiarazioneDiConformita->ui;
    return {c.cbNuovoImpianto, c.cbTrasformazione, c.cbAmpliamento, c.cbManutenzione, c.cbAltro};
}

QList<TDBCheckBox*> TFrameAttesta::GruppoUso() const
{
    const auto& c = PageDichiarazioneDiConformita->ui;
    return {c.cbIndustriale, c.cbCivile, c.cbCommercio, c.cbAltriUsi};
}

// --- life ---

void TFrameAttesta::MyCreate(QWidget* pagina)
{
    MyParent = pagina;
    TDati::TOpzioni opzioni;
    opzioni.erroreCataloghi = [this](const QString& messaggio) { MostraErrore(messaggio, this); };
    Dati = new TDati(opzioni, pagina ? static_cast<QObject*>(pagina) : this);
    Dati->SetFrameAttesta(m_visibilita.get());
    SetModificato(false);
    DSFrontespizio->SetDataSet(&Dati->TFrontespizio);
    DSMateriale->SetDataSet(&Dati->TMateriale);
    DSArticoliNota->SetDataSet(&Dati->TArticoliNota);
    DSAttesta->SetDataSet(&Dati->TAttesta);
    DSRispondenza->SetDataSet(&Dati->TRispondenza);
    DSQuadri->SetDataSet(&Dati->TQuadri);
    DSLink->SetDataSet(&Dati->Link);
    CaricaLogoPredefinito();
    m_modificheUtente = false;
}

void TFrameAttesta::MyDestroy()
{
    if (!Dati)
        return;
    ChiudiRelazioni();
    for (TDataSource* ds :
         {DSFrontespizio, DSAttesta, DSRispondenza, DSMateriale, DSArticoliNota, DSQuadri, DSLink})
        ds->SetDataSet(nullptr);
    delete Dati;
    Dati = nullptr;
}

bool TFrameAttesta::Modificato() const
{
    return Dati && (Dati->Modificato() || m_modificheUtente);
}

void TFrameAttesta::SetModificato(bool valore)
{
    if (Dati)
        Dati->SetModificato(valore);
    if (!valore)
        m_modificheUtente = false;
}

QString TFrameAttesta::NomeFile() const
{
    return m_nomeFile;
}

void TFrameAttesta::SetNomeFile(const QString& nome)
{
    m_nomeFile = nome;
    emit NomeFileCambiato(nome);
}

void TFrameAttesta::PostaModifichePendenti()
{
    if (!Dati)
        return;
    PostaRelazioni();
    for (TTabella* t : {&Dati->TFrontespizio, &Dati->TAttesta, &Dati->TRispondenza, &Dati->TMateriale,
                        &Dati->TArticoliNota, &Dati->TRelazione, &Dati->TQuadri})
        if (t->Modificabile())
            t->Post();
}

void TFrameAttesta::ApriInModifica(TDataSource* ds)
{
    ds->Edit();
}

void TFrameAttesta::FileStampaExecute() {}

void TFrameAttesta::FileRecuperaExecute() {}
