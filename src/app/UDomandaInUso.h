#pragma once
// The question asked when a document to open is held by another user or
// machine (its lock file says who and since when), or by a lock file that
// cannot be read (then its name is given, so that it can be looked at).
#include <QString>
#include <functional>

class QWidget;
struct TTitolareBlocco;

enum class TSceltaInUso { SolaLettura, Comunque, Annulla };

// "Apri in sola lettura" (the default), "Apri comunque", "Annulla" (also
// Escape and the close box).
TSceltaInUso DomandaDocumentoInUso(const QString& documento, const TTitolareBlocco& titolare,
                                   QWidget* padre = nullptr);
// The question's text.
QString TestoDocumentoInUso(const QString& documento, const TTitolareBlocco& titolare);

// Replaces the box (tests); an empty function restores it.
void ImpostaRisponditoreInUso(std::function<TSceltaInUso(const QString& testo)> risponditore);
