#include "app/UIcone.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestIcone : public QObject
{
    Q_OBJECT
private slots:
    // Reading the style's own PNGs must not load the image-format plugins
    // (here before anything asks plain Fusion, which loads them).
    void nessunPluginImmagini()
    {
        std::unique_ptr<QStyle> stile(NuovoStileFusion());
        for (auto icona : {QStyle::SP_ArrowLeft, QStyle::SP_MediaSkipForward, QStyle::SP_DialogSaveButton,
                           QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarUnshadeButton})
            QVERIFY(!stile->standardIcon(icona).pixmap(16).isNull());
        QFile mappe(u"/proc/self/maps"_s);
        QVERIFY(mappe.open(QIODevice::ReadOnly));
        const QByteArray librerie = mappe.readAll();
        QVERIFY2(!librerie.contains("/imageformats/"), librerie.constData());
    }

    // The icons the program and Qt's widgets ask for, in every size and
    // mode, have Fusion's pixels.
    void stessiPixelDiFusion()
    {
        std::unique_ptr<QStyle> nostro(NuovoStileFusion());
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
        const QMetaEnum nomi = QMetaEnum::fromType<QStyle::StandardPixmap>();
        int confrontate = 0;
        for (int k = 0; k < nomi.keyCount(); ++k) {
            const int i = nomi.value(k);
            const QByteArray nome = nomi.key(k);
            if (nome == "SP_CustomBase" || nome.startsWith("SP_TitleBar") ||
                i == int(QStyle::SP_DockWidgetCloseButton))
                continue; // drawn for a title bar or a dock, with its option
            ++confrontate;
            const auto sp = QStyle::StandardPixmap(i);
            const QIcon a = nostro->standardIcon(sp);
            const QIcon b = fusion->standardIcon(sp);
            QCOMPARE(a.availableSizes(), b.availableSizes());
            QList<QSize> lati = b.availableSizes();
            lati << QSize(22, 22); // scaled from the nearest
            for (QSize lato : lati)
                for (QIcon::Mode modo : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
                    QVERIFY2(a.pixmap(lato, modo).toImage() == b.pixmap(lato, modo).toImage(),
                             qPrintable(u"%1, %2x%3"_s.arg(QLatin1StringView(nome))
                                            .arg(lato.width())
                                            .arg(lato.height())));
        }
        QVERIFY(confrontate > 50);
    }
};

QTEST_MAIN(TestIcone)
#include "tst_UIcone.moc"
