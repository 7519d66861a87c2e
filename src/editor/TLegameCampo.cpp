/*
 * Links a control to a field: source changes come in through Notifica and reach the control's
 * refresh function, user input goes out through Scrivi. m_scrivendo separates the two directions
 * and also refuses a write started inside another. Campo decides whether there is a value to show,
 * and CollegaControlli sets up the links of a whole page by name.
 */
#include "editor/TLegameCampo.h"

#include "app/UMessaggi.h"
#include "editor/TControlloDB.h"

#include <QWidget>

TLegameCampo::TLegameCampo(QObject* controllo, std::function<void()> aggiorna)
    : QObject(controllo), m_aggiorna(std::move(aggiorna))
{}

void TLegameCampo::Collega(TDataSource* sorgente, const QString& campo)
{
    QObject::disconnect(m_conn);
    m_sorgente = sorgente;
    m_campo = campo;
    if (sorgente)
        m_conn = connect(sorgente, &TDataSource::Cambiato, this, &TLegameCampo::Notifica);
    Aggiorna();
}

std::optional<TCampo> TLegameCampo::Campo() const
{
    if (!m_sorgente || !m_sorgente->Pronto())
        return std::nullopt;
    TTabella* t = m_sorgente->DataSet();
    const int i = t->FindFieldIndex(m_campo);
    // An empty table still has a field to show while a new record is being typed.
    if (i < 0 || (t->IsEmpty() && !t->Modificabile()))
        return std::nullopt;
    return t->Field(i);
}

std::optional<TDefCampo> TLegameCampo::Definizione() const
{
    if (!m_sorgente || !m_sorgente->DataSet())
        return std::nullopt;
    TTabella* t = m_sorgente->DataSet();
    const int i = t->FindFieldIndex(m_campo);
    if (i < 0)
        return std::nullopt;
    return t->FieldDefs().at(i);
}

bool TLegameCampo::Scrivi(const std::function<void(TCampo)>& scrivi)
{
    if (!m_sorgente || !m_sorgente->Pronto() || m_scrivendo)
        return false;
    // Set before Edit, since a notification raised on entering edit would put the old value back
    // over what was typed.
    m_scrivendo = true;
    const bool ok = EseguiProteggendo([&] {
        TTabella* t = m_sorgente->DataSet();
        m_sorgente->Edit();
        scrivi(t->FieldByName(m_campo));
    });
    m_scrivendo = false;
    if (ok)
        emit Scritto();
    return ok;
}

void TLegameCampo::Aggiorna()
{
    if (m_aggiorna)
        m_aggiorna();
}

void TLegameCampo::Notifica(TCambio tipo, int campo)
{
    if (m_scrivendo)
        return;
    // With the bound field at index 2, a record change for field 5 is skipped, while -1 names no
    // single field and refreshes.
    if (tipo == TCambio::Record && campo >= 0 && m_sorgente && m_sorgente->DataSet() &&
        m_sorgente->DataSet()->FindFieldIndex(m_campo) != campo)
        return;
    Aggiorna();
}

void CollegaControlli(QWidget* radice, const std::function<TDataSource*(const QString& nome)>& sorgente)
{
    const auto figli = radice->findChildren<QWidget*>();
    for (QWidget* w : figli) {
        const QVariant campo = w->property("campo");
        if (!campo.isValid())
            continue;
        if (auto* c = dynamic_cast<TControlloDB*>(w))
            c->Collega(sorgente(w->property("sorgente").toString()), campo.toString());
    }
}
