// One tab per file: a file that a tab (docked or floating) already shows is
// brought to the front, whatever route and whatever path name it, never
// opened a second time. Two tabs on one file overwrite each other's work.
#include "TFrameProva.h"
#include "UProcessoProva.h"
#include "app/TDichiarazioni.h"
#include "app/TDocumentiRecenti.h"
#include "app/TFinestraFlottante.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "app/UPaginaIniziale.h"
#include "editor/UFrameAttesta.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Messages and questions answered here (questions with their default).
struct TRegistro
{
    QStringList messaggi;
    TRegistro()
    {
        ImpostaRisponditore({[this](const QString& t) { messaggi << t; },
                             [](const QString&, TRisposta predefinita) { return predefinita; },
                             [this](const QString& t) { messaggi << t; }});
    }
    ~TRegistro() { ImpostaRisponditore({}); }
};

// Started with no document, then "Nuova dichiarazione": one untouched tab.
std::unique_ptr<TFMainAttesta> FinestraProva()
{
    auto w = std::make_unique<TFMainAttesta>([](QWidget* p) -> TFrameDocumento* { return new TFrameProva(p); });
    w->show();
    w->DichiarazioniInsertPage();
    return w;
}

int Aperture()
{
    int n = 0;
    for (const QString& r : TFrameProva::Registro())
        n += r.startsWith(u"Apri "_s) || r.startsWith(u"Ripristina "_s);
    return n;
}

// A file and other names of it: a relative path, a symbolic link, a hard
// link, the file through a linked folder.
struct TNomi
{
    QTemporaryDir dir;
    QString file, simbolico, fisso, cartella;
    TNomi()
    {
        QDir(dir.path()).mkdir(u"pratiche"_s);
        file = dir.filePath(u"pratiche/Pratica1.DTP"_s);
        QFile::copy(qEnvironmentVariable("ATTESTA_PROGRAM_DIR") + u"/esempi/Esempio.DTP"_s, file);
        simbolico = dir.filePath(u"Scorciatoia.DTP"_s);
        QFile::link(file, simbolico);
        fisso = dir.filePath(u"Fisso.DTP"_s);
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(fisso).constData());
        QFile::link(dir.filePath(u"pratiche"_s), dir.filePath(u"collegata"_s));
        cartella = dir.filePath(u"collegata/Pratica1.DTP"_s);
    }
};

} // namespace

class TestUnaScheda : public QObject
{
    Q_OBJECT
private slots:
    void init() { TFrameProva::Registro().clear(); }

    void unaSchedaPerFile_data()
    {
        QTest::addColumn<QString>("via");
        for (const char* via : {"assoluto", "relativo", "collegamento simbolico", "collegamento fisso",
                                "cartella collegata", "menu Apri", "recenti del menu", "recenti della pagina iniziale",
                                "scheda sganciata"})
            QTest::newRow(via) << QString::fromLatin1(via);
    }
    void unaSchedaPerFile()
    {
        QFETCH(QString, via);
        TNomi n;
        auto w = FinestraProva();
        TDichiarazioni* d = w->Dichiarazioni();
        QVERIFY(w->ApriDocumento(n.file));
        QCOMPARE(d->count(), 2);
        QWidget* pagina = d->widget(1);
        TFrameDocumento* frame = TFMainAttesta::FindFrame(d, 1);
        w->DichiarazioniInsertPage(); // another tab in front
        QCOMPARE(d->currentIndex(), 2);
        TFinestraFlottante* flottante = nullptr;
        if (via == u"scheda sganciata"_s)
            flottante = w->DichiarazioniTabUnDock(pagina);
        const int schede = d->count();
        QCOMPARE(Aperture(), 1);

        const QString cartellaDiPrima = QDir::currentPath();
        bool aperto = false;
        if (via == u"assoluto"_s || via == u"scheda sganciata"_s) {
            aperto = w->ApriDocumento(n.file);
        } else if (via == u"relativo"_s) {
            QDir::setCurrent(n.dir.filePath(u"pratiche"_s));
            aperto = w->ApriDocumento(u"./../pratiche/Pratica1.DTP"_s);
        } else if (via == u"collegamento simbolico"_s) {
            aperto = w->ApriDocumento(n.simbolico);
        } else if (via == u"collegamento fisso"_s) {
            aperto = w->ApriDocumento(n.fisso);
        } else if (via == u"cartella collegata"_s) {
            aperto = w->ApriDocumento(n.cartella);
        } else if (via == u"menu Apri"_s) {
            w->ScegliDocumento = [&](QWidget*) { return n.simbolico; };
            w->AzioneMenu(u"MenuApri"_s)->trigger();
            aperto = true;
        } else if (via == u"recenti del menu"_s) {
            w->Recenti().Aggiungi(n.simbolico);
            auto* menu = w->menuBar()->findChild<QMenu*>(u"MenuRecenti"_s);
            emit menu->aboutToShow();
            QAction* voce = nullptr;
            for (QAction* a : menu->actions())
                if (a->toolTip() == n.simbolico)
                    voce = a;
            QVERIFY(voce);
            voce->trigger();
            aperto = true;
        } else if (via == u"recenti della pagina iniziale"_s) {
            w->Recenti().Aggiungi(n.cartella);
            w->PaginaIniziale()->Aggiorna();
            QCOMPARE(w->PaginaIniziale()->Mostrati().first(), n.cartella);
            w->PaginaIniziale()->ApriRecente(0);
            aperto = true;
        }
        QDir::setCurrent(cartellaDiPrima);
        QVERIFY(aperto);
        QCOMPARE(Aperture(), 1);
        QCOMPARE(d->count(), schede);
        if (flottante) {
            QCOMPARE(TFMainAttesta::FindFrame(flottante->Pager(), 0), frame);
            QCOMPARE(w->FinestreFlottanti().size(), 1);
            QCOMPARE(d->currentIndex(), schede - 1); // the main window's tabs untouched
        } else {
            QCOMPARE(d->currentWidget(), pagina);
        }
        QCOMPARE(w->FrameDelFile(n.simbolico), frame);
        QCOMPARE(w->FrameDelFile(n.file, frame), nullptr);
        w->ChiudiTutte();
    }

    // The same file named three ways at the first start: one tab.
    void rigaDiComando()
    {
        TNomi n;
        TFMainAttesta w([](QWidget* p) -> TFrameDocumento* { return new TFrameProva(p); });
        w.DocumentiIniziali = {n.file, n.simbolico, n.fisso};
        w.show();
        QCOMPARE(w.Dichiarazioni()->count(), 1);
        QCOMPARE(Aperture(), 1);
        QCOMPARE(w.FrameAttivo()->NomeFile(), n.file);
        w.ChiudiTutte();
    }

    // A file that is gone still names the tab that showed it; another file
    // of the same name elsewhere does not.
    void fileTolto()
    {
        TNomi n;
        auto w = FinestraProva();
        QVERIFY(w->ApriDocumento(n.file));
        TFrameDocumento* frame = w->FrameAttivo();
        QVERIFY(QFile::remove(n.file));
        QCOMPARE(w->FrameDelFile(n.file), frame);
        QCOMPARE(w->FrameDelFile(n.simbolico), nullptr); // a dangling link names nothing
        QCOMPARE(w->FrameDelFile(n.fisso), nullptr);     // the other name of the old file
        QCOMPARE(w->FrameDelFile(n.dir.filePath(u"altra/Pratica1.DTP"_s)), nullptr);
        w->ChiudiTutte();
    }

    // The recovery copy of a file a tab shows goes into that tab when it has
    // nothing of its own; with unsaved changes there, the copy waits.
    void ripristino()
    {
        TNomi n;
        const QString copia = n.dir.filePath(u"1.DTP"_s);
        QVERIFY(QFile::copy(n.file, copia));
        auto w = FinestraProva();
        TDichiarazioni* d = w->Dichiarazioni();
        QVERIFY(w->ApriDocumento(n.file));
        auto* frame = qobject_cast<TFrameProva*>(w->FrameAttivo());
        w->DichiarazioniInsertPage();
        const int schede = d->count();
        TRegistro reg;
        QCOMPARE(w->ApriRipristino(copia, n.simbolico), frame);
        QCOMPARE(d->count(), schede);
        QCOMPARE(TFrameProva::Registro().last(), u"Ripristina %1 %2"_s.arg(frame->numero).arg(n.simbolico));
        QVERIFY(frame->Modificato());
        QCOMPARE(w->ApriRipristino(copia, n.file), nullptr);
        QCOMPARE(d->count(), schede);
        QCOMPARE(reg.messaggi.size(), 1);
        QVERIFY(reg.messaggi.first().contains(u"già aperto con modifiche non salvate"_s));
        frame->modificato = false;
        w->ChiudiTutte();
    }

    // The frame's own routes: Ctrl+A ("&Apri..." of the tab) and "Salva come".
    void frameDelDocumento()
    {
        TNomi n;
        QString scelto;
        auto w = std::make_unique<TFMainAttesta>([&scelto](QWidget* pagina) -> TFrameDocumento* {
            auto* f = new TFrameAttesta(pagina);
            f->SetSceltaFile([&scelto](const TImpostazioniDialogo&, QWidget*) { return scelto; });
            return f;
        });
        w->show();
        w->DichiarazioniInsertPage(); // "Nuova dichiarazione" on the start page
        TDichiarazioni* d = w->Dichiarazioni();
        TRegistro reg;
        QVERIFY(w->ApriDocumento(n.file));
        QCOMPARE(d->count(), 1); // the untouched new tab took it
        QWidget* pagina = d->widget(0);
        const QByteArray contenuto = [&] {
            QFile f(n.file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        w->DichiarazioniInsertPage();
        auto* nuovo = qobject_cast<TFrameAttesta*>(w->FrameAttivo());
        QVERIFY(nuovo);

        scelto = n.simbolico;
        nuovo->FileApri->trigger();
        QCOMPARE(d->count(), 2);
        QCOMPARE(d->currentWidget(), pagina);
        QCOMPARE(nuovo->NomeFile(), u"Senza Nome"_s); // its own tab left as it was

        scelto = n.fisso;
        QVERIFY(!nuovo->FileSalvaComeExecute());
        QCOMPARE(reg.messaggi, QStringList{u"Il file \"%1\" è aperto in un'altra scheda: sceglierne un altro o chiudere "
                                           u"prima quella scheda."_s.arg(n.fisso)});
        QFile f(n.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contenuto);
        QCOMPARE(nuovo->NomeFile(), u"Senza Nome"_s);
        ImpostaRisponditore({[](const QString&) {}, [](const QString&, TRisposta) { return TRisposta::No; },
                             [](const QString&) {}});
        w->ChiudiTutte();
    }

    // Another start hands the file over by other names (relative to its own
    // folder, through a link): the running program keeps its one tab.
    void consegnaDaUnSecondoAvvio()
    {
        TNomi n;
        TProcessoProva primo(QStringLiteral(AVVIO_EDITOR), {n.file, n.simbolico});
        QVERIFY(primo.Attendi(u"mostrata"_s).contains(u"schede=1"_s));
        QProcess secondo;
        secondo.setWorkingDirectory(n.dir.filePath(u"pratiche"_s));
        secondo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        secondo.start(QStringLiteral(AVVIO_EDITOR), {u"Pratica1.DTP"_s, n.simbolico, n.fisso});
        QVERIFY(secondo.waitForFinished(30000));
        QCOMPARE(secondo.exitCode(), 0);
        const QString fronte = primo.Attendi(u"primopiano"_s);
        QVERIFY2(fronte.contains(u"schede=1"_s), qPrintable(primo.Righe().join(u'\n')));
        QCOMPARE(primo.Attendi(u"scheda 0"_s), u"scheda 0 modificato=0 sola=0 nome="_s + n.file);
        primo.Comando("esci");
        QCOMPARE(primo.Fine(), 0);
    }
};

QTEST_MAIN(TestUnaScheda)
#include "tst_UnaScheda.moc"
