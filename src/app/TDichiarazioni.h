#pragma once
// The document pager: one tab per open document, a close button on every tab
// and the pager's own buttons (first, previous, next, last, the page list
// ListAttesta, new document, close the active tab, close all). A tab dragged
// off the bar, or sent by its context menu, asks to float in a window of its
// own.
#include <QStyle>
#include <QTabWidget>

class QMenu;
class QToolButton;

class TDichiarazioni : public QTabWidget
{
    Q_OBJECT
public:
    explicit TDichiarazioni(QWidget* parent = nullptr);

    QMenu* ListAttesta() const { return m_lista; }
    QToolButton* PulsanteInserisci() const { return m_inserisci; }
    QToolButton* PulsanteChiudiTutte() const { return m_chiudiTutte; }
    QToolButton* PulsanteChiudi() const { return m_chiudi; }
    QToolButton* PulsanteLista() const { return m_pulsanteLista; }

    // Fills ListAttesta with one entry per tab, as the pager does before it
    // drops the list down.
    void RiempiLista();

signals:
    void InserimentoRichiesto();
    void ChiusuraRichiesta(int indice);
    void ChiusuraTutteRichiesta();
    void SgancioRichiesto(int indice);

protected:
    void tabInserted(int indice) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QToolButton* Pulsante(const QString& testo, const QString& suggerimento, QStyle::StandardPixmap icona);
    void MenuScheda(const QPoint& punto);

    QMenu* m_lista;
    QToolButton* m_inserisci;
    QToolButton* m_chiudi;
    QToolButton* m_chiudiTutte;
    QToolButton* m_pulsanteLista;
    int m_trascinata = -1;
    QPoint m_inizio;
};
