#pragma once
// A data source: the link between one table and the controls bound to it.
// Controls listen to the source, never to the table directly, so that a
// source can be pointed at another table or switched off in one place.
#include "model/TTabella.h"

#include <QObject>
#include <QPointer>

class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}

    void SetDataSet(TTabella* tabella);
    TTabella* DataSet() const { return m_tabella; }
    // A disabled source leaves its controls empty and read-only.
    void SetEnabled(bool attivo);
    bool Enabled() const { return m_attivo; }
    // True when the controls can show data: enabled and the table is open.
    bool Pronto() const;
    // Puts the current record into edit unless it is in edit or insert state
    // (an empty table gets a new record).
    void Edit();

signals:
    void Cambiato(TCambio tipo, int campo);

private:
    QPointer<TTabella> m_tabella;
    QMetaObject::Connection m_conn;
    bool m_attivo = true;
};
