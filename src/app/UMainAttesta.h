#pragma once
// The main window: a pager of documents, one document frame per tab. It
// creates the frames, asks about unsaved documents when a tab or the program
// closes, sets the theme, and records its window handle in the instance file.
#include "app/UFrameDocumento.h"
#include "app/UStili.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class QMenu;
class QTabWidget;
class QTranslator;
class TDichiarazioni;
class TFinestraFlottante;
class TFinestraMessaggi;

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
    // holds a new document nobody has touched). False when the file could
    // not be read: the open has shown why and no tab is left behind.
    bool ApriDocumento(const QString& percorso);
    // Opens each file in turn, then brings the window to the front.
    void ApriDocumenti(const QStringList& percorsi);
    // Files to open at the first show, in place of the new document.
    QStringList DocumentiIniziali;
    // Closes the tab; false when the user cancelled or a failed save kept
    // it open.
    bool DichiarazioniClosePage(int indice);
    // Closes every tab in turn, stopping at a tab that stays open.
    bool ChiudiTutte();
    TFinestraFlottante* DichiarazioniTabUnDock(QWidget* pagina);
    bool TabClose(TFinestraFlottante* finestra);
    void CambiaStile(const QString& tema);

    static TFrameDocumento* FindFrame(QTabWidget* pager, int indice);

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
    void PortaInPrimoPiano();

    TCreaFrame m_creaFrame;
    TDichiarazioni* m_dichiarazioni;
    TFinestraMessaggi* m_finestra = nullptr;
    QList<QPointer<TFinestraFlottante>> m_flottanti;
    TStiliStyler m_stili;
    bool m_mostrata = false;
    bool m_distrutta = false;
};
