/*
 * Relays the table's changes to the bound controls, and announces a structure change with field -1
 * when the table or the switch changes.
 */
#include "editor/TDataSource.h"

void TDataSource::SetDataSet(TTabella* tabella)
{
    if (m_tabella == tabella)
        return;
    // Otherwise the former table would go on notifying this source's controls.
    QObject::disconnect(m_conn);
    m_tabella = tabella;
    if (tabella)
        m_conn = connect(tabella, &TTabella::Cambiato, this, &TDataSource::Cambiato);
    emit Cambiato(TCambio::Struttura, -1);
}

void TDataSource::SetEnabled(bool attivo)
{
    if (m_attivo == attivo)
        return;
    m_attivo = attivo;
    emit Cambiato(TCambio::Struttura, -1);
}

bool TDataSource::Pronto() const
{
    return m_attivo && m_tabella && m_tabella->Active();
}

void TDataSource::Edit()
{
    if (m_tabella && !m_tabella->Modificabile())
        m_tabella->Edit();
}
