/*
 * Drives the main window from outside, with TFrameProva standing in for the document frames and
 * TRisposte answering the message boxes. A typical test gets a window with one open tab from
 * NuovaFinestra, sets flags on its frame, queues answers, acts, and then compares the questions
 * asked, the tabs left and the log the frames write. That log is shared by the whole run and is
 * emptied before each test, while frame numbers keep growing, so log entries are looked up by the
 * number of the frame. Answers must be queued before the action that asks for them.
 */
#include "TFrameProva.h"
#include "app/TApplicazione.h"
#include "app/TDichiarazioni.h"
#include "app/TFinestraFlottante.h"
#include "app/UIstanza.h"
#include "app/UMainAttesta.h"
#include "app/TDocumentiRecenti.h"
#include "app/UGuida.h"
#include "app/UMessaggi.h"
#include "app/UPaginaIniziale.h"
#include "platform/EErrore.h"
#include "platform/TFileIni.h"
#include "platform/TFinestraMessaggi.h"
#include "platform/UFinestre.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TRisposta)

namespace {

// Compared word for word with what the program asks, so a change of wording there has to be
// repeated here.
const QString DomandaSalva = u"Documento modificato. Vuoi salvare le variazioni?"_s;
const QString DomandaUscita = u"Vuoi veramente uscire dal programma?"_s;

// Answers the questions in turn and records them with their default button.
struct TRisposte
{
    // Taken from the front, one for each question. When it runs out the answer is Nessuna, the
    // same as dismissing the question, so an unexpected question does not block the test.
    QList<TRisposta> risposte;
    QStringList domande; // "text|default"
    QStringList errori;

    // The handlers capture this object, so it must stay where it was built for as long as they are
    // installed.
    TRisposte()
    {
        ImpostaRisponditore({[](const QString&) {},
                             [this](const QString& t, TRisposta predefinita) {
                                 // The default button is part of the record: the exit question is
                                 // logged as its text followed by "|No", a save question with
                                 // "|Si".
                                 domande << t + (predefinita == TRisposta::Si ? u"|Si"_s : u"|No"_s);
                                 return risposte.isEmpty() ? TRisposta::Nessuna : risposte.takeFirst();
                             },
                             [this](const QString& t) { errori << t; }});
    }
    // Removes the handlers before the object they point to is gone. It does not bring back an
    // earlier responder, so two of these should not overlap.
    ~TRisposte() { ImpostaRisponditore({}); }
};

// Null when the page is missing or holds no TFrameProva, so a caller that goes on to use the
// result must know the tab is there.
TFrameProva* Frame(QTabWidget* pager, int i)
{
    return qobject_cast<TFrameProva*>(TFMainAttesta::FindFrame(pager, i));
}

std::unique_ptr<TFMainAttesta> FinestraNonMostrata()
{
    // The window calls this function whenever it needs a frame for a new tab, which is how the
    // test frames get in without the window knowing their type.
    return std::make_unique<TFMainAttesta>([](QWidget* p) -> TFrameDocumento* { return new TFrameProva(p); });
}

// The program started with no document, and Enter pressed on its start
// page: one new document.
std::unique_ptr<TFMainAttesta> NuovaFinestra()
{
    auto w = FinestraNonMostrata();
    w->show();
    // The button is reached by its object name and pressed from the keyboard, so the start page's
    // own path creates the first tab.
    QTest::keyClick(w->PaginaIniziale()->findChild<QPushButton*>(u"Nuova"_s), Qt::Key_Return);
    return w;
}

int ConRegistro(const QString& voce)
{
    // Counts whole entries, not parts of them: "Posta 1" does not match "Posta 12".
    return int(TFrameProva::Registro().count(voce));
}

} // namespace

class TestMainAttesta : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so counts in the
    // log belong to one row.
    void init() { TFrameProva::Registro().clear(); }

    void creazioneEAperturaSchede()
    {
        // Opened before the window exists and read again after it is gone: the handle must be
        // there while the window lives and be 0 once the inner block has destroyed it.
        TFileIni ini(FileIstanza());
        {
            auto w = NuovaFinestra();
            QCOMPARE(w->windowTitle(), u"Senza Nome[*] – Quarvo Attesta"_s);
            QCOMPARE(w->StilePredefinito, u"Office2010Blue"_s);
            QCOMPARE(QLocale().language(), QLocale::Italian);
            QVERIFY(w->Handle() > 0);
            QCOMPARE(ini.LeggiIntero(u"Attesta"_s, u"Handle"_s, -1), int(w->Handle()));
            QVERIFY(FinestraVisibile(w->Handle()));

            TDichiarazioni* d = w->Dichiarazioni();
            QCOMPARE(d->count(), 1);
            QCOMPARE(d->tabText(0), u"Senza Nome"_s);
            QCOMPARE(TFMainAttesta::FindFrame(d, 0)->objectName(), u"Frame"_s);
            QVERIFY(TFrameProva::Registro().filter(u"MyCreate"_s).first().endsWith(u" pagina"_s));
            // Each click adds a tab and makes it current, so from one tab the count becomes 3 and
            // the current index 2.
            d->PulsanteInserisci()->click();
            d->PulsanteInserisci()->click();
            QCOMPARE(d->count(), 3);
            QCOMPARE(d->currentIndex(), 2);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(d->tabText(i), u"Senza Nome"_s);
            QVERIFY(Frame(d, 0) != Frame(d, 1) && Frame(d, 1) != Frame(d, 2));

            // Showing again after minimising opens nothing new.
            w->showMinimized();
            w->showNormal();
            QCOMPARE(d->count(), 3);
            TRisposte r;
            w->ChiudiTutte();
        }
        QCOMPARE(ini.LeggiIntero(u"Attesta"_s, u"Handle"_s, -1), 0);
    }

    void chiusuraScheda_data()
    {
        QTest::addColumn<bool>("modificato");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("domanda");
        QTest::addColumn<bool>("salvato");
        QTest::addColumn<bool>("chiusa");
        // The queued Si must stay unused here: an unmodified document closes without a question
        // and without a save.
        QTest::newRow("non modificato") << false << int(TRisposta::Si) << false << false << true;
        QTest::newRow("modificato, Si") << true << int(TRisposta::Si) << true << true << true;
        QTest::newRow("modificato, No") << true << int(TRisposta::No) << true << false << true;
        // Escape or the close box of the question is Annulla: nothing is lost.
        QTest::newRow("modificato, Annulla") << true << int(TRisposta::Nessuna) << true << false << false;
    }
    void chiusuraScheda()
    {
        QFETCH(bool, modificato);
        QFETCH(int, risposta);
        QFETCH(bool, domanda);
        QFETCH(bool, salvato);
        QFETCH(bool, chiusa);
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        // A second tab keeps the window populated, so a closed tab leaves 1 and a refused close
        // leaves 2.
        w->DichiarazioniInsertPage();
        TFrameProva* f = Frame(d, 0);
        f->modificato = modificato;
        f->modificaInSospeso = true; // not posted by a tab close
        // Kept aside because the frame may be destroyed by the close, while its log entries still
        // have to be found.
        const int n = f->numero;
        TRisposte r;
        r.risposte << TRisposta(risposta);
        // Emits the signal that a click on the tab's close button would emit.
        emit d->tabCloseRequested(0);
        QCOMPARE(d->count(), chiusa ? 1 : 2);
        QCOMPARE(r.domande, domanda ? QStringList{DomandaSalva + u"|Si"_s} : QStringList());
        QCOMPARE(ConRegistro(u"Salva %1"_s.arg(n)), int(salvato));
        QCOMPARE(ConRegistro(u"Posta %1"_s.arg(n)), 0);
        // In the Annulla row the tab is still open, with the same frame in it. It is closed now
        // with No, so the order of destruction below can be checked for this row too.
        if (!chiusa) {
            QCOMPARE(Frame(d, 0), f);
            QCOMPARE(ConRegistro(u"MyDestroy %1"_s.arg(n)), 0);
            r.risposte << TRisposta::No;
            emit d->tabCloseRequested(0);
        }
        // The data module goes before the frame.
        const int distrutto = TFrameProva::Registro().indexOf(u"distrutto %1"_s.arg(n));
        QVERIFY(distrutto > TFrameProva::Registro().indexOf(u"MyDestroy %1"_s.arg(n)));
        // indexOf gives -1 for a missing entry, which would let the comparison above pass, so the
        // presence of MyDestroy is checked as well.
        QVERIFY(TFrameProva::Registro().indexOf(u"MyDestroy %1"_s.arg(n)) >= 0);
        w->ChiudiTutte();
    }

    void salvataggioNonRiuscito()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        TFrameProva* f = Frame(d, 0);
        f->modificato = true;
        f->erroreSalvataggio = u"Impossibile scrivere il file"_s;
        TRisposte r;
        r.risposte << TRisposta::Si;
        // The answer Si starts a save that fails: the close is refused, the error is shown once
        // and the frame stays in its tab with its changes.
        QVERIFY(!w->DichiarazioniClosePage(0));
        QCOMPARE(r.errori, QStringList{u"Impossibile scrivere il file"_s});
        QCOMPARE(d->count(), 1);
        QCOMPARE(Frame(d, 0), f);
        // Cancelling the save dialog of an unnamed document keeps it open.
        f->erroreSalvataggio.clear();
        // This time the save stops without an error, and the close must be refused all the same.
        f->salvataggioAnnullato = true;
        r.risposte << TRisposta::Si;
        QVERIFY(!w->DichiarazioniClosePage(0));
        QCOMPARE(d->count(), 1);
        QCOMPARE(Frame(d, 0), f);
        r.risposte << TRisposta::No;
        QVERIFY(w->DichiarazioniClosePage(0));
        QCOMPARE(d->count(), 0);
    }

    void uscita_data()
    {
        QTest::addColumn<QList<TRisposta>>("risposte");
        QTest::addColumn<QStringList>("domande");
        QTest::addColumn<int>("schedeRimaste");
        QTest::addColumn<int>("salvati");
        QTest::addColumn<int>("postati");
        // The numbers are the tabs left, the saves and the posts. No at the first question ends
        // the exit before any frame is touched, so both tabs stay and nothing is posted.
        QTest::newRow("No") << QList<TRisposta>{TRisposta::No} << QStringList{DomandaUscita + u"|No"_s} << 2
                            << 0 << 0;
        // The second tab has an unposted edit: posting it makes it modified.
        QTest::newRow("Si") << QList<TRisposta>{TRisposta::Si, TRisposta::Si, TRisposta::Si}
                            << QStringList{DomandaUscita + u"|No"_s, DomandaSalva + u"|Si"_s,
                                           DomandaSalva + u"|Si"_s}
                            << 0 << 2 << 2;
        // Dismissing the exit question does not stop the exit, while No does. The two No answers
        // then discard both documents, so both are posted but neither is saved.
        QTest::newRow("domanda chiusa, poi No")
            << QList<TRisposta>{TRisposta::Nessuna, TRisposta::No, TRisposta::No}
            << QStringList{DomandaUscita + u"|No"_s, DomandaSalva + u"|Si"_s, DomandaSalva + u"|Si"_s} << 0
            << 0 << 2;
        // Annulla on a save question stops the exit with every tab left open.
        QTest::newRow("Si, poi Annulla")
            << QList<TRisposta>{TRisposta::Si, TRisposta::Nessuna}
            << QStringList{DomandaUscita + u"|No"_s, DomandaSalva + u"|Si"_s} << 2 << 0 << 1;
    }
    void uscita()
    {
        QFETCH(QList<TRisposta>, risposte);
        QFETCH(QStringList, domande);
        QFETCH(int, schedeRimaste);
        QFETCH(int, salvati);
        QFETCH(int, postati);
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        // One tab is already modified and the other has only an edit in progress, so the second
        // save question appears only if the exit posts that edit before asking.
        Frame(d, 0)->modificato = true;
        Frame(d, 1)->modificaInSospeso = true;
        TRisposte r;
        r.risposte = risposte;
        const bool chiusa = w->close();
        // The window may close only when no tab is left.
        QCOMPARE(chiusa, schedeRimaste == 0);
        QCOMPARE(r.domande, domande);
        QCOMPARE(d->count(), schedeRimaste);
        QCOMPARE(TFrameProva::Registro().filter(u"Salva"_s).size(), salvati);
        QCOMPARE(TFrameProva::Registro().filter(u"Posta"_s).size(), postati);
        // The rows that stopped the exit still have tabs open; these answers discard them. In the
        // other rows they go unused.
        r.risposte = {TRisposta::No, TRisposta::No};
        w->ChiudiTutte();
    }

    void uscitaInterrottaDaUnSalvataggio()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        Frame(d, 1)->modificato = true;
        Frame(d, 1)->erroreSalvataggio = u"Disco pieno"_s;
        TRisposte r;
        // The first Si is for the exit, the second for saving the modified document. The untouched
        // first tab asks nothing.
        r.risposte << TRisposta::Si << TRisposta::Si;
        QVERIFY(!w->close());
        QCOMPARE(r.errori, QStringList{u"Disco pieno"_s});
        // The first tab was closed before the save failed, so the failing document has moved from
        // index 1 to index 0, where it is looked up below.
        QCOMPARE(d->count(), 1);
        QVERIFY(w->isVisible());
        Frame(d, 0)->erroreSalvataggio.clear();
        w->ChiudiTutte();
    }

    void didascaliaDalNomeFile()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        TFrameProva* f = Frame(d, 0);
        f->nome = u"/home/mario/Impianto Rossi.DTP"_s;
        // Changing the name on the frame is not enough: the captions are rebuilt when the signal
        // arrives.
        emit f->NomeFileCambiato(f->nome);
        QCOMPARE(d->tabText(0), u"Impianto Rossi.DTP"_s);
        QCOMPARE(d->tabToolTip(0), u"/home/mario/Impianto Rossi.DTP"_s);
        // Qt shows "[*]" in a window title as an asterisk only while the window is marked
        // modified, so the raw title keeps the placeholder either way.
        QCOMPARE(w->windowTitle(), u"Impianto Rossi.DTP[*] – Quarvo Attesta"_s);
        QVERIFY(!w->isWindowModified());
        // Changes show as "*" on the tab and in the title, and go with a save.
        f->Modifica(true);
        QCOMPARE(d->tabText(0), u"Impianto Rossi.DTP*"_s);
        QVERIFY(w->isWindowModified());
        // The title follows the active tab.
        w->DichiarazioniInsertPage();
        QCOMPARE(w->windowTitle(), u"Senza Nome[*] – Quarvo Attesta"_s);
        QVERIFY(!w->isWindowModified());
        d->setCurrentIndex(0);
        // Going back to the first tab must restore its modified mark, which the new tab had
        // cleared from the window.
        QVERIFY(w->isWindowModified());
        f->Modifica(false);
        QCOMPARE(d->tabText(0), u"Impianto Rossi.DTP"_s);
        QVERIFY(!w->isWindowModified());
        // A document another user holds says so where its name shows.
        f->solaLettura = true;
        // The name is the same as before; the signal makes the captions read the read-only state
        // again.
        emit f->NomeFileCambiato(f->nome);
        QCOMPARE(d->tabText(0), u"Impianto Rossi.DTP (sola lettura)"_s);
        QCOMPARE(w->windowTitle(), u"Impianto Rossi.DTP (sola lettura)[*] – Quarvo Attesta"_s);
        w->ChiudiTutte();
    }

    // Started with no document: the start page, "Nuova dichiarazione"
    // focused even beside recent documents, and Enter makes one.
    void paginaInizialeAllAvvio()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"A.DTP"_s);
        {
            QFile f(a);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto w = FinestraNonMostrata();
        // Added before the window is shown, so the start page has a list that could take the focus
        // away from the button.
        w->Recenti().Aggiungi(a);
        w->show();
        // Only an active window has a focus widget, so the focus checks have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        TDichiarazioni* d = w->Dichiarazioni();
        QCOMPARE(d->count(), 0);
        QCOMPARE(qobject_cast<QStackedWidget*>(w->centralWidget())->currentWidget(),
                 static_cast<QWidget*>(w->PaginaIniziale()));
        // No "[*]" here, because with no tab open there is no document that could be modified.
        QCOMPARE(w->windowTitle(), u"Quarvo Attesta"_s);
        QCOMPARE(w->PaginaIniziale()->Mostrati(), QStringList{QFileInfo(a).absoluteFilePath()});
        auto* nuova = w->PaginaIniziale()->findChild<QPushButton*>(u"Nuova"_s);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(nuova));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(d->count(), 1);
        QCOMPARE(d->tabText(0), u"Senza Nome"_s);
        QCOMPARE(qobject_cast<QStackedWidget*>(w->centralWidget())->currentWidget(),
                 static_cast<QWidget*>(d));
        QCOMPARE(w->windowTitle(), u"Senza Nome[*] – Quarvo Attesta"_s);
        // The last tab closed: the start page again, the same key ready.
        w->ChiudiTutte();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(nuova));
        // The next test compares the whole list of recent documents, so this entry must not be
        // left in it.
        w->Recenti().Rimuovi(a);
    }

    void paginaIniziale()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"A.DTP"_s), b = dir.filePath(u"B.DTP"_s);
        for (const QString& p : {a, b}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        auto* centro = qobject_cast<QStackedWidget*>(w->centralWidget());
        QVERIFY(centro);
        QCOMPARE(centro->currentWidget(), static_cast<QWidget*>(d));
        // Newest goes first, so the files are added in reverse: Sparito, B, A is shown as A, B,
        // Sparito. Sparito.DTP is never created on disk.
        w->Recenti().Aggiungi(dir.filePath(u"Sparito.DTP"_s));
        w->Recenti().Aggiungi(b);
        w->Recenti().Aggiungi(a);

        // The last tab closed: the start page, with the recent documents.
        w->ChiudiTutte();
        QCOMPARE(centro->currentWidget(), static_cast<QWidget*>(w->PaginaIniziale()));
        QCOMPARE(w->windowTitle(), u"Quarvo Attesta"_s);
        QCOMPARE(w->PaginaIniziale()->Mostrati(), (QStringList{a, b, dir.filePath(u"Sparito.DTP"_s)}));
        QVERIFY(!w->AzioneMenu(u"MenuSalva"_s)->isEnabled());

        // "Nuova dichiarazione"
        w->PaginaIniziale()->findChild<QPushButton*>(u"Nuova"_s)->click();
        QCOMPARE(d->count(), 1);
        QCOMPARE(centro->currentWidget(), static_cast<QWidget*>(d));
        w->ChiudiTutte();

        // "Apri...": the chosen file opens in a tab, and goes first in the list.
        w->ScegliDocumento = [&](QWidget*) { return b; };
        w->PaginaIniziale()->findChild<QPushButton*>(u"Apri"_s)->click();
        QCOMPARE(d->count(), 1);
        QCOMPARE(Frame(d, 0)->nome, b);
        // Opening B has made the list B, A, Sparito, so row 1 below is A. Opening that gives A, B,
        // Sparito, which leaves the missing document at row 2.
        QCOMPARE(w->Recenti().Elenco().first(), QFileInfo(b).absoluteFilePath());
        w->ChiudiTutte();

        // A recent document opens with a double click (Enter) on its row.
        w->PaginaIniziale()->ApriRecente(1);
        QCOMPARE(d->count(), 1);
        QCOMPARE(Frame(d, 0)->nome, a);
        w->ChiudiTutte();

        // A document that is gone offers to leave the list; the others stay.
        {
            TRisposte r;
            // Si accepts taking the missing document off the list.
            r.risposte << TRisposta::Si;
            w->PaginaIniziale()->ApriRecente(2);
            QCOMPARE(r.domande.size(), 1);
        }
        QCOMPARE(d->count(), 0);
        QCOMPARE(w->PaginaIniziale()->Mostrati(), (QStringList{a, b}));
        w->PaginaIniziale()->RimuoviRecente(0);
        QCOMPARE(w->Recenti().Elenco(), QStringList{b});
    }

    void scorciatoie_data()
    {
        // The columns are the key, the log entry expected and the tabs left, starting from one.
        // The 1 in an entry stands for the frame's number, filled in by the test; an empty entry
        // means the log is not checked.
        QTest::addColumn<QKeyCombination>("tasto");
        QTest::addColumn<QString>("registrato");
        QTest::addColumn<int>("schede");
        QTest::newRow("Ctrl+N") << QKeyCombination(Qt::CTRL, Qt::Key_N) << QString() << 2;
        QTest::newRow("Ctrl+W") << QKeyCombination(Qt::CTRL, Qt::Key_W) << QString() << 0;
        QTest::newRow("Ctrl+S") << QKeyCombination(Qt::CTRL, Qt::Key_S) << u"FileSalva 1"_s << 1;
        QTest::newRow("Ctrl+Shift+S") << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_S) << u"FileSalvaCome 1"_s
                                      << 1;
        QTest::newRow("Ctrl+P") << QKeyCombination(Qt::CTRL, Qt::Key_P) << u"FileStampa 1"_s << 1;
        QTest::newRow("Ctrl+Z") << QKeyCombination(Qt::CTRL, Qt::Key_Z) << u"AnnullaEliminazione 1"_s << 1;
        QTest::newRow("Ctrl+O") << QKeyCombination(Qt::CTRL, Qt::Key_O) << u"scelta"_s << 1;
    }
    void scorciatoie()
    {
        QFETCH(QKeyCombination, tasto);
        QFETCH(QString, registrato);
        QFETCH(int, schede);
        auto w = NuovaFinestra();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Replaces the file dialog. The empty path means nothing was chosen, so Ctrl+O is logged
        // but opens no tab.
        w->ScegliDocumento = [](QWidget*) {
            TFrameProva::Registro() << u"scelta"_s;
            return QString();
        };
        // Numbers of the test frames go on across tests.
        const int numero = Frame(w->Dichiarazioni(), 0)->numero;
        QTest::keyClick(w.get(), tasto.key(), tasto.keyboardModifiers());
        QCOMPARE(w->Dichiarazioni()->count(), schede);
        // With frame number 37, "FileSalva 1" becomes "FileSalva 37". The entry "scelta" has no "
        // 1" in it and is searched as it is.
        if (!registrato.isEmpty())
            QVERIFY2(TFrameProva::Registro().contains(QString(registrato).replace(u" 1"_s, u" %1"_s.arg(numero))),
                     qPrintable(TFrameProva::Registro().join(u", "_s)));
        TRisposte r;
        w->ChiudiTutte();
    }

    void scorciatoieSenzaSchede()
    {
        auto w = NuovaFinestra();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->ChiudiTutte();
        // Ctrl+A and Ctrl+O must each reach the chooser, which gives 2.
        int scelte = 0;
        w->ScegliDocumento = [&](QWidget*) {
            ++scelte;
            return QString();
        };
        // The old open key works on the start page too.
        QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(scelte, 2);
        // F1 shows the guide.
        QTest::keyClick(w.get(), Qt::Key_F1);
        QTRY_VERIFY(GuidaAperta());
        QVERIFY(GuidaAperta()->toPlainText().contains(u"Quarvo Attesta"_s));
        // Its pictures, screenshots of the whole window, fit a narrow window.
        GuidaAperta()->window()->resize(520, 600);
        // Gives the resize time to reach the browser and its layout before the width is measured.
        QTest::qWait(50);
        int immagini = 0;
        const qreal spazio = GuidaAperta()->viewport()->width();
        // A text document keeps its pictures as fragments with an image format, so they are found
        // by walking the blocks and the fragments inside them.
        for (QTextBlock b = GuidaAperta()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    ++immagini;
                    const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                    QVERIFY2(f.width() > 0 && f.width() <= spazio, qPrintable(f.name()));
                }
        // Without a minimum the loop would also pass on a guide with no pictures at all.
        QVERIFY(immagini >= 5);
        QVERIFY(GuidaAperta()->horizontalScrollBar()->maximum() == 0);
        GuidaAperta()->window()->close();
        // The guide had the keyboard; the main window must be active again before Ctrl+Q can reach
        // it.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Ctrl+Q asks the exit question.
        TRisposte r;
        r.risposte << TRisposta::No;
        QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(r.domande, QStringList{DomandaUscita + u"|No"_s});
        QVERIFY(w->isVisible());
    }

    // A new document nobody touched: exit asks only whether to exit.
    void uscitaConDocumentoIntatto()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        Frame(d, 0)->intatto = true;
        Frame(d, 0)->modificaInSospeso = true; // its empty cover record, not posted
        TRisposte r;
        // One answer is enough: a save question would show up in the recorded list and fail the
        // comparison.
        r.risposte << TRisposta::Si;
        QVERIFY(w->close());
        QCOMPARE(r.domande, QStringList{DomandaUscita + u"|No"_s});
        QCOMPARE(ConRegistro(u"Posta %1"_s.arg(Frame(d, 0) ? Frame(d, 0)->numero : 0)), 0);
    }

    void memoriaDellaFinestra()
    {
        QRect posto;
        {
            auto w = NuovaFinestra();
            // A maximised window has no free geometry, so it goes to the normal state before a
            // position is given.
            w->showNormal();
            w->setGeometry(40, 50, 700, 500);
            // Read back from the window instead of repeating the numbers, since the platform may
            // adjust what was asked for.
            posto = w->geometry();
            TRisposte r;
            r.risposte << TRisposta::Si;
            QVERIFY(w->close());
        }
        auto w = NuovaFinestra();
        QCOMPARE(w->geometry(), posto);
        TRisposte r;
        w->ChiudiTutte();
    }

    void listaDichiarazioni()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        Frame(d, 1)->nome = u"/dati/B&C.DTP"_s;
        emit Frame(d, 1)->NomeFileCambiato(u"/dati/B&C.DTP"_s);
        d->setCurrentIndex(0);
        // Fills the menu by hand, as no one opens it here; the actions are read straight after.
        d->RiempiLista();
        const auto voci = w->ListAttesta()->actions();
        QCOMPARE(voci.size(), 2);
        QCOMPARE(voci[0]->text(), u"Senza Nome"_s);
        // In an action's text a single "&" marks the shortcut letter, so the one in the file name
        // has to be doubled to be shown.
        QCOMPARE(voci[1]->text(), u"B&&C.DTP"_s);
        QVERIFY(voci[0]->isChecked() && !voci[1]->isChecked());
        voci[1]->trigger();
        QCOMPARE(d->currentIndex(), 1);
        QCOMPARE(w->ListAttesta()->objectName(), u"ListAttesta"_s);
        QCOMPARE(d->PulsanteLista()->toolTip(), u"Lista dichiarazioni"_s);
        QCOMPARE(d->PulsanteInserisci()->toolTip(), u"Nuova dichiarazione"_s);
        QCOMPARE(d->PulsanteChiudiTutte()->toolTip(), u"Chiudi dichiarazioni"_s);
        QCOMPARE(d->tabBar()->tabButton(0, QTabBar::RightSide)->toolTip(), u"Chiudi"_s);
        w->ChiudiTutte();
    }

    void chiudiDichiarazioni()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        Frame(d, 1)->modificato = true;
        TRisposte r;
        r.risposte << TRisposta::No;
        d->PulsanteChiudiTutte()->click();
        QCOMPARE(d->count(), 0);
        // Closing all the tabs is not an exit: only the modified document asks, and the exit
        // question does not appear.
        QCOMPARE(r.domande, QStringList{DomandaSalva + u"|Si"_s});
    }

    void paginaSenzaFrame()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        d->addTab(new QWidget, u"vuota"_s);
        // A page without a frame and an index past the end both give null, so callers can use one
        // check for the two cases.
        QVERIFY(!TFMainAttesta::FindFrame(d, 1));
        QVERIFY(!TFMainAttesta::FindFrame(d, 7));
        TRisposte r;
        // With no frame there is nothing to save, so the page closes without a question.
        QVERIFY(w->DichiarazioniClosePage(1));
        QCOMPARE(d->count(), 1);
        QVERIFY(r.domande.isEmpty());
        w->ChiudiTutte();
    }

    void schedaSganciata()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        Frame(d, 1)->nome = u"/dati/Sganciata.DTP"_s;
        emit Frame(d, 1)->NomeFileCambiato(u"/dati/Sganciata.DTP"_s);
        TFrameProva* f = Frame(d, 1);
        const int n = f->numero;
        f->modificato = true;
        TFinestraFlottante* fl = w->DichiarazioniTabUnDock(d->widget(1));
        QVERIFY(fl);
        QCOMPARE(d->count(), 1);
        QCOMPARE(fl->windowTitle(), u"Sganciata.DTP"_s);
        // Undocking moves the frame with its unsaved changes; it does not build a new one.
        QCOMPARE(TFMainAttesta::FindFrame(fl->Pager(), 0), f);
        // Turns null by itself when the floating window is deleted, which makes the deletion
        // observable without touching a dead pointer.
        QPointer<TFinestraFlottante> guardia(fl);
        {
            TRisposte r;
            r.risposte << TRisposta::Si;
            f->erroreSalvataggio = u"Errore"_s;
            QVERIFY(!fl->close()); // a failed save keeps it open
            f->erroreSalvataggio.clear();
            r.risposte << TRisposta::Si;
            QVERIFY(fl->close());
            QCOMPARE(r.domande, (QStringList{DomandaSalva + u"|Si"_s, DomandaSalva + u"|Si"_s}));
        }
        // The window may be deleted after close has returned, from the event loop, so this waits
        // for it.
        QTRY_VERIFY(!guardia);
        QCOMPARE(ConRegistro(u"MyDestroy %1"_s.arg(n)), 1);
        w->ChiudiTutte();
    }

    void uscitaChiudeAncheLeSchedeSganciate()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        // Just an edit in progress: the save question below shows that the exit posts floating
        // documents as well as docked ones.
        Frame(d, 1)->modificaInSospeso = true;
        QPointer<TFinestraFlottante> fl = w->DichiarazioniTabUnDock(d->widget(1));
        TRisposte r;
        r.risposte << TRisposta::Si << TRisposta::No;
        QVERIFY(w->close());
        QCOMPARE(r.domande, (QStringList{DomandaUscita + u"|No"_s, DomandaSalva + u"|Si"_s}));
        QTRY_VERIFY(!fl);
    }

    void sgancioTrascinando()
    {
        auto w = NuovaFinestra();
        TDichiarazioni* d = w->Dichiarazioni();
        w->DichiarazioniInsertPage();
        // The tab rectangles and mouse positions are used only once the window is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTabBar* barra = d->tabBar();
        const QPoint inizio = barra->tabRect(1).center();
        QTest::mousePress(barra, Qt::LeftButton, {}, inizio);
        // Built by hand to say that no button changed while the left one is held, which makes it a
        // drag. The target lies 200 pixels below the tab, well off the bar.
        QMouseEvent sposta(QEvent::MouseMove, inizio + QPoint(0, 200),
                           barra->mapToGlobal(inizio + QPoint(0, 200)), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(barra, &sposta);
        QTRY_COMPARE(w->FinestreFlottanti().size(), 1);
        QCOMPARE(d->count(), 1);
        TRisposte r;
        r.risposte << TRisposta::Si;
        QVERIFY(w->close());
    }

    void primoPiano()
    {
        auto w = NuovaFinestra();
        w->showMinimized();
        QSignalSpy spia(w.get(), &TFMainAttesta::PortataInPrimoPiano);
        QVERIFY(FinestraVisibile(w->Handle())); // minimised is visible
        // Reaches the window through its handle alone. A minimised window must be restored and the
        // signal sent once.
        QVERIFY(PortaInPrimoPiano(w->Handle()));
        QCOMPARE(spia.size(), 1);
        QVERIFY(!w->isMinimized());
        w->hide();
        QVERIFY(!FinestraVisibile(w->Handle()));
        // A hidden window does not count as visible, yet its handle still works and brings it
        // back.
        QVERIFY(PortaInPrimoPiano(w->Handle()));
        QVERIFY(w->isVisible());
        w->ChiudiTutte();
    }

    void erroreNonGestitoNelCicloDegliEventi()
    {
        // An error escaping an event handler ends that operation only.
        TRisposte r;
        auto w = NuovaFinestra();
        // Thrown from a timer so that it leaves through the event loop and not through this
        // function; the text must arrive at the error handler.
        QTimer::singleShot(0, w.get(), [] { throw EErrore(u"Qualcosa è andato storto"_s); });
        QTRY_COMPARE(r.errori, QStringList{u"Qualcosa è andato storto"_s});
        QVERIFY(w->isVisible());
        w->ChiudiTutte();
    }
};

// Written out because QTEST_MAIN would create a plain QApplication, which does not catch
// exceptions thrown by event handlers. The test above needs TApplicazione in place.
int main(int argc, char** argv)
{
    TApplicazione app(argc, argv);
    TestMainAttesta t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_UMainAttesta.moc"
