/*
 * Turns PDF bytes into a verdict and, on request, a JPEG of the first page. DisegnaPdf checks
 * header, parsing, password and page count in that order, and the first check that fails sets
 * Motivo and ends the job. A document that passes them all is marked readable before it is drawn,
 * so a failed drawing leaves the JPEG empty but the document still readable.
 */
#include "aiuto/UDisegnoPdf.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <poppler-qt6.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray Jpeg(Poppler::Document& doc)
{
    doc.setRenderHint(Poppler::Document::Antialiasing);
    doc.setRenderHint(Poppler::Document::TextAntialiasing);
    std::unique_ptr<Poppler::Page> pagina = doc.page(0);
    if (!pagina)
        return {};
    // Page size in points, rotation applied.
    const QSizeF punti = pagina->pageSizeF();
    // Written as a negation so that a NaN size is refused along with zero and negative ones,
    // before the divisions below.
    if (!(punti.width() > 0 && punti.height() > 0))
        return {};
    // The tighter side decides. A page of 595 x 842 points gives 150/595 = 0.2521 and 212/842 =
    // 0.2518; the smaller makes about 18.1 dpi.
    const double scala = std::min(kDimensioneMiniatura.width() / punti.width(),
                                  kDimensioneMiniatura.height() / punti.height());
    const double dpi = 72.0 * scala;
    QImage immagine = pagina->renderToImage(dpi, dpi);
    if (immagine.isNull())
        return {};
    // Rounding may leave one pixel too many on a side.
    if (immagine.width() > kDimensioneMiniatura.width() || immagine.height() > kDimensioneMiniatura.height())
        immagine = immagine.scaled(kDimensioneMiniatura, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: a page without a background is white paper.
    QImage carta(immagine.size(), QImage::Format_RGB32);
    carta.fill(Qt::white);
    {
        // The block ends the painter, so drawing on carta is finished before it is encoded.
        QPainter p(&carta);
        p.drawImage(0, 0, immagine);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter scrittore(&buffer, "jpg");
    scrittore.setQuality(85);
    if (!scrittore.write(carta))
        return {};
    return jpeg;
}

} // namespace

TDisegnoPdf DisegnaPdf(const QByteArray& pdf, bool disegna)
{
    TDisegnoPdf r;
    // The marker may follow other bytes, as long as it lies whole within the first 1024.
    if (!pdf.left(1024).contains("%PDF-")) {
        r.Motivo = u"non è un documento PDF"_s;
        return r;
    }
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc) {
        r.Motivo = u"il documento PDF è danneggiato"_s;
        return r;
    }
    if (doc->isLocked()) {
        r.Motivo = u"il documento PDF è protetto da una password"_s;
        return r;
    }
    if (doc->numPages() < 1) {
        r.Motivo = u"il documento PDF non ha pagine"_s;
        return r;
    }
    r.Leggibile = true;
    if (disegna)
        r.Jpeg = Jpeg(*doc);
    return r;
}
