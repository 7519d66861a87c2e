// "Apri..." on a file that is no document: one error box that names the file
// and says why, once the progress window is gone; the tab keeps the
// document it showed.
#include "../docfile/UAperturaFallita.h"
#include "UProvaFrame.h"
#include "app/TDichiarazioni.h"
#include "app/UMainAttesta.h"
#include "app/UProgressBar.h"
#include "editor/UPaginaFrontespizio.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool ProgressoVisibile()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFProgress*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestAperturaFallita : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void apri_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("messaggio");
        for (const TCasoApertura& c : CasiAperturaFallita(m_dir.path()))
            QTest::newRow(c.nome) << c.percorso << c.messaggio;
    }
    void apri()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, messaggio);
        TProvaFrame p;
        p.pagina->show();
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return percorso; });

        QStringList messaggi, errori, domande;
        bool progressoSotto = false;
        TRisponditore r;
        r.messaggio = [&](const QString& t) { messaggi << t; };
        r.errore = [&](const QString& t) {
            errori << t;
            progressoSotto = progressoSotto || ProgressoVisibile();
        };
        r.domanda = [&](const QString& t, TRisposta) {
            domande << t;
            return TRisposta::No; // the typed document is not saved first
        };
        ImpostaRisponditore(r);
        bool aperto = true;
        {
            TSenzaLetturaDiRoot senza;
            aperto = p.f->FileApriExecute();
        }
        ImpostaRisponditore({});

        QVERIFY(!aperto);
        QCOMPARE(domande, QStringList{u"Documento modificato. Vuoi salvare le variazioni?"_s});
        QCOMPARE(errori, QStringList{messaggio});
        QVERIFY(messaggi.isEmpty());
        QVERIFY(!progressoSotto);
        QVERIFY(!ProgressoVisibile());
        // The document typed in stays, with its changes.
        QCOMPARE(p.f->NomeFile(), u"Senza Nome"_s);
        QCOMPARE(p.f->PageFrontespizio->ui.edCommittente->text(), u"Rossi"_s);
        QVERIFY(p.f->Modificato());
    }

    // The same from the window (a recent document, a second start): the
    // message comes over the document the user was on, and no tab is left.
    void apriDallaFinestra_data() { apri_data(); }
    void apriDallaFinestra()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, messaggio);
        TFMainAttesta w([](QWidget* pagina) -> TFrameDocumento* { return new TFrameAttesta(pagina); });
        w.show();
        w.DichiarazioniInsertPage(); // "Nuova dichiarazione" on the start page
        QTabWidget* schede = w.Dichiarazioni();
        auto* mio = qobject_cast<TFrameAttesta*>(TFMainAttesta::FindFrame(schede, 0));
        QTest::keyClicks(mio->PageFrontespizio->ui.edCommittente, u"Rossi"_s);

        QStringList errori;
        int visibili = -1;
        bool davanti = false;
        TRisponditore r;
        r.errore = [&](const QString& t) {
            errori << t;
            visibili = schede->count();
            davanti = schede->currentWidget() == mio->parentWidget();
        };
        r.domanda = [](const QString&, TRisposta) { return TRisposta::No; };
        ImpostaRisponditore(r);
        bool aperto = true;
        {
            TSenzaLetturaDiRoot senza;
            aperto = w.ApriDocumento(percorso);
        }
        QVERIFY(!aperto);
        QCOMPARE(errori, QStringList{messaggio});
        QCOMPARE(visibili, 1);
        QVERIFY(davanti);
        QCOMPARE(schede->count(), 1);
        QCOMPARE(schede->currentWidget(), mio->parentWidget());
        w.ChiudiTutte();
        ImpostaRisponditore({});
    }
};

QTEST_MAIN(TestAperturaFallita)
#include "tst_aperturafallita.moc"
