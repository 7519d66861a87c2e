// Printing from the frame: the options dialog, posting before the print, the
// copies with their linked files, the viewer and the clean-up, the preview
// window and "Salva PDF...".
#include "UProvaFrame.h"
#include "UProvaPdf.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBEdit.h"
#include "editor/UAnteprimaPdf.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaLink.h"
#include "editor/UPrintOption.h"
#include "editor/UVisorePdf.h"
#include "platform/UCartellaPrivata.h"
#include "print/UStampa.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

TFPrintOption* DialogoAperto()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TFPrintOption*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Answers the options dialog as soon as it shows: ticks the boxes with these
// captions and presses "&Stampa", or closes it when `annulla`.
void RispondiDialogo(const QStringList& caselle, bool annulla = false, bool* mostrato = nullptr)
{
    QTimer::singleShot(0, [=] {
        TFPrintOption* d = DialogoAperto();
        if (mostrato)
            *mostrato = d != nullptr;
        if (!d)
            return;
        for (QCheckBox* c : d->Caselle())
            if (caselle.contains(c->text()))
                c->click();
        if (annulla)
            d->close();
        else
            d->BottoneStampa()->click();
    });
}

QStringList FileTemporanei()
{
    return QDir(CartellaPrivata()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A new document whose declaration of conformity is being typed, not posted.
void ScriviDichiarazione(TProvaFrame& p, const QString& impianto)
{
    p.f->CaselleAllegati().at(0)->click();
    QTest::keyClicks(p.f->PageDichiarazioneDiConformita->ui.edImpianto1, impianto);
}

} // namespace

class TestStampaFrame : public QObject
{
    Q_OBJECT
    std::unique_ptr<TRegistroMessaggi> reg;
    std::unique_ptr<QTemporaryDir> cartella;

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
        QFile::remove(PercorsoDocumentoUnito());
        reg.reset();
        cartella.reset();
    }

    void dialogoEAnnulla()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        ScriviDichiarazione(p, u"Impianto annullato"_s);
        QVERIFY(p.d().TAttesta.Modificabile());
        QVERIFY(p.f->FileStampa->isEnabled());

        QString titolo, gruppo, bottone;
        QSize dimensione;
        QStringList caselle;
        QList<QRect> geometrie;
        QRect geometriaBottone, geometriaGruppo;
        bool spuntate = false;
        QString annulla;
        QTimer::singleShot(0, [&] {
            TFPrintOption* d = DialogoAperto();
            if (!d)
                return;
            titolo = d->windowTitle();
            dimensione = d->size();
            auto* g = d->findChild<QGroupBox*>();
            gruppo = g->title();
            geometriaGruppo = g->geometry();
            for (QCheckBox* c : d->Caselle()) {
                caselle << c->text();
                geometrie << c->geometry();
                spuntate |= c->isChecked();
            }
            bottone = d->BottoneStampa()->text();
            geometriaBottone = d->BottoneStampa()->geometry();
            // The way back is "Annulla", beside "Stampa".
            QPushButton* indietro = nullptr;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b != d->BottoneStampa() && b->isVisible())
                    indietro = b;
            if (!indietro) {
                d->close();
                return;
            }
            annulla = indietro->text();
            indietro->click();
        });
        p.f->FileStampa->trigger();

        QCOMPARE(titolo, u"Opzioni di stampa"_s);
        QCOMPARE(dimensione, QSize(449, 247));
        QCOMPARE(gruppo, u" Dichiarazione di conformità - Copie da stampare "_s);
        QCOMPARE(geometriaGruppo, QRect(8, 8, 433, 201));
        QCOMPARE(caselle, DestinatariCopie());
        const int alto[] = {16, 33, 50, 68, 85, 103, 120, 138, 156, 174};
        QCOMPARE(geometrie.size(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(geometrie[i], QRect(16, alto[i], 120, 20));
        QVERIFY(!spuntate);
        QCOMPARE(bottone, u"&Stampa"_s);
        QCOMPARE(geometriaBottone, QRect(341, 215, 100, 25));
        QCOMPARE(annulla, u"Annulla"_s);

        // Cancelled: nothing printed, but the typed declaration was posted.
        QVERIFY(!p.d().TAttesta.Modificabile());
        QCOMPARE(p.d().TAttesta.RecordCount(), 1);
        QVERIFY(!QFile::exists(PercorsoDocumentoUnito()));
        QVERIFY(p.f->UltimaStampa().isEmpty());
        QVERIFY(!p.f->FileSalvaPdf->isEnabled());
        QVERIFY(!p.f->findChild<TFAnteprimaPdf*>());
        QVERIFY(reg->errori.isEmpty());
    }

    // A new, never saved document prints what is being typed into it; with
    // no PDF program the preview window shows the result from page 1.
    void nuovoDocumentoNellAnteprima()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        ScriviDichiarazione(p, u"Impianto Zeta di prova"_s);
        bool mostrato = false;
        RispondiDialogo({}, false, &mostrato);
        p.f->FileStampa->trigger();
        QVERIFY(mostrato);
        QVERIFY2(reg->errori.isEmpty(), qPrintable(reg->errori.join(u'\n')));

        const QStringList pagine = TestiPdf(LeggiTutto(PercorsoDocumentoUnito()));
        QCOMPARE(TestiPdf(p.f->UltimaStampa()), pagine);
        QVERIFY(pagine.join(u' ').contains(u"Impianto Zeta di prova"_s));
        QVERIFY(p.f->FileSalvaPdf->isEnabled());

        TFAnteprimaPdf* anteprima = p.f->findChild<TFAnteprimaPdf*>();
        QVERIFY(anteprima);
        QVERIFY(anteprima->isVisible());
        QCOMPARE(anteprima->NumeroPagine(), pagine.size());
        QCOMPARE(anteprima->PaginaCorrente(), 0);
        anteprima->VaiAPagina(1);
        QCOMPARE(anteprima->PaginaCorrente(), 1);

        // The pieces stay while the preview is open, and go with it.
        QVERIFY(FileTemporanei().size() > 1);
        anteprima->close();
        QTRY_VERIFY(!p.f->findChild<TFAnteprimaPdf*>());
        QCOMPARE(FileTemporanei(), QStringList{u"QUARVOATTESTA.PDF"_s});
    }

    // Two boxes: two labelled copies, each followed by the linked file, shown
    // in the desktop's viewer; the pieces go when the viewer ends. The
    // temporary folder has blanks in its path.
    void dueCopieNelVisore()
    {
        const QByteArray tmpOriginale = qgetenv("XDG_RUNTIME_DIR");
        const QString temporanea = cartella->filePath(u"cartella con spazi"_s);
        QVERIFY(QDir().mkpath(temporanea));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temporanea));
        const QString registro = cartella->filePath(u"visore.txt"_s);
        const QString visore = cartella->filePath(u"visore.sh"_s);
        ScriviFile(
            visore,
            "#!/bin/sh\n{ echo \"$1\"; [ -f \"$1\" ] && echo esiste; ls -A \"$(dirname \"$1\")\"; } > \"" +
                QFile::encodeName(registro) + ".parziale\"\nsleep 0.5\nmv \"" + QFile::encodeName(registro) +
                ".parziale\" \"" + QFile::encodeName(registro) + "\"\n");
        QFile::setPermissions(visore, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ATTESTA_PDF_VIEWER", QFile::encodeName(visore));

        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        ScriviDichiarazione(p, u"Impianto a due copie"_s);
        const QString schema = cartella->filePath(u"schema.pdf"_s);
        ScriviPdfProva(schema, u"Schema collegato"_s, 1);
        QVERIFY(p.f->Pagelink->DropFileTarget1Drop({schema}));

        RispondiDialogo({u"Comune"_s, u"Committente"_s});
        p.f->FileStampa->trigger();
        QVERIFY2(reg->errori.isEmpty(), qPrintable(reg->errori.join(u'\n')));
        QVERIFY(!p.f->findChild<TFAnteprimaPdf*>());
        // The windows were not blocked: the print returned while the viewer runs.
        QCOMPARE(VisoriAttivi(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(VisoriAttivi(), 0, 10000);

        QFile f(registro);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(righe.value(0), PercorsoDocumentoUnito());
        QVERIFY(PercorsoDocumentoUnito().startsWith(temporanea));
        QCOMPARE(righe.value(1), u"esiste"_s);
        // While it ran, the pieces and their reservations were still there: the
        // report file of both copies and the linked file that follows both.
        QVERIFY(righe.filter(u".tmp"_s).size() >= 2);
        QCOMPARE(FileTemporanei(), QStringList{u"QUARVOATTESTA.PDF"_s});

        // Per page: the recipient on a cover, "schema" for the linked file.
        QStringList ordine;
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(p.f->UltimaStampa());
        QVERIFY(doc);
        const double mm = 72.0 / 25.4;
        for (int i = 0; i < doc->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> pagina = doc->page(i);
            const QString testo = pagina->text(QRectF());
            if (testo.contains(u"Schema collegato pagina 1"_s))
                ordine << u"schema"_s;
            else if (testo.contains(u"Elenco documenti"_s))
                ordine << pagina
                              ->text(QRectF((6.35 + 109.0) * mm, (6.35 + 128.3 + 50.3 - 0.3) * mm, 65.1 * mm,
                                            3.8 * mm))
                              .simplified();
        }
        QCOMPARE(ordine, (QStringList{u"Committente"_s, u"schema"_s, u"Comune"_s, u"schema"_s}));
        QFile::remove(PercorsoDocumentoUnito());
        qputenv("XDG_RUNTIME_DIR", tmpOriginale);
    }

    void fileCollegatoNonPdfNominato()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        // A drop refuses such a file now; an older document may still hold one.
        TTabella& link = p.d().Link;
        link.Append();
        link.FieldByName(u"Link"_s).SetAsString(u"APPUNTI.PDF"_s);
        link.FieldByName(u"Contenuto"_s).SetAsBytes("solo testo");
        link.Post();
        RispondiDialogo({});
        p.f->FileStampa->trigger();
        QCOMPARE(reg->errori.size(), 1);
        QVERIFY(reg->errori[0].contains(u"APPUNTI.PDF"_s));
        QVERIFY(!p.f->FileSalvaPdf->isEnabled());
        QVERIFY(!p.f->findChild<TFAnteprimaPdf*>());
        QVERIFY(FileTemporanei().isEmpty());
    }

    // The hook of the pre-print check runs after posting and can stop the print.
    void controlloPrimaDellaStampa()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        ScriviDichiarazione(p, u"Impianto da controllare"_s);
        bool postato = false;
        p.f->PrimaDiStampare = [&] {
            postato = !p.d().TAttesta.Modificabile();
            return false;
        };
        bool mostrato = false;
        RispondiDialogo({}, false, &mostrato);
        p.f->FileStampa->trigger();
        QCoreApplication::processEvents(); // the answer finds no dialog
        QVERIFY(postato);
        QVERIFY(!mostrato);
        QVERIFY(!QFile::exists(PercorsoDocumentoUnito()));
    }

    void salvaPdf()
    {
        TProvaFrame p;
        p.f->PrimaDiStampare = nullptr; // the checks before a print are tested with them
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi Mario"_s);
        QTest::keyClicks(p.f->PageFrontespizio->ui.edRiferimento, u"Pratica 12/2026"_s);
        QList<TImpostazioniDialogo> dialoghi;
        QString risposta = cartella->filePath(u"inviato"_s);
        p.f->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
            dialoghi << d;
            return risposta;
        });
        RispondiDialogo({});
        p.f->FileStampa->trigger();
        TFAnteprimaPdf* anteprima = p.f->findChild<TFAnteprimaPdf*>();
        QVERIFY(anteprima);
        anteprima->close();

        QVERIFY(p.f->FileSalvaPdfExecute());
        QCOMPARE(dialoghi.size(), 1);
        QVERIFY(dialoghi[0].Salva);
        // "/" has no place in a file name.
        QCOMPARE(QFileInfo(dialoghi[0].NomeFile).fileName(), u"Pratica 12-2026.pdf"_s);
        const QString salvato = cartella->filePath(u"inviato.pdf"_s);
        QCOMPARE(LeggiTutto(salvato), p.f->UltimaStampa());

        // An existing file is replaced only when the user says so (the
        // recorded answer is the default, No).
        ScriviFile(salvato, "vecchio");
        QVERIFY(!p.f->FileSalvaPdfExecute());
        QCOMPARE(LeggiTutto(salvato), QByteArray("vecchio"));

        // Without a reference, the client's name.
        p.d().TFrontespizio.Edit();
        p.d().TFrontespizio.FieldByName(u"Riferimento"_s).Clear();
        p.d().TFrontespizio.Post();
        risposta.clear();
        QVERIFY(!p.f->FileSalvaPdfExecute());
        QCOMPARE(QFileInfo(dialoghi.last().NomeFile).fileName(), u"Rossi Mario.pdf"_s);
    }
};

QTEST_MAIN(TestStampaFrame)
#include "tst_stampa.moc"
