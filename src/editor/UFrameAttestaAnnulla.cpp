// The frame's undo command (Ctrl+Z): "Annulla eliminazione" puts back the
// last row, card or report line deleted, until the next deletion or save;
// "Annulla importazione" takes back a whole material import, until the list
// changes again. Only the newest of the two can be undone.
#include "editor/UFrameAttestaAnnulla.h"

#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "editor/UFrameAttesta.h"
#include "model/TTabella.h"

#include <QAction>

using namespace Qt::StringLiterals;

void TAnnullaImportazione::Ricorda(TTabella& tabella)
{
    Dimentica();
    m_tabella = &tabella;
    m_righe.clear();
    m_righe.reserve(tabella.RecordCount());
    for (int r = 0; r < tabella.RecordCount(); ++r) {
        QVector<QVariant> riga;
        riga.reserve(tabella.FieldCount());
        for (int i = 0; i < tabella.FieldCount(); ++i)
            riga << tabella.ValoreRiga(r, i);
        m_righe << riga;
    }
}

void TAnnullaImportazione::Segui()
{
    if (!m_tabella)
        return;
    // A value typed, a row added or removed: the list is no longer the one
    // the import left. A bare "rows changed" also comes after a save walked
    // the rows, so for it the number of rows decides.
    const int righe = m_tabella->RecordCount();
    m_legame = connect(m_tabella, &TTabella::Cambiato, this, [this, righe](TCambio tipo, int) {
        if (tipo == TCambio::Record || tipo == TCambio::Struttura ||
            (tipo == TCambio::Dati && (!m_tabella || m_tabella->RecordCount() != righe)))
            Dimentica();
    });
    m_segue = true;
    emit DisponibilitaCambiata(true);
}

void TAnnullaImportazione::Dimentica()
{
    disconnect(m_legame);
    const bool era = m_segue;
    m_segue = false;
    m_righe.clear();
    m_tabella = nullptr;
    if (era)
        emit DisponibilitaCambiata(false);
}

void TAnnullaImportazione::Annulla()
{
    if (!Disponibile())
        return;
    TTabella& t = *m_tabella;
    const QVector<QVector<QVariant>> righe = std::move(m_righe);
    Dimentica();
    t.CheckBrowseMode();
    t.DisableControls();
    try {
        t.EmptyTable();
        for (const auto& riga : righe) {
            t.Append();
            for (int i = 0; i < riga.size() && i < t.FieldCount(); ++i)
                t.Field(i).SetValue(riga[i]);
            t.Post();
        }
    } catch (...) {
        t.Cancel();
        t.EnableControls();
        throw;
    }
    t.First();
    t.EnableControls();
}

void TFrameAttesta::CreaAnnullaEliminazione()
{
    AnnullaEliminazione = new QAction(u"Annulla eliminazione"_s, this);
    AnnullaEliminazione->setObjectName(u"AnnullaEliminazione"_s);
    AnnullaEliminazione->setStatusTip(u"Rimette al suo posto l'ultima riga eliminata"_s);
    AnnullaEliminazione->setEnabled(false);
    connect(AnnullaEliminazione, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { AnnullaEliminazioneExecute(); }, this); });
    auto* importazione = new TAnnullaImportazione(this);
    importazione->setObjectName(u"AnnullaImportazione"_s);
    connect(importazione, &TAnnullaImportazione::DisponibilitaCambiata, this, [this](bool si) {
        AnnullaEliminazione->setProperty("testoMenu", si ? u"&Annulla importazione"_s : u"&Annulla eliminazione"_s);
        if (si) {
            AnnullaEliminazione->setText(u"Annulla importazione"_s);
            AnnullaEliminazione->setStatusTip(u"Rimette l'elenco dei materiali com'era prima dell'importazione"_s);
        } else {
            AnnullaEliminazione->setText(u"Annulla eliminazione"_s);
            AnnullaEliminazione->setStatusTip(u"Rimette al suo posto l'ultima riga eliminata"_s);
        }
        AnnullaEliminazione->setEnabled(si || (m_ultimaEliminata && m_ultimaEliminata->HaEliminato()));
    });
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
            if (auto* i = findChild<TAnnullaImportazione*>(u"AnnullaImportazione"_s))
                i->Dimentica();
            AnnullaEliminazione->setEnabled(true);
        });
}

void TFrameAttesta::DimenticaEliminazione()
{
    if (m_ultimaEliminata)
        m_ultimaEliminata->DimenticaEliminato();
    m_ultimaEliminata = nullptr;
    // A save keeps the import's undo (its list is still the one shown);
    // another document does not.
    auto* i = findChild<TAnnullaImportazione*>(u"AnnullaImportazione"_s);
    if (i && (!m_documento || i->Tabella() != &m_documento->Dati().TArticoliNota))
        i->Dimentica();
    if (AnnullaEliminazione)
        AnnullaEliminazione->setEnabled(i && i->Disponibile());
}

void TFrameAttesta::AnnullaEliminazioneExecute()
{
    if (auto* i = findChild<TAnnullaImportazione*>(u"AnnullaImportazione"_s); i && i->Disponibile()) {
        i->Annulla();
        return;
    }
    if (!m_ultimaEliminata || !m_ultimaEliminata->HaEliminato())
        return;
    TTabella* t = std::exchange(m_ultimaEliminata, nullptr);
    AnnullaEliminazione->setEnabled(false);
    t->RipristinaEliminato();
}
