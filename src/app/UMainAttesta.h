#pragma once
// The main window: a pager of documents, one document frame per tab. It
// creates the frames, asks about unsaved documents when a tab or the program
// closes, sets the theme, and records its window handle in the instance file.
#include "app/UFrameDocumento.h"
#include "app/UStili.h"

#include <QList>
#include <functional>
#include <memory>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMenu;
class QStackedWidget;
class QTabWidget;
class TDocumentiRecenti;
class TPaginaIniziale;
class QTranslator;
class TDichiarazioni;
class TFinestraFlottante;
class TFinestraMessaggi;
class TFArchivioPratiche;
class TFScadenziario;
class TIndicizzatore;

class TFMainAttesta : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFMainAttesta(TCreaFrame creaFrame, QWidget* parent = nullptr);
    ~TFMainAttesta() override;

    TDichiarazioni* Dichiarazioni() const { return m_dichiarazioni; }
    QMenu* ListAttesta() const;
    TFinestraMessaggi* Finestra() const { return m_finestra; }
    qint64 Handle() const;
    const TStiliStyler& Stili() const { return m_stili; }
    QList<TFinestraFlottante*> FinestreFlottanti() const;

    bool IsWindows7 = true;
    QString StilePredefinito;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    bool FormCloseQuery();
    // Adds a document tab on `pagina` (a new page when null) and makes it
    // active. Returns the page, or null when the document could not be made.
    QWidget* DichiarazioniInsertPage(QWidget* pagina = nullptr);
    // Opens `percorso` in a tab of its own (in the active tab when that
    // holds a new document nobody has touched). A file that a tab already
    // shows brings that tab to the front instead. False when the file could
    // not be read: the open has shown why and no tab is left behind.
    bool ApriDocumento(const QString& percorso);
    // Opens the recovery copy `copia` of the document `nome` (its file, or
    // "Senza Nome") in a tab, marked modified: the tab that shows that file
    // when it has no changes of its own, the untouched new tab, or a new
    // one. Null, after a message, when it could not.
    TFrameDocumento* ApriRipristino(const QString& copia, const QString& nome);
    // Every document frame, docked tabs first, then floating windows.
    QList<TFrameDocumento*> Frames() const;
    // The frame (docked or floating, other than `escluso`) whose document is
    // the file `percorso`: the same device and inode, so a relative path, a
    // symbolic or a hard link name it too. Null when none.
    TFrameDocumento* FrameDelFile(const QString& percorso, const TFrameDocumento* escluso = nullptr) const;
    // Makes the tab of `frame` the current one of its pager and, with
    // `primoPiano`, brings its window (floating, or the main one) to the front.
    void MostraFrame(TFrameDocumento* frame, bool primoPiano = true);
    // Opens each file in turn, then brings the window to the front.
    void ApriDocumenti(const QStringList& percorsi);
    // Files to open at the first show, in place of the new document.
    QStringList DocumentiIniziali;
    // Asks for a document (the seam below) and opens it as ApriDocumento does.
    bool ApriConDialogo();
    // The open dialog of the menu and the start page; tests answer it.
    std::function<QString(QWidget* padre)> ScegliDocumento;
    TPaginaIniziale* PaginaIniziale() const;
    TDocumentiRecenti& Recenti() const { return *m_recenti; }
    // "Dati della ditta...": the firm's defaults dialog, installed by the
    // program (the shell does not know the data model).
    std::function<void(QWidget* padre)> DatiDitta;
    // A menu entry by object name ("MenuSalva", ...), for tests.
    QAction* AzioneMenu(const QString& nome) const;
    // The frame of the active tab, or null on the start page.
    TFrameDocumento* FrameAttivo() const;
    // Closes the tab; false when the user cancelled or a failed save kept
    // it open.
    bool DichiarazioniClosePage(int indice);
    // Closes every tab in turn, stopping at a tab that stays open.
    bool ChiudiTutte();
    TFinestraFlottante* DichiarazioniTabUnDock(QWidget* pagina);
    bool TabClose(TFinestraFlottante* finestra);
    void CambiaStile(const QString& tema);

    static TFrameDocumento* FindFrame(QTabWidget* pager, int indice);

    // UMainAttestaArchivio.cpp: "Archivio pratiche..." and "Nuova da questa"
    // (of `file`, or of the active document when empty).
    TFArchivioPratiche* MostraArchivio();
    void NuovaDaQuesta(const QString& file = {});
    // UMainAttestaScadenze.cpp: the start page's due checks, "Scadenziario..."
    // and "Esporta calendario..." (File menu).
    TFScadenziario* MostraScadenziario();

signals:
    // The window came to the front at another start's request.
    void PortataInPrimoPiano();
    // The user closed the document's tab, having saved it or not as they
    // chose; the frame is destroyed right after.
    void DocumentoChiuso(TFrameDocumento* frame);

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    bool ChiudiDocumento(TFrameDocumento* frame);
    // UMainAttestaMenu.cpp: the menu bar, its shortcuts and the title.
    void CreaMenu();
    void AggiornaMenu();
    void AggiornaTitolo();
    void AggiornaScheda(QTabWidget* pager, QWidget* pagina);
    void EseguiAzioneFrame(const QString& nome);
    void RiempiRecenti(QMenu* menu);
    void MostraGuida();
    void MostraInformazioni();
    void MostraDatiDitta();
    void MostraPaginaInizialeSeVuota();
    void RicordaFinestra();
    void RipristinaFinestra();

    void PortaInPrimoPiano();
    void AvviaArchivio();
    void AggiungiRicercaArchivio();
    void ArchivioFileUsato(const QString& percorso);
    void PreparaScadenze();

    TCreaFrame m_creaFrame;
    std::unique_ptr<TDocumentiRecenti> m_recenti;
    QStackedWidget* m_centro = nullptr;
    mutable TPaginaIniziale* m_paginaIniziale = nullptr;
    QAction* m_apriCtrlA = nullptr; // the old open key while no tab answers it
    TDichiarazioni* m_dichiarazioni;
    TFinestraMessaggi* m_finestra = nullptr;
    QList<QPointer<TFinestraFlottante>> m_flottanti;
    TStiliStyler m_stili;
    bool m_mostrata = false;
    bool m_distrutta = false;
    TIndicizzatore* m_indicizzatore = nullptr; // made at the first use of the archive
    QPointer<TFArchivioPratiche> m_archivio;
    QPointer<TFScadenziario> m_scadenziario;
};
