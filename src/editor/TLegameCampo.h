#pragma once
// The binding of one control to one field of a data source. It reads the
// field of the current record for the control, and writes the user's changes
// into it (putting the record into edit first). While it writes, the
// notifications that the write itself raises do not bounce back into the
// control.
#include "editor/TDataSource.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class TLegameCampo : public QObject
{
    Q_OBJECT
public:
    // `aggiorna` refreshes the control from the field (or clears it when the
    // field cannot be read).
    TLegameCampo(QObject* controllo, std::function<void()> aggiorna);

    void Collega(TDataSource* sorgente, const QString& campo);
    TDataSource* Sorgente() const { return m_sorgente; }
    const QString& NomeCampo() const { return m_campo; }
    // The bound field of the current record, when there is one to show.
    std::optional<TCampo> Campo() const;
    // The field definition even on an empty table.
    std::optional<TDefCampo> Definizione() const;
    // Puts the record into edit and runs `scrivi` on the field. Errors reach
    // the standard error box; returns whether the write happened.
    bool Scrivi(const std::function<void(TCampo)>& scrivi);
    bool Scrivendo() const { return m_scrivendo; }
    void Aggiorna();

signals:
    // The user's change reached the field.
    void Scritto();

private:
    void Notifica(TCambio tipo, int campo);

    QPointer<TDataSource> m_sorgente;
    QString m_campo;
    std::function<void()> m_aggiorna;
    QMetaObject::Connection m_conn;
    bool m_scrivendo = false;
};

// Binds every control under `radice` that carries the dynamic properties
// "sorgente" (name of a data source) and "campo" (field name).
class QWidget;
void CollegaControlli(QWidget* radice, const std::function<TDataSource*(const QString& nome)>& sorgente);
