// The page "Link esterni": drops, "Aggiungi PDF...", the cards, the
// navigator, double click, and the first-page picture.
#include "UProvaFrame.h"
#include "UProvaPdf.h"
#include "editor/TDBCardView.h"
#include "editor/TNavigatore.h"
#include "editor/UAnteprimaPdf.h"
#include "editor/UPaginaLink.h"
#include "editor/UVisorePdf.h"
#include "platform/UCartellaPrivata.h"
#include "print/UMiniatura.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

enum class TTipo { Pdf, PdfOrizzontale, Danneggiato, Cifrato, Testo, Cartella, Mancante };

// Sends a whole drag and drop of the files onto the page, as the file
// manager does; returns whether the page took the drag.
bool Trascina(QWidget* pagina, const QStringList& percorsi,
              Qt::DropActions azioni = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData dati;
    QList<QUrl> urls;
    for (const QString& p : percorsi)
        urls << QUrl::fromLocalFile(p);
    dati.setUrls(urls);
    const QPoint punto(pagina->width() / 2, pagina->height() / 2);
    QDragEnterEvent entra(punto, azioni, &dati, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pagina, &entra);
    if (!entra.isAccepted())
        return false;
    QDropEvent lascia(QPointF(punto), azioni, &dati, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pagina, &lascia);
    // Never a move: the file manager would delete the user's file.
    return lascia.isAccepted() && lascia.dropAction() == Qt::CopyAction;
}

// Files the program made for the user to look at: the viewer copies of this
// run, and anything in the private or the shared temporary folder.
QStringList FileTemporanei()
{
    QStringList file;
    for (const QString& c : {CartellaCopieVisore(), CartellaPrivata(), QDir::tempPath()})
        for (const QString& f : QDir(c).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (f != u".in-uso"_s)
                file << f;
    return file;
}

} // namespace

class TestLink : public QObject
{
    Q_OBJECT
    std::unique_ptr<TRegistroMessaggi> reg;
    std::unique_ptr<QTemporaryDir> cartella;

    QString Crea(const QString& nome, TTipo tipo)
    {
        const QString percorso = cartella->filePath(nome);
        switch (tipo) {
        case TTipo::Pdf:
            ScriviPdfProva(percorso, u"Schema"_s, 2);
            break;
        case TTipo::PdfOrizzontale:
            ScriviPdfProva(percorso, u"Pianta"_s, 1, QPageLayout::Landscape);
            break;
        case TTipo::Cifrato:
            ScriviPdfProva(percorso, u"Riservato"_s, 1);
            CifraPdf(percorso);
            break;
        case TTipo::Danneggiato:
            ScriviFile(percorso, "%PDF-1.4\n1 0 obj << /Type /Catalog >>\ntroncato");
            break;
        case TTipo::Testo:
            ScriviFile(percorso, "appunti");
            break;
        case TTipo::Cartella:
            QDir().mkpath(percorso);
            break;
        case TTipo::Mancante:
            break;
        }
        return percorso;
    }

private slots:
    void init()
    {
        reg = std::make_unique<TRegistroMessaggi>();
        cartella = std::make_unique<QTemporaryDir>();
        qputenv("ATTESTA_PDF_VIEWER", "");
    }
    void cleanup()
    {
        QTRY_COMPARE_WITH_TIMEOUT(VisoriAttivi(), 0, 20000);
        reg.reset();
        cartella.reset();
    }

    void trascina_data()
    {
        QTest::addColumn<QStringList>("nomi");
        QTest::addColumn<QList<int>>("tipi");
        QTest::addColumn<bool>("accettato");
        QTest::addColumn<QString>("link");   // empty: no record added
        QTest::addColumn<double>("aspetto"); // width / height of the picture; 0: none
        QTest::addColumn<QString>("errore"); // the error box's text; empty: none

        const QString lungo = QString(130, u'a') + u".pdf"_s;
        const double a4 = 210.0 / 297.0;
        QTest::newRow("due file") << QStringList{u"a.pdf"_s, u"b.pdf"_s}
                                  << QList<int>{int(TTipo::Pdf), int(TTipo::Pdf)} << false << QString() << 0.0
                                  << QString();
        QTest::newRow("minuscolo") << QStringList{u"schema.pdf"_s} << QList<int>{int(TTipo::Pdf)} << true
                                   << u"SCHEMA.PDF"_s << a4 << QString();
        QTest::newRow("orizzontale") << QStringList{u"Pianta.PDF"_s} << QList<int>{int(TTipo::PdfOrizzontale)}
                                     << true << u"PIANTA.PDF"_s << 1 / a4 << QString();
        QTest::newRow("testo") << QStringList{u"nota.txt"_s} << QList<int>{int(TTipo::Testo)} << false
                               << QString() << 0.0 << QString();
        QTest::newRow("nome di 130") << QStringList{lungo} << QList<int>{int(TTipo::Pdf)} << true
                                     << lungo.toUpper().left(100) << a4 << QString();
        QTest::newRow("illeggibile") << QStringList{u"cartella.pdf"_s} << QList<int>{int(TTipo::Cartella)}
                                     << true << QString() << 0.0 << u"cartella.pdf"_s;
        QTest::newRow("sparito") << QStringList{u"sparito.pdf"_s} << QList<int>{int(TTipo::Mancante)} << true
                                 << QString() << 0.0 << u"sparito.pdf"_s;
        // Print would stop at them: refused at once, with a word.
        const QString rifiuto = u"%1 non è un documento PDF leggibile: non è stato collegato."_s;
        QTest::newRow("danneggiato") << QStringList{u"rotto.pdf"_s} << QList<int>{int(TTipo::Danneggiato)}
                                     << true << QString() << 0.0 << rifiuto.arg(u"rotto.pdf"_s);
        QTest::newRow("cifrato") << QStringList{u"riservato.pdf"_s} << QList<int>{int(TTipo::Cifrato)} << true
                                 << QString() << 0.0 << rifiuto.arg(u"riservato.pdf"_s);
        QTest::newRow("testo con estensione pdf") << QStringList{u"appunti.pdf"_s} << QList<int>{int(TTipo::Testo)}
                                                  << true << QString() << 0.0 << rifiuto.arg(u"appunti.pdf"_s);
    }
    void trascina()
    {
        QFETCH(QStringList, nomi);
        QFETCH(QList<int>, tipi);
        QFETCH(bool, accettato);
        QFETCH(QString, link);
        QFETCH(double, aspetto);
        QFETCH(QString, errore);

        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        TTabella& t = p.d().Link;
        const QString esistente = Crea(u"primo.pdf"_s, TTipo::Pdf);
        QVERIFY(Trascina(p.f->Pagelink, {esistente}));
        QCOMPARE(t.RecordCount(), 1);
        const qint64 contatore = t.ContatoreAutoInc();
        p.d().SetModificato(false);

        QStringList percorsi;
        for (int i = 0; i < nomi.size(); ++i)
            percorsi << Crea(nomi[i], TTipo(tipi[i]));
        QCOMPARE(Trascina(p.f->Pagelink, percorsi), accettato);

        QCOMPARE(reg->errori.size(), errore.isEmpty() ? 0 : 1);
        if (!errore.isEmpty())
            QVERIFY2(reg->errori[0].contains(errore), qPrintable(reg->errori[0]));
        QCOMPARE(reg->messaggi, QStringList());
        QCOMPARE(t.State(), TStato::Browse);
        if (link.isEmpty()) {
            // Nothing changed, not even the counter.
            QCOMPARE(t.RecordCount(), 1);
            QCOMPARE(t.ContatoreAutoInc(), contatore);
            QVERIFY(!p.d().Modificato());
            return;
        }
        QCOMPARE(t.RecordCount(), 2);
        QVERIFY(p.d().Modificato());
        // Listed last, numbered Id x 100 + 100, the whole file stored.
        t.Last();
        QCOMPARE(t.FieldByName(u"Link"_s).AsString(), link);
        const int id = t.FieldByName(u"Id"_s).AsInteger();
        QCOMPARE(t.FieldByName(u"NumeroRiga"_s).AsLargeInt(), qint64(id) * 100 + 100);
        QCOMPARE(t.FieldByName(u"Contenuto"_s).AsBytes(), LeggiTutto(percorsi[0]));
        const QByteArray jpeg = t.FieldByName(u"Image"_s).AsBytes();
        if (aspetto == 0) {
            QVERIFY(jpeg.isEmpty());
            return;
        }
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader lettore(&buffer);
        QCOMPARE(lettore.format(), QByteArray("jpeg"));
        const QImage immagine = lettore.read();
        QVERIFY(immagine.width() <= 150 && immagine.height() <= 212);
        QVERIFY(immagine.width() == 150 || immagine.height() == 212);
        QVERIFY(qAbs(double(immagine.width()) / immagine.height() - aspetto) < 0.02);
        // The card shows the picture at its size.
        auto* figura = qobject_cast<QLabel*>(p.f->Pagelink->Schede->Editor(1, 2));
        QVERIFY(figura);
        QCOMPARE(figura->pixmap().size(), immagine.size());
    }

    void trascinaSoloCollegamento()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        const QString schema = Crea(u"schema.pdf"_s, TTipo::Pdf);
        QVERIFY(!Trascina(p.f->Pagelink, {schema}, Qt::MoveAction));
        QCOMPARE(p.d().Link.RecordCount(), 0);
    }

    void aggiungiPdf()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        QStringList risposte = {Crea(u"tavola.pdf"_s, TTipo::Pdf), Crea(u"nota.txt"_s, TTipo::Testo),
                                Crea(u"rotto.pdf"_s, TTipo::Danneggiato), QString()};
        p.f->Pagelink->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
            return d.Salva ? QString() : risposte.takeFirst();
        });
        for (int i = 0; i < 4; ++i)
            p.f->Pagelink->BottoneAggiungi()->click();
        QCOMPARE(p.d().Link.RecordCount(), 1);
        QCOMPARE(p.d().Link.FieldByName(u"Link"_s).AsString(), u"TAVOLA.PDF"_s);
        QVERIFY(!p.d().Link.FieldByName(u"Image"_s).AsBytes().isEmpty());
        // A file that is not a PDF is refused with a word, unlike a drop.
        QCOMPARE(reg->messaggi.size(), 1);
        QVERIFY(reg->messaggi[0].contains(u"nota.txt"_s));
        QCOMPARE(reg->errori, QStringList{u"rotto.pdf non è un documento PDF leggibile: non è stato collegato."_s});
    }

    // A thumbnail helper that crashes or hangs: the file is linked, its
    // card has no picture, the user is told, and the program goes on.
    void aiutoCheFallisce_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("si schianta") << QByteArray("cat > /dev/null; kill -SEGV $$");
        QTest::newRow("non finisce") << QByteArray("sleep 60");
    }
    void aiutoCheFallisce()
    {
        QFETCH(QByteArray, script);
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        const QString schema = Crea(u"schema.pdf"_s, TTipo::Pdf);
        {
            const TAiutoFinto finto(cartella->path(), script);
            QVERIFY(Trascina(p.f->Pagelink, {schema}));
        }
        QCOMPARE(p.d().Link.RecordCount(), 1);
        QVERIFY(p.d().Link.FieldByName(u"Image"_s).AsBytes().isEmpty());
        QCOMPARE(reg->errori, QStringList());
        QCOMPARE(reg->messaggi.size(), 1);
        QVERIFY2(reg->messaggi[0].startsWith(u"Nessuna anteprima per schema.pdf"_s), qPrintable(reg->messaggi[0]));
        // The helper is back: the next file has its picture.
        QVERIFY(Trascina(p.f->Pagelink, {Crea(u"altro.pdf"_s, TTipo::Pdf)}));
        p.d().Link.Last();
        QVERIFY(!p.d().Link.FieldByName(u"Image"_s).AsBytes().isEmpty());
    }

    void navigatoreESchede()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        TTabella& t = p.d().Link;
        QVERIFY(Trascina(p.f->Pagelink, {Crea(u"uno.pdf"_s, TTipo::Pdf)}));
        QVERIFY(Trascina(p.f->Pagelink, {Crea(u"due.pdf"_s, TTipo::Pdf)}));
        TDBCardView* schede = p.f->Pagelink->Schede;
        QCOMPARE(schede->NumeroSchede(), 2);

        // The number is edited on the card and moves it.
        auto* numero = qobject_cast<QLineEdit*>(schede->Editor(1, 0));
        QVERIFY(numero && !numero->isReadOnly());
        numero->setText(u"50"_s);
        emit numero->editingFinished();
        QCoreApplication::processEvents();
        QCOMPARE(qobject_cast<QLineEdit*>(schede->Editor(0, 1))->text(), u"DUE.PDF"_s);
        QCOMPARE(qobject_cast<QLineEdit*>(schede->Editor(0, 0))->text(), u"50"_s);

        // The navigator adds nothing and deletes only after a Yes.
        TNavigatore* nav = schede->Navigatore();
        QVERIFY(nav->Bottone(TNavigatore::Aggiungi)->isHidden());
        QStringList domande;
        TRisposta risposta = TRisposta::No;
        TRisponditore r;
        r.domanda = [&](const QString& testo, TRisposta) {
            domande << testo;
            return risposta;
        };
        ImpostaRisponditore(r);
        nav->Esegui(TNavigatore::Cancella);
        QCOMPARE(t.RecordCount(), 2);
        risposta = TRisposta::Si;
        nav->Esegui(TNavigatore::Cancella);
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(domande,
                 (QStringList{u"Eliminare il file collegato?"_s, u"Eliminare il file collegato?"_s}));
        ImpostaRisponditore({});
    }

    // A double click shows the stored copy, even when the dropped file is
    // gone. The copy stays after the viewer ends (one that hands the file to
    // a running viewer ends at once) and goes with the tab.
    void doppioClickVisore()
    {
        const QString copia = cartella->filePath(u"vista.pdf"_s);
        const QString visore = cartella->filePath(u"visore.sh"_s);
        ScriviFile(visore, "#!/bin/sh\nsleep 0.2\ncp \"$1\" \"" + QFile::encodeName(copia) + "\"\n");
        QFile::setPermissions(visore, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ATTESTA_PDF_VIEWER", QFile::encodeName(visore));

        auto p = std::make_unique<TProvaFrame>();
        p->f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        const QString schema = Crea(u"schema.pdf"_s, TTipo::Pdf);
        QVERIFY(Trascina(p->f->Pagelink, {schema}));
        const QByteArray contenuto = LeggiTutto(schema);
        QFile::remove(schema);
        QVERIFY(FileTemporanei().isEmpty());

        p->f->Pagelink->cxGridDBCardView1CellDblClick(0);
        QCOMPARE(FileTemporanei().size(), 2); // the copy and its ".tmp"
        const QStringList copie = p->f->Pagelink->CopieVisore();
        QCOMPARE(copie.size(), 2);
        for (const QString& c : copie) {
            QCOMPARE(QFileInfo(c).path(), CartellaCopieVisore());
            QCOMPARE(QFile::permissions(c), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        }
        QTRY_COMPARE_WITH_TIMEOUT(VisoriAttivi(), 0, 10000);
        QCOMPARE(LeggiTutto(copia), contenuto);
        QCOMPARE(FileTemporanei().size(), 2);
        QVERIFY(reg->errori.isEmpty());
        p.reset();
        QVERIFY(FileTemporanei().isEmpty());
    }

    void doppioClickAnteprima()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        QVERIFY(Trascina(p.f->Pagelink, {Crea(u"schema.pdf"_s, TTipo::Pdf)}));
        p.f->Pagelink->cxGridDBCardView1CellDblClick(0);
        TFAnteprimaPdf* anteprima = p.f->Pagelink->findChild<TFAnteprimaPdf*>();
        QVERIFY(anteprima);
        QCOMPARE(anteprima->NumeroPagine(), 2);
        QCOMPARE(anteprima->PaginaCorrente(), 0);
        QCOMPARE(FileTemporanei().size(), 2);
        anteprima->close();
        QTRY_VERIFY(!p.f->Pagelink->findChild<TFAnteprimaPdf*>());

        // A stored file that is not a PDF (an older document holds it): a
        // message, no empty window.
        TTabella& link = p.d().Link;
        link.Append();
        link.FieldByName(u"Link"_s).SetAsString(u"ROTTO.PDF"_s);
        link.FieldByName(u"Contenuto"_s).SetAsBytes("%PDF-1.4\ntroncato");
        link.Post();
        QTest::mouseDClick(p.f->Pagelink->Schede->Editor(1, 1), Qt::LeftButton);
        QCOMPARE(reg->errori.size(), 1);
        QVERIFY(reg->errori[0].contains(u"ROTTO.PDF"_s));
        QVERIFY(!p.f->Pagelink->findChild<TFAnteprimaPdf*>());
    }
};

QTEST_MAIN(TestLink)
#include "tst_link.moc"
