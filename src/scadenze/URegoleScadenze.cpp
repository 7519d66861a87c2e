/*
 * Decides which periodic checks an installation needs, from fixed tables and the facts gathered
 * about it. LuoghiNominati turns a document's text into place keys; these are the keys that a rule
 * lists in `luoghi` and that RegoleApplicabili looks for in TFattiImpianto. The tables are built
 * at first use and stay unchanged until the program ends, so pointers to their rows can be kept.
 * Row order carries meaning, because a check is settled by its first applicable row.
 */
#include "scadenze/URegoleScadenze.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

const QList<TRegolaScadenza>& RegoleScadenze()
{
    // The two "terra" rows must stay in this order: the second asks for no place, so placed first
    // it would also take building sites and medical rooms, giving them 60 months instead of 24.
    // Place keys here must be spelled as in LuoghiParticolari, or the rule never matches.
    static const QList<TRegolaScadenza> regole = {
        {u"terra-biennale"_s,
         u"terra"_s,
         u"Verifica dell'impianto di terra"_s,
         true,
         {u"medico"_s, u"cantiere"_s, u"esplosione"_s, u"incendio"_s},
         {},
         24,
         false,
         u"DPR 462/2001, art. 4 c. 1 e art. 6 c. 1"_s,
         u"Verifica periodica biennale dell'impianto di messa a terra (locali ad uso medico, cantieri, "
         u"ambienti a maggior rischio d'incendio, luoghi con pericolo di esplosione)"_s},
        {u"terra-quinquennale"_s,
         u"terra"_s,
         u"Verifica dell'impianto di terra"_s,
         true,
         {},
         {},
         60,
         false,
         u"DPR 462/2001, art. 4 c. 1"_s,
         u"Verifica periodica quinquennale dell'impianto di messa a terra del luogo di lavoro"_s},
        {u"manutenzione"_s,
         u"manutenzione"_s,
         u"Manutenzione dell'impianto"_s,
         false,
         {},
         u"E"_s,
         12,
         true,
         u"DM 37/2008, art. 8 c. 2; guida CEI 0-10"_s,
         u"Manutenzione periodica secondo le istruzioni di uso e manutenzione consegnate"_s},
    };
    return regole;
}

const QList<TLuogoParticolare>& LuoghiParticolari()
{
    // Endings are cut where the inflected forms part: "ambulatori" also finds "ambulatorio", but
    // "cantiere" does not cover "cantieri", so both are listed.
    static const QList<TLuogoParticolare> luoghi = {
        {u"medico"_s,
         u"locale medico"_s,
         {u"locale medic"_s, u"locali medic"_s, u"uso medic"_s, u"ambulatori"_s, u"studio medic"_s,
          u"studi medic"_s, u"studio dentistic"_s, u"odontoiatric"_s, u"ospedal"_s, u"sala operatori"_s,
          u"casa di cura"_s, u"clinica"_s, u"fisioterapi"_s, u"veterinari"_s, u"sez 710"_s,
          u"sezione 710"_s}},
        {u"cantiere"_s, u"cantiere"_s, {u"cantiere"_s, u"cantieri"_s, u"sez 704"_s, u"sezione 704"_s}},
        {u"esplosione"_s,
         u"pericolo di esplosione"_s,
         {u"pericolo di esplosion"_s, u"rischio di esplosion"_s, u"atmosfere esplosiv"_s,
          u"atmosfera esplosiv"_s, u"atex"_s, u"cei en 60079"_s, u"cei 31"_s}},
        {u"incendio"_s,
         u"maggior rischio d'incendio"_s,
         {u"maggior rischio in caso di incendi"_s, u"maggior rischio di incendi"_s, u"sez 751"_s,
          u"sezione 751"_s}},
    };
    return luoghi;
}

QStringList LuoghiNominati(const QString& testo)
{
    // One expression per place, built once: every word of a phrase as the
    // start of a word, numbers (sections of CEI 64-8/7) as whole words.
    struct TCompilato
    {
        QString chiave;
        QRegularExpression espressione;
    };
    static const QList<TCompilato> compilati = [] {
        QList<TCompilato> c;
        for (const TLuogoParticolare& l : LuoghiParticolari()) {
            QStringList alternative;
            for (const QString& frase : l.parole) {
                QStringList parole;
                // "sez 710" becomes sez\w* 710\b, which finds "sezione 710" but not "sez 7101".
                // SkipEmptyParts ensures that `p` has a first character to test.
                for (const QString& p : frase.split(u' ', Qt::SkipEmptyParts))
                    parole << QRegularExpression::escape(p) + (p.front().isDigit() ? u"\\b"_s : u"\\w*"_s);
                alternative << parole.join(u' ');
            }
            // The leading \b stops a phrase from starting inside a word. Matching is case
            // sensitive and wants single blanks between words, so the text must already be in the
            // search form.
            c.append({l.chiave, QRegularExpression(u"\\b(?:"_s + alternative.join(u'|') + u')',
                                                   QRegularExpression::UseUnicodePropertiesOption)});
        }
        return c;
    }();
    // A key appears at most once, in table order, however many of its phrases match.
    QStringList chiavi;
    for (const TCompilato& c : compilati)
        if (c.espressione.match(testo).hasMatch())
            chiavi << c.chiave;
    return chiavi;
}

namespace {

// One use other than "Civile" is enough: "Civile, Industriale" gives true, "Civile" alone gives
// false. An empty string also gives false, so with no use known the "terra" rules do not apply.
bool NonResidenziale(const QString& uso)
{
    for (const QString& u : uso.split(u',', Qt::SkipEmptyParts))
        if (u.trimmed() != u"Civile"_s)
            return true;
    return false;
}

// The conditions on use, report group and place must all hold, while within `luoghi` one match
// suffices.
bool Applicabile(const TRegolaScadenza& r, const TFattiImpianto& f)
{
    if (r.nonResidenziale && !NonResidenziale(f.uso))
        return false;
    if (!r.gruppo.isEmpty() && !f.gruppi.contains(r.gruppo))
        return false;
    if (r.luoghi.isEmpty())
        return true;
    for (const QString& l : r.luoghi)
        if (f.luoghi.contains(l))
            return true;
    return false;
}

} // namespace

QList<const TRegolaScadenza*> RegoleApplicabili(const TFattiImpianto& fatti)
{
    QList<const TRegolaScadenza*> scelte;
    QStringList fatte;
    // The loop variable must stay a reference: the addresses stored below have to point into the
    // static table, not to a copy that dies with the iteration.
    for (const TRegolaScadenza& r : RegoleScadenze()) {
        // A check is marked as done only once a rule applies, so a failed row leaves the next one
        // its chance. A non-residential use with "cantiere" picks "terra-biennale" and skips the
        // five-year row; without a place the first row fails and "terra-quinquennale" is taken.
        if (fatte.contains(r.verifica) || !Applicabile(r, fatti))
            continue;
        fatte << r.verifica;
        scelte << &r;
    }
    return scelte;
}

QStringList Verifiche()
{
    QStringList v;
    for (const TRegolaScadenza& r : RegoleScadenze())
        if (!v.contains(r.verifica))
            v << r.verifica;
    return v;
}

// Looks at the name alone, not at whether the rule applies: "terra" gives the two-year row. An
// unknown check gives nullptr, which the caller has to test.
const TRegolaScadenza* PrimaRegola(const QString& verifica)
{
    for (const TRegolaScadenza& r : RegoleScadenze())
        if (r.verifica == verifica)
            return &r;
    return nullptr;
}
