#pragma once
// Card view bound to a table: one card per record, stacked at full width,
// one row per column, with a navigator above. Every change is posted at
// once, as in the grid. The cards are a view of TModelloTabella. Tab walks
// the fields of a card and goes on to the next card.
#include "editor/TColonnaDB.h"
#include "editor/TDataSource.h"

#include <QVector>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class TModelloTabella;
class TNavigatore;

class TDBCardView : public QWidget
{
    Q_OBJECT
public:
    TDBCardView(TDataSource* sorgente, TColonneDB colonne, QWidget* parent = nullptr);
    TModelloTabella* Modello() const { return m_modello; }
    TNavigatore* Navigatore() const { return m_navigatore; }
    int NumeroSchede() const { return int(m_schede.size()); }
    // The editor of one row of a card (QLineEdit, also for dates,
    // QComboBox, QCheckBox or QLabel).
    QWidget* Editor(int scheda, int colonna) const;

signals:
    void DoppioClickScheda(int riga);
    // Cards were made or dropped (their editors are new or gone).
    void SchedeCambiate();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct TScheda
    {
        QFrame* cornice = nullptr;
        QVector<QWidget*> editor;
    };
    void Ricostruisci();
    void OrdinaTab();
    void AggiornaRighe(int da, int a);
    void AggiornaScheda(int riga);
    void EvidenziaCorrente(int riga);
    QWidget* CreaEditor(int riga, int colonna, QWidget* padre);
    void Scrivi(int riga, int colonna, const QVariant& valore);
    void ScriviData(int riga, int colonna, QLineEdit* casella);

    TDataSource* m_sorgente;
    TModelloTabella* m_modello;
    TNavigatore* m_navigatore;
    QScrollArea* m_scorrimento;
    QWidget* m_contenuto;
    QVBoxLayout* m_lista;
    QLabel* m_vuoto;
    QVector<TScheda> m_schede;
    bool m_aggiornando = false;
};
