/*
 * Paints one laid-out page by sending each primitive to the function for its type. Boxes arrive in
 * mm and line widths in points, and both are converted to the painter's units just before drawing.
 * Primitives are painted in list order, so a later one covers an earlier one. Functions that clip
 * or move the origin save and restore the painter; the others leave their pen set, and each
 * function that strokes sets its own.
 */
#include "print/TPittore.h"

#include "print/UMisura.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {

QRectF Cent(const QRectF& mm)
{
    return QRectF(mm.x() * CentPerMm, mm.y() * CentPerMm, mm.width() * CentPerMm, mm.height() * CentPerMm);
}

double PuntiInCent(double punti)
{
    // Through mm, as 72 points make 25.4 mm: a 0.75 point line is about 0.26 mm wide.
    return punti * 25.4 / 72.0 * CentPerMm;
}

void Testo(QPainter& p, const TPrimitiva& t)
{
    const QFont font = FontReport(t.Carattere);
    const QFontMetricsF m(font);
    const QRectF box = Cent(t.Box);
    const double larghezza = m.horizontalAdvance(t.Testo);
    // A text wider than its box starts left of it when centred or right-aligned, so the clip below
    // cuts it on both sides or on the left.
    double x = box.left();
    if (t.Allinea == TAllineamento::Centro)
        x += (box.width() - larghezza) / 2;
    else if (t.Allinea == TAllineamento::Destra)
        x += box.width() - larghezza;
    p.save();
    // The clip reaches one box height above and below, so only the sides cut and descenders
    // survive. The margin of 1 unit avoids clipping over a tiny excess.
    if (larghezza > box.width() + 1) // cut at the edge of the box
        p.setClipRect(box.adjusted(0, -box.height(), 0, box.height()));
    p.setFont(font);
    p.setPen(t.Colore);
    // drawText takes the baseline, hence the ascent added to the top of the box.
    p.drawText(QPointF(x, box.top() + m.ascent()), t.Testo);
    p.restore();
}

void Linea(QPainter& p, const TPrimitiva& l)
{
    QPen penna(l.Colore, PuntiInCent(l.Spessore));
    // Qt's default square cap would lengthen the line by half its width at each end.
    penna.setCapStyle(Qt::FlatCap);
    p.setPen(penna);
    const QRectF r = Cent(l.Box);
    p.drawLine(r.topLeft(), r.bottomRight());
}

void Rettangolo(QPainter& p, const TPrimitiva& r)
{
    const QRectF box = Cent(r.Box);
    // The fill goes first so that it does not cover the border; an invalid colour leaves out
    // either one.
    if (r.Riempimento.isValid())
        p.fillRect(box, r.Riempimento);
    if (r.Colore.isValid()) {
        QPen penna(r.Colore, PuntiInCent(r.Spessore));
        penna.setJoinStyle(Qt::MiterJoin);
        p.setPen(penna);
        p.setBrush(Qt::NoBrush);
        const double mezzo = penna.widthF() / 2; // the border stays inside the box
        p.drawRect(box.adjusted(mezzo, mezzo, -mezzo, -mezzo));
    }
}

void Immagine(QPainter& p, const TPrimitiva& i)
{
    const QRectF box = Cent(i.Box);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (i.Adatta) {
        // Stretched to fill the box, whatever the proportions of the image.
        p.drawImage(box, i.Immagine);
    } else {
        // Its size in pixels at 96 dpi, as the cover page shows it, whatever
        // resolution the file claims: a logo tagged 72 dpi would otherwise
        // print a third larger and be cut by its frame.
        constexpr double kMmPerPixel = 25.4 / 96;
        // For example, 96 pixels become 25.4 mm; in a box 20 mm wide only the left 20 mm show.
        const QSizeF propria(i.Immagine.width() * kMmPerPixel * CentPerMm,
                             i.Immagine.height() * kMmPerPixel * CentPerMm);
        p.setClipRect(box);
        p.drawImage(QRectF(box.topLeft(), propria), i.Immagine);
    }
    p.restore();
}

// A vector square in place of the Wingdings box glyph, placed as the glyph
// would be: about half the element's height, level with the caption.
void Casella(QPainter& p, const TPrimitiva& c)
{
    const QRectF box = Cent(c.Box);
    // The width of the box plays no part. At a height of 6.35 mm the square is about 2.98 mm wide,
    // 0.32 mm from the left and 1.59 mm from the top.
    const double lato = box.height() * 0.47;
    const QRectF q(box.left() + box.height() * 0.05, box.top() + box.height() * 0.25, lato, lato);
    QPen penna(c.Colore, PuntiInCent(0.75));
    penna.setJoinStyle(Qt::MiterJoin);
    p.setPen(penna);
    p.setBrush(Qt::NoBrush);
    const bool quadrato = c.Stile == TStileCasella::SpuntaEQuadrato || c.Stile == TStileCasella::XEQuadrato;
    if (quadrato)
        p.drawRect(q);
    // Unticked, the styles with a square show it empty and the others draw nothing.
    if (!c.Spuntata)
        return;
    const bool croce = c.Stile == TStileCasella::XEQuadrato || c.Stile == TStileCasella::SoloX;
    penna.setWidthF(PuntiInCent(1.2));
    penna.setCapStyle(Qt::RoundCap);
    penna.setJoinStyle(Qt::RoundJoin);
    p.setPen(penna);
    const double s = lato;
    const QPointF o = q.topLeft();
    if (croce) {
        p.drawLine(o + QPointF(0.2 * s, 0.2 * s), o + QPointF(0.8 * s, 0.8 * s));
        p.drawLine(o + QPointF(0.8 * s, 0.2 * s), o + QPointF(0.2 * s, 0.8 * s));
    } else {
        // Drawn as an open path, which the NoBrush set above keeps from being filled.
        QPainterPath spunta;
        spunta.moveTo(o + QPointF(0.18 * s, 0.52 * s));
        spunta.lineTo(o + QPointF(0.42 * s, 0.78 * s));
        spunta.lineTo(o + QPointF(0.84 * s, 0.2 * s));
        p.drawPath(spunta);
    }
}

void Ricco(QPainter& p, const TPrimitiva& r)
{
    if (!r.Documento)
        return;
    const QRectF box = Cent(r.Box);
    p.save();
    // Moves the document up so that its height Da falls on the top of the box. With Da 40, A 100
    // and the box at 20 mm, the content from 40 to 100 lands at 20 to 80 on the page.
    p.translate(box.left(), box.top() - r.Da * CentPerMm);
    const QRectF finestra(0, r.Da * CentPerMm, box.width(), (r.A - r.Da) * CentPerMm);
    // The window is in document coordinates, so it must be set after the translation; it hides the
    // lines belonging to other slices.
    p.setClipRect(finestra);
    r.Documento->drawContents(&p, finestra);
    p.restore();
}

} // namespace

void DisegnaPagina(QPainter& painter, const TPagina& pagina, int copia)
{
    for (const TPrimitiva& x : pagina.Primitive) {
        // A negative Copia marks a primitive shared by all copies; the others print only on their
        // own.
        if (x.Copia >= 0 && x.Copia != copia)
            continue;
        switch (x.Tipo) {
        case TTipoPrimitiva::Testo:
            Testo(painter, x);
            break;
        case TTipoPrimitiva::Linea:
            Linea(painter, x);
            break;
        case TTipoPrimitiva::Rettangolo:
            Rettangolo(painter, x);
            break;
        case TTipoPrimitiva::Immagine:
            Immagine(painter, x);
            break;
        case TTipoPrimitiva::Casella:
            Casella(painter, x);
            break;
        case TTipoPrimitiva::TestoRicco:
            Ricco(painter, x);
            break;
        }
    }
}
