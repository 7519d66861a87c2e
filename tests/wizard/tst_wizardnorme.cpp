// The standards wizard, driven through its dialog from the declaration page.
#include "../editor/UProvaFrame.h"
#include "UModale.h"
#include "editor/TDBCheckBox.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "wizard/UWizardNorme.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

// Checks the path from a button on the declaration page, through a two-step choice of catalog
// rows, to the text stored in the attestation record. A test builds a frame with a known catalog,
// queues answers where the default will not do, then presses the button and drives the dialog from
// inside its modal loop. What the wizard shows is checked in that callback, and what it wrote is
// checked after the press returns. Questions and messages go to lists that are emptied before each
// test, so a test can also prove that nothing was asked.
class TestWizardNorme : public QObject
{
    Q_OBJECT

    QStringList domande;
    QList<TRisposta> risposte; // answered in order; then the default
    QStringList messaggi;

    // Fills the standards table that the wizard reads. Column A holds the kind of installation, B
    // the use, C the description and D to P up to thirteen standards. The tests name rows by
    // position, so adding or reordering rows here changes what their row numbers select.
    static void Catalogo(TDati& d)
    {
        // The first row leaves E and F empty and pads G with spaces, to prove that gaps are
        // skipped and values trimmed. The "Cantina" row has a lone space in D and its only
        // standard in P, the last column.
        const QList<QStringList> righe = {
            {u"Impianto BT"_s, u"CIVILE"_s, u"Appartamento"_s, u"CEI 64-8"_s, u""_s, u""_s, u"  CEI 0-21 "_s},
            {u"Impianto BT"_s, u"CIVILE"_s, u"Villetta"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s,
             u"G"_s, u"H"_s, u"I"_s, u"J"_s, u"K"_s, u"L"_s, u"M"_s},
            {u"Impianto FV"_s, u"CIVILE"_s, u"Fotovoltaico"_s, u"CEI 82-25"_s},
            {u"Impianto BT"_s, u"INDUSTRIALE"_s, u"Officina"_s, u"CEI 64-8"_s},
            {u"Impianto BT"_s, u"CIVILE"_s, u"Cantina"_s, u" "_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
             u""_s, u""_s, u""_s, u""_s, u""_s, u"CEI 64-8/7"_s},
            {u"Impianto BT"_s, u"COMMERCIO"_s, u"Negozio"_s, u"CEI 64-8"_s},
        };
        TTabella& n = d.Norme;
        n.Close();
        n.ClearFields();
        // Sixteen one-letter fields, from A for c = 0 to P for c = 15.
        for (int c = 0; c < 16; ++c)
            n.AddField(QString(QChar(u'A' + c)), TTipoCampo::String, 255);
        n.Open();
        for (const QStringList& r : righe) {
            n.Append();
            // Rows may be shorter than the table: "Fotovoltaico" gives four values, so its fields
            // E to P are never set.
            for (int i = 0; i < r.size(); ++i)
                n.Field(i).SetAsString(r[i]);
            n.Post();
        }
    }

    // A frame with a declaration of conformity whose use is `uso`.
    static void Prepara(TProvaFrame& p, const QString& uso)
    {
        Catalogo(p.d());
        // The click on the first attachment box has to come before the use is ticked, because it
        // is what gives the frame its declaration.
        p.f->CaselleAllegati().at(0)->click();
        // The check box is found by object name, so `uso` must match its spelling: "Civile" finds
        // "cbCivile". An empty `uso` leaves every use unticked.
        if (!uso.isEmpty())
            p.f->PageDichiarazioneDiConformita->findChild<TDBCheckBox*>(u"cb"_s + uso)->click();
    }

    // The returned object works on the field itself: text set through one call is read back by the
    // next.
    static TCampo DescrNorme(TProvaFrame& p) { return p.d().TAttesta.FieldByName(u"DescrNorme"_s); }

    // Presses the standards button; `passi` drives the wizard.
    static bool Wizard(TProvaFrame& p, const std::function<void(TFWizardNorme*)>& passi)
    {
        // The helper must exist before the click, because the click does not return while the
        // modal dialog is open; its timer fires inside that loop and runs `passi` there.
        TModale m([&](QDialog* d) {
            auto* w = qobject_cast<TFWizardNorme*>(d);
            // A failed check in here, or in `passi`, only leaves that function. The helper then
            // cancels a dialog still open, and the test goes on after the click with the failure
            // recorded.
            QVERIFY(w);
            passi(w);
        });
        p.f->PageDichiarazioneDiConformita->ui.AdvToolButton1->click();
        // False means that no dialog appeared during the click, which is how a refusal to open the
        // wizard is detected.
        return m.aperta;
    }

    static QTableView* Griglia(TFWizardNorme* w, int n)
    {
        // Grid 1 lists the kinds on the first page, grid 2 the descriptions on the second.
        return w->findChild<QTableView*>(u"DBGrid%1"_s.arg(n));
    }
    static QPushButton* Pulsante(TFWizardNorme* w, const char* nome)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(nome));
    }
    static QStringList Righe(QTableView* g)
    {
        QStringList r;
        for (int i = 0; i < g->model()->rowCount(); ++i)
            r << g->model()->index(i, 0).data().toString();
        return r;
    }
    static int Pagina(TFWizardNorme* w) { return w->findChild<QStackedWidget*>()->currentIndex(); }
    static void Scegli(QTableView* g, int riga) { g->setCurrentIndex(g->model()->index(riga, 0)); }
    // Valid on the first page only. The row is made current before the button is pressed, since
    // the wizard takes its choice from the current row.
    static void Avanti(TFWizardNorme* w, int riga)
    {
        Scegli(Griglia(w, 1), riga);
        Pulsante(w, "bAvanti")->click();
    }
    static void Fine(TFWizardNorme* w, int riga)
    {
        Scegli(Griglia(w, 2), riga);
        Pulsante(w, "bFine")->click();
    }

private slots:
    void init()
    {
        // Removes the settings file that an earlier test or run may have left, so that every test
        // starts from the same state.
        QFile::remove(NelProgramma(u"QuarvoAttesta.ini"_s));
        domande.clear();
        risposte.clear();
        messaggi.clear();
        TRisponditore r;
        r.messaggio = [this](const QString& s) { messaggi << s; };
        r.errore = [this](const QString& s) { messaggi << u"ERRORE: "_s + s; };
        r.domanda = [this](const QString& s, TRisposta predefinita) {
            // No is the default answer of every question.
            domande << (predefinita == TRisposta::No ? s : u"(predefinito Sì) "_s + s);
            // Queued answers are used up one per question. Once the list is empty the default is
            // returned, so a test without answers behaves as if No had been chosen.
            return risposte.isEmpty() ? predefinita : risposte.takeFirst();
        };
        ImpostaRisponditore(r);
    }
    // The handlers hold a pointer to this object, so they are withdrawn after each test.
    void cleanup() { ImpostaRisponditore({}); }

    void nessunUso()
    {
        TProvaFrame p;
        Prepara(p, {});
        QVERIFY(!Wizard(p, [](TFWizardNorme*) {}));
        QCOMPARE(messaggi, QStringList{u"Selezionare almeno un uso dell'impianto."_s});
        // The field must still be null, not merely empty: the refused press writes nothing.
        QVERIFY(DescrNorme(p).IsNull());
    }

    void dueStep()
    {
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        // Taken before the wizard runs, to prove afterwards that writing the standards leaves the
        // record in the state it was in.
        const TStato stato = p.d().TAttesta.State();
        QVERIFY(Wizard(p, [](TFWizardNorme* w) {
            QCOMPARE(w->Uso, u"CIVILE"_s);
            QCOMPARE(Pagina(w), 0);
            // The distinct kinds of the use, in catalog order.
            QCOMPARE(Righe(Griglia(w, 1)), (QStringList{u"Impianto BT"_s, u"Impianto FV"_s}));
            QVERIFY(Griglia(w, 1)->horizontalHeader()->isVisible());
            QVERIFY(!Griglia(w, 1)->verticalHeader()->isVisible());
            QVERIFY(!Pulsante(w, "bIndietro")->isEnabled());
            QVERIFY(Pulsante(w, "bAvanti")->isEnabled());
            QVERIFY(!Pulsante(w, "bFine")->isEnabled());

            Avanti(w, 0);
            QCOMPARE(Pagina(w), 1);
            QCOMPARE(w->Tipo, u"Impianto BT"_s);
            // "Fotovoltaico" is missing because its kind differs, "Officina" and "Negozio" because
            // their use does.
            QCOMPARE(Righe(Griglia(w, 2)), (QStringList{u"Appartamento"_s, u"Villetta"_s, u"Cantina"_s}));
            QVERIFY(Pulsante(w, "bIndietro")->isEnabled());
            QVERIFY(!Pulsante(w, "bAvanti")->isEnabled());
            QVERIFY(Pulsante(w, "bFine")->isEnabled());

            // Back to step one: step two keeps its rows until the next "Avanti".
            Pulsante(w, "bIndietro")->click();
            QCOMPARE(Pagina(w), 0);
            QVERIFY(!Pulsante(w, "bFine")->isEnabled());
            QCOMPARE(Griglia(w, 2)->model()->rowCount(), 3);
            // Going forward again with the other kind must rebuild the second grid: three rows
            // become one.
            Avanti(w, 1);
            QCOMPARE(Righe(Griglia(w, 2)), QStringList{u"Fotovoltaico"_s});
            Pulsante(w, "bIndietro")->click();
            Avanti(w, 0);
            Fine(w, 0);
        }));
        // Only columns D and G hold standards in that row.
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 64-8; CEI 0-21"_s);
        // The box that declares the standards followed is ticked with them.
        QVERIFY(p.d().TAttesta.FieldByName(u"Norme"_s).AsBoolean());
        QVERIFY(p.f->PageDichiarazioneDiConformita->ui.cbNorme->isChecked());
        QVERIFY(domande.isEmpty());
        QCOMPARE(p.d().TAttesta.State(), stato); // nothing posted
        // The change is pending in the record being edited: the data does not count as modified
        // yet, while the frame already does.
        QVERIFY(!p.d().Modificato());
        QVERIFY(p.f->Modificato());
    }

    void colonneDaDaP_data()
    {
        QTest::addColumn<int>("riga");
        QTest::addColumn<QString>("atteso");
        // Row numbers count within the second grid for "Impianto BT", not within the catalog: 0 is
        // "Appartamento", 1 "Villetta", 2 "Cantina".
        QTest::newRow("tredici norme") << 1 << u"A; B; C; D; E; F; G; H; I; J; K; L; M"_s;
        QTest::newRow("solo spazi e P") << 2 << u"CEI 64-8/7"_s;
    }
    void colonneDaDaP()
    {
        QFETCH(int, riga);
        QFETCH(QString, atteso);
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        QVERIFY(Wizard(p, [&](TFWizardNorme* w) {
            Avanti(w, 0);
            Fine(w, riga);
        }));
        QCOMPARE(DescrNorme(p).AsString(), atteso);
    }

    void noAccodaSiSostituisce()
    {
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        // The old text ends with a semicolon, so appending must add only a space and not a second
        // separator.
        DescrNorme(p).SetAsString(u"CEI 11-27;"_s);
        auto scegli = [](TFWizardNorme* w) {
            Avanti(w, 0);
            Fine(w, 0);
        };
        QVERIFY(Wizard(p, scegli)); // No: appended right after the old text
        QCOMPARE(domande, QStringList{u"Vuoi sostituire le norme dell'impianto?"_s});
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 11-27; CEI 64-8; CEI 0-21"_s);
        QVERIFY(Wizard(p, scegli)); // the same row again repeats it
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 11-27; CEI 64-8; CEI 0-21; CEI 64-8; CEI 0-21"_s);
        // The first two runs had no queued answer and fell back to No; this one replaces the whole
        // text, repeated standards included.
        risposte << TRisposta::Si;
        QVERIFY(Wizard(p, scegli));
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 64-8; CEI 0-21"_s);
        QCOMPARE(domande.size(), 3);
    }

    void soloSpazi()
    {
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        // Blank text does not count as existing standards, so no question is asked, yet the spaces
        // are kept in front of the new text.
        DescrNorme(p).SetAsString(u"   "_s);
        QVERIFY(Wizard(p, [](TFWizardNorme* w) {
            Avanti(w, 0);
            Fine(w, 0);
        }));
        QVERIFY(domande.isEmpty());
        QCOMPARE(DescrNorme(p).AsString(), u"   CEI 64-8; CEI 0-21"_s);
    }

    void annullare_data()
    {
        QTest::addColumn<int>("modo");
        QTest::newRow("Annulla sulla pagina uno") << 0;
        QTest::newRow("Annulla sulla pagina due") << 1;
        QTest::newRow("pulsante di chiusura") << 2;
        QTest::newRow("Esc") << 3;
    }
    void annullare()
    {
        QFETCH(int, modo);
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        DescrNorme(p).SetAsString(u"CEI 11-27;"_s);
        // Posting puts the record in browse state, so the check at the end shows that a cancelled
        // wizard does not even start an edit.
        p.d().TAttesta.Post();
        QVERIFY(Wizard(p, [&](TFWizardNorme* w) {
            Avanti(w, 0);
            // Every mode first reaches page two. Only mode 1 cancels there; the others step back,
            // so a choice already made must be dropped too.
            if (modo != 1)
                Pulsante(w, "bIndietro")->click();
            if (modo <= 1)
                Pulsante(w, "bAnnulla")->click();
            else if (modo == 2)
                w->close();
            else
                QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Rejected));
        }));
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 11-27;"_s);
        QCOMPARE(p.d().TAttesta.State(), TStato::Browse);
        QVERIFY(domande.isEmpty());
    }

    void usoSenzaRighe()
    {
        TProvaFrame p;
        Prepara(p, u"AltriUsi"_s);
        DescrNorme(p).SetAsString(u"CEI 11-27;"_s);
        // The question comes up even though the wizard has no standards to offer, and Yes then
        // empties the old text.
        risposte << TRisposta::Si;
        QVERIFY(Wizard(p, [](TFWizardNorme* w) {
            QCOMPARE(w->Uso, u"ALTRI USI"_s);
            QCOMPARE(Griglia(w, 1)->model()->rowCount(), 0);
            Pulsante(w, "bAvanti")->click();
            QCOMPARE(Griglia(w, 2)->model()->rowCount(), 0);
            Pulsante(w, "bFine")->click();
            QCOMPARE(w->result(), int(QDialog::Accepted));
            QCOMPARE(w->Norme, QString());
        }));
        QCOMPARE(domande.size(), 1);
        QCOMPARE(DescrNorme(p).AsString(), QString());
        // No standard written, nothing declared.
        QVERIFY(!p.d().TAttesta.FieldByName(u"Norme"_s).AsBoolean());
    }

    void ultimoUsoVince()
    {
        // A loaded declaration may hold several uses; the last box wins.
        TProvaFrame p;
        Prepara(p, {});
        // The fields are set directly instead of clicking the boxes, so that both uses are true at
        // once, as in a loaded record.
        p.d().TAttesta.FieldByName(u"Industriale"_s).SetAsBoolean(true);
        p.d().TAttesta.FieldByName(u"Commercio"_s).SetAsBoolean(true);
        QVERIFY(Wizard(p, [](TFWizardNorme* w) {
            QCOMPARE(w->Uso, u"COMMERCIO"_s);
            QCOMPARE(Righe(Griglia(w, 1)), QStringList{u"Impianto BT"_s});
            Pulsante(w, "bAnnulla")->click();
        }));
    }

    void doppioClic()
    {
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        QVERIFY(Wizard(p, [](TFWizardNorme* w) {
            auto clic = [](QTableView* g, int riga) {
                // The rectangle is in viewport coordinates, so the mouse events must go to the
                // viewport and not to the grid.
                const QRect r = g->visualRect(g->model()->index(riga, 0));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
            };
            clic(Griglia(w, 1), 1);
            QCOMPARE(Pagina(w), 1);
            QCOMPARE(w->Tipo, u"Impianto FV"_s);
            clic(Griglia(w, 2), 0);
            QCOMPARE(w->result(), int(QDialog::Accepted));
        }));
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 82-25"_s);
    }

    // Below the last row is the grid too: the double click acts on the
    // current row, the first when none was chosen.
    void doppioClicSottoLeRighe()
    {
        TProvaFrame p;
        Prepara(p, u"Civile"_s);
        QVERIFY(Wizard(p, [](TFWizardNorme* w) {
            auto sotto = [](QTableView* g) {
                const QPoint punto(g->viewport()->width() / 2, g->viewport()->height() - 4);
                // Guards the test itself: if the rows ever filled the grid, the point would hit
                // one and the case would no longer be tested.
                QVERIFY(!g->indexAt(punto).isValid());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, punto);
            };
            Scegli(Griglia(w, 1), 1);
            sotto(Griglia(w, 1));
            QCOMPARE(Pagina(w), 1);
            QCOMPARE(w->Tipo, u"Impianto FV"_s);
            // No row is picked on page two, so the double click must take the first, here the only
            // one.
            sotto(Griglia(w, 2));
            QCOMPARE(w->result(), int(QDialog::Accepted));
        }));
        QCOMPARE(DescrNorme(p).AsString(), u"CEI 82-25"_s);
    }

    void accodaNorme_data()
    {
        QTest::addColumn<QString>("vecchie");
        QTest::addColumn<QString>("nuove");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("vuoto") << QString() << u"CEI 64-8"_s << u"CEI 64-8"_s;
        QTest::newRow("dopo un testo") << u"CEI 11-27"_s << u"CEI 64-8"_s << u"CEI 11-27; CEI 64-8"_s;
        // The old separator is reused, trailing space included, so the result has one "; " and not
        // two.
        QTest::newRow("dopo un vecchio ';'") << u"CEI 11-27; "_s << u"CEI 64-8"_s << u"CEI 11-27; CEI 64-8"_s;
        QTest::newRow("nulla di nuovo") << u"CEI 11-27;"_s << QString() << u"CEI 11-27;"_s;
    }
    void accodaNorme()
    {
        QFETCH(QString, vecchie);
        QFETCH(QString, nuove);
        QFETCH(QString, atteso);
        QCOMPARE(AccodaNorme(vecchie, nuove), atteso);
    }
};

// Runs each private slot as a test, with init and cleanup around it. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWizardNorme)
#include "tst_wizardnorme.moc"
