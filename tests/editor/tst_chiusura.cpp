// The close and exit questions with the real document frame inside the real
// main window: the answers, the save dialog answered by the test, and what
// the file on disk holds afterwards.
#include "UProvaFrame.h"
#include "app/TDichiarazioni.h"
#include "app/UMainAttesta.h"
#include "editor/TDBGrid.h"
#include "editor/TNavigatore.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Closes tabs and the whole window as a user would, then compares the questions asked, the save
// dialogs opened, the tabs left and the client stored on disk. Answers and save paths are queued
// before the action; the handlers set up in init and Finestra take them one by one and record what
// was asked. Each row starts with empty queues and a new folder, so a file found at File() was
// written by that row. The last test drives the undo shortcut through the same window.
Q_DECLARE_METATYPE(TRisposta)

namespace {

const QString DomandaSalva = u"Documento modificato. Vuoi salvare le variazioni?"_s;
const QString DomandaUscita = u"Vuoi veramente uscire dal programma?"_s;

} // namespace

class TestChiusura : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> cartella;
    QList<TRisposta> risposte; // to the questions, in turn
    QStringList domande;       // asked, with the preselected answer
    QStringList errori;
    QStringList percorsi; // typed into the save dialog, in turn ("" cancels)
    // Counts every opening of the save dialog, cancelled ones included.
    int dialoghi = 0;

    // Returns a shown window with one new declaration at index 0. Every frame it makes shares the
    // queue in percorsi, whichever tab asks for a path.
    std::unique_ptr<TFMainAttesta> Finestra()
    {
        auto w = std::make_unique<TFMainAttesta>([this](QWidget* pagina) -> TFrameDocumento* {
            auto* f = new TFrameAttesta(pagina);
            f->SetSceltaFile([this](const TImpostazioniDialogo& d, QWidget*) {
                ++dialoghi;
                // QVERIFY leaves its function with a bare return, which a lambda returning QString
                // cannot do, so it sits in a void lambda. A failure is recorded and the dialog
                // still answers.
                [&] { QVERIFY(d.Salva); }();
                return percorsi.isEmpty() ? QString() : percorsi.takeFirst();
            });
            return f;
        });
        w->show();
        w->DichiarazioniInsertPage(); // "Nuova dichiarazione" on the start page
        return w;
    }
    static TFrameAttesta* Frame(TFMainAttesta& w, int i)
    {
        return qobject_cast<TFrameAttesta*>(TFMainAttesta::FindFrame(w.Dichiarazioni(), i));
    }
    static void Digita(TFrameAttesta* f, const QString& testo)
    {
        QLineEdit* campo = f->PageFrontespizio->ui.edCommittente;
        // Selecting first makes the typing replace the old client, so "Rossi" typed over "Verdi"
        // gives "Rossi" and not both.
        campo->selectAll();
        QTest::keyClicks(campo, testo);
    }
    // The client written in `file`, or "" when there is no such file.
    static QString SuDisco(const QString& file)
    {
        if (!QFile::exists(file))
            return {};
        // Reads through a separate frame, so the value comes from the file and not from the window
        // under test.
        TProvaFrame p;
        p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
        p.f->FileApriExecute();
        return p.d().TFrontespizio.FieldByName(u"Committente"_s).AsString();
    }
    QString File() const { return cartella->filePath(u"Impianto.DTP"_s); }

private slots:
    void init()
    {
        cartella = std::make_unique<QTemporaryDir>();
        risposte.clear();
        domande.clear();
        errori.clear();
        percorsi.clear();
        dialoghi = 0;
        // The handlers go in as message, question, error. They capture this test object, and
        // cleanup takes them out after each row.
        ImpostaRisponditore({[](const QString&) {},
                             [this](const QString& t, TRisposta predefinita) {
                                 domande << t + (predefinita == TRisposta::Si ? u"|Si"_s : u"|No"_s);
                                 // An unexpected question gets Nessuna, the same value the tables
                                 // use for Annulla, so a missing answer cancels instead of
                                 // blocking the test.
                                 return risposte.isEmpty() ? TRisposta::Nessuna : risposte.takeFirst();
                             },
                             [this](const QString& t) { errori << t; }});
    }
    void cleanup() { ImpostaRisponditore({}); }

    void chiusuraScheda_data()
    {
        QTest::addColumn<QString>("digitato"); // "" leaves the document untouched
        QTest::addColumn<bool>("conNome");     // saved once as "Verdi" before the typing
        QTest::addColumn<TRisposta>("risposta");
        QTest::addColumn<bool>("rispondeDialogo");
        QTest::addColumn<bool>("chiusa");
        QTest::addColumn<QString>("suDisco");
        QTest::addColumn<int>("dialoghiAllaChiusura");
        const TRisposta Si = TRisposta::Si, No = TRisposta::No, Annulla = TRisposta::Nessuna;
        QTest::newRow("non modificato") << QString() << false << Si << false << true << QString() << 0;
        QTest::newRow("No") << u"Rossi"_s << false << No << false << true << QString() << 0;
        QTest::newRow("Annulla") << u"Rossi"_s << false << Annulla << false << false << QString() << 0;
        QTest::newRow("Sì, senza nome") << u"Rossi"_s << false << Si << true << true << u"Rossi"_s << 1;
        QTest::newRow("Sì, dialogo annullato")
            << u"Rossi"_s << false << Si << false << false << QString() << 1;
        QTest::newRow("Sì, con nome") << u"Rossi"_s << true << Si << false << true << u"Rossi"_s << 0;
        // Answering No must leave the earlier save alone: the file still holds "Verdi" although
        // "Rossi" was typed afterwards.
        QTest::newRow("No, con nome") << u"Rossi"_s << true << No << false << true << u"Verdi"_s << 0;
    }
    void chiusuraScheda()
    {
        QFETCH(QString, digitato);
        QFETCH(bool, conNome);
        QFETCH(TRisposta, risposta);
        QFETCH(bool, rispondeDialogo);
        QFETCH(bool, chiusa);
        QFETCH(QString, suDisco);
        QFETCH(int, dialoghiAllaChiusura);
        auto w = Finestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage(); // a second tab, so the window stays as it was
        d->setCurrentIndex(0);
        TFrameAttesta* f = Frame(*w, 0);
        if (conNome) {
            Digita(f, u"Verdi"_s);
            percorsi << File();
            QVERIFY(f->FileSalvaExecute());
            QCOMPARE(d->tabText(0), QFileInfo(File()).fileName());
            QCOMPARE(d->tabToolTip(0), File());
            // The first save used the dialog once; from here only dialogs opened by the closing
            // count.
            dialoghi = 0;
        }
        if (!digitato.isEmpty())
            Digita(f, digitato);
        risposte << risposta;
        // When no path is queued the dialog returns an empty string, which is how "Sì, dialogo
        // annullato" cancels it.
        if (rispondeDialogo)
            percorsi << File();

        qobject_cast<QAbstractButton*>(d->tabBar()->tabButton(0, QTabBar::RightSide))->click();

        const bool modificato = !digitato.isEmpty();
        // The list was not cleared after the first save, so a question asked at that point would
        // fail here too.
        QCOMPARE(domande, modificato ? QStringList{DomandaSalva + u"|Si"_s} : QStringList());
        QCOMPARE(dialoghi, dialoghiAllaChiusura);
        QCOMPARE(d->count(), chiusa ? 1 : 2);
        // The frame pointer is used again only when the tab survived; it must be the same frame
        // with the typed text still in it.
        if (!chiusa) {
            QCOMPARE(Frame(*w, 0), f);
            QCOMPARE(f->PageFrontespizio->ui.edCommittente->text(), digitato);
        }
        QVERIFY(errori.isEmpty());
        QCOMPARE(SuDisco(File()), suDisco);
        // Replaces any answer left over, as in the untouched row where nothing was asked, with one
        // No for each possible tab. An empty queue would answer Nessuna.
        risposte = {TRisposta::No, TRisposta::No};
        QVERIFY(w->ChiudiTutte());
    }

    void uscita_data()
    {
        QTest::addColumn<QList<TRisposta>>("risposte");
        QTest::addColumn<QStringList>("domande");
        QTest::addColumn<bool>("chiusa");
        QTest::addColumn<QString>("suDisco");
        // The untouched second tab is not asked about: nothing of it is posted.
        QTest::newRow("Sì, salva")
            << QList<TRisposta>{TRisposta::Si, TRisposta::Si}
            << QStringList{DomandaUscita + u"|No"_s, DomandaSalva + u"|Si"_s} << true << u"Rossi"_s;
        // Cancelling the save question stops the whole exit: the window stays visible with both
        // tabs and no file is written.
        QTest::newRow("Sì, poi Annulla")
            << QList<TRisposta>{TRisposta::Si, TRisposta::Nessuna}
            << QStringList{DomandaUscita + u"|No"_s, DomandaSalva + u"|Si"_s} << false << QString();
        QTest::newRow("No") << QList<TRisposta>{TRisposta::No} << QStringList{DomandaUscita + u"|No"_s}
                            << false << QString();
    }
    void uscita()
    {
        QFETCH(QList<TRisposta>, risposte);
        QFETCH(QStringList, domande);
        QFETCH(bool, chiusa);
        QFETCH(QString, suDisco);
        auto w = Finestra();
        w->DichiarazioniInsertPage();
        w->Dichiarazioni()->setCurrentIndex(0);
        Digita(Frame(*w, 0), u"Rossi"_s);
        // QFETCH declares locals that hide the members of the same name, so the queue and the
        // record are reached through this.
        this->risposte = risposte;
        // Queued for every row but taken only if a save dialog opens; in the rows that stay open
        // the file must still be missing.
        percorsi << File();
        QCOMPARE(w->close(), chiusa);
        QCOMPARE(this->domande, domande);
        QCOMPARE(w->isVisible(), !chiusa);
        // A completed exit leaves no tabs, a refused one leaves both.
        QCOMPARE(w->Dichiarazioni()->count(), chiusa ? 0 : 2);
        if (!chiusa)
            QCOMPARE(Frame(*w, 0)->PageFrontespizio->ui.edCommittente->text(), u"Rossi"_s);
        QCOMPARE(SuDisco(File()), suDisco);
        this->risposte = {TRisposta::No, TRisposta::No};
        w->ChiudiTutte();
    }
    // The menu's keys follow the frame's commands as they become possible:
    // Ctrl+Z undoes a deletion made after the menu was last refreshed.
    void ctrlZDopoUnEliminazione()
    {
        auto w = Finestra();
        w->activateWindow();
        // Menu shortcuts react only in an active window, so the key press further down depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        TFrameAttesta* f = Frame(*w, 0);
        TTabella& t = f->Dati()->TArticoliNota;
        for (const QString& v : {u"uno"_s, u"due"_s}) {
            t.Append();
            t.FieldByName(u"Descrizione"_s).SetAsString(v);
            t.Post();
        }
        QVERIFY(!w->AzioneMenu(u"MenuAnnullaEliminazione"_s)->isEnabled());
        // Deleting the first row lets the end of the test check its position too: "uno" must come
        // back before "due", not at the end.
        t.First();
        f->PageTipologieDeiMateriali->GrigliaArticoli->Navigatore()->Esegui(TNavigatore::Cancella);
        QCOMPARE(t.RecordCount(), 1);
        QVERIFY(w->AzioneMenu(u"MenuAnnullaEliminazione"_s)->isEnabled());
        // The key goes to the window rather than to the grid, so it is the menu shortcut that has
        // to undo the deletion.
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(t.RecordCount(), 2);
        t.First();
        QCOMPARE(t.FieldByName(u"Descrizione"_s).AsString(), u"uno"_s);
        // The rows added leave changes in the document, so the closing may ask about saving; No
        // discards them.
        risposte = {TRisposta::No, TRisposta::No};
        w->ChiudiTutte();
    }
};

QTEST_MAIN(TestChiusura)
#include "tst_chiusura.moc"
