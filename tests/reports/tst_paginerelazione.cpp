// Report pages in the real document frame: ticking, unticking, save, open,
// and the print of the saved document by attesta-cli.
#include "../editor/UProvaFrame.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBEdit.h"
#include "editor/TNavigatore.h"
#include "editor/TPager.h"
#include "editor/UPaginaFrontespizio.h"
#include "platform/UAnsi.h"
#include "reports/TAlberoCatalogo.h"
#include "reports/TSchedeRelazione.h"
#include "reports/UEditoriRelazione.h"
#include "reports/UFrameRelazione.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <poppler-qt6.h>

namespace {

// The number is the key of the box in CaselleAllegati: 1 opens the page "cbRelazioneTecnica" and 8
// opens "cbPianoOperativo".
TDBCheckBox* Box(TProvaFrame& p, int tag)
{
    return p.f->CaselleAllegati().at(tag);
}

// Returns null when the box has no page, as after unticking, or when the page holds no editor.
// Unticking frees the page, so the editor has to be asked for again after the box is ticked once
// more.
TFrameRelazione* Editore(TProvaFrame& p, const QString& box)
{
    QWidget* pagina = p.f->PaginaRelazione(box);
    return pagina ? pagina->findChild<TFrameRelazione*>() : nullptr;
}

// Gives each line as "number text", for example "200 PREMESSA". With the number included, two
// lines with the same text still differ.
QStringList Righe(TFrameRelazione* e)
{
    TTabella& t = *e->RelLocale;
    QStringList s;
    for (int r = 0; r < t.RecordCount(); ++r)
        s << u"%1 %2"_s.arg(t.ValoreRiga(r, t.FindFieldIndex(u"NumeroRiga"_s)).toLongLong())
                 .arg(TestoDaAnsi(t.ValoreRiga(r, t.FindFieldIndex(u"Testo"_s)).toByteArray()));
    return s;
}

// Adds the result of a search that reads exactly `testo`.
bool PerRicerca(TFrameRelazione* e, const QString& parole, const QString& testo)
{
    auto* lista = e->findChild<QListWidget*>(u"lstRisultati"_s);
    // The search may also return longer texts containing the same words, so the first line of
    // every result is compared whole. When none is equal, nothing is added and the answer is
    // false.
    e->Cerca(parole);
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->text().section(u'\n', 0, 0) == testo)
            return e->AggiungiRisultato(lista->item(i));
    return false;
}

// Opens the tree from the top node `argomento` down the first child of each
// level and adds the first text it meets; returns that text.
QString PerAlbero(TFrameRelazione* e, const QString& argomento)
{
    QTreeWidget* albero = e->TreeView1();
    QTreeWidgetItem* nodo = nullptr;
    for (int i = 0; i < albero->topLevelItemCount(); ++i)
        if (albero->topLevelItem(i)->text(0) == argomento)
            nodo = albero->topLevelItem(i);
    // Each double click on a group creates its children, so child(0) can be read right after it. A
    // group left without children gives null, which ends the loop and returns an empty string.
    while (nodo && TAlberoCatalogo::Voce(nodo)->Nodo.Stato != TNodoCatalogo::Testo) {
        albero->setCurrentItem(nodo);
        e->TreeView1DblClick();
        nodo = nodo->child(0);
    }
    if (!nodo)
        return {};
    albero->setCurrentItem(nodo);
    e->TreeView1DblClick();
    // A new line gets the highest number and so sorts last, which is why the text is read back
    // from row n - 1. With no lines at all the result is empty.
    const int n = e->RelLocale->RecordCount();
    return n ? TestoDaAnsi(
                   e->RelLocale->ValoreRiga(n - 1, e->RelLocale->FindFieldIndex(u"Testo"_s)).toByteArray())
             : QString();
}

QString TestoPdf(const QString& pdf)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    QString testo;
    // A PDF that cannot be loaded leaves `doc` null and the text empty, so the caller fails on its
    // own checks. The null rectangle asks for the text of the whole page.
    for (int i = 0; doc && i < doc->numPages(); ++i)
        testo += doc->page(i)->text(QRectF()) + u'\n';
    // Line breaks and runs of blanks become single spaces, so a phrase broken over two lines is
    // still found by indexOf.
    return testo.simplified();
}

} // namespace

class TstPagineRelazione : public QObject
{
    Q_OBJECT
private slots:
    // The first frame writes the document and is destroyed at the end of its block, so the second
    // can know the lines from the file alone. The same file then goes to the command line program.
    // `reg` stands outside both blocks and collects the errors of both.
    void salvaRiapriStampa()
    {
        TRegistroMessaggi reg;
        QTemporaryDir cartella;
        const QString file = cartella.filePath(u"Relazioni.DTP"_s);
        QStringList righeA, righeH;
        {
            TProvaFrame p;
            CollegaEditoriRelazione(*p.f);
            // The file dialog is replaced by a fixed answer. The lambda refers to `file`, which
            // therefore has to outlive the frame.
            p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
            QTest::keyClicks(p.f->PageFrontespizio->ui.edRiferimento, u"Rif. 12/26"_s);
            Box(p, 1)->click();
            TFrameRelazione* a = Editore(p, u"cbRelazioneTecnica"_s);
            QVERIFY(a);
            QCOMPARE(a->parent(), p.f->PaginaRelazione(u"cbRelazioneTecnica"_s));
            QCOMPARE(a->MyParent, a->parentWidget());
            QCOMPARE(a->Filtro, u"A"_s);
            QCOMPARE(a->Label7()->text(), u"Relazione tecnica"_s);
            // The reference was typed on the front page before this page existed, so the field
            // shows it from the document data.
            QCOMPARE(a->DBAdvEdit2()->text(), u"Rif. 12/26"_s);
            QVERIFY(PerRicerca(a, u"impianto di terra"_s, u"IMPIANTO DI TERRA"_s));
            QCOMPARE(PerAlbero(a, u"Relazione tecnica"_s), u"PREMESSA"_s);

            Box(p, 8)->click();
            TFrameRelazione* h = Editore(p, u"cbPianoOperativo"_s);
            QVERIFY(h);
            QCOMPARE(p.f->AdvOfficePager3->currentWidget(), p.f->PaginaRelazione(u"cbPianoOperativo"_s));
            QCOMPARE(PerAlbero(h, u"Piano operativo di sicurezza"_s), u"PIANO OPERATIVO DI SICUREZZA"_s);
            righeA = Righe(a);
            righeH = Righe(h);
            QCOMPARE(righeA, (QStringList{u"100 IMPIANTO DI TERRA"_s, u"200 PREMESSA"_s}));
            QCOMPARE(righeH.size(), 1);

            // unticking frees the page and keeps the lines; ticking shows them again
            Box(p, 1)->click();
            QVERIFY(!p.f->PaginaRelazione(u"cbRelazioneTecnica"_s));
            // Two lines of group A and one of group H: the lines belong to the document and not to
            // the page that shows them.
            QCOMPARE(p.d().TRelazione.RecordCount(), 3);
            Box(p, 1)->click();
            // The pointer `a` died with the old page, so the editor is looked up anew.
            QCOMPARE(Righe(Editore(p, u"cbRelazioneTecnica"_s)), righeA);
            // A page ticked again goes after the one still open. When the saved document is opened
            // further down, the same page comes first.
            QCOMPARE(p.f->AdvOfficePager3->tabText(1), u"Relazione tecnica"_s);

            QVERIFY(p.f->Modificato());
            QVERIFY(p.f->FileSalvaExecute());
        }
        {
            TProvaFrame q;
            CollegaEditoriRelazione(*q.f);
            q.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
            Box(q, 3)->click(); // a page of the previous document goes before the open
            q.f->SetModificato(false); // nothing to save: the open asks no question
            QVERIFY(q.f->FileApriExecute());
            TPager* pg = q.f->AdvOfficePager3;
            // Two tabs are the two boxes ticked in the saved document; the page of box 3 opened
            // just before must be gone.
            QCOMPARE(pg->count(), 2);
            QCOMPARE(pg->tabText(0), u"Relazione tecnica"_s);
            QCOMPARE(pg->tabText(1), u"Piano Operativo di Sicurezza"_s);
            QCOMPARE(pg->currentIndex(), 1);
            QVERIFY(!q.f->Modificato()); // re-creating the pages changes nothing
            QCOMPARE(Editore(q, u"cbPianoOperativo"_s)->Label7()->text(), u"Piano Operativo di Sicurezza"_s);
            QCOMPARE(Righe(Editore(q, u"cbRelazioneTecnica"_s)), righeA);
            QCOMPARE(Righe(Editore(q, u"cbPianoOperativo"_s)), righeH);
            QVERIFY(!q.f->PaginaRelazione(u"cbVerificheEProve"_s));
        }
        QVERIFY2(reg.errori.isEmpty(), qPrintable(reg.errori.join(u'\n')));

        QProcess cli;
        const QString pdf = cartella.filePath(u"stampa.pdf"_s);
        // ATTESTA_CLI must be defined by the build as a string literal, since QStringLiteral takes
        // nothing else.
        cli.start(QStringLiteral(ATTESTA_CLI), {u"print"_s, file, u"-o"_s, pdf});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const QString testo = TestoPdf(pdf);
        // the lines in their order, group A before group H
        const int terra = testo.indexOf(u"IMPIANTO DI TERRA"_s);
        const int premessa = testo.indexOf(u"PREMESSA"_s, terra);
        const int piano = testo.indexOf(u"PIANO OPERATIVO DI SICUREZZA"_s, premessa);
        QVERIFY2(terra >= 0 && premessa > terra && piano > premessa, qPrintable(testo));
    }

    // A report page with a few lines in the window's 1045 x 580: it fits the
    // width, the tree is 257 pixels wide. With ATTESTA_SCHERMATE set to a
    // folder the page is saved there (tools/schermate/schermate.sh).
    void schermata()
    {
        TRegistroMessaggi reg;
        QWidget finestra;
        finestra.resize(1045, 580);
        auto* pagina = new QWidget(&finestra);
        // Starting 26 pixels down, the 554 of height reach exactly the bottom of the 580 pixel
        // window.
        pagina->setGeometry(0, 26, 1045, 554);
        auto* f = new TFrameAttesta(pagina);
        CollegaEditoriRelazione(*f);
        // The frame is built by hand here instead of through TProvaFrame, so this test calls
        // MyCreate itself and MyDestroy at its end.
        f->MyCreate(pagina);
        f->setGeometry(pagina->rect());
        QTest::keyClicks(f->PageFrontespizio->ui.edRiferimento, u"Appartamento Rossi - via Roma 12"_s);
        f->CaselleAllegati().at(1)->click();
        f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaRelazioni);
        TFrameRelazione* e = f->PaginaRelazione(u"cbRelazioneTecnica"_s)->findChild<TFrameRelazione*>();
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));
        QCOMPARE(e->TreeView1()->width(), 257);
        QCOMPARE(PerAlbero(e, u"Relazione tecnica"_s), u"PREMESSA"_s);
        // An empty second value means "take the first result"; otherwise the text must match
        // exactly. The first entry spells out std::pair because the type of the list is deduced
        // from it.
        for (const auto& [parole, testo] : {std::pair{u"presente relazione"_s, QString()},
                                            {u"regola d'arte"_s, QString()},
                                            {u"impianto di terra"_s, u"IMPIANTO DI TERRA"_s}}) {
            auto* lista = e->findChild<QListWidget*>(u"lstRisultati"_s);
            e->Cerca(parole);
            if (testo.isEmpty())
                QVERIFY(lista->count() > 0 && e->AggiungiRisultato(lista->item(0)));
            else
                QVERIFY(PerRicerca(e, parole, testo));
        }
        e->Cerca({});
        // a second level of the tree open, for the picture
        QTreeWidget* albero = e->TreeView1();
        // The children of the first top node exist because PerAlbero has opened it. If none has
        // this caption, nothing is opened and the test goes on, since the open level matters to
        // the picture alone.
        for (int i = 0; i < albero->topLevelItem(0)->childCount(); ++i)
            if (albero->topLevelItem(0)->child(i)->text(0) == u"Criteri di dimensionamento"_s) {
                albero->setCurrentItem(albero->topLevelItem(0)->child(i));
                e->TreeView1DblClick();
            }
        e->RelLocale->First();
        QCoreApplication::processEvents();
        // One line from the tree and three from the searches.
        QCOMPARE(e->RelLocale->RecordCount(), 4);
        // A horizontal bar is accepted if it is not visible or has no range to scroll, which means
        // that the contents fit the width.
        for (QScrollArea* s : e->findChildren<QScrollArea*>())
            QVERIFY(!s->horizontalScrollBar()->isVisible() || s->horizontalScrollBar()->maximum() == 0);
        QVERIFY(reg.errori.isEmpty());
        const QString cartella = qEnvironmentVariable("ATTESTA_SCHERMATE");
        if (!cartella.isEmpty())
            QVERIFY(f->grab().save(QDir(cartella).filePath(u"5-PageRelazioni-RelazioneTecnica.png"_s)));
        f->MyDestroy();
    }

    // A line typed on a report page and not yet confirmed is saved too.
    void modificaInSospesoSalvata()
    {
        TRegistroMessaggi reg;
        QTemporaryDir cartella;
        const QString file = cartella.filePath(u"Sospeso.DTP"_s);
        TProvaFrame p;
        CollegaEditoriRelazione(*p.f);
        p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
        Box(p, 1)->click();
        TFrameRelazione* a = Editore(p, u"cbRelazioneTecnica"_s);
        QVERIFY(PerRicerca(a, u"impianto di terra"_s, u"IMPIANTO DI TERRA"_s));
        // Clears the mark left by adding the line, so the next check can be true through the edit
        // of the number alone.
        p.f->SetModificato(false);
        a->RelLocale->Edit();
        a->RelLocale->FieldByName(u"NumeroRiga"_s).SetAsLargeInt(700);
        // written through the page's own view of the lines: a change too
        QVERIFY(p.f->Modificato());
        QVERIFY(p.f->FileSalvaExecute());
        // Saving has posted the pending edit, so the table is no longer in edit state and 700
        // reaches the file.
        QVERIFY(!a->RelLocale->Modificabile());
        // the reference typed on the report page is a change of the document
        QVERIFY(!p.f->Modificato());
        QTest::keyClicks(a->DBAdvEdit2(), u"X"_s);
        QVERIFY(p.f->Modificato());
        // unticking with a line being edited keeps the edit
        a->RelLocale->Edit();
        // This second edit is made after the save, so 800 must reach TRelazione through the
        // closing of the page, while the file keeps 700.
        a->RelLocale->FieldByName(u"NumeroRiga"_s).SetAsLargeInt(800);
        Box(p, 1)->click();
        QVERIFY(!p.f->PaginaRelazione(u"cbRelazioneTecnica"_s));
        p.d().TRelazione.First();
        QCOMPARE(p.d().TRelazione.FieldByName(u"NumeroRiga"_s).AsLargeInt(), 800);
        // Opened while `p` is still alive, with data of its own. The number is read straight from
        // the table, so the report editors are not connected here.
        TProvaFrame q;
        q.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
        QVERIFY(q.f->FileApriExecute());
        q.d().TRelazione.First();
        QCOMPARE(q.d().TRelazione.FieldByName(u"NumeroRiga"_s).AsLargeInt(), 700);
    }
    // A report line deleted without a question comes back with Ctrl+Z's
    // command, in its place among the others.
    void annullaEliminazioneRiga()
    {
        // The first and third lines have the same text and differ by number, so Righe can tell
        // which one is left and whether the deleted line is back in the middle.
        TRegistroMessaggi reg;
        TProvaFrame p;
        CollegaEditoriRelazione(*p.f);
        Box(p, 1)->click();
        TFrameRelazione* a = Editore(p, u"cbRelazioneTecnica"_s);
        QVERIFY(PerRicerca(a, u"impianto di terra"_s, u"IMPIANTO DI TERRA"_s));
        QCOMPARE(PerAlbero(a, u"Relazione tecnica"_s), u"PREMESSA"_s);
        QVERIFY(PerRicerca(a, u"impianto di terra"_s, u"IMPIANTO DI TERRA"_s));
        const QStringList righe = Righe(a);
        QCOMPARE(righe.size(), 3);
        // MoveTo counts from zero, so 1 is the second line, PREMESSA.
        a->RelLocale->MoveTo(1);
        a->findChild<TSchedeRelazione*>()->Navigatore()->Esegui(TNavigatore::Cancella);
        QCOMPARE(Righe(a), (QStringList{righe[0], righe[2]}));
        QVERIFY(p.f->AnnullaEliminazione->isEnabled());
        p.f->AnnullaEliminazione->trigger();
        // Equal lists mean that the line has its old number again, and with it its old place. The
        // count of three then shows that the document holds no extra copy.
        QCOMPARE(Righe(a), righe);
        QCOMPARE(p.d().TRelazione.RecordCount(), 3);
        QVERIFY(reg.errori.isEmpty());
    }
};

QTEST_MAIN(TstPagineRelazione)
#include "tst_paginerelazione.moc"
