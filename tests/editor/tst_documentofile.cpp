// Save, save as and open from the frame, with the dialogs answered here.
#include "UProvaFrame.h"
#include "app/UPreferenze.h"
#include "docfile/TDocumento.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBEdit.h"
#include "editor/TDBMemo.h"
#include "editor/TPager.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"
#include "editor/UTabSemplificata.h"

#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QtTest>

// Runs the frame's file commands against real files in a temporary folder, then checks the disk,
// the tab's name, its modified flag and its fields. Rispondi puts a callback in place of the file
// chooser: a call records its settings in dialoghi and takes the next path from risposte, so a
// test queues its answers before the command that asks for them. An empty queue answers with an
// empty path, which counts as a cancelled dialog. init starts each test with a new folder, a new
// message log and empty lists. Saved data is read back through a second frame, so the values come
// from the file and not from widgets already filled.
class TestDocumentoFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;
    // Destroying a QTemporaryDir deletes it with its contents, so holding it by pointer lets each
    // test start in an empty folder.
    std::unique_ptr<QTemporaryDir> cartella;
    QList<TImpostazioniDialogo> dialoghi; // what each dialog was shown with
    QStringList risposte;                 // what the "user" answers, in turn

    // The callback uses the lists of the test object, so two frames in one test share them:
    // answers go out in the order the dialogs appear, and dialoghi.last() is the latest dialog of
    // either frame.
    void Rispondi(TFrameAttesta* f)
    {
        f->SetSceltaFile([this](const TImpostazioniDialogo& d, QWidget*) {
            // Recorded before the answer is taken, so a cancelled dialog is counted too.
            dialoghi << d;
            return risposte.isEmpty() ? QString() : risposte.takeFirst();
        });
    }
    // Builds the path and creates nothing, which lets erroreDiScrittura name a file in a folder
    // that does not exist.
    QString Percorso(const QString& nome) const { return cartella->filePath(nome); }
    static TDBCheckBox* Box(TProvaFrame& p, int tag) { return p.f->CaselleAllegati().at(tag); }

private slots:
    // QtTest calls this before each test function and again before each data row, always on the
    // same object, so whatever a test leaves in the members has to be replaced here.
    void init()
    {
        reg = std::make_unique<TRegistroMessaggi>();
        cartella = std::make_unique<QTemporaryDir>();
        dialoghi.clear();
        risposte.clear();
    }
    // Runs after a failed test as well. The frames are locals of the test functions, so they are
    // already destroyed when the log and the folder go.
    void cleanup()
    {
        reg.reset();
        cartella.reset();
    }

    void salvaNuovoEDiNuovo()
    {
        TProvaFrame p;
        Rispondi(p.f);
        QStringList nomi;
        // Gathers the names the signal announces, to check below that it carries the same full
        // path as NomeFile().
        QObject::connect(p.f, &TFrameDocumento::NomeFileCambiato, p.f, [&](const QString& n) { nomi << n; });
        // Typed without an extension: the frame has to add it, so the file looked for below is
        // prova.DTP.
        risposte << Percorso(u"prova"_s);
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        QVERIFY(p.f->FileSalvaExecute());
        QCOMPARE(dialoghi.size(), 1);
        QVERIFY(dialoghi[0].Salva);
        QCOMPARE(dialoghi[0].Titolo, u"File documento Quarvo_Attesta"_s);
        QCOMPARE(dialoghi[0].Estensione, u"DTP"_s);
        QCOMPARE(dialoghi[0].Filtro, u"Documento DTP|*.DTP|Tutti i Files|*.*"_s);
        // With only Committente filled in, "Rossi" gives Rossi.DTP. The folder is left out of the
        // comparison because this test does not fix it; nomeProposto does.
        QCOMPARE(QFileInfo(dialoghi[0].NomeFile).fileName(), u"Rossi.DTP"_s);
        const QString file = Percorso(u"prova.DTP"_s);
        QVERIFY(QFile::exists(file));
        QCOMPARE(p.f->NomeFile(), file);
        QCOMPARE(nomi.last(), file);
        QVERIFY(!p.f->Modificato());

        // A named document is written again without any dialog.
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u" bis"_s);
        QVERIFY(p.f->FileSalvaExecute());
        // Still 1, the count after the first save: a second dialog would have raised it to 2.
        QCOMPARE(dialoghi.size(), 1);
        TProvaFrame q;
        Rispondi(q.f);
        risposte << file;
        QVERIFY(q.f->FileApriExecute());
        // The keys typed before the second save went after the first text, so "Rossi bis" on disk
        // proves that the second save wrote the file again.
        QCOMPARE(q.d().TFrontespizio.FieldByName(u"Committente"_s).AsString(), u"Rossi bis"_s);

        // Save as proposes the current path; cancelling changes nothing.
        QVERIFY(!p.f->FileSalvaComeExecute());
        QCOMPARE(dialoghi.last().NomeFile, file);
        QCOMPARE(p.f->NomeFile(), file);
        QVERIFY(reg->errori.isEmpty());
    }

    // "Salva" of a new document proposes a name from the cover, in the
    // folder last used; what the user types keeps its own extension.
    void nomeProposto_data()
    {
        QTest::addColumn<QString>("riferimento");
        QTest::addColumn<QString>("committente");
        QTest::addColumn<QString>("scritto"); // empty: the proposal is taken
        // File name expected in the dialog, without its folder.
        QTest::addColumn<QString>("proposto");
        // File name expected on disk; it differs from proposto only in rows where scritto is not
        // empty.
        QTest::addColumn<QString>("salvato");
        // The reference wins over Committente, and its slash, which would split the path, becomes
        // a hyphen: 42/2026 gives 42-2026.
        QTest::newRow("dal riferimento") << u"Pratica 42/2026"_s << u"Rossi"_s << QString()
                                         << u"Pratica 42-2026.DTP"_s << u"Pratica 42-2026.DTP"_s;
        QTest::newRow("dal committente")
            << QString() << u"Mario Rossi"_s << QString() << u"Mario Rossi.DTP"_s << u"Mario Rossi.DTP"_s;
        QTest::newRow("né l'uno né l'altro")
            << QString() << QString() << QString() << u"Senza Nome.DTP"_s << u"Senza Nome.DTP"_s;
        // The typed name replaces the proposal altogether and only gains the extension: prova
        // becomes prova.DTP, while the dialog had offered Pratica 7.DTP.
        QTest::newRow("scritto senza estensione")
            << u"Pratica 7"_s << QString() << u"prova"_s << u"Pratica 7.DTP"_s << u"prova.DTP"_s;
        // The extension is recognised whatever its case: the result is neither prova.dtp.DTP nor a
        // name changed to capitals.
        QTest::newRow("scritto con .dtp")
            << QString() << QString() << u"prova.dtp"_s << u"Senza Nome.DTP"_s << u"prova.dtp"_s;
        QTest::newRow("scritto con .Dtp")
            << QString() << QString() << u"prova.Dtp"_s << u"Senza Nome.DTP"_s << u"prova.Dtp"_s;
    }
    // Where scritto is empty the callback returns the proposal itself and the file lands in
    // "ultima"; otherwise it lands in the temporary folder. The second frame then has to start
    // from whichever of the two was used.
    void nomeProposto()
    {
        QFETCH(QString, riferimento);
        QFETCH(QString, committente);
        QFETCH(QString, scritto);
        QFETCH(QString, proposto);
        QFETCH(QString, salvato);
        // The folder of the last open of this user, kept between runs, is
        // where a new document is proposed.
        QVERIFY(QDir(cartella->path()).mkdir(u"ultima"_s));
        const QString ultima = cartella->filePath(u"ultima"_s);
        // Sets the remembered folder before the frame exists, so the expected proposal does not
        // depend on what an earlier run left there.
        SetCartellaRecente(u"Apri"_s, ultima);
        TProvaFrame p;
        // Rispondi cannot serve here, since its answers are fixed beforehand and this one may have
        // to be the path the dialog proposes.
        p.f->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
            dialoghi << d;
            return scritto.isEmpty() ? d.NomeFile : Percorso(scritto);
        });
        QTest::keyClicks(p.f->PageFrontespizio->ui.edRiferimento, riferimento);
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, committente);
        // Gives the cover some text even when both naming fields are empty; the proposal must
        // still be Senza Nome.DTP, so Oggetto does not lend its text to the name.
        if (riferimento.isEmpty() && committente.isEmpty())
            QTest::keyClicks(p.f->PageFrontespizio->ui.edOggetto, u"Impianto"_s);
        QVERIFY(p.f->FileSalvaExecute());
        QCOMPARE(dialoghi.size(), 1);
        // Compared as a full path, so both the folder and the name made from the cover are
        // checked.
        QCOMPARE(dialoghi[0].NomeFile, QDir(ultima).filePath(proposto));
        const QString file = scritto.isEmpty() ? QDir(ultima).filePath(salvato) : Percorso(salvato);
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QCOMPARE(p.f->NomeFile(), file);

        // The next open, in another tab, starts where this one saved; so
        // does the save of a new document there, "Salva come" included.
        TProvaFrame q;
        // Nothing is queued in risposte, so both dialogs of this frame are cancelled and only what
        // they were shown with matters.
        Rispondi(q.f);
        QVERIFY(!q.f->FileApriExecute());
        QCOMPARE(dialoghi.last().Cartella, QFileInfo(file).absolutePath());
        QTest::keyClicks(q.f->PageFrontespizio->ui.edCommittente, u"Bianchi"_s);
        QVERIFY(!q.f->FileSalvaComeExecute());
        // The folder comes from the first frame's save and the name from this frame's own cover.
        QCOMPARE(dialoghi.last().NomeFile, QDir(QFileInfo(file).absolutePath()).filePath(u"Bianchi.DTP"_s));
    }

    void annullaEAltraEstensione()
    {
        TProvaFrame p;
        Rispondi(p.f);
        QVERIFY(!p.f->FileSalvaExecute()); // cancelled
        QCOMPARE(p.f->NomeFile(), u"Senza Nome"_s);
        // A foreign extension is kept as typed: copia.xml must not turn into copia.xml.DTP.
        risposte << Percorso(u"copia.xml"_s);
        QVERIFY(p.f->FileSalvaExecute());
        QVERIFY(QFile::exists(Percorso(u"copia.xml"_s)));
        QCOMPARE(p.f->NomeFile(), Percorso(u"copia.xml"_s));
    }

    void erroreDiScrittura()
    {
        TProvaFrame p;
        Rispondi(p.f);
        // The folder "manca" is never created, so the file cannot be opened for writing.
        risposte << Percorso(u"manca/doc.DTP"_s);
        // The lambda drops the result of FileSalvaExecute, so a plain false from it would go
        // unnoticed: the failure itself has to reach EseguiProteggendo, which reports it once.
        QVERIFY(!EseguiProteggendo([&] { p.f->FileSalvaExecute(); }));
        QCOMPARE(reg->errori.size(), 1);
        // No tab is named after a file that was never written.
        QCOMPARE(p.f->NomeFile(), u"Senza Nome"_s);
        QVERIFY(p.f->Modificato() || !QFile::exists(Percorso(u"manca/doc.DTP"_s)));
    }

    // One frame fills and saves a document and is destroyed before another opens it. The second
    // frame then opens a blank document, to show that nothing of the first one stays behind in the
    // pages.
    void andataERitorno()
    {
        const QString file = Percorso(u"doc.DTP"_s);
        {
            TProvaFrame p;
            Rispondi(p.f);
            QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Cliente Srl"_s);
            // Five boxes are ticked, 8 before 3. After the reopen the list on the cover has five
            // lines and the report pager three pages.
            for (int t : {0, 1, 8, 3, 10})
                Box(p, t)->click();
            auto* m = p.f->PageTipologieDeiMateriali.get();
            // Index 1 is the simplified page; the choice of page is saved with the document and
            // checked after the reopen.
            m->AdvOfficePager2->setCurrentIndex(1);
            m->TabSemplificata->ui.cbAltra->click();
            p.f->PageTipologieDeiMateriali->TabSemplificata->ui.mmDocumentazione->setPlainText(u"cavi"_s);
            risposte << file;
            QVERIFY(p.f->FileSalvaExecute());
        }
        TProvaFrame q;
        Rispondi(q.f);
        // Taken before the first open and used to the end, so opening a document has to refill
        // this page object and not replace it.
        auto* m = q.f->PageTipologieDeiMateriali.get();
        risposte << file;
        QVERIFY(q.f->FileApriExecute());
        QCOMPARE(dialoghi.last().Titolo, u"File documento Quarvo_Attesta"_s);
        QCOMPARE(dialoghi.last().Estensione, u"DTP"_s);
        QVERIFY(!dialoghi.last().Salva);
        // A document read only in part produces a message, as in salvaDocumentoApertoInParte, so
        // an empty log means that this one was read whole.
        QVERIFY(reg->messaggi.isEmpty());
        QCOMPARE(q.f->NomeFile(), file);
        // Loading fills fields and ticks boxes, and none of that may count as a change by the
        // user.
        QVERIFY(!q.f->Modificato());
        QCOMPARE(q.f->PageFrontespizio->ui.edCommittente->text(), u"Cliente Srl"_s);
        QVERIFY(Box(q, 0)->isChecked());
        QVERIFY(q.f->AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaIng));
        QVERIFY(!q.f->AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaPerito));
        // Report pages in group order, with the titles of the report lines.
        QCOMPARE(q.f->AdvOfficePager3->count(), 3);
        QCOMPARE(q.f->AdvOfficePager3->tabText(0), u"Relazione tecnica"_s);
        QCOMPARE(q.f->AdvOfficePager3->tabText(1), u"Verifiche e prove funzionali di idoneità"_s);
        QCOMPARE(q.f->AdvOfficePager3->tabText(2), u"Piano Operativo di Sicurezza"_s);
        QCOMPARE(q.f->AdvOfficePager3->currentIndex(), 2);
        // The stored list is shown as saved.
        QCOMPARE(q.f->PageFrontespizio->ui.mmDocumentiAllegati->toPlainText(),
                 u"- Dichiarazione di conformità\n- Dichiarazione di rispondenza\n- Relazione tecnica\n"
                 "- Verifiche e prove funzionali d'idoneità\n- Piano Operativo di Sicurezza\n"_s);
        // QCOMPARE wants the same type on both sides, and currentWidget() returns a plain QWidget
        // pointer, hence the cast.
        QCOMPARE(m->AdvOfficePager2->currentWidget(), static_cast<QWidget*>(m->TabSemplificata));
        // isVisible() is false for any widget whose window is not shown; isVisibleTo() tells
        // whether the label itself was hidden within its page.
        QVERIFY(m->TabSemplificata->ui.Label13->isVisibleTo(m->TabSemplificata));
        QCOMPARE(m->TabSemplificata->ui.mmDocumentazione->toPlainText(), u"cavi"_s);

        // Opening a document without those flags takes the extras away again.
        TProvaFrame vuoto;
        Rispondi(vuoto.f);
        // The same path is queued twice, once for the save that creates the file and once for the
        // open that reads it in the other frame.
        risposte << Percorso(u"vuoto.dtp"_s);
        QVERIFY(vuoto.f->FileSalvaExecute());
        risposte << Percorso(u"vuoto.dtp"_s);
        // Makes current the page that is about to be hidden, so the frame has to move to page 0
        // and not stay on a tab that can no longer be seen.
        q.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaRispondenzaIng);
        QVERIFY(q.f->FileApriExecute());
        QVERIFY(!q.f->AdvOfficePager1->isTabVisible(TFrameAttesta::PaginaRispondenzaIng));
        QCOMPARE(q.f->AdvOfficePager1->currentIndex(), 0);
        // Report pages are removed from their pager, so the count falls from 3 to 0, while the
        // page checked above stays in its pager and is only hidden.
        QCOMPARE(q.f->AdvOfficePager3->count(), 0);
        QVERIFY(!m->TabSemplificata->ui.Label13->isVisibleTo(m->TabSemplificata));
        QCOMPARE(m->AdvOfficePager2->currentWidget(), static_cast<QWidget*>(m->TabDettagliata));
    }

    void cartellaDeiDialoghi()
    {
        // A new tab proposes the user's folder, never the working folder;
        // afterwards the folder of the document or of the last choice.
        const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The user's folder is Documents if it exists and the home folder otherwise. An empty path
        // from QStandardPaths is not a directory either, so it also ends in the home folder.
        const QString casa = QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
        TProvaFrame p;
        Rispondi(p.f);
        QVERIFY(!p.f->FileSalvaExecute());
        QCOMPARE(dialoghi.last().Cartella, casa);
        risposte << Percorso(u"doc"_s);
        QVERIFY(p.f->FileSalvaExecute());
        // Cancelled, since the queue is empty again; the dialog must start in the folder of the
        // document just saved.
        QVERIFY(!p.f->FileApriExecute());
        QCOMPARE(dialoghi.last().Cartella, cartella->path());

        TProvaFrame q;
        Rispondi(q.f);
        QDir(cartella->path()).mkdir(u"altra"_s);
        // The root element is never closed, so the XML is not well formed and the open has to be
        // refused.
        ScriviFile(Percorso(u"altra/rotto.DTP"_s), "<Quarvo_Attesta>");
        risposte << Percorso(u"altra/rotto.DTP"_s); // refused: the tab keeps its document
        QVERIFY(!q.f->FileApriExecute());
        QCOMPARE(q.f->NomeFile(), u"Senza Nome"_s);
        QVERIFY(!q.f->FileSalvaExecute());
        // The refused file still counts as the last choice: the document has no file of its own,
        // so its save dialog starts in "altra".
        QCOMPARE(dialoghi.last().Cartella, Percorso(u"altra"_s));
    }

    // Shortcuts depend on the active window, the visible tab and the focus, so this test shows a
    // real window holding two frames.
    void ctrlAApre()
    {
        QTabWidget finestra;
        // addTab makes the tab widget the parent, so it deletes the frames. They are built without
        // TProvaFrame, so MyCreate and MyDestroy have to be called here by hand.
        auto* a = new TFrameAttesta;
        auto* b = new TFrameAttesta;
        finestra.addTab(a, u"a"_s);
        finestra.addTab(b, u"b"_s);
        a->MyCreate(a);
        b->MyCreate(b);
        Rispondi(a);
        int chiestiB = 0;
        // Tab b only counts its calls and stays out of dialoghi, so a shortcut that reaches the
        // wrong tab shows up in one number or the other.
        b->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) {
            ++chiestiB;
            return QString();
        });
        finestra.resize(1045, 580);
        finestra.show();
        // Key shortcuts and focus changes work only once the window is active, and activation
        // comes some time after show().
        QVERIFY(QTest::qWaitForWindowActive(&finestra));
        // Right after start no field has the focus: Ctrl+A still opens, in the visible tab only.
        QTest::keyClick(&finestra, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(dialoghi.size(), 1);
        QVERIFY(!dialoghi[0].Salva);
        QCOMPARE(chiestiB, 0);
        // In an empty field, where a new document puts the cursor, it opens
        // too: there is nothing to select.
        a->setFocus();
        // Focus given to the frame must end in the reference field, the one the next key is sent
        // to.
        QCOMPARE(QApplication::focusWidget(), a->PageFrontespizio->ui.edRiferimento);
        QTest::keyClick(a->PageFrontespizio->ui.edRiferimento, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(dialoghi.size(), 2);
        // Inside a text field with text Ctrl+A selects the text.
        QLineEdit* campo = a->PageFrontespizio->ui.edCommittente;
        campo->setFocus();
        QTest::keyClicks(campo, u"Rossi"_s);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        // The count has not moved from 2: the field used the key itself and the frame never saw a
        // request to open.
        QCOMPARE(dialoghi.size(), 2);
        QCOMPARE(campo->selectedText(), u"Rossi"_s);
        finestra.setCurrentIndex(1);
        // Takes the focus away from any text field, so the key can only act as the shortcut of the
        // tab now visible.
        finestra.setFocus();
        QTest::keyClick(&finestra, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(chiestiB, 1);
        QCOMPARE(dialoghi.size(), 2);
        // Has to come before the end of the function, where the tab widget deletes both frames.
        a->MyDestroy();
        b->MyDestroy();
    }

    // Opening over a document with changes asks first; a file that is not a
    // document leaves the tab exactly as it was.
    void apriSopraUnDocumentoModificato_data()
    {
        QTest::addColumn<int>("risposta");   // to "Documento modificato..."
        QTest::addColumn<bool>("valido");    // the file chosen is a document
        QTest::addColumn<bool>("aperto");    // the tab shows the chosen file
        QTest::addColumn<bool>("salvato");   // the typed document was saved first
        QTest::newRow("Sì") << int(TRisposta::Si) << true << true << true;
        QTest::newRow("No") << int(TRisposta::No) << true << true << false;
        // Closing the question without an answer stops the whole command: nothing is saved and
        // nothing is opened.
        QTest::newRow("Escape") << int(TRisposta::Nessuna) << true << false << false;
        // "No" gives up the changes only if the new document can be loaded; here it cannot, so the
        // typed text has to survive.
        QTest::newRow("No, file rotto") << int(TRisposta::No) << false << false << false;
    }
    void apriSopraUnDocumentoModificato()
    {
        QFETCH(int, risposta);
        QFETCH(bool, valido);
        QFETCH(bool, aperto);
        QFETCH(bool, salvato);
        const QString altro = Percorso(u"altro.DTP"_s);
        if (valido) {
            TProvaFrame a;
            a.f->PageFrontespizio->ui.edCommittente->setText(QString());
            QTest::keyClicks(a.f->PageFrontespizio->ui.edCommittente, u"Bianchi"_s);
            a.f->Salva(altro, true);
        } else {
            // Cut off right after the opening of Frontespizio. The declaration has 38 characters
            // and the two tags 16 and 14, which add up to the column 68 quoted in the expected
            // error.
            ScriviFile(altro, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quarvo_Attesta><Frontespizio>");
        }
        TProvaFrame p;
        Rispondi(p.f);
        QStringList domande;
        TRisponditore r;
        // This responder takes the place of the one in use, so messages and errors must be passed
        // on to reg by hand, or the checks at the end would find empty lists whatever happened.
        r.messaggio = [this](const QString& t) { reg->messaggi << t; };
        r.errore = [this](const QString& t) { reg->errori << t; };
        r.domanda = [&](const QString& t, TRisposta) {
            domande << t;
            return TRisposta(risposta);
        };
        ImpostaRisponditore(r);
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        risposte << Percorso(u"mio.DTP"_s) << altro; // the save dialog (after Sì), then the open dialog
        // Without "Sì" no save dialog appears, so its answer is dropped; otherwise the open dialog
        // would be given mio.DTP.
        if (risposta != int(TRisposta::Si))
            risposte.removeFirst();
        QCOMPARE(p.f->FileApriExecute(), aperto);
        // Comparing the whole list also proves that the question was asked only once.
        QCOMPARE(domande, QStringList{u"Documento modificato. Vuoi salvare le variazioni?"_s});
        QCOMPARE(QFile::exists(Percorso(u"mio.DTP"_s)), salvato);
        if (aperto) {
            QCOMPARE(p.f->NomeFile(), altro);
            QCOMPARE(p.f->PageFrontespizio->ui.edCommittente->text(), u"Bianchi"_s);
            QVERIFY(!p.f->Modificato());
        } else {
            QCOMPARE(p.f->NomeFile(), u"Senza Nome"_s);
            QCOMPARE(p.f->PageFrontespizio->ui.edCommittente->text(), u"Rossi"_s);
            QVERIFY(p.f->Modificato());
            // Moves the text still held by the widget into the record, so the next line shows that
            // the data behind the field also survived the refused open.
            p.f->PostaModifichePendenti();
            QCOMPARE(p.d().TFrontespizio.FieldByName(u"Committente"_s).AsString(), u"Rossi"_s);
        }
        QVERIFY(reg->messaggi.isEmpty());
        QCOMPARE(
            reg->errori,
            valido ? QStringList()
                   : QStringList{u"Formato documento non valido.\nIl documento %1 è danneggiato: il file si "
                                 u"interrompe prima della fine, nella sezione \"Frontespizio\" (riga 1, "
                                 u"colonna 68)."_s.arg(altro)});
    }

    // A document opened only in part is not saved over its own file without
    // the user's word: "No" asks for another name.
    void salvaDocumentoApertoInParte_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::newRow("Sì") << int(TRisposta::Si);
        QTest::newRow("No") << int(TRisposta::No);
    }
    void salvaDocumentoApertoInParte()
    {
        QFETCH(int, risposta);
        const QString file = Percorso(u"parziale.DTP"_s);
        {
            TProvaFrame a;
            QTest::keyClicks(a.f->PageFrontespizio->ui.edCommittente, u"Verdi"_s);
            // Adds one switchboard, so the section spoiled below holds something to lose.
            a.d().TQuadri.Append();
            a.d().TQuadri.Post();
            a.f->Salva(file, true);
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray testo = f.readAll();
        f.close();
        const qsizetype i = testo.indexOf("<Quadri>"), j = testo.indexOf("</Quadri>");
        // Replaces from the opening tag up to, but not including, the closing one. The result,
        // <Quadri>non leggibile</Quadri>, is still well-formed XML, so the document opens in part
        // instead of being refused.
        testo.replace(i, j - i, "<Quadri>non leggibile"); // the switchboards cannot be read
        ScriviFile(file, testo);
        const QByteArray originale = testo;

        TProvaFrame p;
        Rispondi(p.f);
        risposte << file;
        QVERIFY(p.f->FileApriExecute());
        QCOMPARE(reg->messaggi, QStringList{u"Impossibile caricare i quadri del documento"_s});
        QVERIFY(p.f->Documento()->ApertoInParte());
        QStringList domande;
        TRisponditore r;
        r.messaggio = [](const QString&) {};
        // Only a question whose default is "No" gets the answer of the row; any other gets its own
        // default, but is still recorded and would fail the comparison below.
        r.domanda = [&](const QString& t, TRisposta predefinita) {
            domande << t;
            return predefinita == TRisposta::No ? TRisposta(risposta) : predefinita;
        };
        ImpostaRisponditore(r);
        const QString copia = Percorso(u"copia.DTP"_s);
        // Queued in both rows but used only after "No"; with "Sì" the save goes to the original
        // file and no dialog takes it.
        risposte << copia;
        QVERIFY(p.f->FileSalvaExecute());
        QCOMPARE(domande, QStringList{u"Il documento è stato aperto solo in parte: salvandolo sul file originale si "
                                      u"perdono i dati che non è stato possibile leggere. Salvare comunque?"_s});
        QFile g(file);
        QVERIFY(g.open(QIODevice::ReadOnly));
        if (risposta == int(TRisposta::No)) {
            QCOMPARE(g.readAll(), originale);
            QCOMPARE(p.f->NomeFile(), copia);
            QCOMPARE(dialoghi.last().NomeFile, file); // "Salva come" proposes the opened file
        } else {
            QVERIFY(g.readAll() != originale);
            QCOMPARE(p.f->NomeFile(), file);
        }
        // Saved once, the document no longer holds anything unread.
        QVERIFY(!p.f->Documento()->ApertoInParte());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestDocumentoFile)
#include "tst_documentofile.moc"
