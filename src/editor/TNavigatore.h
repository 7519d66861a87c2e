#pragma once
// Navigator bar over a data source: move, insert, delete, edit, post,
// cancel, refresh. A new record goes at the end of the list. Deleting asks
// nothing unless a confirmation is set.
#include "editor/TDataSource.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

class TNavigatore : public QWidget
{
    Q_OBJECT
public:
    enum Pulsante { Inizio, Precedente, Prossimo, Ultimo, Aggiungi, Cancella, Modifica, Conferma, Annulla, Aggiorna, NumeroPulsanti };

    explicit TNavigatore(TDataSource* sorgente, QWidget* parent = nullptr);
    QToolButton* Bottone(Pulsante p) const { return m_bottoni[p]; }
    void Esegui(Pulsante p);
    // Run before any button acts (a view stores what is being typed); true
    // when the view did what the button asks itself.
    void SetPrimaDiEseguire(std::function<bool(Pulsante)> f) { m_primaDiEseguire = std::move(f); }
    // Raised after Aggiungi has started a record at the end (a view may then
    // focus it).
    void SetDopoInserimento(std::function<void()> f) { m_dopoInserimento = std::move(f); }
    // Asked before a stored record is deleted; false keeps it.
    void SetConfermaCancella(std::function<bool()> f) { m_confermaCancella = std::move(f); }

private:
    void AggiornaStato();

    QPointer<TDataSource> m_sorgente;
    QToolButton* m_bottoni[NumeroPulsanti] = {};
    std::function<bool(Pulsante)> m_primaDiEseguire;
    std::function<void()> m_dopoInserimento;
    std::function<bool()> m_confermaCancella;
};
