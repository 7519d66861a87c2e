// The main window's menu bar, its shortcuts, the title bar and the tab
// captions, the start page and the window's remembered place.
#include "app/TDichiarazioni.h"
#include "app/TDocumentiRecenti.h"
#include "app/UGuida.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "app/UPaginaIniziale.h"
#include "app/UPreferenze.h"
#include "app/UScorciatoie.h"
#include "docfile/TDocumento.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

const QString Programma = u"Quarvo Attesta"_s;

// The document's file name without its folder, or "Senza Nome"; a document
// that another user holds says so.
QString NomeBreve(const TFrameDocumento* frame)
{
    // The unsaved name is a label and not a path, so it is shown as it stands; a real path loses
    // its folder.
    const QString nome = frame->NomeFile();
    const QString breve = nome == TDocumento::SenzaNome ? nome : QFileInfo(nome).fileName();
    return frame->SolaLettura() ? breve + u" (sola lettura)"_s : breve;
}

// What a tab shows of a document: its file name, "*" while it has changes.
QString Didascalia(const TFrameDocumento* frame)
{
    return frame->Modificato() ? NomeBreve(frame) + u'*' : NomeBreve(frame);
}

// Returns the chosen path, or an empty string when the user cancels, which ApriConDialogo takes as
// nothing to open. It starts in the folder last used for "Apri", or in Documents when none is
// remembered.
QString ApriDocumentoQt(QWidget* padre)
{
    QString cartella = CartellaRecente(u"Apri"_s);
    if (cartella.isEmpty())
        cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Catches a remembered folder that has since gone as well as a missing Documents folder: with
    // a remembered folder on an unplugged drive the dialog starts in the home folder, not in
    // Documents.
    if (!QFileInfo(cartella).isDir())
        cartella = QDir::homePath();
    const QString scelto = QFileDialog::getOpenFileName(padre, u"Apri documento"_s, cartella,
                                                        u"Documento DTP (*.DTP *.dtp);;Tutti i file (*)"_s);
    // A cancelled dialog leaves the remembered folder as it was.
    if (!scelto.isEmpty())
        SetCartellaRecente(u"Apri"_s, QFileInfo(scelto).absolutePath());
    return scelto;
}

} // namespace

// Must run before AggiornaMenu, which uses m_apriCtrlA without a check, and before
// PreparaScadenze, which finds the File menu and the "MenuNuovaDaQuesta" entry by the object names
// given here.
void TFMainAttesta::CreaMenu()
{
    // This overwrites the function, so a test has to put its own in place after this call.
    ScegliDocumento = ApriDocumentoQt;
    QMenuBar* barra = menuBar();
    // Makes one entry and ties it to `esegui`. `scorciatoia` is the name of a command that
    // ScorciatoiaDi turns into keys, not the keys themselves; when that gives none the entry has
    // no shortcut.
    auto voce = [this](QMenu* menu, const QString& nome, const QString& testo, auto&& esegui,
                       const QString& scorciatoia = {}) {
        QAction* a = menu->addAction(testo);
        a->setObjectName(nome);
        const QKeySequence k = ScorciatoiaDi(scorciatoia);
        if (!k.isEmpty())
            a->setShortcut(k);
        connect(a, &QAction::triggered, this, esegui);
        return a;
    };
    // Entries that run the active tab's own command: the frame owns the
    // command, the menu only gives it keys and a place.
    auto delDocumento = [&](QMenu* menu, const QString& nome, const QString& testo) {
        // "FileSalva" loses its first four letters and becomes "MenuSalva", while
        // "AnnullaEliminazione" becomes "MenuAnnullaEliminazione". The full `nome` is still what
        // finds the frame's action and its shortcut.
        const QString breve = nome.startsWith(u"File"_s) ? nome.mid(4) : nome; // "MenuSalva"
        QAction* a = voce(menu, u"Menu"_s + breve, testo, [this, nome] { EseguiAzioneFrame(nome); }, nome);
        // AggiornaMenu recognises the entries that mirror a frame's command by this property and
        // passes over those without it.
        a->setProperty("azioneFrame", nome);
        return a;
    };

    QMenu* file = barra->addMenu(u"&File"_s);
    file->setObjectName(u"MenuFile"_s);
    voce(file, u"MenuNuova"_s, u"&Nuova dichiarazione"_s, [this] { DichiarazioniInsertPage(); }, u"FileNuova"_s);
    QAction* apri = voce(file, u"MenuApri"_s, u"&Apri..."_s, [this] { ApriConDialogo(); }, u"FileApri"_s);
    apri->setToolTip(u"Apri un documento (Ctrl+O, Ctrl+A)"_s);
    QMenu* recenti = file->addMenu(u"Documenti &recenti"_s);
    recenti->setObjectName(u"MenuRecenti"_s);
    // Filled at each opening, so the list and its "(non trovato)" marks are current without anyone
    // having to announce a change.
    connect(recenti, &QMenu::aboutToShow, this, [this, recenti] { RiempiRecenti(recenti); });
    voce(file, u"MenuArchivio"_s, u"Archivio &pratiche..."_s, [this] { MostraArchivio(); }, u"FileArchivio"_s);
    voce(file, u"MenuNuovaDaQuesta"_s, u"Nuova &da questa"_s, [this] { NuovaDaQuesta(); });
    file->addSeparator();
    delDocumento(file, u"FileSalva"_s, u"&Salva"_s);
    delDocumento(file, u"FileSalvaCome"_s, u"Salva &come..."_s);
    file->addSeparator();
    delDocumento(file, u"FileStampa"_s, u"S&tampa..."_s);
    delDocumento(file, u"FileSalvaPdf"_s, u"Salva &PDF..."_s);
    file->addSeparator();
    voce(file, u"MenuChiudi"_s, u"C&hiudi"_s,
         [this] {
             // With no tab open the current index is -1, and there is nothing to close.
             if (m_dichiarazioni->currentIndex() >= 0)
                 DichiarazioniClosePage(m_dichiarazioni->currentIndex());
         },
         u"FileChiudi"_s);
    // Goes through close(), so the window's closeEvent decides, just as with the title bar's close
    // button.
    voce(file, u"MenuEsci"_s, u"&Esci"_s, [this] { close(); }, u"FileEsci"_s);

    QMenu* modifica = barra->addMenu(u"&Modifica"_s);
    modifica->setObjectName(u"MenuModifica"_s);
    delDocumento(modifica, u"AnnullaEliminazione"_s, u"&Annulla eliminazione"_s);

    QMenu* documento = barra->addMenu(u"&Documento"_s);
    documento->setObjectName(u"MenuDocumento"_s);
    delDocumento(documento, u"FileControlla"_s, u"&Controlla"_s);
    delDocumento(documento, u"FileRecupera"_s, u"&Recupera da Quarvo"_s);
    delDocumento(documento, u"FileEsporta"_s, u"&Esporta pratica..."_s);
    delDocumento(documento, u"FileFirmaPdf"_s, u"&Firma PDF..."_s);
    documento->addSeparator();
    voce(documento, u"MenuDatiDitta"_s, u"&Dati della ditta..."_s, [this] { MostraDatiDitta(); });

    QMenu* aiuto = barra->addMenu(u"&Aiuto"_s);
    aiuto->setObjectName(u"MenuAiuto"_s);
    voce(aiuto, u"MenuGuida"_s, u"&Guida"_s, [this] { MostraGuida(); }, u"Guida"_s);
    voce(aiuto, u"MenuInformazioni"_s, u"&Informazioni su Quarvo Attesta"_s, [this] { MostraInformazioni(); });

    // The help menu is left out because its entries do not depend on the active document.
    for (QMenu* m : {file, modifica, documento})
        connect(m, &QMenu::aboutToShow, this, &TFMainAttesta::AggiornaMenu);

    // The old open key, Ctrl+A, belongs to the frames' "Apri..." while a tab
    // is open; on the start page the window answers it.
    m_apriCtrlA = new QAction(this);
    // Made without a key: AggiornaMenu gives it one or takes it away. It sits in no menu, so it
    // has to be added to the window itself for its shortcut to work.
    m_apriCtrlA->setObjectName(u"ApriCtrlA"_s);
    connect(m_apriCtrlA, &QAction::triggered, this, [this] { ApriConDialogo(); });
    addAction(m_apriCtrlA);
    statusBar()->setObjectName(u"BarraStato"_s);
}

QAction* TFMainAttesta::AzioneMenu(const QString& nome) const
{
    // The search goes down through the submenus, which are children of the bar. Null for an
    // unknown name, and for "ApriCtrlA", which belongs to the window.
    return menuBar()->findChild<QAction*>(nome);
}

TFrameDocumento* TFMainAttesta::FrameAttivo() const
{
    return FindFrame(m_dichiarazioni, m_dichiarazioni->currentIndex());
}

// The frame's action is looked up when the entry is triggered, so one menu entry serves whichever
// tab is active then. The command's own state is checked again here because the entry may not have
// caught up with it.
void TFMainAttesta::EseguiAzioneFrame(const QString& nome)
{
    TFrameDocumento* frame = FrameAttivo();
    QAction* a = frame ? frame->findChild<QAction*>(nome) : nullptr;
    if (a && a->isEnabled())
        a->trigger();
}

// Copies the state of the active frame's commands onto the menu entries; with no frame those
// entries are disabled. It also connects each command's changed signal back to itself, uniquely,
// so repeated runs do not pile up calls. Only menu entries are written, never the frame's actions,
// so a run does not set itself off again.
void TFMainAttesta::AggiornaMenu()
{
    TFrameDocumento* frame = FrameAttivo();
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        const QString nome = a->property("azioneFrame").toString();
        if (nome.isEmpty())
            continue;
        QAction* delFrame = frame ? frame->findChild<QAction*>(nome) : nullptr;
        a->setEnabled(delFrame && delFrame->isEnabled());
        // A command whose meaning changes says so in the menu ("Annulla
        // importazione" after an import, "Annulla eliminazione" otherwise).
        if (const QString testo = delFrame ? delFrame->property("testoMenu").toString() : QString(); !testo.isEmpty())
            a->setText(testo);
        // The entry and its key follow the command as it becomes possible
        // (Ctrl+Z right after a deletion, "Salva PDF" after a print).
        if (delFrame)
            connect(delFrame, &QAction::changed, this, &TFMainAttesta::AggiornaMenu, Qt::UniqueConnection);
    }
    // These two have no frame command behind them, so the loop above skipped them; they need only
    // an open tab.
    for (const QString& nome : {u"MenuChiudi"_s, u"MenuNuovaDaQuesta"_s})
        if (QAction* a = AzioneMenu(nome))
            a->setEnabled(frame != nullptr);
    // The key is withdrawn while a tab is open: two active shortcuts on the same keys are
    // ambiguous to Qt, and neither action would be triggered.
    m_apriCtrlA->setShortcut(frame ? QKeySequence() : QKeySequence(Qt::CTRL | Qt::Key_A));
}

// clear() also deletes the entries the menu owns, and their connections go with them.
void TFMainAttesta::RiempiRecenti(QMenu* menu)
{
    menu->clear();
    const QStringList elenco = m_recenti->Elenco();
    int n = 0;
    for (const QString& percorso : elenco) {
        const QFileInfo info(percorso);
        // The digit is the access key: the first file gets 1, the tenth 0, the eleventh 1 again.
        // An ampersand in a name is doubled, or "Quadri & C.dtp" would lose it to an access key.
        // The name is put in last, so a "%2" inside it is left alone.
        QString testo = u"&%1 %2"_s.arg(++n % 10).arg(info.fileName().replace(u'&', u"&&"_s));
        // A missing file stays listed and can still be chosen; ApriDocumento then tells the user
        // why it did not open.
        if (!info.isFile())
            testo += u" (non trovato)"_s;
        QAction* a = menu->addAction(testo);
        a->setToolTip(QDir::toNativeSeparators(percorso));
        a->setStatusTip(QDir::toNativeSeparators(percorso));
        connect(a, &QAction::triggered, this, [this, percorso] { ApriDocumento(percorso); });
    }
    if (elenco.isEmpty())
        menu->addAction(u"(nessun documento recente)"_s)->setEnabled(false);
}

bool TFMainAttesta::ApriConDialogo()
{
    // Calling an empty std::function throws, so an unset seam counts as a cancelled dialog.
    const QString percorso = ScegliDocumento ? ScegliDocumento(this) : QString();
    return !percorso.isEmpty() && ApriDocumento(percorso);
}

// Refreshes caption and tooltip of one page, in the main pager or in a floating window's. A null
// pager, or a page no longer in it, gives index -1, and without a frame nothing changes.
void TFMainAttesta::AggiornaScheda(QTabWidget* pager, QWidget* pagina)
{
    const int indice = pager ? pager->indexOf(pagina) : -1;
    TFrameDocumento* frame = FindFrame(pager, indice);
    if (!frame)
        return;
    pager->setTabText(indice, Didascalia(frame));
    pager->setTabToolTip(indice, QDir::toNativeSeparators(frame->NomeFile()));
    // In the main pager only the current tab affects the window title. A floating window takes the
    // caption itself, star included, instead of the "[*]" mark that AggiornaTitolo uses.
    if (pager == m_dichiarazioni && indice == m_dichiarazioni->currentIndex())
        AggiornaTitolo();
    else if (pager != m_dichiarazioni)
        pager->window()->setWindowTitle(Didascalia(frame));
}

void TFMainAttesta::AggiornaTitolo()
{
    TFrameDocumento* frame = FrameAttivo();
    if (!frame) {
        setWindowTitle(Programma);
        setWindowModified(false);
        return;
    }
    // Qt shows "[*]" as a star while the window is flagged modified and hides it otherwise: a
    // changed "Casa.dtp" reads "Casa.dtp* – Quarvo Attesta". Both values go in with one arg()
    // call, so a "%2" in a file name is not replaced.
    setWindowTitle(u"%1[*] – %2"_s.arg(NomeBreve(frame), Programma));
    setWindowModified(frame->Modificato());
}

// Only docked tabs are counted, so the start page also shows while documents are open in floating
// windows. Title and menu are refreshed in both cases, since the active frame may have changed.
void TFMainAttesta::MostraPaginaInizialeSeVuota()
{
    const bool vuota = m_dichiarazioni->count() == 0;
    m_centro->setCurrentWidget(vuota ? static_cast<QWidget*>(PaginaIniziale())
                                     : static_cast<QWidget*>(m_dichiarazioni));
    if (vuota)
        PaginaIniziale()->Aggiorna();
    AggiornaTitolo();
    AggiornaMenu();
}

void TFMainAttesta::MostraGuida()
{
    MostraGuidaUtente(this);
}

void TFMainAttesta::MostraInformazioni()
{
    QMessageBox::about(this, u"Informazioni su Quarvo Attesta"_s,
                       u"<b>Quarvo Attesta</b><p>Documentazione degli impianti elettrici secondo il "
                       u"DM 22/01/2008 n. 37: dichiarazioni di conformità e di rispondenza, materiali, "
                       u"certificati dei quadri, relazioni tecniche e file collegati.</p>"
                       u"<p>Qt %1</p>"_s.arg(QString::fromLatin1(qVersion())));
}

void TFMainAttesta::MostraDatiDitta()
{
    // Until the program installs the dialog the entry does nothing. An exception from the dialog
    // becomes an error message instead of escaping into Qt's event loop.
    if (DatiDitta)
        EseguiProteggendo([this] { DatiDitta(this); }, this);
}

void TFMainAttesta::RipristinaFinestra()
{
    const QByteArray geometria = GeometriaFinestra();
    // restoreGeometry refuses data it cannot read, and the window is then placed as at a first
    // start.
    if (!geometria.isEmpty() && restoreGeometry(geometria))
        return;
    // The first start: most of the screen, centred, so that the pages show
    // without scrolling and other windows still peek out; the whole screen
    // when it is too small for that to be comfortable.
    QScreen* schermo = QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    const QRect area = schermo->availableGeometry();
    // The available area leaves out task bars and the like. An area of 1366 x 728 is below 760 in
    // height, so the window is maximised; one of 1920 x 1040 at the origin gives a window of 1536
    // x 832 placed at 192, 104.
    if (area.width() < 1280 || area.height() < 760) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    QRect finestra(QPoint(), area.size() * 0.8);
    finestra.moveCenter(area.center());
    resize(finestra.size());
    move(finestra.topLeft());
}

void TFMainAttesta::RicordaFinestra()
{
    // The saved bytes also hold the maximised state, and RipristinaFinestra reads them back at a
    // later start.
    SetGeometriaFinestra(saveGeometry());
}
