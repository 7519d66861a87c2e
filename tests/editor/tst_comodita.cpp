// Everyday comfort of the document frame: pages that say why they are
// locked, deletions that can be undone, the state the tab shows, the client
// carried from the cover into a new declaration, the materials grid.
#include "UProvaFrame.h"
#include "docfile/TDocumento.h"
#include "editor/TDBCardView.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBGrid.h"
#include "editor/TNavigatore.h"
#include "editor/TPager.h"
#include "editor/UPaginaCertificato.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "app/UPreferenze.h"
#include "platform/TFileIni.h"

#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList Colonna(TTabella& t, const QString& campo)
{
    QStringList valori;
    const int qui = t.RecNo();
    for (int i = 0; i < t.RecordCount(); ++i) {
        t.MoveTo(i);
        valori << t.FieldByName(campo).AsString();
    }
    if (qui >= 0)
        t.MoveTo(qui);
    return valori;
}

} // namespace

class TestComodita : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;

private slots:
    void init() { reg = std::make_unique<TRegistroMessaggi>(); }
    void cleanup() { reg.reset(); }

    void pagineBloccateSiSpiegano()
    {
        QMainWindow finestra;
        TProvaFrame p;
        p.pagina->setParent(&finestra);
        finestra.setCentralWidget(p.pagina.get());
        finestra.show();
        TFrameAttesta* f = p.f;
        QTabBar* barra = f->AdvOfficePager1->tabBar();
        const QString suggerimento = u"Spunta «Dichiarazione di conformità» nel Frontespizio per compilare questa pagina"_s;
        QCOMPARE(barra->tabToolTip(TFrameAttesta::PaginaConformita), suggerimento);
        QVERIFY(barra->tabToolTip(TFrameAttesta::PaginaRelazioni).startsWith(u"Spunta «Relazione tecnica»"_s));
        QCOMPARE(barra->tabTextColor(TFrameAttesta::PaginaConformita),
                 f->palette().color(QPalette::Disabled, QPalette::WindowText));
        QVERIFY(barra->tabToolTip(TFrameAttesta::PaginaMateriali).isEmpty());

        // A click on the locked page stays on the cover and says why.
        barra->setCurrentIndex(TFrameAttesta::PaginaConformita);
        QCOMPARE(f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaFrontespizio));
        QCOMPARE(f->UltimoSuggerimento(), suggerimento);
        QCOMPARE(finestra.statusBar()->currentMessage(), suggerimento);

        // Ticked, it opens like any other.
        f->PageFrontespizio->ui.cbDichiarazioneDiConformita->click();
        QVERIFY(barra->tabToolTip(TFrameAttesta::PaginaConformita).isEmpty());
        QVERIFY(!barra->tabTextColor(TFrameAttesta::PaginaConformita).isValid());
        barra->setCurrentIndex(TFrameAttesta::PaginaConformita);
        QCOMPARE(f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaConformita));
        p.pagina.release(); // the window owns it now
        f->MyDestroy();
    }

    // A row of the materials grid and a switchboard card come back with
    // their values and in their place, until the next deletion or a save.
    void annullaEliminazione_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("campo");
        QTest::newRow("materiali") << u"TArticoliNota"_s << u"Descrizione"_s;
        QTest::newRow("quadri") << u"TQuadri"_s << u"NumeroIdentificazione"_s;
    }
    void annullaEliminazione()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, campo);
        TProvaFrame p;
        TFrameAttesta* f = p.f;
        const bool materiali = tabella == u"TArticoliNota";
        TTabella& t = materiali ? p.d().TArticoliNota : p.d().TQuadri;
        TNavigatore* nav = materiali ? f->PageTipologieDeiMateriali->GrigliaArticoli->Navigatore()
                                     : f->PageCertificato->Schede->Navigatore();
        for (const QString& v : {u"uno"_s, u"due"_s, u"tre"_s}) {
            t.Append();
            t.FieldByName(campo).SetAsString(v);
            t.Post();
        }
        QAction* annulla = f->AnnullaEliminazione;
        QVERIFY(!annulla->isEnabled());
        t.MoveTo(1);
        const QVariant id = t.Field(0).Value();
        nav->Esegui(TNavigatore::Cancella);
        QCOMPARE(Colonna(t, campo), (QStringList{u"uno"_s, u"tre"_s}));
        QVERIFY(annulla->isEnabled());
        annulla->trigger();
        QCOMPARE(Colonna(t, campo), (QStringList{u"uno"_s, u"due"_s, u"tre"_s}));
        QCOMPARE(t.FieldByName(campo).AsString(), u"due"_s); // the cursor on it
        QCOMPARE(t.Field(0).Value(), id);
        QVERIFY(!annulla->isEnabled());
        QVERIFY(f->Modificato());

        // Only the newest deletion comes back.
        t.MoveTo(0);
        nav->Esegui(TNavigatore::Cancella);
        t.MoveTo(0);
        nav->Esegui(TNavigatore::Cancella);
        annulla->trigger();
        QCOMPARE(Colonna(t, campo), (QStringList{u"due"_s, u"tre"_s}));
        QVERIFY(!annulla->isEnabled());

        // A save ends the chance.
        nav->Esegui(TNavigatore::Cancella);
        QVERIFY(annulla->isEnabled());
        f->Salva(QDir::temp().filePath(u"comodita.DTP"_s), true);
        QVERIFY(!annulla->isEnabled());
        annulla->trigger();
        QCOMPARE(t.RecordCount(), 1);
        QVERIFY(reg->errori.isEmpty());
    }

    // Nothing typed: no changes to tell, no question on exit; one value
    // written, and the document is the user's.
    void statoDelDocumento()
    {
        TProvaFrame p;
        QVERIFY(p.f->Intatto());
        QVERIFY(!p.f->Modificato());
        QSignalSpy stato(p.f, &TFrameDocumento::ModificatoCambiato);
        p.f->PageFrontespizio->ui.edCommittente->setFocus();
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        QVERIFY(!p.f->Intatto());
        QVERIFY(p.f->Modificato());
        QCOMPARE(stato.size(), 1);
        QCOMPARE(stato.first().first().toBool(), true);
        const QString file = QDir::temp().filePath(u"stato.DTP"_s);
        p.f->Salva(file, true);
        QCOMPARE(stato.last().first().toBool(), false);
        QVERIFY(!p.f->Intatto()); // it has a name now
    }

    // A new declaration starts with the client of the cover; stored ones
    // keep what they hold.
    void clienteDalFrontespizio()
    {
        TProvaFrame p;
        TTabella& fr = p.d().TFrontespizio;
        if (fr.State() != TStato::Insert && fr.State() != TStato::Edit)
            fr.Edit();
        fr.FieldByName(u"Committente"_s).SetAsString(u"Mario Rossi"_s);
        fr.FieldByName(u"Indirizzo"_s).SetAsString(u"Via Roma 3"_s);
        fr.FieldByName(u"Citta"_s).SetAsString(u"Udine"_s);
        p.f->PageFrontespizio->ui.cbDichiarazioneDiConformita->click();
        TTabella& a = p.d().TAttesta;
        QCOMPARE(a.FieldByName(u"Committente"_s).AsString(), u"Mario Rossi"_s);
        QCOMPARE(a.FieldByName(u"Proprietario"_s).AsString(), u"Mario Rossi"_s);
        QCOMPARE(a.FieldByName(u"Indirizzo"_s).AsString(), u"Via Roma 3"_s);
        QCOMPARE(a.FieldByName(u"Comune"_s).AsString(), u"Udine"_s);
        // What the user changes in the declaration is saved and read back
        // as typed, even where the cover says otherwise.
        a.FieldByName(u"Proprietario"_s).SetAsString(u"Condominio Aurora"_s);
        a.FieldByName(u"Comune"_s).Clear();
        const QString file = QDir::temp().filePath(u"cliente.DTP"_s);
        p.f->PostaModifichePendenti();
        p.f->Salva(file, true);
        TProvaFrame q;
        QVERIFY(q.f->Apri(file));
        QCOMPARE(q.d().TAttesta.FieldByName(u"Proprietario"_s).AsString(), u"Condominio Aurora"_s);
        QVERIFY(q.d().TAttesta.FieldByName(u"Comune"_s).IsNull());
    }

    // The folder last chosen in a dialog is proposed again in a new tab, and
    // after a restart (it is kept per user).
    void cartellaRicordata()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"ricordata.DTP"_s);
        {
            TProvaFrame p;
            p.f->SetSceltaFile([&](const TImpostazioniDialogo&, QWidget*) { return file; });
            QVERIFY(p.f->FileSalvaExecute());
        }
        TProvaFrame q;
        TImpostazioniDialogo visto;
        q.f->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
            visto = d;
            return QString();
        });
        q.f->FileSalvaExecute();
        QCOMPARE(visto.Cartella, dir.path());
        QVERIFY(TFileIni(FilePreferenze()).LeggiStringa(u"Cartelle"_s, u"Salva"_s, {}) == dir.path());
    }

    // The grid takes the page's height, Tab walks its cells, and columns
    // widen to what a list loaded into the empty grid holds.
    void grigliaMateriali()
    {
        TProvaFrame p;
        p.pagina->resize(1045, 540);
        p.pagina->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.pagina.get()));
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaMateriali);
        TDBGrid* g = p.f->PageTipologieDeiMateriali->GrigliaArticoli;
        TTabella& t = p.d().TArticoliNota;
        t.DisableControls(); // as a document open does
        t.Append();
        const QString lunga = u"Interruttore magnetotermico differenziale 4P 40A"_s;
        t.FieldByName(u"Descrizione"_s).SetAsString(lunga);
        t.FieldByName(u"Marca"_s).SetAsString(u"ACME"_s);
        t.Post();
        t.EnableControls();
        QTRY_VERIFY(g->Vista()->columnWidth(0) >= g->Vista()->fontMetrics().horizontalAdvance(lunga));
        QTRY_VERIFY2(g->height() > p.f->height() / 2,
                     qPrintable(u"%1 di %2"_s.arg(g->height()).arg(p.f->height())));
        QTableView* v = g->Vista();
        v->setFocus();
        v->setCurrentIndex(v->model()->index(0, 0));
        QTest::keyClick(v, Qt::Key_Tab);
        QCOMPARE(v->currentIndex().column(), 1);
    }
};

QTEST_MAIN(TestComodita)
#include "tst_comodita.moc"
