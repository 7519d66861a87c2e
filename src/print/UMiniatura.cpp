#include "print/UMiniatura.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <poppler-qt6.h>

#include <cmath>
#include <memory>

QByteArray MiniaturaPdf(const QByteArray& pdf)
{
    if (!pdf.left(1024).contains("%PDF-"))
        return {};
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc || doc->isLocked() || doc->numPages() < 1)
        return {};
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    std::unique_ptr<Poppler::Page> pagina = doc->page(0);
    if (!pagina)
        return {};
    // Page size in points, rotation applied.
    const QSizeF punti = pagina->pageSizeF();
    if (!(punti.width() > 0 && punti.height() > 0))
        return {};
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
