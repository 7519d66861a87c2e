#pragma once
// Fitting a text to its box before cutting it: a text that does not fit is
// set in smaller sizes, half a point at a time, down to PuntiMinimi; only
// what still does not fit there is cut, and the cut is reported, so that
// nothing the user typed disappears from a print unnoticed.
#include "print/TPrimitiva.h"

#include <QString>
#include <QStringList>

constexpr double PuntiMinimi = 6.0;

struct TRigaAdattata
{
    double Punti = 0; // size chosen
    QString Stampato; // what prints: the whole text, or the part that fits
    QString Tagliato; // what does not print; empty when nothing is cut
};

// One line in `larghezza` mm. A cut falls after the last whole word that
// fits (inside a word only when not even the first word fits).
TRigaAdattata AdattaRiga(const QString& testo, const TCarattere& c, double larghezza);

struct TMemoAdattato
{
    double Punti = 0;
    QStringList Righe; // the lines that print (empty lines kept, for their space)
    QString Tagliato;  // the lines that do not fit, as one text
};

// Text wrapped in a box of `larghezza` x `altezza` mm (at least one line
// always prints, as the box would show it).
TMemoAdattato AdattaMemo(const QString& testo, const TCarattere& c, double larghezza, double altezza);

// What a cut left out, for a report: blanks and line breaks made one blank.
QString TestoTagliato(const QStringList& righe);
