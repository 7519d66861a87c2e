#include "app/UMainAttesta.h"

#include "app/TDichiarazioni.h"
#include "app/TDocumentiRecenti.h"
#include "app/UPaginaIniziale.h"
#include "app/TFinestraFlottante.h"
#include "app/UIstanza.h"
#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "platform/EErrore.h"
#include "platform/TFinestraMessaggi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTranslator>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {


void InstallaItaliano()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    if (qApp->findChild<QTranslator*>(u"Italiano"_s))
        return;
    auto* italiano = new QTranslator(qApp);
    italiano->setObjectName(u"Italiano"_s);
    if (italiano->load(u"qtbase_it"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(italiano);
    else
        delete italiano;
}

// Whether two paths name one file: the same device and inode when both
// exist (relative paths, symbolic and hard links), else the same absolute
// path (a file that is gone still names the tab that showed it).
bool StessoFile(const QString& a, const QString& b)
{
    struct stat sa{}, sb{};
    const bool ea = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool eb = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb)
        return false;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The pager that shows `pagina`, docked or floating.
QTabWidget* PagerDi(QWidget* pagina)
{
    for (QWidget* w = pagina ? pagina->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* pager = qobject_cast<QTabWidget*>(w))
            return pager;
    return nullptr;
}

} // namespace

TFMainAttesta::TFMainAttesta(TCreaFrame creaFrame, QWidget* parent)
    : QMainWindow(parent), m_creaFrame(std::move(creaFrame))
{
    setWindowTitle(u"Quarvo Attesta"_s);
    setFont(QFont(u"Tahoma"_s, 8));
    m_recenti = std::make_unique<TDocumentiRecenti>();
    m_centro = new QStackedWidget(this);
    m_dichiarazioni = new TDichiarazioni(m_centro);
    m_centro->addWidget(m_dichiarazioni);
    setCentralWidget(m_centro);
    resize(1045, 580);
    CreaMenu();
    AggiungiRicercaArchivio();
    PreparaScadenze();
    RipristinaFinestra();

    // The last tab closed shows the start page; the first one opened hides it.
    connect(m_dichiarazioni, &QTabWidget::currentChanged, this, [this] { MostraPaginaInizialeSeVuota(); });

    connect(m_dichiarazioni, &TDichiarazioni::InserimentoRichiesto, this,
            [this] { DichiarazioniInsertPage(); });
    connect(m_dichiarazioni, &TDichiarazioni::ChiusuraRichiesta, this,
            [this](int indice) { DichiarazioniClosePage(indice); });
    connect(m_dichiarazioni, &TDichiarazioni::ChiusuraTutteRichiesta, this, [this] { ChiudiTutte(); });
    connect(m_dichiarazioni, &TDichiarazioni::SgancioRichiesto, this,
            [this](int indice) { DichiarazioniTabUnDock(m_dichiarazioni->widget(indice)); });
    FormCreate();
}

TFMainAttesta::~TFMainAttesta()
{
    FormDestroy();
}

TPaginaIniziale* TFMainAttesta::PaginaIniziale() const
{
    // Made when first shown: a start with a document never shows it.
    if (m_paginaIniziale)
        return m_paginaIniziale;
    auto* self = const_cast<TFMainAttesta*>(this);
    m_paginaIniziale = new TPaginaIniziale(*m_recenti, m_centro);
    m_centro->addWidget(m_paginaIniziale);
    connect(m_paginaIniziale, &TPaginaIniziale::NuovaRichiesta, self,
            [self] { self->DichiarazioniInsertPage(); });
    connect(m_paginaIniziale, &TPaginaIniziale::ApriRichiesto, self, [self] { self->ApriConDialogo(); });
    connect(m_paginaIniziale, &TPaginaIniziale::RecenteScelto, self,
            [self](const QString& percorso) { self->ApriDocumento(percorso); });
    return m_paginaIniziale;
}

QMenu* TFMainAttesta::ListAttesta() const
{
    return m_dichiarazioni->ListAttesta();
}

qint64 TFMainAttesta::Handle() const
{
    return m_finestra ? m_finestra->Maniglia() : 0;
}

QList<TFinestraFlottante*> TFMainAttesta::FinestreFlottanti() const
{
    QList<TFinestraFlottante*> vive;
    for (const auto& f : m_flottanti)
        if (f)
            vive << f;
    return vive;
}

void TFMainAttesta::FormCreate()
{
    m_finestra = new TFinestraMessaggi(this);
    m_finestra->Visibile = [this] { return isVisible(); };
    m_finestra->PrimoPiano = [this] { PortaInPrimoPiano(); };
    ScriviHandle(Handle());
    // No taskbar interface exists here (see docs/architettura.md).
    IsWindows7 = true;
    InstallaItaliano();
    StilePredefinito = u"Office2010Blue"_s;
    CambiaStile(StilePredefinito);
}

void TFMainAttesta::FormDestroy()
{
    if (m_distrutta)
        return;
    m_distrutta = true;
    ScriviHandle(0);
}

void TFMainAttesta::FormShow()
{
    if (DocumentiIniziali.isEmpty()) {
        // No document asked for: the start page, with the recent documents
        // and a new declaration one Enter away.
        MostraPaginaInizialeSeVuota();
        return;
    }
    const QStringList percorsi = std::exchange(DocumentiIniziali, {});
    for (const QString& percorso : percorsi)
        ApriDocumento(percorso);
}

void TFMainAttesta::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    // Only the first show opens a document: coming back from minimised does not.
    if (!m_mostrata) {
        m_mostrata = true;
        FormShow();
        AvviaArchivio();
    }
}

void TFMainAttesta::PortaInPrimoPiano()
{
    if (isMinimized() || isHidden())
        showNormal();
    raise();
    activateWindow();
    emit PortataInPrimoPiano();
}

QWidget* TFMainAttesta::DichiarazioniInsertPage(QWidget* pagina)
{
    // Made where it stays: a document moved into the pager afterwards would
    // be styled again with all its controls.
    auto* pila = m_dichiarazioni->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QPointer<QWidget> nuova = pagina ? pagina : new QWidget(pila);
    const bool riuscito = EseguiProteggendo(
        [&] {
            auto* layout = new QVBoxLayout(nuova);
            layout->setContentsMargins(0, 0, 0, 0);
            TFrameDocumento* frame = m_creaFrame(nuova);
            frame->setObjectName(u"Frame"_s);
            layout->addWidget(frame);
            frame->MyCreate(nuova);
            // Caption, tooltip and title follow the document's name and state.
            auto aggiorna = [this, nuova] { AggiornaScheda(PagerDi(nuova), nuova); };
            connect(frame, &TFrameDocumento::NomeFileCambiato, nuova, aggiorna);
            connect(frame, &TFrameDocumento::ModificatoCambiato, nuova, aggiorna);
            connect(frame, &TFrameDocumento::FileUsato, this,
                    [this](const QString& percorso) {
                        m_recenti->Aggiungi(percorso);
                        ArchivioFileUsato(percorso);
                    });
            frame->ApertoAltrove = [this, frame](const QString& percorso, bool mostra) {
                TFrameDocumento* altro = FrameDelFile(percorso, frame);
                if (altro && mostra) {
                    MostraFrame(altro);
                    m_recenti->Aggiungi(altro->NomeFile());
                }
                return altro != nullptr;
            };
            const int indice = m_dichiarazioni->addTab(nuova, frame->NomeFile());
            m_dichiarazioni->setCurrentIndex(indice);
            AggiornaScheda(m_dichiarazioni, nuova);
            frame->setFocus(Qt::OtherFocusReason);
        },
        this);
    if (!riuscito) {
        delete nuova;
        return nullptr;
    }
    return nuova;
}

QList<TFrameDocumento*> TFMainAttesta::Frames() const
{
    QList<TFrameDocumento*> frames;
    for (int i = 0; i < m_dichiarazioni->count(); ++i)
        if (TFrameDocumento* f = FindFrame(m_dichiarazioni, i))
            frames << f;
    for (TFinestraFlottante* finestra : FinestreFlottanti())
        if (TFrameDocumento* f = FindFrame(finestra->Pager(), 0))
            frames << f;
    return frames;
}

TFrameDocumento* TFMainAttesta::FrameDelFile(const QString& percorso, const TFrameDocumento* escluso) const
{
    if (percorso.isEmpty() || percorso == TDocumento::SenzaNome)
        return nullptr;
    for (TFrameDocumento* f : Frames()) {
        const QString nome = f->NomeFile();
        if (f != escluso && nome != TDocumento::SenzaNome && StessoFile(nome, percorso))
            return f;
    }
    return nullptr;
}

void TFMainAttesta::MostraFrame(TFrameDocumento* frame, bool primoPiano)
{
    QWidget* pagina = frame ? frame->parentWidget() : nullptr;
    QTabWidget* pager = PagerDi(pagina);
    if (!pager)
        return;
    pager->setCurrentWidget(pagina);
    if (!primoPiano)
        return;
    QWidget* finestra = pager->window();
    if (finestra->isMinimized() || finestra->isHidden())
        finestra->showNormal();
    finestra->raise();
    finestra->activateWindow();
    frame->setFocus(Qt::OtherFocusReason);
}

bool TFMainAttesta::ApriDocumento(const QString& percorso)
{
    // One tab per file: two would overwrite each other's work.
    if (TFrameDocumento* aperto = FrameDelFile(percorso)) {
        MostraFrame(aperto);
        m_recenti->Aggiungi(aperto->NomeFile()); // used again: first in the list
        return true;
    }
    bool aperto = false;
    TFrameDocumento* attivo = FindFrame(m_dichiarazioni, m_dichiarazioni->currentIndex());
    if (attivo && attivo->Intatto()) {
        EseguiProteggendo([&] { aperto = attivo->ApriFile(percorso); }, this);
        return aperto;
    }
    QWidget* prima = m_dichiarazioni->currentWidget();
    QWidget* pagina = DichiarazioniInsertPage();
    TFrameDocumento* frame = pagina ? FindFrame(m_dichiarazioni, m_dichiarazioni->indexOf(pagina)) : nullptr;
    if (!frame)
        return false;
    // The tab shows only once its file is read: the message of a file that
    // is no document comes over what the user was looking at, not over an
    // empty tab that then goes.
    const int indice = m_dichiarazioni->indexOf(pagina);
    m_dichiarazioni->removeTab(indice);
    if (prima)
        m_dichiarazioni->setCurrentWidget(prima);
    EseguiProteggendo([&] { aperto = frame->ApriFile(percorso); }, this);
    m_dichiarazioni->insertTab(indice, pagina, frame->NomeFile());
    if (!aperto) {
        DichiarazioniClosePage(m_dichiarazioni->indexOf(pagina));
        if (prima)
            m_dichiarazioni->setCurrentWidget(prima);
        return false;
    }
    m_dichiarazioni->setCurrentWidget(pagina);
    AggiornaScheda(m_dichiarazioni, pagina);
    frame->setFocus(Qt::OtherFocusReason);
    return true;
}

TFrameDocumento* TFMainAttesta::ApriRipristino(const QString& copia, const QString& nome)
{
    const bool haNome = nome != TDocumento::SenzaNome && QFileInfo(nome).isAbsolute();
    TFrameDocumento* frame = haNome ? FrameDelFile(nome) : nullptr;
    QWidget* nuova = nullptr;
    if (frame && frame->Modificato()) {
        // Neither version may be lost: the copy waits for the next start.
        MostraFrame(frame, false);
        MostraMessaggio(u"Il documento \"%1\" è già aperto con modifiche non salvate: la copia di ripristino "
                        u"resta per il prossimo avvio."_s.arg(QDir::toNativeSeparators(nome)),
                        this);
        return nullptr;
    }
    // The tab that shows the file takes the copy in its place; else a new
    // document nobody has touched gives its tab, as an open does.
    if (!frame) {
        frame = FrameAttivo();
        if (!frame || !frame->Intatto()) {
            nuova = DichiarazioniInsertPage();
            frame = nuova ? FindFrame(m_dichiarazioni, m_dichiarazioni->indexOf(nuova)) : nullptr;
            if (!frame)
                return nullptr;
        }
    }
    bool aperto = false;
    EseguiProteggendo([&] { aperto = frame->ApriRipristino(copia, nome); }, this);
    if (!aperto) {
        if (nuova)
            DichiarazioniClosePage(m_dichiarazioni->indexOf(nuova));
        return nullptr;
    }
    // The recovery dialog stays in front until the user closes it.
    MostraFrame(frame, false);
    return frame;
}

void TFMainAttesta::ApriDocumenti(const QStringList& percorsi)
{
    for (const QString& percorso : percorsi)
        ApriDocumento(percorso);
    PortaInPrimoPiano();
    // The last file asked for may be in a floating window: that one in front.
    TFrameDocumento* ultimo = percorsi.isEmpty() ? nullptr : FrameDelFile(percorsi.last());
    if (ultimo && PagerDi(ultimo->parentWidget()) != m_dichiarazioni)
        MostraFrame(ultimo);
}

TFrameDocumento* TFMainAttesta::FindFrame(QTabWidget* pager, int indice)
{
    QWidget* pagina = pager ? pager->widget(indice) : nullptr;
    if (!pagina)
        return nullptr;
    for (QObject* figlio : pagina->children())
        if (auto* frame = qobject_cast<TFrameDocumento*>(figlio))
            return frame;
    return nullptr;
}

bool TFMainAttesta::ChiudiDocumento(TFrameDocumento* frame)
{
    if (!frame)
        return true;
    bool chiudi = true;
    const bool riuscito = EseguiProteggendo(
        [&] {
            if (frame->Modificato()) {
                switch (DomandaSalvareModifiche(this)) {
                case TRisposta::Si:
                    // Cancelling the save dialog keeps the document open
                    // rather than dropping the changes the user meant to keep.
                    chiudi = frame->FileSalvaExecute();
                    break;
                case TRisposta::No:
                    break;
                case TRisposta::Nessuna:
                    chiudi = false; // Annulla (Escape, the box's close button)
                    break;
                }
            }
            if (!chiudi)
                return;
            emit DocumentoChiuso(frame);
            frame->MyDestroy();
            delete frame;
        },
        this);
    return riuscito && chiudi;
}

bool TFMainAttesta::DichiarazioniClosePage(int indice)
{
    QWidget* pagina = m_dichiarazioni->widget(indice);
    if (!pagina || !ChiudiDocumento(FindFrame(m_dichiarazioni, indice)))
        return false;
    m_dichiarazioni->removeTab(m_dichiarazioni->indexOf(pagina));
    delete pagina;
    return true;
}

bool TFMainAttesta::ChiudiTutte()
{
    while (m_dichiarazioni->count() > 0)
        if (!DichiarazioniClosePage(0))
            return false;
    return true;
}

TFinestraFlottante* TFMainAttesta::DichiarazioniTabUnDock(QWidget* pagina)
{
    const int indice = m_dichiarazioni->indexOf(pagina);
    if (indice < 0)
        return nullptr;
    const QString titolo = m_dichiarazioni->tabText(indice);
    m_dichiarazioni->removeTab(indice);
    auto* finestra = new TFinestraFlottante(pagina, titolo, this);
    finestra->setPalette(palette());
    finestra->OnClose = [this](TFinestraFlottante* f) { return TabClose(f); };
    finestra->resize(size());
    m_flottanti << finestra;
    finestra->show();
    return finestra;
}

bool TFMainAttesta::TabClose(TFinestraFlottante* finestra)
{
    return ChiudiDocumento(FindFrame(finestra->Pager(), 0));
}

bool TFMainAttesta::FormCloseQuery()
{
    if (DomandaConferma(u"Vuoi veramente uscire dal programma?"_s, TRisposta::No, this) == TRisposta::No)
        return false;
    // Pending edits are posted first, so an unfinished edit asks to be saved.
    // A new document nobody touched has nothing to post: its pending cover
    // record would only make it "modified" and ask a pointless question.
    auto posta = [this](TFrameDocumento* frame) {
        return !frame || frame->Intatto() ||
               EseguiProteggendo([frame] { frame->PostaModifichePendenti(); }, this);
    };
    while (m_dichiarazioni->count() > 0) {
        m_dichiarazioni->setCurrentIndex(0);
        if (!posta(FindFrame(m_dichiarazioni, 0)) || !DichiarazioniClosePage(0))
            return false;
    }
    // Floating tabs are documents too.
    for (TFinestraFlottante* f : FinestreFlottanti()) {
        if (!posta(FindFrame(f->Pager(), 0)) || !TabClose(f))
            return false;
        f->OnClose = nullptr;
        f->close();
    }
    return true;
}

void TFMainAttesta::closeEvent(QCloseEvent* evento)
{
    if (FormCloseQuery()) {
        RicordaFinestra();
        evento->accept();
    }
    else
        evento->ignore();
}

void TFMainAttesta::CambiaStile(const QString& tema)
{
    m_stili = StiliDelTema(tema, IsWindows7 ? TVersioneSistema::Windows7 : TVersioneSistema::Precedente);
    qApp->setPalette(TavolozzaDelTema(m_stili));
    qApp->setStyleSheet(FoglioDelTema(m_stili));
}
