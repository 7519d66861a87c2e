#pragma once
// "Annulla importazione": the material list as it was before the last
// import from a file, put back whole by the frame's undo command (Ctrl+Z)
// until the list changes again or another document is shown. Rows the user changes afterwards are never undone behind his back.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

class TTabella;

class TAnnullaImportazione : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Before the import: the rows to put back.
    void Ricorda(TTabella& tabella);
    // After the import: from now on any change of the list forgets them.
    void Segui();
    bool Disponibile() const { return m_segue && m_tabella; }
    const TTabella* Tabella() const { return m_tabella; }
    void Annulla();
    void Dimentica();

signals:
    void DisponibilitaCambiata(bool disponibile);

private:
    QPointer<TTabella> m_tabella;
    QVector<QVector<QVariant>> m_righe;
    QMetaObject::Connection m_legame;
    bool m_segue = false;
};
