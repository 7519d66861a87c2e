/*
 * Builds the report's fonts and measures text with them. The measuring functions all take their
 * font from FontReport, whose pixel is a hundredth of a millimetre, and divide the result by
 * CentPerMm to give millimetres. SpezzaRighe goes the other way, turning the width in millimetres
 * into pixels before it lays out the lines.
 */
#include "print/UMisura.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

QString FamigliaSostituta(const QString& famiglia)
{
    if (famiglia.compare(u"Verdana"_s, Qt::CaseInsensitive) == 0)
        return u"DejaVu Sans"_s;
    if (famiglia.compare(u"Arial"_s, Qt::CaseInsensitive) == 0)
        return u"Liberation Sans"_s;
    return famiglia;
}

QFont FontReport(const TCarattere& c)
{
    QFont f(FamigliaSostituta(c.Famiglia));
    // A size of 10 points gives 10 * 25.4 / 72 * 100 = 352.8, rounded to 353 pixels; the lower
    // bound of 1 is there because Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(c.Punti * 25.4 / 72.0 * CentPerMm))));
    f.setBold(c.Grassetto);
    f.setItalic(c.Corsivo);
    f.setUnderline(c.Sottolineato);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QPaintDevice* DispositivoMisura()
{
    static QImage dispositivo = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(int(CentPerMm * 1000));
        i.setDotsPerMeterY(int(CentPerMm * 1000));
        return i;
    }();
    return &dispositivo;
}

double AltezzaRiga(const TCarattere& c)
{
    return QFontMetricsF(FontReport(c)).lineSpacing() / CentPerMm;
}

double Ascendente(const TCarattere& c)
{
    return QFontMetricsF(FontReport(c)).ascent() / CentPerMm;
}

double LarghezzaTesto(const QString& testo, const TCarattere& c)
{
    return QFontMetricsF(FontReport(c)).horizontalAdvance(testo) / CentPerMm;
}

QStringList SpezzaRighe(const QString& testo, const TCarattere& c, double larghezza)
{
    QStringList righe;
    static const QRegularExpression a_capo(u"\r\n|\r|\n"_s);
    const QFont font = FontReport(c);
    for (const QString& paragrafo : testo.split(a_capo)) {
        // An empty paragraph still takes a line, so "a\r\n\r\nb" gives three lines and an empty
        // text gives one.
        if (paragrafo.isEmpty()) {
            righe << QString();
            continue;
        }
        QTextLayout layout(paragrafo, font);
        QTextOption opzioni;
        opzioni.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opzioni);
        layout.beginLayout();
        for (QTextLine riga = layout.createLine(); riga.isValid(); riga = layout.createLine()) {
            riga.setLineWidth(larghezza * CentPerMm);
            QString testoRiga = paragrafo.mid(riga.textStart(), riga.textLength());
            // Spaces at the point of the break are dropped, while those at the start of a line
            // stay.
            while (testoRiga.endsWith(u' '))
                testoRiga.chop(1);
            righe << testoRiga;
        }
        layout.endLayout();
    }
    return righe;
}
