#pragma once
// The question asked when "Salva" would overwrite a file that another
// program changed after the document was opened or last saved.
#include <QString>
#include <functional>

class QWidget;

enum class TSceltaFileCambiato { Sovrascrivi, SalvaCome, Annulla };

// "Sovrascrivi", "Salva come..." (the default), "Annulla" (also Escape and
// the close box). `file` is the document's path; the question names the file.
TSceltaFileCambiato DomandaFileCambiato(const QString& file, QWidget* padre = nullptr);
// The question's text.
QString TestoFileCambiato(const QString& file);

// Replaces the box (tests); an empty function restores it.
void ImpostaRisponditoreFileCambiato(std::function<TSceltaFileCambiato(const QString& testo)> risponditore);
