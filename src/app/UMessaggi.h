#pragma once
// The program's message boxes and the standard error box. A test (or the
// command-line companion) installs a TRisponditore so that no headless run
// ever waits on a dialog.
#include <QString>
#include <functional>

class QWidget;

enum class TRisposta { Si, No, Nessuna }; // Nessuna: the dialog was dismissed

struct TRisponditore
{
    std::function<void(const QString& testo)> messaggio;                       // information
    std::function<TRisposta(const QString& testo, TRisposta predefinita)> domanda; // both kinds
    std::function<void(const QString& testo)> errore;                           // "Quarvo Attesta"
};

// Replaces the dialogs with `r` until the returned guard is reset; an empty
// TRisponditore restores the real dialogs.
void ImpostaRisponditore(TRisponditore r);

// Every box is titled with the program's name or an Italian word and has
// Italian buttons, whether or not Qt's own translations are installed.
void MostraMessaggio(const QString& testo, QWidget* padre = nullptr);
// "Sì" and "No"; Escape and the close box answer neither. `titolo`: the
// box's own title; empty gives "Conferma".
TRisposta DomandaConferma(const QString& testo, TRisposta predefinita, QWidget* padre = nullptr,
                          const QString& titolo = {});
// "Sì", "No" and "Annulla" for a question whose caller can go back:
// "Annulla", Escape and the close box give Nessuna.
TRisposta DomandaSiNoAnnulla(const QString& testo, TRisposta predefinita, QWidget* padre = nullptr,
                             const QString& titolo = {});
void MostraErrore(const QString& testo, QWidget* padre = nullptr);

// "Documento modificato. Vuoi salvare le variazioni?" (Sì, No, Annulla;
// default Sì), asked before a modified document is closed or replaced:
// Nessuna leaves it open.
TRisposta DomandaSalvareModifiche(QWidget* padre = nullptr);

// Runs `operazione`; an EErrore or std::exception it does not handle ends it
// and is shown in the standard error box. Returns whether it completed.
bool EseguiProteggendo(const std::function<void()>& operazione, QWidget* padre = nullptr);
