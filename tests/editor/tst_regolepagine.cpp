// Rules of the declaration pages and of the attached-document boxes.
#include "UProvaFrame.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBEdit.h"
#include "editor/TDBMemo.h"
#include "editor/TPager.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UPaginaRispondenzaIng.h"
#include "editor/UTabSemplificata.h"

#include "editor/TColonnaDB.h"
#include "editor/TControlloDB.h"
#include "editor/TModelloTabella.h"

#include <QAction>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// The tests drive a fresh frame through its boxes, pagers and edits, then compare three things
// that must agree: the fields of the document's tables, the state of their records and what the
// controls show. The recorder held in reg collects the messages and errors raised meanwhile.
class TestRegolePagine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;

    // The number is the position in CaselleAllegati(): 0 is the conformity declaration, 9 and 10
    // the two correspondence forms.
    static TDBCheckBox* Box(TProvaFrame& p, int tag) { return p.f->CaselleAllegati().at(tag); }
    static bool Campo(TTabella& t, const QString& c) { return t.FieldByName(c).AsBoolean(); }

private slots:
    // Some tests write the defaults file, and new records take values from it, so each test starts
    // without one.
    void init()
    {
        QFile::remove(NelProgramma(u"QuarvoAttesta.ini"_s));
        QFile::remove(NelProgramma(u"Logo_QuarvoAttesta.bmp"_s));
        reg = std::make_unique<TRegistroMessaggi>();
    }
    // Ends the recorder before init() builds the next; the assignment there would destroy the old
    // one only after the new one existed.
    void cleanup() { reg.reset(); }

    void creazione()
    {
        TProvaFrame p;
        TPager* pg = p.f->AdvOfficePager1;
        const QStringList titoli = {u"Frontespizio"_s,
                                    u"Dichiarazione di conformità"_s,
                                    u"Dichiarazione di rispondenza professionista"_s,
                                    u"Dichiarazione di rispondenza"_s,
                                    u"Tipologie dei materiali"_s,
                                    u"Relazioni tecniche verifiche e manutenzione"_s,
                                    u"Certificato conformità quadro"_s,
                                    u"Link esterni"_s};
        QCOMPARE(pg->count(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(pg->tabText(i), titoli[i]);
            // Pages 2 and 3, the two correspondence forms, stay hidden until their box is ticked.
            QCOMPARE(pg->isTabVisible(i), i != 2 && i != 3);
        }
        QCOMPARE(pg->currentIndex(), 0);
        QCOMPARE(p.f->PageTipologieDeiMateriali->AdvOfficePager2->currentIndex(), 0);
        QCOMPARE(p.f->AdvOfficePager3->count(), 0);
        // The frame's own commands, in their order, with the later ones between.
        const auto azioni = p.f->BarraStrumenti->actions();
        // Only the six known labels are kept, so commands added between them do not break the
        // test, while a missing or moved one does.
        QStringList testi;
        for (QAction* a : azioni)
            if (QStringList{u"&Apri..."_s, u"&Salva"_s, u"Salva come"_s, u"Controlla"_s, u"S&tampa"_s,
                             u"Recupera da Quarvo"_s}
                    .contains(a->text()))
                testi << a->text();
        QCOMPARE(testi, (QStringList{u"&Apri..."_s, u"&Salva"_s, u"Salva come"_s, u"Controlla"_s,
                                     u"S&tampa"_s, u"Recupera da Quarvo"_s}));
        QCOMPARE(azioni[0]->toolTip(), u"Apri (Ctrl+A)"_s);
        QCOMPARE(azioni[1]->toolTip(), u"Salva (Ctrl+S)"_s);
        QCOMPARE(azioni[0]->statusTip(), u"Apri un documento"_s);
        QCOMPARE(azioni[0]->shortcut(), QKeySequence(u"Ctrl+A"_s));
        QVERIFY(azioni[1]->shortcut().isEmpty());
        QCOMPARE(p.f->NomeFile(), u"Senza Nome"_s);
        QVERIFY(!p.f->Modificato());
        QVERIFY(reg->errori.isEmpty());
    }

    void digitareNonConferma()
    {
        TProvaFrame p;
        auto* ed = p.f->PageFrontespizio->ui.edCommittente;
        QTest::keyClicks(ed, u"Rossi"_s);
        // The text reaches the field at each key, without the focus having to leave the control.
        QCOMPARE(p.d().TFrontespizio.FieldByName(u"Committente"_s).AsString(), u"Rossi"_s);
        QVERIFY(p.d().TFrontespizio.Modificabile());
        QVERIFY(!p.d().Modificato()); // nothing posted
        // Yet the frame counts the typing as a change, so a tab close asks.
        QVERIFY(p.f->Modificato());
    }

    // A loaded record can hold several true fields in one group, and they are shown as they are;
    // the rule acts on the click. Clicking a box that is already the only one ticked must leave it
    // ticked, not empty the group.
    void gruppiEsclusivi_data()
    {
        QTest::addColumn<QStringList>("prima"); // fields set on a loaded record
        QTest::addColumn<QString>("clic");
        QTest::addColumn<QStringList>("dopo");  // fields true afterwards, per group
        QTest::newRow("civile dopo industriale") << QStringList{u"Industriale"_s} << u"Civile"_s
                                                 << QStringList{u"Civile"_s};
        QTest::newRow("ampliamento già unico") << QStringList{u"Ampliamento"_s} << u"Ampliamento"_s
                                               << QStringList{u"Ampliamento"_s};
        QTest::newRow("due usi caricati") << QStringList{u"Industriale"_s, u"Civile"_s} << u"Commercio"_s
                                          << QStringList{u"Commercio"_s};
        QTest::newRow("altro") << QStringList{u"NuovoImpianto"_s, u"Manutenzione"_s} << u"Altro"_s
                               << QStringList{u"Altro"_s};
    }
    void gruppiEsclusivi()
    {
        QFETCH(QStringList, prima);
        QFETCH(QString, clic);
        QFETCH(QStringList, dopo);
        TProvaFrame p;
        Box(p, 0)->click();
        TTabella& a = p.d().TAttesta;
        // A record still being inserted is not in RecordCount(), so it is added by hand; the same
        // sum returns in later tests.
        QCOMPARE(a.RecordCount() + (a.State() == TStato::Insert ? 1 : 0) >= 1, true);
        a.Post();
        a.Edit();
        // The fields are written directly, without a click, so two of a group can be true together
        // as in a file read from disk. The loop after the post checks that the boxes show just
        // that.
        for (const QString& c : prima)
            a.FieldByName(c).SetAsBoolean(true);
        a.Post();
        const auto gruppo = p.f->GruppoTipoLavoro() + p.f->GruppoUso();
        for (TDBCheckBox* b : gruppo)
            QCOMPARE(b->isChecked(), prima.contains(b->Legame().NomeCampo()));
        // The boxes are named "cb" plus their field, so the clicked name also tells which of the
        // two groups is under test.
        const bool uso = p.f->GruppoUso().contains(
            p.f->PageDichiarazioneDiConformita->findChild<TDBCheckBox*>(u"cb"_s + clic));
        p.f->PageDichiarazioneDiConformita->findChild<TDBCheckBox*>(u"cb"_s + clic)->click();
        QCOMPARE(a.State(), TStato::Edit); // written, not posted
        // Box and field are both checked. With Industriale and Civile loaded, a click on Commercio
        // must clear the two and leave only Commercio true, in the controls and in the record
        // alike.
        for (TDBCheckBox* b : uso ? p.f->GruppoUso() : p.f->GruppoTipoLavoro()) {
            const QString campo = b->Legame().NomeCampo();
            QCOMPARE(b->isChecked(), dopo.contains(campo));
            QCOMPARE(Campo(a, campo), dopo.contains(campo));
        }
        // The other group is left alone.
        for (TDBCheckBox* b : uso ? p.f->GruppoTipoLavoro() : p.f->GruppoUso())
            QCOMPARE(Campo(a, b->Legame().NomeCampo()), prima.contains(b->Legame().NomeCampo()));
    }

    void altraDocumentazione()
    {
        TProvaFrame p;
        auto& s = p.f->PageTipologieDeiMateriali->TabSemplificata->ui;
        // isVisibleTo() tells whether the control would show if the tab were shown, so the check
        // does not depend on a window being on screen.
        QVERIFY(!s.Label13->isVisibleTo(p.f->PageTipologieDeiMateriali->TabSemplificata));
        QVERIFY(!s.mmDocumentazione->isVisibleTo(p.f->PageTipologieDeiMateriali->TabSemplificata));
        s.cbAltra->click();
        QVERIFY(Campo(p.d().TMateriale, u"Altra"_s));
        QVERIFY(s.Label13->isVisibleTo(p.f->PageTipologieDeiMateriali->TabSemplificata));
        QVERIFY(s.mmDocumentazione->isVisibleTo(p.f->PageTipologieDeiMateriali->TabSemplificata));
        s.cbAltra->click();
        QVERIFY(!s.Label13->isVisibleTo(p.f->PageTipologieDeiMateriali->TabSemplificata));
    }

    // Changing the sub-page writes the Semplificata field and opens the record for editing. Each
    // Post() brings the record back to browse state, so that the next check sees only the effect
    // of the change that follows it.
    void formaNotaMateriali()
    {
        TProvaFrame p;
        TTabella& m = p.d().TMateriale;
        TPager* sub = p.f->PageTipologieDeiMateriali->AdvOfficePager2;
        m.Post();
        sub->setCurrentIndex(1);
        QCOMPARE(m.State(), TStato::Edit);
        QVERIFY(Campo(m, u"Semplificata"_s));
        m.Post();
        sub->setCurrentIndex(0);
        QVERIFY(!Campo(m, u"Semplificata"_s));
        m.Post();
        // Called directly because sub-page 0 is already the current one. The field is false
        // already, so the record must not be opened for editing.
        p.f->AdvOfficePager2Change(0); // already "Dettagliata": nothing to do
        QCOMPARE(m.State(), TStato::Browse);
        QCOMPARE(sub->tabText(0), u"Dettagliata"_s);
        QCOMPARE(sub->tabText(1), u"Semplificata"_s);
    }

    // The pager refuses the declaration page until its box is ticked, and the reports page while
    // it has no report. The refusal leaves the index on the cover and shows no message.
    void relazioniEPaginaGuardata()
    {
        TProvaFrame p;
        TPager* pg = p.f->AdvOfficePager1;
        TTabella& fr = p.d().TFrontespizio;
        pg->setCurrentIndex(TFrameAttesta::PaginaConformita);
        QCOMPARE(pg->currentIndex(), 0);
        pg->setCurrentIndex(TFrameAttesta::PaginaRelazioni);
        QCOMPARE(pg->currentIndex(), 0);
        QVERIFY(reg->messaggi.isEmpty());

        Box(p, 1)->click();
        QCOMPARE(p.f->AdvOfficePager3->count(), 1);
        QCOMPARE(p.f->AdvOfficePager3->tabText(0), u"Relazione tecnica"_s);
        QCOMPARE(p.f->AdvOfficePager3->currentWidget()->objectName(), u"AdvPage_cbRelazioneTecnica"_s);
        QCOMPARE(fr.FieldByName(u"DocumentiAllegati"_s).AsString(), u"- Relazione tecnica\r\n"_s);
        Box(p, 3)->click();
        QCOMPARE(p.f->AdvOfficePager3->tabText(1), u"Verifiche e prove funzionali d'idoneità"_s);
        // A new report is added after the others and becomes the current one.
        QCOMPARE(p.f->AdvOfficePager3->currentIndex(), 1);
        pg->setCurrentIndex(TFrameAttesta::PaginaRelazioni);
        QCOMPARE(pg->currentIndex(), int(TFrameAttesta::PaginaRelazioni));

        // Unticking removes each report's page and its line; with none left the list is an empty
        // string, with no stray line end.
        Box(p, 1)->click();
        Box(p, 3)->click();
        QCOMPARE(p.f->AdvOfficePager3->count(), 0);
        QCOMPARE(fr.FieldByName(u"DocumentiAllegati"_s).AsString(), QString());

        pg->setCurrentIndex(0);
        Box(p, 0)->click();
        QCOMPARE(p.d().TAttesta.RecordCount() + (p.d().TAttesta.State() == TStato::Insert ? 1 : 0), 1);
        QVERIFY(p.d().TAttesta.Modificabile());
        QVERIFY(!p.d().TAttesta.FieldByName(u"Data"_s).IsNull()); // after-insert rule ran
        pg->setCurrentIndex(TFrameAttesta::PaginaConformita);
        QCOMPARE(pg->currentIndex(), int(TFrameAttesta::PaginaConformita));
        QCOMPARE(fr.FieldByName(u"DocumentiAllegati"_s).AsString(), u"- Dichiarazione di conformità\r\n"_s);
    }

    // The list has an order of its own. Box 0, ticked last, comes first, and box 10, a
    // correspondence form, does not come last although its number is the highest: neither the
    // clicks nor the numbers decide.
    void ordineDellElenco()
    {
        TProvaFrame p;
        for (int t : {8, 2, 10, 0})
            Box(p, t)->click();
        QCOMPARE(p.d().TFrontespizio.FieldByName(u"DocumentiAllegati"_s).AsString(),
                 u"- Dichiarazione di conformità\r\n- Dichiarazione di rispondenza\r\n"
                 "- Relazione di rispondenza\r\n- Piano Operativo di Sicurezza\r\n"_s);
    }

    // The two correspondence forms share one table, TRispondenza, and exclude each other. Ticking
    // one unticks the other, swaps the visible page and starts the record again with the signer's
    // name from the section of the new form in the defaults file.
    void formeDiRispondenza()
    {
        ScriviFile(NelProgramma(u"QuarvoAttesta.ini"_s),
                   "[RispondenzaPerito]\r\nSottoScritto=Perito Rossi\r\n[RispondenzaIng]\r\nSottoScritto=Ing Bianchi\r\n");
        TProvaFrame p;
        TPager* pg = p.f->AdvOfficePager1;
        TTabella& r = p.d().TRispondenza;
        TTabella& fr = p.d().TFrontespizio;
        Box(p, 10)->click();
        QVERIFY(pg->isTabVisible(TFrameAttesta::PaginaRispondenzaIng));
        QVERIFY(!pg->isTabVisible(TFrameAttesta::PaginaRispondenzaPerito));
        QCOMPARE(r.FieldByName(u"Sottoscritto"_s).AsString(), u"Ing Bianchi"_s);
        pg->setCurrentIndex(TFrameAttesta::PaginaRispondenzaIng);
        QTest::keyClicks(p.f->pageDichiarazioneDiRispondenzaIng->ui.edRagioneSociale, u"Ditta"_s);
        QCOMPARE(r.FieldByName(u"RagioneSociale"_s).AsString(), u"Ditta"_s);

        // Text has been typed in the form, so changing to the other one asks for consent; this
        // responder gives it.
        TRisponditore si;
        si.domanda = [](const QString&, TRisposta) { return TRisposta::Si; };
        ImpostaRisponditore(si);
        Box(p, 9)->click();
        ImpostaRisponditore({});
        QVERIFY(!Box(p, 10)->isChecked());
        QVERIFY(!Campo(fr, u"DichiarazioneDiRispondenzaIng"_s));
        QVERIFY(Campo(fr, u"DichiarazioneDiRispondenzaPerito"_s));
        QVERIFY(pg->isTabVisible(TFrameAttesta::PaginaRispondenzaPerito));
        QVERIFY(!pg->isTabVisible(TFrameAttesta::PaginaRispondenzaIng));
        QCOMPARE(pg->currentIndex(), 0); // the hidden page handed back the cover
        // The record was replaced, not joined by a second: the name comes from the other section
        // and the typed company name is gone.
        QCOMPARE(r.RecordCount() + (r.State() == TStato::Insert ? 1 : 0), 1);
        QCOMPARE(r.FieldByName(u"Sottoscritto"_s).AsString(), u"Perito Rossi"_s);
        QCOMPARE(r.FieldByName(u"RagioneSociale"_s).AsString(), QString());
        QCOMPARE(fr.FieldByName(u"DocumentiAllegati"_s).AsString(), u"- Dichiarazione di rispondenza\r\n"_s);

        // Unticking hides the page and keeps the record.
        Box(p, 9)->click();
        QVERIFY(!pg->isTabVisible(TFrameAttesta::PaginaRispondenzaPerito));
        QCOMPARE(r.FieldByName(u"Sottoscritto"_s).AsString(), u"Perito Rossi"_s);
    }

    // Ticking a correspondence form starts a fresh record: typed data go
    // only when the user says so.
    void rispondenzaRiSpuntata_data()
    {
        // The question comes only if something was typed, so the No of the first row is never used
        // and the box is ticked. Escape counts as No: the data stay and the box goes back to
        // unticked.
        QTest::addColumn<bool>("digitato");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("domanda");
        QTest::addColumn<bool>("spuntata"); // box 10 ticked again at the end
        QTest::newRow("nulla digitato") << false << int(TRisposta::No) << false << true;
        QTest::newRow("digitato, Sì") << true << int(TRisposta::Si) << true << true;
        QTest::newRow("digitato, No") << true << int(TRisposta::No) << true << false;
        QTest::newRow("digitato, Escape") << true << int(TRisposta::Nessuna) << true << false;
    }
    void rispondenzaRiSpuntata()
    {
        QFETCH(bool, digitato);
        QFETCH(int, risposta);
        QFETCH(bool, domanda);
        QFETCH(bool, spuntata);
        ScriviFile(NelProgramma(u"QuarvoAttesta.ini"_s), "[RispondenzaIng]\r\nSottoScritto=Ing Bianchi\r\n");
        TProvaFrame p;
        TTabella& r = p.d().TRispondenza;
        Box(p, 10)->click();
        if (digitato)
            QTest::keyClicks(p.f->pageDichiarazioneDiRispondenzaIng->ui.edRagioneSociale, u"Ditta"_s);
        Box(p, 10)->click(); // untick by mistake
        QStringList domande;
        TRisponditore ris;
        // The row's answer is given only to a question whose default is No; with another default
        // that default is returned. Were the default Sì, the rows "No" and "Escape" would end with
        // the box ticked and fail.
        ris.domanda = [&](const QString& t, TRisposta predefinita) {
            domande << t;
            return predefinita == TRisposta::No ? TRisposta(risposta) : predefinita;
        };
        // Set only around the last click, since the function refers to local variables of this
        // test and must not outlive them.
        ImpostaRisponditore(ris);
        Box(p, 10)->click();
        ImpostaRisponditore({});
        QCOMPARE(domande.size(), domanda ? 1 : 0);
        if (domanda)
            QCOMPARE(domande[0], u"I dati della dichiarazione di rispondenza già inseriti andranno persi. Continuare?"_s);
        QCOMPARE(Box(p, 10)->isChecked(), spuntata);
        QCOMPARE(Campo(p.d().TFrontespizio, u"DichiarazioneDiRispondenzaIng"_s), spuntata);
        // With "Ditta" typed, a refusal gives true and not ticked, so "Ditta" must remain; after
        // Sì the new record has an empty field.
        QCOMPARE(r.FieldByName(u"RagioneSociale"_s).AsString(),
                 digitato && !spuntata ? u"Ditta"_s : QString());
        QCOMPARE(r.FieldByName(u"Sottoscritto"_s).AsString(), u"Ing Bianchi"_s);
    }

    // While a file opens, the record rules see the pages of the document
    // being read, not those the tab showed before; loading writes nothing
    // into the defaults file, in either section.
    void aperturaConLePagineDelDocumento()
    {
        const QString ini = NelProgramma(u"QuarvoAttesta.ini"_s);
        ScriviFile(ini, "[RispondenzaPerito]\r\nSottoScritto=Perito Rossi\r\n[RispondenzaIng]\r\nSottoScritto=Ing "
                        "Bianchi\r\n");
        QTemporaryDir dir;
        const QString file = dir.filePath(u"ing.DTP"_s);
        {
            // The first frame lives only in this block: it saves a document with form 10 and an
            // altered name, and is gone before the second frame opens it.
            TProvaFrame a;
            Box(a, 10)->click();
            QTest::keyClicks(a.f->pageDichiarazioneDiRispondenzaIng->ui.edSottoscritto, u" jr"_s);
            a.f->Salva(file, true);
        }
        // Written again with the same bytes, so the comparison at the end does not depend on what
        // typing in the first frame did to it.
        ScriviFile(ini, "[RispondenzaPerito]\r\nSottoScritto=Perito Rossi\r\n[RispondenzaIng]\r\nSottoScritto=Ing "
                        "Bianchi\r\n");
        TProvaFrame p;
        Box(p, 9)->click(); // the professional's page is shown
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaRispondenzaPerito);
        p.f->SetModificato(false);
        // Stands in for the file dialog and returns the saved document.
        p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
        TRisponditore no;
        no.domanda = [](const QString&, TRisposta) { return TRisposta::No; };
        ImpostaRisponditore(no);
        QVERIFY(p.f->FileApriExecute());
        ImpostaRisponditore({});
        QVERIFY(p.f->AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaIng));
        QVERIFY(!p.f->AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaPerito));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray testo = f.readAll();
        // The whole file is compared byte by byte, so a value written into either section, or a
        // rewrite in another layout, would show.
        QCOMPARE(testo, QByteArray("[RispondenzaPerito]\r\nSottoScritto=Perito Rossi\r\n[RispondenzaIng]\r\n"
                                   "SottoScritto=Ing Bianchi\r\n"));
        // The name comes from the document; a default applied after reading would have put "Ing
        // Bianchi" back.
        QCOMPARE(p.d().TRispondenza.FieldByName(u"Sottoscritto"_s).AsString(), u"Ing Bianchi jr"_s);
    }

    // An empty material note is read as "Dettagliata": choosing that
    // sub-page adds no record.
    void notaMaterialiVuota()
    {
        TProvaFrame p;
        TTabella& m = p.d().TMateriale;
        // Drops a record still being edited or inserted, so that the table is really empty and in
        // browse state before the call.
        m.Cancel();
        m.EmptyTable();
        p.f->AdvOfficePager2Change(0);
        QCOMPARE(m.RecordCount(), 0);
        QCOMPARE(m.State(), TStato::Browse);
        // "Semplificata" differs from what an empty note means, so here the choice has to be
        // written.
        p.f->AdvOfficePager2Change(1);
        QVERIFY(Campo(m, u"Semplificata"_s));
    }

    // Every data-aware control of every page, grids and card views included,
    // names a field that exists in a table of the document.
    void legamiDeiControlli()
    {
        TProvaFrame p;
        // Pages are built only when shown or reached; without this call the controls of the others
        // would not be found and their bindings not checked.
        CostruisciPagine(p.f);
        int controlli = 0;
        for (QWidget* w : p.f->findChildren<QWidget*>()) {
            auto* c = dynamic_cast<TControlloDB*>(w);
            const QString campo = w->property("campo").toString();
            // Ordinary widgets, with neither the data-aware type nor a "campo" property, are
            // passed over. A widget that names a field but is not data-aware goes on to the next
            // check and fails there by name.
            if (!c && campo.isEmpty())
                continue;
            QVERIFY2(c, qPrintable(w->objectName() + u": not a data-aware control"_s));
            TLegameCampo& l = c->Legame();
            QVERIFY2(l.Sorgente() && l.Sorgente()->DataSet(),
                     qPrintable(w->objectName() + u": no data source \""_s + w->property("sorgente").toString()));
            QVERIFY2(l.Sorgente()->DataSet()->FindFieldIndex(l.NomeCampo()) >= 0,
                     qPrintable(w->objectName() + u": no field \""_s + l.NomeCampo() + u"\" in "_s +
                                l.Sorgente()->DataSet()->Nome()));
            ++controlli;
        }
        // Grids and card views name their fields in the columns of a model, which the search among
        // widgets does not see.
        for (TModelloTabella* m : p.f->findChildren<TModelloTabella*>()) {
            QVERIFY(m->Sorgente() && m->Sorgente()->DataSet());
            for (const TColonnaDB& col : m->Colonne()) {
                QVERIFY2(m->Sorgente()->DataSet()->FindFieldIndex(col.Campo) >= 0,
                         qPrintable(u"no field \""_s + col.Campo + u"\" in "_s + m->Sorgente()->DataSet()->Nome()));
                ++controlli;
            }
        }
        // A floor for the count: if the searches found little or nothing, the loops would pass
        // without having checked anything.
        QVERIFY(controlli > 150);
    }

    // A tag is not enough to be taken for a box: a bare object with tag 0 gets the message
    // "Errore." and adds no report page.
    void errore()
    {
        TProvaFrame p;
        QObject estraneo;
        estraneo.setProperty("tag", 0);
        p.f->AggiornaDocumentiAllegati(&estraneo);
        QCOMPARE(reg->messaggi, QStringList{u"Errore."_s});
        QCOMPARE(p.f->AdvOfficePager3->count(), 0);
    }

    // Each frame has its own data. Typing, ticking a box and setting a logo in the first must
    // leave the fields, controls and report pages of the second as they were.
    void dueFrameIndipendenti()
    {
        TProvaFrame a, b;
        QVERIFY(a.f->Dati() != b.f->Dati());
        QTest::keyClicks(a.f->PageFrontespizio->ui.edCommittente, u"Alfa"_s);
        Box(a, 1)->click();
        QCOMPARE(b.d().TFrontespizio.FieldByName(u"Committente"_s).AsString(), QString());
        QVERIFY(b.f->PageFrontespizio->ui.edCommittente->text().isEmpty());
        QVERIFY(!Box(b, 1)->isChecked());
        QCOMPARE(b.f->AdvOfficePager3->count(), 0);
        a.f->PageFrontespizio->ui.AdvGlowButton2->click();
        a.d().TFrontespizio.FieldByName(u"Logo"_s).SetAsBytes("xyz");
        QVERIFY(b.d().TFrontespizio.FieldByName(u"Logo"_s).IsNull());
    }
};

QTEST_MAIN(TestRegolePagine)
#include "tst_regolepagine.moc"
