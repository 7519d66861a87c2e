#pragma once
// A Qt item model over a table (or a view of it): one row per record in the
// table's order, one column per TColonnaDB. Every change of a cell is posted
// at once. The model keeps no copy of the data; it follows the data source.
#include "editor/TColonnaDB.h"
#include "editor/TDataSource.h"

#include <QAbstractTableModel>
#include <QPointer>

class TModelloTabella : public QAbstractTableModel
{
    Q_OBJECT
public:
    TModelloTabella(TDataSource* sorgente, TColonneDB colonne, QObject* parent = nullptr);

    const TColonneDB& Colonne() const { return m_colonne; }
    TDataSource* Sorgente() const { return m_sorgente; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo) const override;
    bool setData(const QModelIndex& indice, const QVariant& valore, int ruolo) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo) const override;

    // Reads one cell as stored (the edit buffer for the current record).
    QVariant Valore(int riga, int colonna) const;

signals:
    void CursoreCambiato(int riga);

private:
    void Notifica(TCambio tipo, int campo);
    TTabella* Tabella() const;

    QPointer<TDataSource> m_sorgente;
    TColonneDB m_colonne;
    int m_righe = 0;
};
