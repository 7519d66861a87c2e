#pragma once
// The editor of one technical report group: the catalog of standard texts as
// a tree opened level by level (and a search over it) on the left, the lines
// of the group as cards on the right. One editor per report page.
#include "reports/UCatalogoRelazioni.h"

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TFrameRelazione;
}
class QLabel;
class QListWidgetItem;
class QTreeWidgetItem;
class TAlberoCatalogo;
class TDataSource;
class TDati;
class TDBEdit;
class TSchedeRelazione;
class TTabella;

class TFrameRelazione : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameRelazione(QWidget* parent = nullptr);
    ~TFrameRelazione() override;

    // Called once, after `Filtro`, the heading and the reference are set.
    void MyCreate(QWidget* sender, TDati* dati);
    // Posts a pending edit of a line, then closes the local view.
    void Chiudi();

    QWidget* MyParent = nullptr;
    TDati* LocalDati = nullptr;
    QString Filtro;                // the group letter, "A" to "H"
    TTabella* RelLocale = nullptr; // the group's lines: a view of TRelazione
    TDataSource* DSRelLocale = nullptr;

    QLabel* Label7() const;
    TDBEdit* DBAdvEdit2() const;
    TAlberoCatalogo* TreeView1() const;
    TSchedeRelazione* cxGrid1DBCardView1() const;

    // --- behaviour, also driven by the tests ---
    void TreeView1DblClick(); // on the selected node
    void TreeView1Collapsed(QTreeWidgetItem* nodo);
    bool AggiungiTesto(int id);                    // what a drop of catalog text `id` does
    void Cerca(const QString& testo);              // fills the result list
    bool AggiungiRisultato(QListWidgetItem* voce); // adds a listed text
    void SpostaSu();
    void SpostaGiu();

signals:
    // A line holds a change that is not posted yet.
    void ModificaInSospeso();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool RelLocaleFilterRecord(TTabella& t) const;
    void RelLocaleAfterInsert(TTabella& t);
    void CaricaRadici();
    void Apri(QTreeWidgetItem* nodo);
    void Sposta(int verso);

    std::unique_ptr<Ui::TFrameRelazione> ui;
    std::unique_ptr<TCatalogoRelazioni> m_catalogo;
};
