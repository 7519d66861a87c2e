#pragma once
// A Qt item model over a table (or a view of it): one row per record in the
// table's order, one column per TColonnaDB. Every change of a cell is posted
// at once. The model keeps no copy of the data; it follows the data source.
//
// A record being inserted shows as one more row at the end (the "new row"),
// so that it can be seen and typed in before it is stored. A grid may also
// show a new row that is not a record yet (AggiungiRiga): the first cell
// written appends and posts the record, and a new row left empty never
// becomes one, not even when the document is saved meanwhile. A change of
// values never resets the model: the views keep their current cell, their
// selection and their open editor.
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

    // Reads one cell as stored (the edit buffer for the record being edited
    // or inserted).
    QVariant Valore(int riga, int colonna) const;

    // The row of the record being inserted, -1 when there is none.
    int RigaNuova() const;
    // The row the table's cursor stands on (the new row while inserting).
    int RigaCorrente() const;
    // Shows an empty new row at the end (none is stored until a cell of it
    // is written); returns its row.
    int AggiungiRiga();
    // True while the new row shown is no record yet.
    bool RigaNuovaSoloMostrata() const { return m_vuota; }
    // Leaves the record being inserted: stored when it holds something in
    // the model's columns, dropped when it is still empty.
    void LasciaRigaNuova();
    // Moves the table's cursor to `riga`, leaving a new record first.
    void VaiA(int riga);

signals:
    void CursoreCambiato(int riga);
    // The rows were replaced after the model had none: a document was opened
    // or a list imported.
    void Caricato();

private:
    void Notifica(TCambio tipo, int campo);
    TTabella* Tabella() const;
    int Righe() const;
    bool RigaNuovaVuota() const;

    QPointer<TDataSource> m_sorgente;
    TColonneDB m_colonne;
    int m_righe = 0;
    bool m_conNuova = false; // the last row shown is a new row
    bool m_vuota = false;    // a new row shown that is no record yet
};
