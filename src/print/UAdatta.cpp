#include "print/UAdatta.h"

#include "print/UMisura.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The same tolerance as the painter's: a hundredth of a millimetre.
constexpr double Tolleranza = 0.01;

// The sizes to try, largest first: the design size, then down by half a
// point to the smallest (a design size already below it is kept as it is).
QList<double> Misure(double punti)
{
    QList<double> misure{punti};
    for (double p = std::ceil(punti * 2 - 1) / 2; p >= PuntiMinimi - 1e-9; p -= 0.5)
        if (p < punti - 1e-9)
            misure << p;
    return misure;
}

TCarattere Con(TCarattere c, double punti)
{
    c.Punti = punti;
    return c;
}

// Widths of the texts measured so far: a document repeats the same values
// (marks, standards, makers) on many rows, and every copy measures them again.
double Larghezza(const QString& testo, const TCarattere& c)
{
    thread_local QHash<QString, double> larghezze;
    const QString chiave = QString::number(c.Punti) + QChar(u'0' + c.Grassetto) + QChar(u'0' + c.Corsivo) +
                           c.Famiglia + u'\x1f' + testo;
    if (auto it = larghezze.constFind(chiave); it != larghezze.cend())
        return *it;
    if (larghezze.size() > 50000)
        larghezze.clear();
    const double l = LarghezzaTesto(testo, c);
    larghezze.insert(chiave, l);
    return l;
}

} // namespace

TRigaAdattata AdattaRiga(const QString& testo, const TCarattere& c, double larghezza)
{
    const QList<double> misure = Misure(c.Punti);
    const double limite = larghezza + Tolleranza;
    for (double p : misure)
        if (Larghezza(testo, Con(c, p)) <= limite)
            return {p, testo, {}};

    // Not even the smallest size holds it: the longest start that fits.
    const double punti = misure.last();
    const QFontMetricsF m(FontReport(Con(c, punti)));
    const double limiteCent = limite * CentPerMm;
    qsizetype dentro = 0, fuori = testo.size();
    while (fuori - dentro > 1) {
        const qsizetype meta = (dentro + fuori) / 2;
        if (m.horizontalAdvance(testo.left(meta)) <= limiteCent)
            dentro = meta;
        else
            fuori = meta;
    }
    qsizetype taglio = dentro;
    // After the last whole word, when one fits.
    if (taglio < testo.size() && !testo.at(taglio).isSpace()) {
        const qsizetype spazio = testo.left(taglio).lastIndexOf(u' ');
        if (spazio > 0 && !testo.left(spazio).trimmed().isEmpty())
            taglio = spazio;
    }
    QString stampato = testo.left(taglio);
    while (stampato.endsWith(u' '))
        stampato.chop(1);
    return {punti, stampato, testo.mid(taglio).trimmed()};
}

TMemoAdattato AdattaMemo(const QString& testo, const TCarattere& c, double larghezza, double altezza)
{
    const QList<double> misure = Misure(c.Punti);
    QStringList righe;
    qsizetype massimo = 0;
    for (double p : misure) {
        const TCarattere cp = Con(c, p);
        righe = SpezzaRighe(testo, cp, larghezza);
        while (!righe.isEmpty() && righe.last().isEmpty())
            righe.removeLast();
        massimo = std::max(qsizetype(1), qsizetype(std::floor((altezza + Tolleranza) / AltezzaRiga(cp))));
        if (righe.size() <= massimo)
            return {p, righe, {}};
    }
    const QStringList fuori = righe.mid(massimo);
    righe = righe.mid(0, massimo);
    return {misure.last(), righe, TestoTagliato(fuori)};
}

QString TestoTagliato(const QStringList& righe)
{
    QStringList parole;
    for (const QString& r : righe)
        if (!r.trimmed().isEmpty())
            parole << r.trimmed();
    return parole.join(u' ');
}
