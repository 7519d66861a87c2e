// The "*" of the tab and of the window title, in the main window with real
// document frames: after every kind of change of a saved document it shows
// at once, before any event is processed.
#include "../model/UTestoRisposta.h"
#include "../wizard/UModale.h"
#include "UProvaFrame.h"
#include "app/TDichiarazioni.h"
#include "app/UMainAttesta.h"
#include "docfile/TDocumento.h"
#include "editor/TDBCheckBox.h"
#include "editor/UAnteprimaMateriali.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"
#include "model/UImportaOspite.h"
#include "platform/TMessaggioFinestra.h"
#include "platform/UFinestre.h"
#include "wizard/UWizardNorme.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using TCambia = std::function<void(TFrameAttesta*)>;
Q_DECLARE_METATYPE(TCambia)

namespace {

// One kind of building with one standard, for the wizard.
void CatalogoNorme(TDati& d)
{
    TTabella& n = d.Norme;
    n.Close();
    n.ClearFields();
    for (int c = 0; c < 4; ++c)
        n.AddField(QString(QChar(u'A' + c)), TTipoCampo::String, 255);
    n.Open();
    n.Append();
    const QStringList riga = {u"Impianto BT"_s, u"CIVILE"_s, u"Appartamento"_s, u"CEI 64-8"_s};
    for (int i = 0; i < riga.size(); ++i)
        n.Field(i).SetAsString(riga[i]);
    n.Post();
}

void ImportaLista(TFrameAttesta* f)
{
    const QString lista = QFINDTESTDATA("../model/data/materiali/Grossista-1252.csv");
    f->SetSceltaFile([lista](const TImpostazioniDialogo&, QWidget*) { return lista; });
    TModale m([](QDialog* d) { d->accept(); });
    f->ImportaMaterialiExecute();
    QVERIFY(m.aperta);
}

} // namespace

class TestStatoModifica : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        TRisponditore r;
        r.messaggio = [](const QString& t) { QFAIL(qPrintable(t)); };
        r.errore = [](const QString& t) { QFAIL(qPrintable(t)); };
        r.domanda = [](const QString&, TRisposta) { return TRisposta::Si; };
        ImpostaRisponditore(r);
    }
    void cleanup() { ImpostaRisponditore({}); }

    void asterisco_data()
    {
        QTest::addColumn<TCambia>("prepara"); // before the document is saved
        QTest::addColumn<TCambia>("cambia");
        const TCambia niente = [](TFrameAttesta*) {};
        QTest::newRow("scrittura") << niente << TCambia([](TFrameAttesta* f) {
            QTest::keyClicks(f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        });
        // The host's reply to "Recupera da Quarvo" on the cover: the cover
        // record stays in edit, unposted.
        QTest::newRow("Recupera da Quarvo") << niente << TCambia([](TFrameAttesta* f) {
            TMessaggioFinestra m;
            m.Messaggio = WM_COPYDATA;
            m.LParam = quint64(TTipoOspite::Frontespizio);
            m.Dati = TestoRisposta({u"Riferimento"_s, u"Committente"_s},
                                   {{u"P 12/2026"_s, u"Condominio Aurora"_s}});
            f->WMCopyData(m);
            QCOMPARE(f->PageFrontespizio->ui.edCommittente->text(), u"Condominio Aurora"_s);
        });
        QTest::newRow("wizard delle norme") << TCambia([](TFrameAttesta* f) {
            CatalogoNorme(*f->Dati());
            f->CaselleAllegati().at(0)->click();
            f->PageDichiarazioneDiConformita->ui.cbCivile->click();
        }) << TCambia([](TFrameAttesta* f) {
            TModale m([](QDialog* d) {
                auto* w = qobject_cast<TFWizardNorme*>(d);
                for (const char* griglia : {"DBGrid1", "DBGrid2"}) {
                    auto* g = w->findChild<QTableView*>(QString::fromLatin1(griglia));
                    g->setCurrentIndex(g->model()->index(0, 0));
                    w->findChild<QPushButton*>(griglia == QByteArray("DBGrid1") ? u"bAvanti"_s : u"bFine"_s)
                        ->click();
                }
            });
            f->PageDichiarazioneDiConformita->ui.AdvToolButton1->click();
            QVERIFY(m.aperta);
            QVERIFY(f->Dati()->TAttesta.FieldByName(u"DescrNorme"_s).AsString().contains(u"CEI 64-8"_s));
        });
        QTest::newRow("lista di materiali") << niente << TCambia(ImportaLista);
        // A save keeps the undo of an import: Ctrl+Z then changes the saved
        // document.
        QTest::newRow("annulla importazione") << TCambia(ImportaLista) << TCambia([](TFrameAttesta* f) {
            QVERIFY(f->AnnullaEliminazione->isEnabled());
            f->AnnullaEliminazione->trigger();
            QCOMPARE(f->Dati()->TArticoliNota.RecordCount(), 0);
        });
        // The recovery copy of the saved file takes its place: the tab shows
        // it as changes not yet saved.
        QTest::newRow("ripristino") << niente << TCambia([](TFrameAttesta* f) {
            const QString copia = f->NomeFile() + u".ripristino"_s;
            QFile::remove(copia);
            QVERIFY(QFile::copy(f->NomeFile(), copia));
            QVERIFY(f->ApriRipristino(copia, f->NomeFile()));
        });
    }
    void asterisco()
    {
        QFETCH(TCambia, prepara);
        QFETCH(TCambia, cambia);
        TFMainAttesta w([](QWidget* pagina) -> TFrameDocumento* { return new TFrameAttesta(pagina); });
        // The tabs go before the window, as they do when the program exits.
        struct TChiudi
        {
            TFMainAttesta& w;
            ~TChiudi()
            {
                ImpostaRisponditore({{}, [](const QString&, TRisposta) { return TRisposta::No; }, {}});
                w.ChiudiTutte();
            }
        } chiudi{w};
        w.show();
        w.DichiarazioniInsertPage(); // "Nuova dichiarazione" on the start page
        QTabWidget* schede = w.Dichiarazioni();
        QCOMPARE(schede->count(), 1);
        auto* f = qobject_cast<TFrameAttesta*>(TFMainAttesta::FindFrame(schede, 0));
        prepara(f);
        const QString file = m_dir.filePath(u"Rossi.DTP"_s);
        f->Salva(file, true);
        QCOMPARE(schede->tabText(0), u"Rossi.DTP"_s);
        QVERIFY(!w.isWindowModified());

        QSignalSpy spia(f, &TFrameDocumento::ModificatoCambiato);
        cambia(f);
        QVERIFY(f->Modificato());
        QCOMPARE(schede->tabText(0), u"Rossi.DTP*"_s);
        QVERIFY(w.isWindowModified());
        QCOMPARE(spia.count(), 1);
        QCOMPARE(spia.last().first().toBool(), true);

        // Saved again, the "*" goes.
        f->Salva(file, true);
        QCOMPARE(schede->tabText(0), u"Rossi.DTP"_s);
        QVERIFY(!w.isWindowModified());
    }

    // A change given up leaves the document as saved: the "*" goes, and
    // opening a file shows none.
    void modificaAnnullata()
    {
        TProvaFrame p;
        const QString file = m_dir.filePath(u"Bianchi.DTP"_s);
        p.f->Salva(file, true);
        QSignalSpy spia(p.f, &TFrameDocumento::ModificatoCambiato);
        TTabella& a = p.d().TArticoliNota;
        a.Append();
        a.FieldByName(u"Descrizione"_s).SetAsString(u"Cavo"_s);
        QVERIFY(p.f->Modificato());
        QCOMPARE(spia.count(), 1);
        a.Cancel();
        QVERIFY(!p.f->Modificato());
        QTRY_COMPARE(spia.count(), 2);
        QCOMPARE(spia.last().first().toBool(), false);

        TProvaFrame q;
        QSignalSpy apertura(q.f, &TFrameDocumento::ModificatoCambiato);
        QVERIFY(q.f->Apri(file));
        QCoreApplication::processEvents();
        QVERIFY(!q.f->Modificato());
        for (const QList<QVariant>& detto : std::as_const(apertura))
            QVERIFY(!detto.first().toBool());
    }
};

QTEST_MAIN(TestStatoModifica)
#include "tst_statomodifica.moc"
