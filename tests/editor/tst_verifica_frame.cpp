// "Controlla" in the document frame: the list jumps to the field, wrong codes
// get a quiet red frame while typed, and a print with errors asks first.
#include "UProvaFrame.h"
#include "editor/TDBEdit.h"
#include "editor/TDBGrid.h"
#include "editor/TDataSource.h"
#include "editor/TPager.h"
#include "editor/UControlloDocumento.h"
#include "editor/UDialogoVerifica.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UPrintOption.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>

namespace {

// A missing example stops the whole program with qFatal: the tests that open it would otherwise
// run on an empty document and fail far from the cause.
QByteArray Esempio()
{
    QFile f(CartellaProgramma() + u"/esempi/Esempio.DTP"_s);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no example document");
    return f.readAll();
}

// The example with a VAT number off by one digit and no use of the building.
QByteArray EsempioSbagliato()
{
    // QByteArray::replace changes every occurrence, so both declarations get the wrong number. The
    // last digit is a check digit: in 05512340489 the digits in odd places add up to 15 and the
    // doubled ones to 16, total 31, so 9 brings it to 40. With 8 the total is 39, not a multiple
    // of ten.
    QByteArray t = Esempio();
    t.replace("05512340489", "05512340488");
    // "Civile" of the declaration of conformity only.
    const QByteArray civile = "<field name=\"Civile\" value=\"True\"/>";
    // The search starts at <Attesta> and the match must lie before </Attesta>, so a field of the
    // same name in another section is left alone. An example without the section or the field
    // stops the run instead of testing an unchanged document.
    const qsizetype attesta = t.indexOf("<Attesta>");
    const qsizetype dove = t.indexOf(civile, attesta);
    if (attesta < 0 || dove < 0 || dove > t.indexOf("</Attesta>"))
        qFatal("the example changed");
    t.replace(dove, civile.size(), "<field name=\"Civile\" value=\"False\"/>");
    return t;
}

// Runs `f` on the list as soon as it is shown modally.
void AlDialogo(std::function<void(TDialogoVerifica*)> f, bool* visto = nullptr)
{
    // The zero timer fires in the event loop of the modal list, so this has to be called before
    // the action that opens it: that action returns only when the list has closed. `f` is copied
    // into the timer, but `visto` is a plain pointer and must still exist when the timer fires.
    QTimer::singleShot(0, [f, visto] {
        auto* d = qobject_cast<TDialogoVerifica*>(QApplication::activeModalWidget());
        // Stays false when nothing is modal or when the modal window is of another type.
        if (visto)
            *visto = d != nullptr;
        if (!d)
            return;
        f(d);
        // A list left open would hang the test: close it and let the checks fail.
        if (d->isVisible()) {
            qWarning("list still open");
            d->reject();
        }
    });
}

// `riga` is the index of a top-level item, as RigaDi gives it. The clicks go to the viewport
// because visualItemRect works in its coordinates.
void DoppioClick(TDialogoVerifica* d, int riga)
{
    auto* lista = d->findChild<QTreeWidget*>(u"lvProblemi"_s);
    QTreeWidgetItem* voce = lista->topLevelItem(riga);
    lista->doItemsLayout(); // rows are laid out lazily after the show
    const QPoint punto = lista->visualItemRect(voce).center();
    // A widget's double click in QtTest is the second click only.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, punto);
}

} // namespace

// Each test gets a new frame and a new message register, while the temporary folder is shared by
// all. Tests go through Apri to load a document, and through Mostra when focus or mouse positions
// matter.
class TestVerificaFrame : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_prova = std::make_unique<TProvaFrame>();
        m_registro = std::make_unique<TRegistroMessaggi>();
    }
    void cleanup()
    {
        // An implicit check of every test: a message or an error that the register has collected
        // fails the test and is printed as the reason.
        QVERIFY2(m_registro->messaggi.isEmpty() && m_registro->errori.isEmpty(),
                 qPrintable((m_registro->messaggi + m_registro->errori).join(u'\n')));
        m_registro.reset();
        m_prova.reset();
    }

    void azioneSullaBarra()
    {
        TFrameAttesta* f = m_prova->f;
        auto* a = f->findChild<QAction*>(u"FileControlla"_s);
        QVERIFY(a);
        QCOMPARE(a->text(), u"Controlla"_s);
        const QList<QAction*> azioni = f->BarraStrumenti->actions();
        // "Controlla" must stand directly before the print action: at index 4, for example, print
        // has to be at 5.
        QCOMPARE(azioni.indexOf(a) + 1, azioni.indexOf(f->FileStampa));
    }

    void cornice_data()
    {
        // Each row gives the page and the field by object name, then a text that must be framed
        // and one that must not.
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("sbagliato");
        QTest::addColumn<QString>("giusto");
        QTest::newRow("CAP") << u"PageFrontespizio"_s << u"edCAP"_s << u"5013"_s << u"50136"_s;
        QTest::newRow("partita IVA") << u"PageDichiarazioneDiConformita"_s << u"edPartitaIVA"_s
                                     << u"05512340488"_s << u"05512340489"_s;
        // The same edit takes a VAT number or a personal tax code. The two codes here differ only
        // in the last letter, the check character.
        QTest::newRow("codice fiscale") << u"PageDichiarazioneDiConformita"_s << u"edPartitaIVA"_s
                                        << u"RSSMRA85T10A562T"_s << u"RSSMRA85T10A562S"_s;
        // "mi" and, in the next row, "Firenze" are right: lower case and the full name of a
        // province are both accepted.
        QTest::newRow("provincia della sede")
            << u"PageDichiarazioneDiConformita"_s << u"edProvinciaSede"_s << u"XX"_s << u"mi"_s;
        QTest::newRow("provincia dei locali")
            << u"PageDichiarazioneDiConformita"_s << u"edProvincia"_s << u"Atlantide"_s << u"Firenze"_s;
        QTest::newRow("rispondenza") << u"pageDichiarazioneDiRispondenzaIng"_s << u"edPartitaIVA"_s
                                     << u"123"_s << u"00743110157"_s;
    }

    void cornice()
    {
        QFETCH(QString, pagina);
        QFETCH(QString, campo);
        QFETCH(QString, sbagliato);
        QFETCH(QString, giusto);
        TFrameAttesta* f = m_prova->f;
        // Both declarations are ticked on the cover before the pages are built, since the rows use
        // fields of both.
        f->PageFrontespizio->ui.cbDichiarazioneDiConformita->click();
        f->PageFrontespizio->ui.cbDichiarazioneDiRispondenzaIng->click();
        CostruisciPagine(f);
        // The page is looked up first because edPartitaIVA exists on two pages: a search from the
        // frame could return the wrong one.
        auto* ed = f->findChild<QWidget*>(pagina)->findChild<TDBEdit*>(campo);
        // A disabled edit would ignore the typed keys, and the checks below would fail for the
        // wrong reason.
        QVERIFY(ed && ed->isEnabled());
        // The field's own hint and style are kept for comparison: once the code is right, exactly
        // these must come back, not just an empty style.
        const QString suggerimento = ed->toolTip();
        const QString stile = ed->styleSheet();

        QTest::keyClicks(ed, sbagliato);
        // The wrong text stays as typed; the frame warns and blocks nothing.
        QCOMPARE(ed->text(), sbagliato);
        QVERIFY(ed->styleSheet().contains(u"border"_s));
        QVERIFY(!ed->toolTip().isEmpty() && ed->toolTip() != suggerimento);

        // With everything selected, the first key replaces the wrong text. The partial codes in
        // between may be framed; only the finished one is checked.
        ed->selectAll();
        QTest::keyClicks(ed, giusto);
        QCOMPARE(ed->text(), giusto);
        QCOMPARE(ed->styleSheet(), stile);
        QCOMPARE(ed->toolTip(), suggerimento);

        // An empty field is not wrong: the list says what is missing.
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Delete);
        QCOMPARE(ed->styleSheet(), stile);
    }

    void corniceAllApertura()
    {
        // A stored wrong code shows as soon as the document opens.
        TFrameAttesta* f = m_prova->f;
        Apri(EsempioSbagliato());
        auto* ed = f->PageDichiarazioneDiConformita->ui.edPartitaIVA;
        QCOMPARE(ed->text(), u"05512340488"_s);
        QVERIFY(ed->styleSheet().contains(u"border"_s));
        QVERIFY(ed->toolTip().contains(u"partita IVA"_s));
        // The correct postcode of the same document has no frame, so the mark is not simply put on
        // every field.
        QVERIFY(f->PageFrontespizio->ui.edCAP->styleSheet().isEmpty());
    }

    void elencoPortaAlCampo()
    {
        TFrameAttesta* f = m_prova->f;
        Apri(EsempioSbagliato());
        Mostra();
        int righe = -1;
        bool visto = false;
        // Prepared before the trigger below, which does not return until the list is closed.
        AlDialogo(
            [&](TDialogoVerifica* d) {
                // Counted before the double click, which closes the list.
                righe = d->Righe();
                DoppioClick(d, d->RigaDi(u"TAttesta"_s, u"PartitaIVA"_s));
            },
            &visto);
        f->findChild<QAction*>(u"FileControlla"_s)->trigger();
        QVERIFY(visto);
        QCOMPARE(righe, 3); // both declarations' VAT number and the use of the building
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaConformita));
        // The window's focus field, which gets the keys once the list has closed.
        QCOMPARE(m_prova->pagina->focusWidget(), f->PageDichiarazioneDiConformita->ui.edPartitaIVA);
        // Going to a field must not count as a change of the document.
        QCOMPARE(f->Modificato(), false);
    }

    void invioSullaRiga()
    {
        // From the keyboard: arrows to the row, Enter goes to the field.
        TFrameAttesta* f = m_prova->f;
        Apri(EsempioSbagliato());
        Mostra();
        AlDialogo([](TDialogoVerifica* d) {
            auto* lista = d->findChild<QTreeWidget*>(u"lvProblemi"_s);
            lista->setFocus();
            // The missing use of the building is listed under Industriale, although the altered
            // example clears Civile. The selection starts at the first row, so the row index is
            // also the number of presses: row 2 takes two.
            for (int i = 0; i < d->RigaDi(u"TAttesta"_s, u"Industriale"_s); ++i)
                QTest::keyClick(lista, Qt::Key_Down);
            QTest::keyClick(lista, Qt::Key_Return);
        });
        f->findChild<QAction*>(u"FileControlla"_s)->trigger();
        QCOMPARE(f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaConformita));
        QCOMPARE(m_prova->pagina->focusWidget(), f->PageDichiarazioneDiConformita->ui.cbIndustriale);
    }

    void chiudiNonSposta()
    {
        TFrameAttesta* f = m_prova->f;
        Apri(EsempioSbagliato());
        AlDialogo([](TDialogoVerifica* d) { d->Pulsante(u"Chiudi"_s)->click(); });
        f->findChild<QAction*>(u"FileControlla"_s)->trigger();
        // Closed by its button, the list leaves the frame on the cover, where it was.
        QCOMPARE(f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaFrontespizio));
    }

    void righeDiTabelle_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("riga");
        QTest::addColumn<int>("pagina");
        // Row numbers start at zero: 3 is the fourth article, 1 the second certificate.
        QTest::newRow("articolo") << u"TArticoliNota"_s << u"Norme"_s << 3 << int(TPaginaVerifica::Materiali);
        QTest::newRow("quadro") << u"TQuadri"_s << u"CorrenteNominale"_s << 1
                                << int(TPaginaVerifica::Certificato);
    }

    void righeDiTabelle()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, campo);
        QFETCH(int, riga);
        QFETCH(int, pagina);
        TFrameAttesta* f = m_prova->f;
        Apri(Esempio());
        Mostra();
        // The problem is made by hand and passed straight to VaiAlCampo, so the example needs no
        // such error and no list is opened.
        TProblema p;
        p.Tabella = tabella;
        p.Campo = campo;
        p.Riga = riga;
        p.Pagina = TPaginaVerifica(pagina);
        VaiAlCampo(*f, p);
        // The page of a problem is compared directly with the tab index, so the values of
        // TPaginaVerifica must follow the order of the pager's tabs.
        QCOMPARE(f->AdvOfficePager1->currentIndex(), pagina);
        TDataSource* ds = tabella == u"TQuadri"_s ? f->DSQuadri : f->DSArticoliNota;
        QCOMPARE(ds->DataSet()->RecNo(), riga);
        QWidget* fuoco = nullptr;
        // The application has no focus widget while no window of its own is active, so this is
        // retried; the assignment inside the macro keeps the last value for the checks below.
        QTRY_VERIFY((fuoco = QApplication::focusWidget()) != nullptr);
        if (tabella == u"TArticoliNota"_s) {
            QTableView* vista = f->PageTipologieDeiMateriali->GrigliaArticoli->Vista();
            QCOMPARE(fuoco, vista);
            QCOMPARE(vista->currentIndex().row(), riga);
            // The column is recognised by its heading, so the test does not depend on the column
            // order.
            QCOMPARE(vista->model()->headerData(vista->currentIndex().column(), Qt::Horizontal).toString(),
                     u"Norme di riferimento"_s);
        } else {
            // The rated current is a combo box with free text.
            auto* scelta = qobject_cast<QComboBox*>(fuoco);
            // In an editable combo box the focus may be reported on the box or on the line edit
            // inside it, whose parent is the box.
            if (!scelta)
                scelta = qobject_cast<QComboBox*>(fuoco->parentWidget());
            QVERIFY(scelta);
            QCOMPARE(scelta->currentText(), u"63A"_s); // the second certificate's
        }
    }

    void primaDiStampa_data()
    {
        QTest::addColumn<QString>("pulsante");
        QTest::addColumn<bool>("stampa");
        QTest::newRow("Annulla") << u"Annulla"_s << false;
        QTest::newRow("Stampa comunque") << u"Stampa comunque"_s << true;
        QTest::newRow("Invio") << QString() << false; // "Annulla" is the default button
    }

    void primaDiStampa()
    {
        QFETCH(QString, pulsante);
        QFETCH(bool, stampa);
        TFrameAttesta* f = m_prova->f;
        Apri(EsempioSbagliato());
        bool visto = false;
        AlDialogo(
            [&](TDialogoVerifica* d) {
                // An empty name means no button is clicked: Enter goes to the dialog itself, which
                // passes it to its default button.
                if (pulsante.isEmpty())
                    QTest::keyClick(d, Qt::Key_Return);
                else
                    d->Pulsante(pulsante)->click();
            },
            &visto);
        // Through "Stampa": the print's own options come only after
        // "Stampa comunque".
        bool opzioni = false;
        // The options window is modal too and opens inside FileStampaExecute, at a moment the test
        // cannot know. The timer looks for it every 20 ms and rejects it, so the call can return.
        QTimer guardia;
        guardia.setInterval(20);
        QObject::connect(&guardia, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TFPrintOption*>(w); d && d->isVisible()) {
                    opzioni = true;
                    d->reject();
                }
        });
        guardia.start();
        f->FileStampaExecute();
        guardia.stop();
        QVERIFY(visto);
        // Works both ways: the options must appear after "Stampa comunque" and must not after the
        // other two answers.
        QCOMPARE(opzioni, stampa);
    }

    void primaDiStampaSoloAvvisi()
    {
        // Warnings alone never interrupt a print.
        TFrameAttesta* f = m_prova->f;
        // Takes the value away from DescrSchema and leaves the rest of the correct example as it
        // is.
        QByteArray t = Esempio();
        t.replace("name=\"DescrSchema\" value=\"schema unifilare QG-01 allegato\"",
                  "name=\"DescrSchema\" size=\"-1\"");
        Apri(t);
        bool visto = false;
        // A trap here, not a step: should the list open, it is rejected so that the test cannot
        // hang, and `visto` tells of it.
        AlDialogo([](TDialogoVerifica* d) { d->reject(); }, &visto);
        QVERIFY(ConfermaStampaConProblemi(f, *f->Dati()));
        // With no list opened the zero timer may still be pending. It has to run now, while
        // `visto` exists and before the next test.
        QTest::qWait(0);
        QVERIFY(!visto);
    }

    void primaDiStampaPortaAlCampo()
    {
        TFrameAttesta* f = m_prova->f;
        Apri(EsempioSbagliato());
        Mostra();
        AlDialogo([](TDialogoVerifica* d) { DoppioClick(d, d->RigaDi(u"TAttesta"_s, u"Industriale"_s)); });
        // Choosing a row counts as not confirming: the call returns false, so the print is given
        // up and the user lands on the field.
        QVERIFY(!ConfermaStampaConProblemi(f, *f->Dati()));
        QCOMPARE(f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaConformita));
        QCOMPARE(m_prova->pagina->focusWidget(), f->PageDichiarazioneDiConformita->ui.cbIndustriale);
    }

private:
    // Loads `testo` by the same way as the user's "open" command, with the file dialog replaced.
    // The handler holds its own copy of the path because it stays installed after this function
    // returns.
    void Apri(const QByteArray& testo)
    {
        const QString p = m_dir.filePath(u"doc.DTP"_s);
        ScriviFile(p, testo);
        m_prova->f->SetSceltaFile([p](const TImpostazioniDialogo&, QWidget*) { return p; });
        QVERIFY(m_prova->f->FileApriExecute());
    }
    // Needed before checks on focus or clicks on rows: keyboard focus is given only in an active
    // window, hence the wait.
    void Mostra()
    {
        m_prova->pagina->resize(1045, 600);
        m_prova->pagina->show();
        QVERIFY(QTest::qWaitForWindowActive(m_prova->pagina.get()));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TProvaFrame> m_prova;
    std::unique_ptr<TRegistroMessaggi> m_registro;
};

QTEST_MAIN(TestVerificaFrame)
#include "tst_verifica_frame.moc"
