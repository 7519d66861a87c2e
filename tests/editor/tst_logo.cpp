// The logo block of the cover page and the default logo of the program folder.
#include "UProvaFrame.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBImage.h"
#include "editor/UPaginaFrontespizio.h"
#include "platform/TFileIni.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QtTest>

// Checks how the logo gets into a document and back out to the program folder: the default picture
// and its fit setting, a file chosen by double click, conversion to bitmap, clearing and saving as
// default. Each test builds a TProvaFrame, acts through the frame or the widgets of its cover
// page, then compares the stored bytes, the picture shown, the modified state and the errors
// collected in reg. The default files sit at fixed paths shared by the tests, so init removes them
// before each one. A test that needs them writes them before building the frame.
class TestLogo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;
    // Encoded 40 x 10 red bitmap, made once in initTestCase; tests compare the stored field with
    // it byte for byte.
    QByteArray bmp;

    static QString Ini() { return NelProgramma(u"QuarvoAttesta.ini"_s); }
    static QString Bmp() { return NelProgramma(u"Logo_QuarvoAttesta.bmp"_s); }
    static QByteArray Logo(TProvaFrame& p) { return p.d().TFrontespizio.FieldByName(u"Logo"_s).AsBytes(); }

private slots:
    void initTestCase()
    {
        QImage img(40, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        QVERIFY(img.save(&b, "BMP"));
    }
    void init()
    {
        QFile::remove(Ini());
        QFile::remove(Bmp());
        // salvaLogoImpossibile leaves a folder at the picture's path, which QFile::remove does not
        // delete; without this line later tests could not write the file there.
        QDir(Bmp()).removeRecursively();
        reg = std::make_unique<TRegistroMessaggi>();
    }
    void cleanup() { reg.reset(); }

    // The fit setting is expected on only in the row with a picture and no ini. A lower-case s
    // gives off, and so does a missing picture, even though its ini says S.
    void logoPredefinito_data()
    {
        QTest::addColumn<bool>("conLogo");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("adatta");
        QTest::newRow("ini N") << true << QByteArray("[Logo]\nAdatta=N\n") << false;
        QTest::newRow("ini s minuscola") << true << QByteArray("[logo]\nadatta=s\n") << false;
        QTest::newRow("senza ini") << true << QByteArray() << true;
        QTest::newRow("senza logo") << false << QByteArray("[Logo]\nAdatta=S\n") << false;
    }
    void logoPredefinito()
    {
        QFETCH(bool, conLogo);
        QFETCH(QByteArray, ini);
        QFETCH(bool, adatta);
        if (conLogo)
            ScriviFile(Bmp(), bmp);
        // An empty value stands for no ini at all, not for an ini with nothing in it.
        if (!ini.isEmpty())
            ScriviFile(Ini(), ini);
        TProvaFrame p;
        auto& u = p.f->PageFrontespizio->ui;
        QCOMPARE(Logo(p), conLogo ? bmp : QByteArray());
        QCOMPARE(u.cbAdatta->isChecked(), adatta);
        QCOMPARE(p.d().TFrontespizio.FieldByName(u"Adatta"_s).AsBoolean(), adatta);
        if (conLogo) {
            QCOMPARE(u.iLogo->Stretch(), adatta);
            QCOMPARE(u.iLogo->Immagine().size(), QSize(40, 10));
        } else {
            QVERIFY(u.iLogo->Immagine().isNull());
        }
        // Filling in the defaults must not count as a change by the user.
        QVERIFY(!p.f->Modificato());
        QVERIFY(reg->errori.isEmpty());
    }

    void caricaConDoppioClick()
    {
        TProvaFrame p;
        auto& u = p.f->PageFrontespizio->ui;
        QStringList risposte;
        TImpostazioniDialogo visto;
        // The chooser hands out the queued answers in order; with the queue empty it returns an
        // empty path, which is a cancelled dialog. The settings it received are kept in visto for
        // the checks below.
        p.f->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
            visto = d;
            return risposte.isEmpty() ? QString() : risposte.takeFirst();
        });
        // Posting leaves the table in Browse, so the checks after the cancelled choice can tell
        // that it did not start an edit.
        p.d().TFrontespizio.Post();
        p.f->SetModificato(false); // as after a save
        p.f->iLogoDblClick();      // cancelled
        QCOMPARE(visto.Titolo, u"Logo"_s);
        QVERIFY(visto.Filtro.startsWith(u"Immagini (PNG, JPEG, BMP)|"_s));
        QVERIFY(visto.Filtro.contains(u"*.png"_s) && visto.Filtro.contains(u"*.jpg"_s));
        QCOMPARE(p.d().TFrontespizio.State(), TStato::Browse);
        QVERIFY(!p.f->Modificato());

        const QString file = QDir::temp().filePath(u"mio.bmp"_s);
        ScriviFile(file, bmp);
        risposte << file;
        p.f->iLogoDblClick();
        QCOMPARE(Logo(p), bmp);
        QCOMPARE(u.iLogo->Immagine().size(), QSize(40, 10));
        QVERIFY(p.d().TFrontespizio.Modificabile());
        QVERIFY(p.f->Modificato()); // not posted, but closing the tab asks

        // A file that is missing or not a picture is said, and the logo
        // stays as it was.
        const QString finto = QDir::temp().filePath(u"finto.png"_s);
        ScriviFile(finto, "questo non è un PNG");
        // Two ways to fail: a path with no file, and a .png whose content is plain text. Each adds
        // one error, hence the 2 below, and finto.png comes last.
        for (const QString& cattivo : {QDir::temp().filePath(u"non-esiste.bmp"_s), finto}) {
            risposte << cattivo;
            QVERIFY(!EseguiProteggendo([&] { p.f->iLogoDblClick(); }));
            QCOMPARE(Logo(p), bmp);
        }
        QCOMPARE(reg->errori.size(), 2);
        QVERIFY(reg->errori.last().contains(u"finto.png"_s));

        // Compares the two states with each other, so the check holds whichever way the box was
        // set before the click.
        u.cbAdatta->click();
        QCOMPARE(u.iLogo->Stretch(), u.cbAdatta->isChecked());
    }

    // PNG (with see-through parts) and JPEG are stored as bitmaps, so older
    // installations open the document; what is stored shows as the picture
    // did on the white page.
    void logoPngJpegComeBmp_data()
    {
        QTest::addColumn<QByteArray>("formato");
        QTest::newRow("PNG") << QByteArray("PNG");
        QTest::newRow("JPEG") << QByteArray("JPEG");
    }
    void logoPngJpegComeBmp()
    {
        QFETCH(QByteArray, formato);
        QImage img(60, 20, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Columns 0 to 29 become opaque blue, while 30 to 59 stay transparent.
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 20; ++y)
                img.setPixelColor(x, y, QColor(0, 0, 200));
        QByteArray contenuto;
        QBuffer b(&contenuto);
        b.open(QIODevice::WriteOnly);
        QVERIFY(img.save(&b, formato.constData(), 100));
        const QString file = QDir::temp().filePath(u"logo."_s + QString::fromLatin1(formato).toLower());
        ScriviFile(file, contenuto);

        TProvaFrame p;
        p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
        p.f->iLogoDblClick();
        const QByteArray salvato = Logo(p);
        QVERIFY(salvato.startsWith("BM"));
        QImage letto;
        QVERIFY(letto.loadFromData(salvato, "BMP"));
        QCOMPARE(letto.size(), img.size());
        // One sample from each half: x = 5 is in the blue part, x = 50 in the see-through part.
        const QColor blu = letto.pixelColor(5, 5), bianco = letto.pixelColor(50, 5);
        // JPEG is lossy even at quality 100, so the blue is checked within limits and not for
        // equality.
        QVERIFY2(blu.blue() > 180 && blu.red() < 30, qPrintable(blu.name()));
        // Only PNG carries the transparency into the file; a JPEG has no alpha channel, so its
        // right half says nothing about the white background.
        if (formato == "PNG")
            QCOMPARE(bianco, QColor(Qt::white));
        QCOMPARE(p.f->PageFrontespizio->ui.iLogo->Immagine().size(), img.size());
        QVERIFY(reg->errori.isEmpty());
    }

    void azzeraESalva()
    {
        // Only the picture is written, without an ini, so the fit box starts checked and the click
        // below turns it off.
        ScriviFile(Bmp(), bmp);
        {
            TProvaFrame p;
            auto& u = p.f->PageFrontespizio->ui;
            u.cbAdatta->click(); // checked -> unchecked
            u.AdvGlowButton2->click();
            QVERIFY(p.d().TFrontespizio.FieldByName(u"Logo"_s).IsNull());
            QVERIFY(p.f->Modificato());
            QCOMPARE(QFileInfo(Bmp()).size(), bmp.size()); // default files untouched
            // The first button writes the defaults; the second, above, only cleared the logo in
            // the document.
            u.AdvGlowButton1->click();
            QVERIFY(reg->errori.isEmpty());
        }
        QVERIFY(QFile::exists(Bmp()));
        // A cleared logo is saved as a file of zero bytes, not by deleting the file.
        QCOMPARE(QFileInfo(Bmp()).size(), 0);
        QCOMPARE(TFileIni(Ini()).LeggiStringa(u"Logo"_s, u"Adatta"_s, {}), u"N"_s);
        // A second frame reads the saved defaults back: no logo, and the fit box off.
        TProvaFrame q;
        QVERIFY(Logo(q).isEmpty());
        QVERIFY(!q.f->PageFrontespizio->ui.cbAdatta->isChecked());
    }

    void salvaLogoImpossibile()
    {
        QVERIFY(QDir().mkpath(Bmp())); // a folder where the picture should go
        TProvaFrame p;
        p.d().TFrontespizio.FieldByName(u"Logo"_s).SetAsBytes(bmp);
        p.f->PageFrontespizio->ui.AdvGlowButton1->click();
        QCOMPARE(reg->errori.size(), 1);
        // When the picture cannot be written the ini is not written either, so no fit setting is
        // saved without its logo. init removed any earlier ini, so one found here would come from
        // this click.
        QVERIFY(!QFile::exists(Ini()));
    }
};

QTEST_MAIN(TestLogo)
#include "tst_logo.moc"
