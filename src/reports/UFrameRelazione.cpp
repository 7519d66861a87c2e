/*
 * Runs the editor of one report group, where catalog texts become lines that can be reordered.
 * MyCreate opens RelLocale, a filtered and ordered view of the shared table, and then builds the
 * catalog reader that fills the tree. A text chosen by double click, Enter, drop or search ends in
 * AggiungiTesto, which appends a line; the move buttons and their shortcuts end in Sposta, which
 * rewrites NumeroRiga. Both work on RelLocale, which the cards show through DSRelLocale, and both
 * do nothing until MyCreate has run.
 */
#include "reports/UFrameRelazione.h"

#include "app/UMessaggi.h"
#include "editor/TDataSource.h"
#include "model/UDati.h"
#include "reports/TAlberoCatalogo.h"
#include "reports/TSchedeRelazione.h"
#include "ui_UFrameRelazione.h"

#include <QKeyEvent>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLarghezzaAlbero = 257;
constexpr int kRuoloId = Qt::UserRole + 1;
constexpr int kTestoRisultato = 120; // characters of a text in the result list
} // namespace

TFrameRelazione::TFrameRelazione(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrameRelazione>())
{
    ui->setupUi(this);
    setObjectName(u"FrameRelazione"_s);
    // The pane at index 1 carries the stretch, so it takes the extra width when the window grows.
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({kLarghezzaAlbero, 10000});

    // Qt does not support exceptions that leave a slot, and AggiungiTesto and Sposta rethrow
    // theirs, so the signals reach them through EseguiProteggendo.
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { EseguiProteggendo([this] { TreeView1DblClick(); }, this); });
    connect(ui->TreeView1, &TAlberoCatalogo::Invio, this,
            [this] { EseguiProteggendo([this] { TreeView1DblClick(); }, this); });
    connect(ui->TreeView1, &QTreeWidget::itemCollapsed, this, &TFrameRelazione::TreeView1Collapsed);
    // Opening a group with its arrow or the keyboard builds it as a double click does.
    connect(ui->TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
        // A group that still holds its children opens without reading the catalog.
        if (i->childCount() == 0)
            EseguiProteggendo([&] { Apri(i); }, this);
    });
    ui->cxGrid1DBCardView1->TestoRilasciato = [this](int id) {
        EseguiProteggendo([&] { AggiungiTesto(id); }, this);
    };
    connect(ui->cxGrid1DBCardView1, &TSchedeRelazione::ModificaInSospeso, this,
            &TFrameRelazione::ModificaInSospeso);

    connect(ui->edCerca, &QLineEdit::textChanged, this, &TFrameRelazione::Cerca);
    ui->edCerca->installEventFilter(this);
    ui->lstRisultati->installEventFilter(this);
    connect(ui->lstRisultati, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { EseguiProteggendo([&] { AggiungiRisultato(i); }, this); });

    connect(ui->btnSpostaSu, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { SpostaSu(); }, this); });
    connect(ui->btnSpostaGiu, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { SpostaGiu(); }, this); });
    // This context limits the shortcut to focus inside this frame, so editors on other pages can
    // use the same keys.
    auto* su = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this, nullptr, nullptr,
                             Qt::WidgetWithChildrenShortcut);
    // Going through click() means that a disabled button disables its shortcut too.
    connect(su, &QShortcut::activated, ui->btnSpostaSu, &QPushButton::click);
    auto* giu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), this, nullptr, nullptr,
                              Qt::WidgetWithChildrenShortcut);
    connect(giu, &QShortcut::activated, ui->btnSpostaGiu, &QPushButton::click);
}

TFrameRelazione::~TFrameRelazione()
{
    // The row filter reads Filtro through this object, so the view is closed while the members
    // still exist. After Chiudi this is a second Close.
    if (RelLocale)
        RelLocale->Close();
}

QLabel* TFrameRelazione::Label7() const
{
    return ui->Label7;
}
TDBEdit* TFrameRelazione::DBAdvEdit2() const
{
    return ui->DBAdvEdit2;
}
TAlberoCatalogo* TFrameRelazione::TreeView1() const
{
    return ui->TreeView1;
}
TSchedeRelazione* TFrameRelazione::cxGrid1DBCardView1() const
{
    return ui->cxGrid1DBCardView1;
}

// `dati` must outlive this frame, because the catalog reader keeps a reference to its Relazioni
// table.
void TFrameRelazione::MyCreate(QWidget* sender, TDati* dati)
{
    MyParent = sender;
    LocalDati = dati;
    RelLocale = new TTabella(u"RelLocale"_s, this);
    RelLocale->AttachTo(dati->TRelazione);
    // The indexes live with the shared rows: define them once for all views.
    const auto definito = [&](const QString& nome) {
        for (const TDefIndice& d : RelLocale->IndexDefs())
            if (d.Nome.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!definito(u"RelLocaleIndex1"_s))
        RelLocale->AddIndex(u"RelLocaleIndex1"_s, u"NumeroRiga"_s);
    if (!definito(u"Indice"_s))
        RelLocale->AddIndex(u"Indice"_s, u"Gruppo;Id"_s);
    // Filter, index and insert handler are in place before Open, so the view starts with the rows
    // of this group in NumeroRiga order.
    RelLocale->SetFiltro([this](TTabella& t) { return RelLocaleFilterRecord(t); });
    RelLocale->SetFiltered(true);
    RelLocale->SetIndexName(u"RelLocaleIndex1"_s);
    RelLocale->AfterInsert = [this](TTabella& t) { RelLocaleAfterInsert(t); };
    RelLocale->Open();
    RelLocale->First();

    DSRelLocale = new TDataSource(this);
    DSRelLocale->setObjectName(u"DSRelLocale"_s);
    DSRelLocale->SetDataSet(RelLocale);
    ui->cxGrid1DBCardView1->Collega(DSRelLocale);

    // This comes before CaricaRadici, which reads the top nodes from the catalog straight away.
    dati->AssicuraCataloghi();
    m_catalogo = std::make_unique<TCatalogoRelazioni>(dati->Relazioni);
    CaricaRadici();
}

void TFrameRelazione::Chiudi()
{
    if (!RelLocale)
        return;
    // CheckBrowseMode needs the view still open. An EErrore from it discards the pending edit
    // instead of stopping the close.
    try {
        RelLocale->CheckBrowseMode();
    } catch (const EErrore&) {
        RelLocale->Cancel(); // the line is gone: nothing left to keep
    }
    RelLocale->Close();
}

bool TFrameRelazione::RelLocaleFilterRecord(TTabella& t) const
{
    // The match is exact, so "a" is not group "A". Filtro is read at each call, not copied when
    // the filter is set.
    return t.FieldByName(u"Gruppo"_s).AsString() == Filtro;
}

void TFrameRelazione::RelLocaleAfterInsert(TTabella& t)
{
    // Id must have its value by now: Id 7 gives 800, which leaves a gap of 100 between consecutive
    // Ids. The 64-bit product matters from Id 21474836 on, where the result 2147483700 no longer
    // fits an int.
    t.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(qint64(t.FieldByName(u"Id"_s).AsInteger()) * 100 + 100);
    t.FieldByName(u"Gruppo"_s).SetAsString(Filtro);
}

// --- catalog tree ---

void TFrameRelazione::CaricaRadici()
{
    ui->TreeView1->clear();
    for (const auto& v : m_catalogo->Radici())
        ui->TreeView1->addTopLevelItem(new TVoceCatalogo(v.Titolo, v.Nodo));
}

void TFrameRelazione::Apri(QTreeWidgetItem* item)
{
    // Texts and groups that already have children are left alone, so a repeated call adds no
    // duplicates.
    auto* voce = TAlberoCatalogo::Voce(item);
    if (!m_catalogo || voce->Nodo.Stato == TNodoCatalogo::Testo || voce->childCount() > 0)
        return;
    QList<QTreeWidgetItem*> figli;
    for (const auto& v : m_catalogo->Figli(voce->Nodo, voce->Livello()))
        figli << new TVoceCatalogo(v.Titolo, v.Nodo);
    voce->addChildren(figli);
    if (!figli.isEmpty()) {
        // Expanding from code would emit itemExpanded again; the blocker keeps this step silent.
        const QSignalBlocker b(ui->TreeView1);
        voce->setExpanded(true);
    } else {
        // A group found empty loses its arrow, so it no longer looks as if it could be opened.
        voce->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
}

void TFrameRelazione::TreeView1DblClick()
{
    QTreeWidgetItem* item = ui->TreeView1->currentItem();
    if (!item)
        return;
    auto* voce = TAlberoCatalogo::Voce(item);
    if (voce->Nodo.Stato == TNodoCatalogo::Testo) {
        // The keyboard path besides the drag: the text joins the report.
        AggiungiTesto(voce->Nodo.Id);
        return;
    }
    Apri(item);
}

void TFrameRelazione::TreeView1Collapsed(QTreeWidgetItem* nodo)
{
    // Below the top level the children are dropped; the next opening reads
    // them from the catalog again.
    if (!nodo || !nodo->parent())
        return;
    // takeChildren hands over ownership, so the items must be deleted here. With childCount back
    // to 0, the itemExpanded handler calls Apri again.
    qDeleteAll(nodo->takeChildren());
}

// --- lines ---

bool TFrameRelazione::AggiungiTesto(int id)
{
    // False means that nothing was added: the view is not open or the catalog has no text with
    // this Id. A failed write throws instead.
    if (!m_catalogo || !RelLocale || !RelLocale->Active())
        return false;
    const auto testo = m_catalogo->Testo(id);
    if (!testo)
        return false;
    RelLocale->Append();
    try {
        // A line with another group would be hidden by the view's own filter.
        RelLocale->FieldByName(u"Gruppo"_s).SetAsString(Filtro);
        RelLocale->FieldByName(u"Tipo"_s).SetAsInteger(testo->Tipo);
        RelLocale->FieldByName(u"Testo"_s).SetAsString(testo->Testo);
        RelLocale->Post();
    } catch (...) {
        // Drops the half-filled line so that the view does not stay in insert state, then lets the
        // caller report the error.
        RelLocale->Cancel();
        throw;
    }
    return true;
}

// Swaps the numbers of the current line and its neighbour, so every other
// line keeps its number and the steps stay where they were. Two lines with
// the same number cannot be told apart by a swap: the group is then
// numbered again in steps of 100, in the order the user wants.
void TFrameRelazione::Sposta(int verso)
{
    if (!RelLocale || !RelLocale->Active())
        return;
    // A pending edit is posted before RecNo is read, since posting may change the line's place in
    // the order.
    RelLocale->CheckBrowseMode();
    const int da = RelLocale->RecNo();
    const int a = da + verso;
    if (da < 0 || a < 0 || a >= RelLocale->RecordCount())
        return;
    const int campoId = RelLocale->FindFieldIndex(u"Id"_s);
    const int campoNumero = RelLocale->FindFieldIndex(u"NumeroRiga"_s);
    const int idMosso = RelLocale->ValoreRiga(da, campoId).toInt();
    const qint64 nDa = RelLocale->ValoreRiga(da, campoNumero).toLongLong();
    const qint64 nA = RelLocale->ValoreRiga(a, campoNumero).toLongLong();
    QVector<int> ordine; // Ids in the order wanted
    for (int r = 0; r < RelLocale->RecordCount(); ++r)
        ordine << RelLocale->ValoreRiga(r, campoId).toInt();
    std::swap(ordine[da], ordine[a]);

    // Lines are found by Id because a new NumeroRiga can shift the row positions. A line that
    // already has its number is not written again, but a null is never taken for an equal number.
    auto imposta = [&](int id, qint64 numero) {
        RelLocale->Locate(u"Id"_s, id);
        if (RelLocale->FieldByName(u"NumeroRiga"_s).AsLargeInt() == numero &&
            !RelLocale->FieldByName(u"NumeroRiga"_s).IsNull())
            return;
        RelLocale->Edit();
        RelLocale->FieldByName(u"NumeroRiga"_s).SetAsLargeInt(numero);
        RelLocale->Post();
    };
    // Keeps the attached controls from following each Locate and Post. Both ways out must call
    // EnableControls.
    RelLocale->DisableControls();
    try {
        if (nDa != nA) {
            imposta(idMosso, nA);
            imposta(ordine[da], nDa);
        } else {
            for (int i = 0; i < ordine.size(); ++i)
                imposta(ordine[i], qint64(i) * 100 + 100);
        }
        // The moved line becomes current again, so pressing the button repeatedly carries the same
        // line further.
        RelLocale->Locate(u"Id"_s, idMosso);
    } catch (...) {
        RelLocale->EnableControls();
        throw;
    }
    RelLocale->EnableControls();
}

void TFrameRelazione::SpostaSu()
{
    Sposta(-1);
}
void TFrameRelazione::SpostaGiu()
{
    Sposta(+1);
}

// --- search ---

void TFrameRelazione::Cerca(const QString& testo)
{
    // Runs at each change of the field. Blank text brings the tree back; any other text puts the
    // result list in its place, even when nothing matches.
    ui->lstRisultati->clear();
    const bool cerca = !testo.trimmed().isEmpty();
    ui->lstRisultati->setVisible(cerca);
    ui->TreeView1->setVisible(!cerca);
    if (!cerca || !m_catalogo)
        return;
    for (const auto& v : m_catalogo->Cerca(testo)) {
        // The same text stands in several reports: each result names its
        // place in the catalog under the text.
        QStringList percorso;
        for (int c = 0; c < TCatalogoRelazioni::kColonne; ++c)
            if (!v.Nodo.Percorso(c).isEmpty())
                percorso << v.Nodo.Percorso(c);
        // A title of 130 characters shows its first 120 and an ellipsis; the tooltip keeps it
        // whole.
        const QString breve =
            v.Titolo.size() > kTestoRisultato ? v.Titolo.left(kTestoRisultato) + u'…' : v.Titolo;
        auto* i = new QListWidgetItem(breve + u'\n' + percorso.join(u" › "_s), ui->lstRisultati);
        i->setData(kRuoloId, v.Nodo.Id);
        i->setToolTip(v.Titolo);
    }
    // With the first result selected, Enter in the search field can add it at once.
    if (ui->lstRisultati->count() > 0)
        ui->lstRisultati->setCurrentRow(0);
}

bool TFrameRelazione::AggiungiRisultato(QListWidgetItem* voce)
{
    // The null test covers Enter pressed on an empty result list.
    return voce && AggiungiTesto(voce->data(kRuoloId).toInt());
}

bool TFrameRelazione::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool invio = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == ui->edCerca) {
        // isHidden looks at the list's own flag, which Cerca sets, and not at whether its parents
        // are on screen.
        if (invio && !ui->lstRisultati->isHidden()) {
            EseguiProteggendo([this] { AggiungiRisultato(ui->lstRisultati->currentItem()); }, this);
            return true;
        }
        if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && !ui->lstRisultati->isHidden()) {
            // Choose among the results without leaving the field.
            const int n = ui->lstRisultati->count();
            // At either end the selection stays put: with 5 results, Down on row 4 gives 5,
            // clamped to 4. The test on n matters because std::clamp is undefined when the upper
            // bound, here -1, is below the lower.
            const int r = ui->lstRisultati->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1);
            if (n > 0)
                ui->lstRisultati->setCurrentRow(std::clamp(r, 0, n - 1));
            return true;
        }
        // Clearing the field triggers Cerca, which shows the tree again. With the field already
        // empty, Escape goes on to the default handling.
        if (k->key() == Qt::Key_Escape && !ui->edCerca->text().isEmpty()) {
            ui->edCerca->clear();
            return true;
        }
    } else if (o == ui->lstRisultati && invio) {
        EseguiProteggendo([this] { AggiungiRisultato(ui->lstRisultati->currentItem()); }, this);
        return true;
    }
    return QWidget::eventFilter(o, e);
}
