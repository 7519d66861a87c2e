// "Annulla eliminazione": rows, cards and report lines are deleted without a
// question; the last one deleted can be put back until the next deletion or
// save.
#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "model/TTabella.h"

#include <QAction>

using namespace Qt::StringLiterals;

void TFrameAttesta::CreaAnnullaEliminazione()
{
    AnnullaEliminazione = new QAction(u"Annulla eliminazione"_s, this);
    AnnullaEliminazione->setObjectName(u"AnnullaEliminazione"_s);
    AnnullaEliminazione->setStatusTip(u"Rimette al suo posto l'ultima riga eliminata"_s);
    AnnullaEliminazione->setEnabled(false);
    connect(AnnullaEliminazione, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { AnnullaEliminazioneExecute(); }, this); });
}

void TFrameAttesta::SeguiEliminazioni()
{
    DimenticaEliminazione();
    if (!m_documento)
        return;
    for (TTabella* t : m_documento->Tabelle())
        connect(t, &TTabella::RecordEliminato, this, [this, t] {
            // Only the newest deletion can be undone.
            if (m_ultimaEliminata && m_ultimaEliminata != t)
                m_ultimaEliminata->DimenticaEliminato();
            m_ultimaEliminata = t;
            AnnullaEliminazione->setEnabled(true);
        });
}

void TFrameAttesta::DimenticaEliminazione()
{
    if (m_ultimaEliminata)
        m_ultimaEliminata->DimenticaEliminato();
    m_ultimaEliminata = nullptr;
    if (AnnullaEliminazione)
        AnnullaEliminazione->setEnabled(false);
}

void TFrameAttesta::AnnullaEliminazioneExecute()
{
    if (!m_ultimaEliminata || !m_ultimaEliminata->HaEliminato())
        return;
    TTabella* t = std::exchange(m_ultimaEliminata, nullptr);
    AnnullaEliminazione->setEnabled(false);
    t->RipristinaEliminato();
}
