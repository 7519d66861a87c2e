/*
 * Holds together one open document and the widgets that edit it. The constructor makes the data
 * sources, then the actions, then the pager, and last the rules, because each step uses what the
 * earlier ones made. Most pages are built on first use, so wiring that concerns them waits until
 * they exist. Adotta is where the frame changes documents: it unbinds the data sources, swaps the
 * owned document, binds the new tables and tells the tab the new name and state. MyCreate goes
 * through it with a fresh document and MyDestroy with null, so code that reads the document must
 * expect null outside that span.
 */
#include "editor/UFrameAttesta.h"

#include "app/UIcone.h"
#include "app/UMessaggi.h"
#include "app/UPrimoDisegno.h"
#include "app/UScorciatoie.h"
#include "editor/TDBCheckBox.h"
#include "editor/UDialogoEsporta.h"
#include "editor/UControlloDocumento.h"
#include "editor/UDialogoVerifica.h"
#include "editor/TDBGrid.h"
#include "editor/TDBImage.h"
#include "editor/TDBMemo.h"
#include "editor/TDataSource.h"
#include "editor/TLegameCampo.h"
#include "editor/TPager.h"
#include "editor/TPaginaPigra.h"
#include "editor/UPaginaCertificato.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaLink.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UPaginaRispondenzaIng.h"
#include "editor/UPaginaRispondenzaPerito.h"
#include "editor/UTabSemplificata.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "model/UIntestazioneDitta.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrameAttesta::TFrameAttesta(QWidget* parent)
    : TFrameDocumento(parent), m_sceltaFile(SceltaFileQt)
{
    setObjectName(u"Frame"_s);
    // The list holds the addresses of the member pointers, so each turn of the loop fills in one
    // member. The frame is the parent of the sources, which also lets findChild reach them by
    // name.
    for (TDataSource** ds :
         {&DSFrontespizio, &DSAttesta, &DSRispondenza, &DSMateriale, &DSArticoliNota, &DSQuadri, &DSLink})
        *ds = new TDataSource(this);
    // These names are lookup keys: CreaPagine hands the pages a function that finds a source by
    // its object name. Renaming one here without renaming it in the pages would leave their
    // controls unbound.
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
    // CreaAzioni creates BarraStrumenti and CreaPagine creates AdvOfficePager1, so each call must
    // come before the addWidget that uses its result.
    CreaAzioni();
    l->addWidget(BarraStrumenti);
    CreaPagine();
    l->addWidget(AdvOfficePager1, 1);
    CollegaRegole();
    CollegaImportazioni();
    // Giving the frame the focus puts the cursor in the cover's first field,
    // so a new document can be typed in at once.
    setFocusProxy(PageFrontespizio->ui.edRiferimento);
    // The filter goes on the line edits a page has at the moment it is built or visited; a field
    // added to a page later would not get it.
    PerOgniPagina(this, [this](QWidget* pagina) {
        // Ctrl+A is the old key of "&Apri...": in an empty field, where
        // "select all" has nothing to select, it opens, so that it works at
        // once on a new document with the cursor in its first field.
        for (QLineEdit* campo : pagina->findChildren<QLineEdit*>())
            campo->installEventFilter(this);
    });
    new TControlloDocumento(this); // "Controlla" and the red frame of wrong codes
    // Certain errors are shown before a print; the user may print all the same.
    PrimaDiStampare = [this] { return ConfermaStampaConProblemi(this, *Dati()); };

    OpenDialog.Salva = false;
    SaveDialog.Salva = true;
    SaveDialog.Titolo = u"File documento Quarvo_Attesta"_s;
    // Every older file, the README and the guide say ".DTP".
    SaveDialog.Estensione = u"DTP"_s;
    // Labels and patterns alternate, separated by bars: "Documento DTP" goes with *.DTP and "Tutti
    // i Files" with *.*.
    SaveDialog.Filtro = u"Documento DTP|*.DTP|Tutti i Files|*.*"_s;
}

// Member objects are destroyed after this body and child widgets later still, in the base class.
// Without this call the data sources would outlive the tables they point to. If MyDestroy has
// already run, it returns at once.
TFrameAttesta::~TFrameAttesta()
{
    MyDestroy();
}

// Qt sends ShortcutOverride before it tries a shortcut, which gives the focused widget a chance to
// claim the key. The event is held back only when the field is empty and the combination is
// exactly Ctrl+A; with "abc" in the field, or with Shift held as well, it goes on to the field as
// usual.
bool TFrameAttesta::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::ShortcutOverride) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        auto* campo = qobject_cast<QLineEdit*>(oggetto);
        if (campo && campo->text().isEmpty() && tasto->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_A))
            return true; // not taken by the field: the shortcut runs
    }
    return TFrameDocumento::eventFilter(oggetto, evento);
}

void TFrameAttesta::CreaAzioni()
{
    BarraStrumenti = new QToolBar(this);
    BarraStrumenti->setObjectName(u"BarraStrumenti"_s);
    BarraStrumenti->setMovable(false);
    BarraStrumenti->setFloatable(false);
    BarraStrumenti->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // PreventContextMenu also keeps the request from being passed on to the parent, as
    // NoContextMenu would do, so a right click on the bar brings up no menu from the window.
    BarraStrumenti->setContextMenuPolicy(Qt::PreventContextMenu);
    // Takes the member pointer by reference and fills it in. The hint has the form "short|long",
    // and the object name doubles as the key by which ConScorciatoia completes the tool tip.
    auto crea = [this](QAction*& a, const QString& nome, const QString& testo, const QString& suggerimento,
                       QStyle::StandardPixmap icona) {
        a = new QAction(IconaStandard(icona), testo, this);
        a->setObjectName(nome);
        // Short hint as tool tip, long hint for the status line.
        const QStringList parti = suggerimento.split(u'|');
        // "Apri|Apri un documento" gives the tool tip "Apri (Ctrl+A)" and the status text "Apri un
        // documento". The empty hint of FileRecupera splits into one empty part, so the tool tip
        // falls back to the button's text without its ampersand and the status text stays empty.
        const QString breve = parti.value(0, testo).isEmpty() ? QString(testo).remove(u'&') : parti.value(0);
        // The frame's "Apri..." keeps its own key; the others are the menu's.
        a->setToolTip(nome == u"FileApri" ? u"%1 (Ctrl+A)"_s.arg(breve) : ConScorciatoia(breve, nome));
        a->setStatusTip(parti.value(1, parti.value(0)));
        BarraStrumenti->addAction(a);
        // The action belongs to the frame as well as to the bar, so its shortcut does not depend
        // on the bar being visible.
        addAction(a);
    };
    crea(FileApri, u"FileApri"_s, u"&Apri..."_s, u"Apri|Apri un documento"_s, QStyle::SP_DialogOpenButton);
    crea(FileSalva, u"FileSalva"_s, u"&Salva"_s, u"Salva|Salva il documento"_s, QStyle::SP_DialogSaveButton);
    crea(FileSalvaCome, u"FileSalvaCome"_s, u"Salva come"_s, u"Salva come|Salva il documento"_s,
         QStyle::SP_DriveFDIcon);
    crea(FileStampa, u"FileStampa"_s, u"S&tampa"_s, u"Stampa|Stampa il documento"_s, QStyle::SP_FileIcon);
    crea(FileRecupera, u"FileRecupera"_s, u"Recupera da Quarvo"_s, QString(), QStyle::SP_ArrowDown);
    crea(FileEsporta, u"FileEsporta"_s, u"Esporta pratica..."_s,
         u"Esporta pratica|Un PDF/A per ogni documento, per i portali degli uffici, con la firma digitale"_s,
         QStyle::SP_DirOpenIcon);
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
    connect(FileEsporta, &QAction::triggered, this, [this] {
        EseguiProteggendo(
            [this] {
                // What is typed and not yet confirmed goes into the files too.
                PostaModifichePendenti();
                // A document without a name passes an empty string instead of the placeholder that
                // NomeFile would return, so the export can tell the two cases apart.
                EsportaPraticaInterattiva(*Dati(), m_documento->HaNome() ? NomeFile() : QString(), this);
            },
            this);
    });
    CollegaStampa();
    CreaAnnullaEliminazione();
}

// The order of the tabs added here must match the Pagina enum, since the rest of the frame
// addresses pages by those indexes. PageRelazioni, for instance, has to be the sixth tab to sit at
// index 5.
void TFrameAttesta::CreaPagine()
{
    AdvOfficePager1 = new TPager(this);
    AdvOfficePager1->setObjectName(u"AdvOfficePager1"_s);
    AdvOfficePager1->setTabPosition(QTabWidget::South);
    AdvOfficePager1->setDocumentMode(true);
    // Each page is made in its place, named and bound to the data sources,
    // when it is first shown or reached.
    const TSorgenti sorgenti = [this](const QString& nome) { return findChild<TDataSource*>(nome); };
    // Works for every lazy page: it puts a placeholder in the pager and leaves the real page to a
    // factory. The parameter types are deduced because each page has its own class.
    auto aggiungi = [&](auto& pagina, const char* nome, const QString& titolo, auto crea) {
        // The factory may run long after CreaPagine has returned, so it captures by value; `nome`
        // is a bare pointer, which holds only because the callers pass string literals. The
        // `requires` test calls Collega just on the page types that have one taking the source
        // lookup; the others get their source through the constructor.
        auto* posto = new TPostoPagina(
            [sorgenti, nome, crea](QWidget* p) -> QWidget* {
                auto* nuova = crea(p);
                nuova->setObjectName(QString::fromLatin1(nome));
                if constexpr (requires { nuova->Collega(sorgenti); })
                    nuova->Collega(sorgenti);
                return nuova;
            },
            AdvOfficePager1);
        pagina.Imposta(posto);
        AdvOfficePager1->addTab(posto, titolo);
    };
    aggiungi(PageFrontespizio, "PageFrontespizio", u"Frontespizio"_s,
             [](QWidget* p) { return new TPaginaFrontespizio(p); });
    aggiungi(PageDichiarazioneDiConformita, "PageDichiarazioneDiConformita", u"Dichiarazione di conformità"_s,
             [](QWidget* p) { return new TPaginaConformita(p); });
    aggiungi(PageDichiarazioneDiRispondenzaPerito, "PageDichiarazioneDiRispondenzaPerito",
             u"Dichiarazione di rispondenza professionista"_s,
             [](QWidget* p) { return new TPaginaRispondenzaPerito(p); });
    aggiungi(pageDichiarazioneDiRispondenzaIng, "pageDichiarazioneDiRispondenzaIng",
             u"Dichiarazione di rispondenza"_s, [](QWidget* p) { return new TPaginaRispondenzaIng(p); });
    aggiungi(PageTipologieDeiMateriali, "PageTipologieDeiMateriali", u"Tipologie dei materiali"_s,
             [this](QWidget* p) { return new TPaginaMateriali(DSArticoliNota, p); });
    // A plain widget, not a placeholder, so PerOgniPagina passes over it.
    PageRelazioni = new QWidget(AdvOfficePager1);
    PageRelazioni->setObjectName(u"PageRelazioni"_s);
    AdvOfficePager3 = new TPager(PageRelazioni);
    AdvOfficePager3->setObjectName(u"AdvOfficePager3"_s);
    auto* lr = new QVBoxLayout(PageRelazioni);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(AdvOfficePager3);
    AdvOfficePager1->addTab(PageRelazioni, u"Relazioni tecniche verifiche e manutenzione"_s);
    aggiungi(PageCertificato, "PageCertificato", u"Certificato conformità quadro"_s,
             [this](QWidget* p) { return new TPaginaCertificato(DSQuadri, p); });
    aggiungi(Pagelink, "Pagelink", u"Link esterni"_s,
             [this](QWidget* p) { return new TPaginaLink(DSLink, p); });

    // A hidden tab keeps its index, so the Pagina values stay right whether these two pages are
    // shown or not.
    AdvOfficePager1->setTabVisible(PaginaRispondenzaPerito, false);
    AdvOfficePager1->setTabVisible(PaginaRispondenzaIng, false);
    AdvOfficePager1->setCurrentIndex(PaginaFrontespizio);
    // The page names are read all day: the system's size, and the bar
    // scrolls on a narrow window rather than shrinking or cutting them.
    AdvOfficePager1->tabBar()->setFont(QApplication::font());
    AdvOfficePager1->setUsesScrollButtons(true);
    AdvOfficePager1->setElideMode(Qt::ElideNone);
    PageFrontespizio.get(); // the page a new document opens on
}

// A page already built is handled at once; for the others the call waits for the placeholder's
// Costruita signal. The connection is single shot, so `fai` runs once per page for each call made
// here, and it lapses if `contesto` is destroyed first.
void TFrameAttesta::PerOgniPagina(QObject* contesto, const std::function<void(QWidget* pagina)>& fai)
{
    for (int i = 0; i < AdvOfficePager1->count(); ++i) {
        auto* posto = qobject_cast<TPostoPagina*>(AdvOfficePager1->widget(i));
        if (!posto)
            continue;
        if (QWidget* pagina = posto->SeCostruita())
            fai(pagina);
        else
            connect(posto, &TPostoPagina::Costruita, contesto, fai, Qt::SingleShotConnection);
    }
}

// Connects the controls to the rule methods. It has to run after CreaPagine, because it uses the
// pager and reaches straight into the cover's controls.
void TFrameAttesta::CollegaRegole()
{
    // The verdict comes from AdvOfficePager1Changing. When it refuses, the tool tip of the tab
    // that was clicked is shown as the explanation, so a blocked tab needs its reason in its tool
    // tip.
    AdvOfficePager1->SetCambiando([this](int nuova) {
        const bool concesso = AdvOfficePager1Changing(nuova);
        if (!concesso)
            MostraSuggerimento(AdvOfficePager1->tabToolTip(nuova));
        return concesso;
    });
    // The pages other than the cover are wired through QuandoCostruita: reaching them with `->`
    // here would build them at once and undo the lazy start.
    PageTipologieDeiMateriali.QuandoCostruita(this, [this](TPaginaMateriali* m) {
        connect(m->AdvOfficePager2, &TPager::Cambiata, this,
                [this](int p) { EseguiProteggendo([&] { AdvOfficePager2Change(p); }, this); });
        connect(m->TabSemplificata->ui.cbAltra, &TDBCheckBox::Click, this,
                [this](TDBCheckBox* s) { DBAdvOfficeCheckBox7Click(s); });
    });

    // The cover is already built at this point, so its controls can be connected directly.
    auto& f = PageFrontespizio->ui;
    connect(f.cbAdatta, &TDBCheckBox::Click, this, [this] { cbAdattaClick(); });
    connect(f.iLogo, &TDBImage::DoppioClick, this,
            [this] { EseguiProteggendo([this] { iLogoDblClick(); }, this); });
    connect(f.AdvGlowButton1, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { AdvGlowButton1Click(); }, this); });
    connect(f.AdvGlowButton2, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { AdvGlowButton2Click(); }, this); });
    // All the attachment boxes share one rule method, which gets the clicked box as its argument
    // to tell them apart.
    for (TDBCheckBox* b : CaselleAllegati())
        connect(b, &TDBCheckBox::Click, this,
                [this](TDBCheckBox* s) { EseguiProteggendo([&] { AggiornaDocumentiAllegati(s); }, this); });

    PageDichiarazioneDiConformita.QuandoCostruita(this, [this](TPaginaConformita*) {
        for (TDBCheckBox* b : GruppoTipoLavoro())
            connect(b, &TDBCheckBox::Click, this, [this](TDBCheckBox* s) {
                EseguiProteggendo([&] { DBAdvOfficeCheckBox9Click(s); }, this);
            });
        for (TDBCheckBox* b : GruppoUso())
            connect(b, &TDBCheckBox::Click, this, [this](TDBCheckBox* s) {
                EseguiProteggendo([&] { DBAdvOfficeCheckBox14Click(s); }, this);
            });
    });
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

// Goes through `->`, so calling it builds the declaration page if it is not there yet.
// CollegaRegole therefore calls it only from inside QuandoCostruita; the same goes for GruppoUso.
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
    // From here on the frame has a document; the logo, the heading and the page rules below all
    // work on it, so this must come first.
    Adotta(NuovoDocumento());
    m_documento->CaricaLogoPredefinito();
    // A new cover names the firm from "Dati della ditta...".
    DefaultInstallatore::IntestazioneInFrontespizio(m_documento->Dati().PercorsoDefault(),
                                                    m_documento->Dati().TFrontespizio);
    cbAdattaClick();
    // Comes after the default logo, the firm's heading and the logo setting have been applied, so
    // that a new document does not start out as modified because of its own defaults.
    SetModificato(false);
    AggiornaPagineBloccate();
    // From here on, any value written is the user's doing.
    m_toccato = false;
    // Only the tables of this first document are watched. Any document adopted later has m_toccato
    // set to true by Adotta, so it needs no watching, and these connections end when the tables
    // are destroyed.
    for (TTabella* t : m_documento->Tabelle())
        connect(t, &TTabella::Cambiato, this, [this](TCambio tipo) {
            if (tipo == TCambio::Record)
                m_toccato = true;
        });
}

void TFrameAttesta::showEvent(QShowEvent* evento)
{
    TFrameDocumento::showEvent(evento);
    CaricaCataloghiDopo();
}

// Called both on show and after a change of document, so it first asks whether catalogs are still
// waiting. The document is looked up again inside the callback, because by then it may have been
// closed or replaced.
void TFrameAttesta::CaricaCataloghiDopo()
{
    if (Dati() && Dati()->CataloghiInAttesa())
        DopoPrimoDisegno(this, this, [this] {
            if (Dati())
                Dati()->AssicuraCataloghi();
        });
}

// True only for a new document nobody has worked on. m_toccato is needed besides Modificato(): a
// value typed and then undone may leave the document unmodified, yet the user has been at work in
// it.
bool TFrameAttesta::Intatto() const
{
    return m_documento && !m_documento->HaNome() && !m_toccato && !Modificato();
}

// Signals only when the state differs from the one last told: ten edits in a row on an unmodified
// document emit a single ModificatoCambiato(true).
void TFrameAttesta::AggiornaStatoModifica()
{
    const bool ora = Modificato();
    if (ora == m_modificatoMostrato)
        return;
    m_modificatoMostrato = ora;
    emit ModificatoCambiato(ora);
}

// An empty text changes nothing, so the previous hint stays. The text is remembered even when the
// frame is not inside a QMainWindow and there is no status bar to show it for its ten seconds.
void TFrameAttesta::MostraSuggerimento(const QString& testo)
{
    if (testo.isEmpty())
        return;
    m_ultimoSuggerimento = testo;
    if (auto* finestra = qobject_cast<QMainWindow*>(window()))
        finestra->statusBar()->showMessage(testo, 10000);
}

// The callbacks capture the frame, so the document must not outlive it. Nothing is bound here: the
// result takes effect only when it is passed to Adotta.
std::unique_ptr<TDocumento> TFrameAttesta::NuovoDocumento()
{
    TDati::TOpzioni opzioni;
    opzioni.erroreCataloghi = [this](const QString& messaggio) { MostraErrore(messaggio, this); };
    opzioni.avviso = [this](const QString& messaggio) { MostraMessaggio(messaggio, this); };
    // Loaded once the window shows the document (CaricaCataloghiDopo), or
    // sooner by the first command that reads one.
    opzioni.cataloghiDopo = true;
    return std::make_unique<TDocumento>(std::move(opzioni));
}

// Takes ownership of `documento` and drops the one shown until now; null just detaches and closes.
// State tied to the old document, such as the last print and the deletion that can be undone, is
// cleared in both cases.
void TFrameAttesta::Adotta(std::unique_ptr<TDocumento> documento)
{
    // The controls let go of the old tables before they go.
    const std::initializer_list<TDataSource*> sorgenti = {DSFrontespizio, DSAttesta,      DSRispondenza, DSMateriale,
                                                          DSArticoliNota, DSQuadri, DSLink};
    for (TDataSource* ds : sorgenti)
        ds->SetDataSet(nullptr);
    // The old document is kept in a local until the sources point to the new tables, and is
    // destroyed only then.
    std::unique_ptr<TDocumento> vecchio = std::move(m_documento);
    m_documento = std::move(documento);
    // The last print belonged to the document that goes.
    m_ultimaStampa.clear();
    // These pointers start out null, hence the test before each is disabled.
    for (QAction* a : {FileSalvaPdf, FileFirmaPdf})
        if (a)
            a->setEnabled(false);
    m_ultimaEliminata = nullptr; // it belonged to the document that goes
    if (AnnullaEliminazione)
        AnnullaEliminazione->setEnabled(false);
    if (!m_documento) {
        vecchio.reset();
        return;
    }
    // The document is the sender, so its connections vanish with it and the old one needs no
    // disconnecting.
    connect(m_documento.get(), &TDocumento::NomeFileCambiato, this, &TFrameDocumento::NomeFileCambiato);
    // Whatever changes the document (typing, an import, the wizard, an
    // undo), the tab and the title learn it from the document itself.
    connect(m_documento.get(), &TDocumento::ModificatoCambiato, this, [this] { AggiornaStatoModifica(); });
    // Another document: nothing of the old one's changes or deletions applies.
    m_toccato = true;
    TDati& d = m_documento->Dati();
    DSFrontespizio->SetDataSet(&d.TFrontespizio);
    DSMateriale->SetDataSet(&d.TMateriale);
    DSArticoliNota->SetDataSet(&d.TArticoliNota);
    DSAttesta->SetDataSet(&d.TAttesta);
    DSRispondenza->SetDataSet(&d.TRispondenza);
    DSQuadri->SetDataSet(&d.TQuadri);
    DSLink->SetDataSet(&d.Link);
    vecchio.reset();
    // A frame already on screen will get no showEvent for the new document, so the delayed loading
    // has to be started from here. A hidden frame leaves it to showEvent.
    if (isVisible())
        CaricaCataloghiDopo();
    SeguiEliminazioni();
    // Which of the two pages are visible is known to the pager, not to a document just made, so it
    // is copied across.
    m_documento->SetPagineRispondenza(AdvOfficePager1->isTabVisible(PaginaRispondenzaPerito),
                                      AdvOfficePager1->isTabVisible(PaginaRispondenzaIng));
    // The document got its name before the connection above existed, so the name is announced by
    // hand. The modified state follows the same way: passing from a modified document to an
    // unmodified one emits ModificatoCambiato(false).
    emit NomeFileCambiato(m_documento->NomeFile());
    AggiornaStatoModifica();
}

// The report pages are closed while their document still exists, then the document goes, and the
// file lock is released last. Without a document it does nothing, so a second call has no effect.
void TFrameAttesta::MyDestroy()
{
    if (!m_documento)
        return;
    ChiudiRelazioni();
    Adotta(nullptr);
    m_blocco.Rilascia();
    m_solaLettura = false;
}

// Null before MyCreate and after MyDestroy. The pointer is good only until the next Adotta, so it
// should be fetched again rather than kept.
TDati* TFrameAttesta::Dati() const
{
    return m_documento ? &m_documento->Dati() : nullptr;
}

bool TFrameAttesta::Modificato() const
{
    return m_documento && m_documento->Modificato();
}

void TFrameAttesta::SetModificato(bool valore)
{
    if (m_documento)
        m_documento->SetModificato(valore);
}

// Without a document it gives the same placeholder text as an unnamed one, so the result alone
// does not tell whether there is a file; HaNome on the document does.
QString TFrameAttesta::NomeFile() const
{
    return m_documento ? m_documento->NomeFile() : TDocumento::SenzaNome;
}

void TFrameAttesta::SetNomeFile(const QString& nome)
{
    if (m_documento)
        m_documento->SetNomeFile(nome);
}

// Writes what is still being typed into the tables, so that exports and other readers see it. The
// report pages go first, and the loop then also covers TRelazione, which has no data source among
// the frame's own. Post is called only on tables whose Modificabile() is true.
void TFrameAttesta::PostaModifichePendenti()
{
    if (!m_documento)
        return;
    PostaRelazioni();
    TDati& d = m_documento->Dati();
    for (TTabella* t : {&d.TFrontespizio, &d.TAttesta, &d.TRispondenza, &d.TMateriale, &d.TArticoliNota,
                        &d.TRelazione, &d.TQuadri})
        if (t->Modificabile())
            t->Post();
}

void TFrameAttesta::ApriInModifica(TDataSource* ds)
{
    ds->Edit();
}

