// Text form of the laid-out pages, compared with expected files by the
// layout tests: one line per primitive, millimetres with two decimals.
#include "print/TReport.h"
#include "print/UMisura.h"
#include "print/myChkBox.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

QString Mm(double v)
{
    QString s = QString::number(v, 'f', 2);
    // A tiny negative such as -0.001 rounds to "-0.00"; without this, rounding noise around zero
    // would change the sign in the text and break a comparison.
    return s == u"-0.00" ? u"0.00"_s : s;
}

QString Box(const QRectF& r)
{
    return Mm(r.x()) + u' ' + Mm(r.y()) + u' ' + Mm(r.width()) + u' ' + Mm(r.height());
}

QString Colore(const QColor& c)
{
    // An invalid colour prints as "-"; a valid one as "#rrggbb", so a difference in transparency
    // alone does not show.
    return c.isValid() ? c.name() : u"-"_s;
}

QString Virgolette(QString t)
{
    // The backslash is doubled first: done after the others, it would also double the backslashes
    // that they add.
    t.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\t', u"\\t"_s);
    // A forced line break inside a text becomes a visible "\n", so that the primitive stays on one
    // line of the dump.
    t.replace(QChar(QChar::LineSeparator), u"\\n"_s);
    return u'"' + t + u'"';
}

QString Carattere(const TPrimitiva& p)
{
    QString stile;
    if (p.Carattere.Grassetto)
        stile += u'b';
    if (p.Carattere.Corsivo)
        stile += u'i';
    if (p.Carattere.Sottolineato)
        stile += u'U';
    // Indexed by the value of the alignment, so the order here must follow the order of that
    // enumeration.
    static const char* const allinea[] = {"left", "center", "right"};
    return p.Carattere.Famiglia + u' ' + QString::number(p.Carattere.Punti) + u' ' + (stile.isEmpty() ? u"-"_s : stile)
           + u' ' + QString::fromLatin1(allinea[int(p.Allinea)]);
}

// The lines of a rich-text slice, as laid out.
QStringList RigheRicche(const TPrimitiva& p)
{
    QStringList righe;
    QAbstractTextDocumentLayout* layout = p.Documento->documentLayout();
    for (QTextBlock b = p.Documento->begin(); b.isValid(); b = b.next()) {
        // The block's top is in document coordinates while a line's rectangle is relative to its
        // block, so the two are added before the change to millimetres.
        const double top = layout->blockBoundingRect(b).top();
        QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine riga = l->lineAt(i);
            const double fondo = (top + riga.rect().bottom()) / CentPerMm;
            // A line belongs to the slice in which its bottom falls, the upper end included, with
            // 0.01 mm of tolerance. With a slice from 50 to 100, a line ending at 50.00 is left
            // out and one ending at 100.00 is kept; a next slice starting at 100 leaves that one
            // out, so it is not listed twice.
            if (fondo <= p.Da + 0.01 || fondo > p.A + 0.01)
                continue;
            righe << u"    | "_s + Virgolette(b.text().mid(riga.textStart(), riga.textLength()).trimmed());
        }
    }
    return righe;
}

} // namespace

// Pages and primitives come out in the order in which they are stored, so a change of drawing
// order shows as a difference too.
QString TReport::DumpPrimitive(const TImpaginato& pagine)
{
    QStringList out;
    for (const TPagina& pagina : pagine.Pagine) {
        out << u"pagina %1 %2"_s.arg(pagina.Numero).arg(pagina.Sezione);
        for (const TPrimitiva& p : pagina.Primitive) {
            // Used by the image and rich text lines alone; an element without a name adds nothing.
            const QString nome = p.Nome.isEmpty() ? QString() : u" #"_s + p.Nome;
            switch (p.Tipo) {
            case TTipoPrimitiva::Testo:
                out << u"  testo "_s + Box(p.Box) + u' ' + Carattere(p) + u' ' + Virgolette(p.Testo);
                break;
            case TTipoPrimitiva::Linea:
                out << u"  linea "_s + Box(p.Box) + u' ' + Colore(p.Colore) + u' ' + QString::number(p.Spessore);
                break;
            case TTipoPrimitiva::Rettangolo:
                out << u"  rettangolo "_s + Box(p.Box) + u" fondo "_s + Colore(p.Riempimento) + u" bordo "_s
                           + Colore(p.Colore);
                break;
            case TTipoPrimitiva::Immagine:
                out << u"  immagine "_s + Box(p.Box) + (p.Adatta ? u" adatta "_s : u" propria "_s)
                           + u"%1x%2"_s.arg(p.Immagine.width()).arg(p.Immagine.height()) + nome;
                break;
            case TTipoPrimitiva::Casella:
                out << u"  casella "_s + Box(p.Box) + (p.Spuntata ? u" spuntata "_s : u" vuota "_s)
                           + Virgolette(TmyCustomCheckBox::NomeStile(p.Stile)) + u' ' + Colore(p.Colore);
                break;
            case TTipoPrimitiva::TestoRicco:
                out << u"  ricco "_s + Box(p.Box) + u" da "_s + Mm(p.Da) + u" a "_s + Mm(p.A) + nome;
                // Appends the whole list, one indented entry per laid-out line, below the line of
                // the slice itself.
                out << RigheRicche(p);
                break;
            }
        }
    }
    // The last line is closed as well; with no pages the result is a single line end.
    return out.join(u'\n') + u'\n';
}
