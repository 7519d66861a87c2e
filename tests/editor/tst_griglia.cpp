// The materials grid used as a spreadsheet, with real key presses through
// the window of a real document frame (the keys go where the focus is, and
// the window's shortcuts see them first, as under a desktop session).
#include "UProvaFrame.h"
#include "app/UPreferenze.h"
#include "editor/TDBComboBox.h"
#include "editor/TDBGrid.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"
#include "editor/TPager.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

struct TGriglia
{
    TProvaFrame p;
    TDBGrid* g = nullptr;
    TVistaGriglia* v = nullptr;
    TTabella* t = nullptr;
    QStringList aperture; // open dialogs the frame asked for

    TGriglia()
    {
        p.f->SetSceltaFile([this](const TImpostazioniDialogo& d, QWidget*) {
            aperture << d.Titolo;
            return QString();
        });
        p.pagina->resize(1045, 540);
        p.pagina->show();
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaMateriali);
        g = p.f->PageTipologieDeiMateriali->GrigliaArticoli;
        v = g->Vista();
        t = &p.d().TArticoliNota;
    }
    bool Pronta()
    {
        if (!QTest::qWaitForWindowActive(p.pagina.get()))
            return false;
        v->setFocus();
        return QTest::qWaitFor([this] { return v->hasFocus(); });
    }
    QWindow* Finestra() const { return p.pagina->windowHandle(); }
    void Tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Finestra(), k, m); }
    void Scrivi(const QString& testo)
    {
        for (QChar c : testo)
            QTest::keyClick(Finestra(), c.toLatin1());
    }
    void Aggiungi() { QTest::mouseClick(g->Navigatore()->Bottone(TNavigatore::Aggiungi), Qt::LeftButton); }
    void Carica(const QStringList& descrizioni)
    {
        // As a document open does: the rows arrive in one go.
        t->DisableControls();
        for (const QString& d : descrizioni) {
            t->Append();
            t->FieldByName(u"Descrizione"_s).SetAsString(d);
            t->Post();
        }
        t->EnableControls();
    }
    QString Cella(int riga, int colonna) const { return v->model()->index(riga, colonna).data().toString(); }
    // The new row can be seen: it lies in the grid's visible area.
    bool Visibile(int riga) const
    {
        return v->viewport()->rect().contains(v->visualRect(v->model()->index(riga, 0)).center());
    }
};

QStringList Campo(TTabella& t, const QString& campo)
{
    QStringList valori;
    for (int i = 0; i < t.RecordCount(); ++i)
        valori << t.ValoreRiga(i, t.FindFieldIndex(campo)).toString();
    return valori;
}

} // namespace

class TestGriglia : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;

private slots:
    void init()
    {
        reg = std::make_unique<TRegistroMessaggi>();
        // The warnings of an editor stored or closed after its view let it go.
        QTest::failOnWarning(QRegularExpression(u"(commitData|closeEditor) called with an editor"_s));
    }
    void cleanup()
    {
        QVERIFY2(reg->errori.isEmpty(), qPrintable(reg->errori.join(u'\n')));
        reg.reset();
    }

    // "+" on an empty grid: the row shows at once with the cursor in its
    // first cell; a whole article is typed with Tab, Enter ends the row.
    void rigaIntera()
    {
        TGriglia g;
        QVERIFY(g.Pronta());
        QCOMPARE(g.v->model()->rowCount(), 0);
        g.Aggiungi();
        QCOMPARE(g.v->model()->rowCount(), 1); // no "<Nessun dato da visualizzare>" over it
        QCOMPARE(g.v->currentIndex(), g.v->model()->index(0, 0));
        QVERIFY(g.v->hasFocus());
        const QStringList valori = {u"Interruttore"_s, u"ACME"_s, u"X100"_s, u"IMQ"_s, u"CE"_s, u"CEI 23-3"_s,
                                    u"fattura 12"_s};
        const int larghezza = g.v->columnWidth(0);
        for (const QString& s : valori) {
            g.Scrivi(s);
            g.Tasto(Qt::Key_Tab);
        }
        // Tab past the last cell started the next row, in its first cell.
        QCOMPARE(g.v->currentIndex(), g.v->model()->index(1, 0));
        QCOMPARE(g.v->model()->rowCount(), 2);
        // Saving meanwhile stores no empty article.
        g.p.f->PostaModifichePendenti();
        QCOMPARE(g.t->RecordCount(), 1);
        g.Tasto(Qt::Key_Escape); // closes the editor Tab opened
        g.Tasto(Qt::Key_Escape); // gives up the empty row
        QCOMPARE(g.v->model()->rowCount(), 1);
        QCOMPARE(g.t->RecordCount(), 1);
        QCOMPARE(g.t->State(), TStato::Browse);
        const QStringList campi = {u"Descrizione"_s, u"Marca"_s, u"Modello"_s, u"Marchio1"_s,
                                   u"Marchio2"_s,    u"Norme"_s, u"Altri"_s};
        for (int i = 0; i < campi.size(); ++i)
            QCOMPARE(g.t->ValoreRiga(0, g.t->FindFieldIndex(campi[i])).toString(), valori[i]);
        QCOMPARE(g.v->columnWidth(0), larghezza); // nothing moved under the user
        QVERIFY(g.aperture.isEmpty());
    }

    // Three rows with Enter, the middle one changed, saved and opened again.
    void righeConInvioSalvateERiaperte()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"griglia.DTP"_s);
        {
            TGriglia g;
            QVERIFY(g.Pronta());
            g.Aggiungi();
            for (const QString& s : {u"uno"_s, u"due"_s, u"tre"_s}) {
                g.Scrivi(s);
                g.Tasto(Qt::Key_Return);
            }
            // Enter on the last row went on to a new one, ready for typing.
            QCOMPARE(g.v->model()->rowCount(), 4);
            QCOMPARE(g.v->currentIndex(), g.v->model()->index(3, 0));
            QVERIFY(g.Visibile(3));
            g.Tasto(Qt::Key_Up);
            g.Tasto(Qt::Key_Up);
            QCOMPARE(g.v->model()->rowCount(), 3); // the empty row left went away
            QCOMPARE(g.v->currentIndex(), g.v->model()->index(1, 0));
            g.Scrivi(u"DUE"_s); // typing over a cell replaces it
            g.Tasto(Qt::Key_Tab);
            g.Scrivi(u"ACME"_s);
            g.Tasto(Qt::Key_Return);
            // Enter goes down to where the run of Tabs began.
            QCOMPARE(g.v->currentIndex(), g.v->model()->index(2, 0));
            QCOMPARE(Campo(*g.t, u"Descrizione"_s), (QStringList{u"uno"_s, u"DUE"_s, u"tre"_s}));
            QCOMPARE(Campo(*g.t, u"Marca"_s), (QStringList{QString(), u"ACME"_s, QString()}));
            g.p.f->Salva(file, true);
        }
        TProvaFrame q;
        QVERIFY(q.f->Apri(file));
        QCOMPARE(Campo(q.d().TArticoliNota, u"Descrizione"_s), (QStringList{u"uno"_s, u"DUE"_s, u"tre"_s}));
        QCOMPARE(Campo(q.d().TArticoliNota, u"Marca"_s), (QStringList{QString(), u"ACME"_s, QString()}));
    }

    // A new row on a full grid comes at the end, in sight, and the others
    // stay as they were.
    void aggiungiAllaFine_data()
    {
        QTest::addColumn<int>("righe");
        QTest::addColumn<bool>("conTasti"); // the down arrow on the last row, or "+"
        QTest::newRow("vuota +") << 0 << false;
        QTest::newRow("piena +") << 40 << false;
        QTest::newRow("piena freccia") << 40 << true;
    }
    void aggiungiAllaFine()
    {
        QFETCH(int, righe);
        QFETCH(bool, conTasti);
        TGriglia g;
        QStringList descrizioni;
        for (int i = 0; i < righe; ++i)
            descrizioni << u"articolo %1"_s.arg(i + 1);
        g.Carica(descrizioni);
        QVERIFY(g.Pronta());
        g.t->MoveTo(0);
        if (conTasti) {
            g.Tasto(Qt::Key_End, Qt::ControlModifier);
            g.Tasto(Qt::Key_Home);
            QCOMPARE(g.v->currentIndex(), g.v->model()->index(righe - 1, 0));
            g.Tasto(Qt::Key_Down);
        } else {
            g.Aggiungi();
        }
        QCOMPARE(g.v->model()->rowCount(), righe + 1);
        QCOMPARE(g.v->currentIndex(), g.v->model()->index(righe, 0));
        QTRY_VERIFY(g.Visibile(righe));
        for (int i = 0; i < righe; ++i)
            QCOMPARE(g.Cella(i, 0), descrizioni[i]);
        g.Scrivi(u"ultimo"_s);
        g.Tasto(Qt::Key_Return);
        QCOMPARE(g.t->RecordCount(), righe + 1);
        QCOMPARE(g.t->ValoreRiga(righe, 0).toString(), u"ultimo"_s);
        QCOMPARE(g.Cella(righe, 0), u"ultimo"_s);
    }

    // Ctrl+A selects and never opens a file: the row, the cell's text while
    // editing, also when the cell is empty.
    void ctrlANellaGriglia()
    {
        TGriglia g;
        g.Carica({u"uno"_s, u"due"_s});
        QVERIFY(g.Pronta());
        g.v->setCurrentIndex(g.v->model()->index(1, 1));
        g.Tasto(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(g.aperture.isEmpty());
        QVERIFY(g.v->selectionModel()->isRowSelected(1, {}));
        for (int colonna : {0, 1}) { // with text, empty
            g.v->setCurrentIndex(g.v->model()->index(1, colonna));
            g.Tasto(Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->deselect();
            g.Tasto(Qt::Key_A, Qt::ControlModifier);
            QVERIFY(g.aperture.isEmpty());
            QCOMPARE(editor->selectedText(), colonna == 0 ? u"due"_s : QString());
            g.Tasto(Qt::Key_Escape);
        }
        QCOMPARE(Campo(*g.t, u"Descrizione"_s), (QStringList{u"uno"_s, u"due"_s}));
    }

    // Columns keep their widths while the user types; the widths the user
    // sets come back in the next document.
    void larghezzeDellUtente()
    {
        {
            TGriglia g;
            QVERIFY(g.Pronta());
            g.Aggiungi();
            const int prima = g.v->columnWidth(1);
            g.Tasto(Qt::Key_Tab);
            g.Scrivi(u"Una marca dal nome molto molto lungo davvero"_s);
            g.Tasto(Qt::Key_Return);
            QCOMPARE(g.v->columnWidth(1), prima);
            g.v->horizontalHeader()->resizeSection(1, 210); // as a drag of the divider does
            QTRY_COMPARE(LarghezzeColonne(u"GrigliaArticoliNota"_s).value(1), 210);
        }
        TGriglia h;
        QCOMPARE(h.v->columnWidth(1), 210);
        h.Carica({u"Interruttore magnetotermico differenziale 4P 40A di prova lunga"_s});
        QTest::qWait(50);
        QCOMPARE(h.v->columnWidth(1), 210); // not fitted over the user's choice
    }

    // The wheel over a drop-down that has the focus scrolls the page; the
    // chosen value stays.
    void rotellaSullaTendina()
    {
        TGriglia g;
        QVERIFY(QTest::qWaitForWindowActive(g.p.pagina.get()));
        g.p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaFrontespizio);
        auto& ui = g.p.f->PageFrontespizio->ui;
        TDBComboBox* cmb = ui.cmbTipoDocumento;
        QScrollBar* barra = ui.scorrimento->verticalScrollBar();
        QVERIFY2(barra->maximum() > 0, "the cover page should scroll at this size");
        cmb->setFocus();
        QVERIFY(QTest::qWaitFor([cmb] { return cmb->hasFocus(); }));
        g.Tasto(Qt::Key_Down); // chooses the next entry of the list
        const QString scelto = cmb->currentText();
        QVERIFY(!scelto.isEmpty());
        barra->setValue(0);
        QWheelEvent rotella(QPointF(5, 5), cmb->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cmb, &rotella);
        QCOMPARE(cmb->currentText(), scelto);
        QCOMPARE(g.p.d().TFrontespizio.FieldByName(u"TipoDocumento"_s).AsString(), scelto);
        QVERIFY(barra->value() > 0);
    }
};

QTEST_MAIN(TestGriglia)
#include "tst_griglia.moc"
