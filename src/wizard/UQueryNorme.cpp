/*
 * Scans the catalog from top to bottom and turns the chosen row into text. Q1 gives the kinds for
 * a use; one of them, passed to Q2 exactly as returned, selects the rows, since both compare whole
 * texts, case and blanks included. NormeDellaRiga joins the standards of one row, and AccodaNorme
 * adds such a text to an existing one.
 */
#include "wizard/UQueryNorme.h"

#include "model/TTabella.h"
#include "platform/UAnsi.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr int PrimaNorma = 3;   // column D
constexpr int UltimaNorma = 15; // column P

QString Cella(TTabella& t, int riga, int campo)
{
    // Thanks to this a missing standards column adds an empty entry, and the list of a row has 13
    // places, D to P, in any case.
    if (campo < 0)
        return {};
    return TestoDaAnsi(t.ValoreRiga(riga, campo).toByteArray());
}

int Colonna(const TTabella& t, int posizione)
{
    // Position 0 gives "A" and 15 gives "P". Columns are found by name, so their order in the
    // table does not matter.
    return t.FindFieldIndex(QString(QChar(u'A' + posizione)));
}

} // namespace

QStringList Q1(TTabella& norme, const QString& pUso)
{
    QStringList tipi;
    const int a = Colonna(norme, 0), b = Colonna(norme, 1);
    if (!norme.Active() || a < 0 || b < 0)
        return tipi;
    QSet<QString> visti;
    for (int r = 0; r < norme.RecordCount(); ++r) {
        if (Cella(norme, r, b) != pUso)
            continue;
        const QString tipo = Cella(norme, r, a);
        if (!visti.contains(tipo)) {
            visti.insert(tipo);
            tipi << tipo;
        }
    }
    return tipi;
}

QVector<TRigaNorme> Q2(TTabella& norme, const QString& pUso, const QString& pTipo)
{
    QVector<TRigaNorme> righe;
    const int a = Colonna(norme, 0), b = Colonna(norme, 1), c = Colonna(norme, 2);
    // Only A and B are required; without C the rows still come, with an empty description.
    if (!norme.Active() || a < 0 || b < 0)
        return righe;
    for (int r = 0; r < norme.RecordCount(); ++r) {
        if (Cella(norme, r, b) != pUso || Cella(norme, r, a) != pTipo)
            continue;
        TRigaNorme riga;
        riga.descrizione = Cella(norme, r, c);
        for (int p = PrimaNorma; p <= UltimaNorma; ++p)
            riga.norme << Cella(norme, r, Colonna(norme, p));
        righe << riga;
    }
    return righe;
}

QString NormeDellaRiga(const TRigaNorme& riga)
{
    QStringList norme;
    for (const QString& n : riga.norme)
        if (const QString pulita = n.trimmed(); !pulita.isEmpty())
            norme << pulita;
    return norme.join(u"; "_s);
}

QString AccodaNorme(const QString& vecchie, const QString& nuove)
{
    if (nuove.isEmpty())
        return vecchie;
    if (vecchie.trimmed().isEmpty())
        return vecchie + nuove;
    QString testo = vecchie;
    // Blanks go first, or a ";" followed by a blank would be missed: "A; " becomes "A;", then "A",
    // and with "B" the result is "A; B".
    while (!testo.isEmpty() && testo.back().isSpace())
        testo.chop(1);
    if (testo.endsWith(u';'))
        testo.chop(1);
    return testo + u"; "_s + nuove;
}
