#pragma once
// The rules of the periodic checks, in one table: which installations a rule
// applies to, every how many months, on what legal ground, and the text the
// user reads. docs/scadenze.md gives the sources. Rules that share a check
// ("terra") are tried in table order and the first that applies wins, so
// the stricter interval comes first.
#include <QList>
#include <QString>
#include <QStringList>

// What the archive knows of an installation that the rules look at.
struct TFattiImpianto
{
    QString uso;        // the uses ticked in the declarations, joined by ", "
    QStringList gruppi; // report groups with lines ("A", "E")
    QStringList luoghi; // places named by the document: keys of LuoghiParticolari
};

struct TRegolaScadenza
{
    QString regola;        // "terra-biennale": the row of the table
    QString verifica;      // "terra": the check, as attesta-cli names it
    QString nome;          // "Verifica dell'impianto di terra"
    bool nonResidenziale;  // only when some use is not residential ("Civile")
    QStringList luoghi;    // only when the document names one of these places; empty: any
    QString gruppo;        // only when the document has this report group; empty: any
    int mesi;              // interval from the declaration or the last check
    bool intervalloScelto; // the user may set the interval per installation
    QString riferimento;   // legal reference
    QString testo;         // what the check is, for the reminder and the calendar
};

const QList<TRegolaScadenza>& RegoleScadenze();

struct TLuogoParticolare
{
    QString chiave;     // "medico"
    QString nome;       // "locale medico"
    QStringList parole; // phrases, each word a prefix, in the search form (lower case, no accents)
};
const QList<TLuogoParticolare>& LuoghiParticolari();

// The keys of the places a text (in the search form) names.
QStringList LuoghiNominati(const QString& testo);

// The rules that apply, one per check.
QList<const TRegolaScadenza*> RegoleApplicabili(const TFattiImpianto& fatti);

// The checks that exist ("terra", "manutenzione"), in table order.
QStringList Verifiche();
const TRegolaScadenza* PrimaRegola(const QString& verifica);
