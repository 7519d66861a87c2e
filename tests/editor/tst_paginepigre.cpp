// Pages built when first shown: a new frame builds the cover only; a page
// shown or reached is built whole, with its rules, its marks and its place
// in the tab order; the catalogs wait for the first paint of the window.
#include "UProvaFrame.h"
#include "app/UPrimoDisegno.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBEdit.h"
#include "editor/TPager.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabSemplificata.h"

#include <QMainWindow>
#include <QtTest>

namespace {

// The names of the frame's focusable controls in tab order.
QStringList OrdineTab(TFrameAttesta* f)
{
    QStringList nomi;
    QWidget* w = f;
    do {
        w = w->nextInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus && f->isAncestorOf(w) && !w->objectName().isEmpty())
            nomi << w->objectName();
    } while (w != f);
    return nomi;
}

} // namespace

class TestPaginePigre : public QObject
{
    Q_OBJECT

private slots:
    void soloIlFrontespizio()
    {
        TProvaFrame p;
        QVERIFY(p.f->PageFrontespizio.Costruita());
        QVERIFY(!p.f->PageDichiarazioneDiConformita.Costruita());
        QVERIFY(!p.f->PageTipologieDeiMateriali.Costruita());
        QVERIFY(!p.f->Pagelink.Costruita());
        QVERIFY(!p.f->findChild<QWidget*>(u"PageDichiarazioneDiConformita"_s));
    }

    // Shown by the user: built then, in its place, with the page's rules.
    void costruitaQuandoMostrata()
    {
        TProvaFrame p;
        p.pagina->resize(1045, 580);
        p.pagina->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.pagina.get()));
        p.f->PageFrontespizio->ui.cbDichiarazioneDiConformita->click();
        QVERIFY(!p.f->PageDichiarazioneDiConformita.Costruita());
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaConformita);
        QVERIFY(p.f->PageDichiarazioneDiConformita.Costruita());
        TPaginaConformita* c = p.f->PageDichiarazioneDiConformita;
        QVERIFY(c->isVisible());
        QCOMPARE(c->parentWidget(), p.f->AdvOfficePager1->widget(TFrameAttesta::PaginaConformita));
        QCOMPARE(c->objectName(), u"PageDichiarazioneDiConformita"_s);
        // The exclusive group of the kind of work works at once.
        c->ui.cbNuovoImpianto->click();
        c->ui.cbTrasformazione->click();
        QVERIFY(!c->ui.cbNuovoImpianto->isChecked());
        QVERIFY(c->ui.cbTrasformazione->isChecked());
        QVERIFY(p.f->Modificato());
    }

    // Reached by code before the user opened it: built whole and bound.
    void costruitaQuandoRaggiunta()
    {
        TProvaFrame p;
        TTabella& m = p.d().TMateriale;
        m.FieldByName(u"Semplificata"_s).SetAsBoolean(true);
        m.FieldByName(u"Altra"_s).SetAsBoolean(true);
        TPaginaMateriali* pm = p.f->PageTipologieDeiMateriali;
        QVERIFY(pm->TabSemplificata->ui.cbAltra->isChecked());
        QVERIFY(p.f->PageTipologieDeiMateriali.Costruita());
    }

    // A page built late shows the red frame of a wrong code already typed.
    void segniDelControllo()
    {
        TProvaFrame p;
        p.f->PageFrontespizio->ui.cbDichiarazioneDiConformita->click();
        p.d().TAttesta.FieldByName(u"PartitaIVA"_s).SetAsString(u"123"_s);
        auto* ed = p.f->PageDichiarazioneDiConformita->findChild<TDBEdit*>(u"edPartitaIVA"_s);
        QVERIFY(ed);
        QCOMPARE(ed->text(), u"123"_s);
        QVERIFY(ed->styleSheet().contains(u"border"_s));
    }

    // Whatever order the pages are built in, Tab goes through the controls
    // as when they were all built at once.
    void ordineDelTab()
    {
        TProvaFrame avanti, indietro;
        CostruisciPagine(avanti.f);
        for (int i = indietro.f->AdvOfficePager1->count() - 1; i >= 0; --i)
            if (auto* posto = qobject_cast<TPostoPagina*>(indietro.f->AdvOfficePager1->widget(i)))
                posto->Pagina();
        const QStringList ordine = OrdineTab(avanti.f);
        QVERIFY(ordine.size() > 100);
        QCOMPARE(OrdineTab(indietro.f), ordine);
        // The pages in their order: the cover, ..., the materials, the
        // report pager, ..., the links.
        QVERIFY(ordine.indexOf(u"edCommittente"_s) < ordine.indexOf(u"edSottoscritto"_s));
        QVERIFY(ordine.indexOf(u"bImportaMateriali"_s) < ordine.indexOf(u"AdvOfficePager3"_s));
        QVERIFY(ordine.indexOf(u"AdvOfficePager3"_s) < ordine.indexOf(u"btnAggiungiPdf"_s));
    }

    // The catalogs of a shown document load after the window's first paint.
    void cataloghiDopoIlPrimoDisegno()
    {
        QMainWindow finestra;
        auto* pagina = new QWidget;
        auto* f = new TFrameAttesta(pagina);
        f->MyCreate(pagina);
        QVERIFY(f->Dati()->CataloghiInAttesa());
        finestra.setCentralWidget(pagina);
        finestra.resize(1045, 580);
        finestra.show();
        QVERIFY(f->Dati()->CataloghiInAttesa()); // not before the paint
        QTRY_VERIFY(!f->Dati()->CataloghiInAttesa());
        QVERIFY(f->Dati()->Norme.RecordCount() > 0);
        QVERIFY(f->Dati()->ErroreCataloghi().isEmpty());
        // Once painted, later work runs at the next turn of the loop.
        bool fatto = false;
        DopoPrimoDisegno(f, f, [&] { fatto = true; });
        QVERIFY(!fatto);
        QTRY_VERIFY(fatto);
        f->MyDestroy();
    }
};

QTEST_MAIN(TestPaginePigre)
#include "tst_paginepigre.moc"
