#pragma once
// "Scadenze dei prossimi 60 giorni" on the start page: the checks overdue
// (first, in red) or due within 60 days, read from the archive on a thread
// of their own each time the page is shown. Enter or a double click opens
// the document.
#include "scadenze/TScadenzario.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

class TScadenzeIniziali : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGiorni = 60;

    explicit TScadenzeIniziali(QWidget* parent = nullptr);

    // Reads the archive again (in the background).
    void Aggiorna();
    // Shows these due checks (all of them: the page keeps those it lists).
    void Mostra(const QList<TScadenza>& tutte, const QString& avviso = {},
                const QDate& oggi = QDate::currentDate());
    // The files and states listed, in order (tests, the user trial).
    QStringList Mostrati() const;
    QTreeWidget* Elenco() const { return m_elenco; }

signals:
    void DocumentoRichiesto(const QString& percorso);
    void ScadenziarioRichiesto();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QLabel* m_nessuna;
    QTreeWidget* m_elenco;
    QPushButton* m_scadenziario;
    bool m_inCorso = false;
    bool m_ancora = false;
};
