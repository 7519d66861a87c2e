// Painting laid-out pages: a picture's size on paper.
#include "print/TPittore.h"
#include "print/TPrimitiva.h"
#include "print/UMisura.h"

#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;

// Paints one page holding a single picture onto a white image, then measures the coloured area to
// get the picture's size in millimetres.
class TstPittore : public QObject
{
    Q_OBJECT
private slots:
    void immagineAllaSuaMisura_data()
    {
        QTest::addColumn<int>("dpi");     // resolution the file claims
        QTest::addColumn<bool>("adatta"); // stretched to its box
        QTest::addColumn<QSizeF>("mm");   // size on paper
        // The cover's logo box is 98.4 x 23.8 mm: 372 x 90 pixels at 96 dpi.
        QTest::newRow("96 dpi") << 96 << false << QSizeF(98.4, 23.8);
        // The claimed resolution must not count. Taken at its word, 72 dpi would give a width of
        // 131 mm and 300 dpi one of 31.5 mm.
        QTest::newRow("72 dpi, come a video") << 72 << false << QSizeF(98.4, 23.8);
        QTest::newRow("300 dpi, come a video") << 300 << false << QSizeF(98.4, 23.8);
        // Stretching fills both sides of the box and gives up the picture's own proportions.
        QTest::newRow("adattata al riquadro") << 72 << true << QSizeF(120, 40);
    }
    void immagineAllaSuaMisura()
    {
        QFETCH(int, dpi);
        QFETCH(bool, adatta);
        QFETCH(QSizeF, mm);
        QImage logo(372, 90, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        logo.setDotsPerMeterX(qRound(dpi / 0.0254));
        logo.setDotsPerMeterY(qRound(dpi / 0.0254));
        TPagina pagina;
        TPrimitiva p;
        p.Tipo = TTipoPrimitiva::Immagine;
        p.Box = QRectF(10, 10, 120, 40);
        p.Immagine = logo;
        p.Adatta = adatta;
        pagina.Primitive << p;

        constexpr double pxPerMm = 10;
        // At 10 pixels per mm the sheet is 150 x 60 mm. The box ends at 130 x 50 mm, so a picture
        // that spills over still shows up in the measure.
        QImage foglio(1500, 600, QImage::Format_RGB32);
        foglio.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&foglio);
            painter.scale(pxPerMm / CentPerMm, pxPerMm / CentPerMm);
            DisegnaPagina(painter, pagina);
        }
        QRect dipinto;
        for (int y = 0; y < foglio.height(); ++y)
            for (int x = 0; x < foglio.width(); ++x)
                if (foglio.pixel(x, y) != qRgb(255, 255, 255))
                    dipinto |= QRect(x, y, 1, 1);
        // The box starts at 10 mm, hence pixel 100 on both axes.
        QCOMPARE(dipinto.topLeft(), QPoint(100, 100));
        // The tolerance of 0.3 mm is 3 pixels; 98.4 mm should paint about 984.
        QVERIFY2(qAbs(dipinto.width() / pxPerMm - mm.width()) < 0.3, qPrintable(QString::number(dipinto.width())));
        QVERIFY2(qAbs(dipinto.height() / pxPerMm - mm.height()) < 0.3,
                 qPrintable(QString::number(dipinto.height())));
    }
};

QTEST_MAIN(TstPittore)
#include "tst_pittore.moc"
