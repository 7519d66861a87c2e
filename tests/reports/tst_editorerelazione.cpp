// The report editor over a small catalog of its own: the tree opened level by
// level, the search, and the lines added, numbered and moved.
#include "app/UMessaggi.h"
#include "editor/TNavigatore.h"
#include "model/UDati.h"
#include "platform/UAnsi.h"
#include "reports/TAlberoCatalogo.h"
#include "reports/TMemoRiga.h"
#include "reports/TSchedeRelazione.h"
#include "reports/UFrameRelazione.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Thirteen characters over the fifty at which the tree cuts a caption, so a cut caption and the
// whole text can be told apart: the tree must show left(50), while an added line and a search
// result must carry all 63.
const QString kLungo = u"Questo testo di prova supera di proposito i cinquanta caratteri"_s; // 63

// CID, Argomento, Tipo, Categoria, Oggetto, Specifica, Titoli, Testo. Stored
// out of CID order on purpose.
const QStringList kCatalogo[] = {
    {u"02"_s, u"impianto"_s, u"Premessa"_s, {}, {}, {}, u"0"_s, kLungo},
    {u"01"_s, u"Impianto"_s, u"Premessa"_s, {}, {}, {}, u"1"_s, u"PREMESSA"_s},
    {u"03"_s, u"Impianto"_s, u"Dati"_s, u"Rete"_s, {}, {}, u"x"_s, u"Rete in bassa tensione"_s},
    {u"04"_s, u"Impianto"_s, u"Dati"_s, {}, {}, {}, u"0"_s, u"Dati generali"_s},
    {u"05"_s, u"Impianto"_s, u"Dati"_s, u"Rete"_s, u"TT"_s, {}, u"2"_s, u"Sistema TT"_s},
    {u"06"_s, u"Impianto"_s, u"Premessa"_s, u"Nota"_s, {}, {}, u"0"_s, u"Nota nascosta"_s},
    {u"10"_s, u"Verifiche"_s, u"Prove"_s, {}, {}, {}, u"0"_s, u"Perché le prove sono state eseguite"_s},
};

// Error and message boxes are recorded, never shown.
struct TErrori
{
    // Messages and errors share this list, so one isEmpty() at the end of a test covers both
    // kinds.
    QStringList testi;
    TErrori()
    {
        // The lambdas hold `this`, so the object must stay where it is for as long as the
        // responder is installed. A question gets back the answer that was passed in with it, so
        // no test waits for a user.
        TRisponditore r;
        r.messaggio = [this](const QString& s) { testi << s; };
        r.errore = [this](const QString& s) { testi << s; };
        r.domanda = [](const QString&, TRisposta p) { return p; };
        ImpostaRisponditore(r);
    }
    // Puts an empty responder back, because the installed one points into this object.
    ~TErrori() { ImpostaRisponditore({}); }
};

// Data module, parent page and message recorder for one test. Members die in reverse order, so
// `errori`, declared first, outlives the other two and still records what they report while they
// are being destroyed.
struct TProva
{
    TErrori errori;
    std::unique_ptr<TDati> dati;
    std::unique_ptr<QWidget> pagina = std::make_unique<QWidget>();

    TProva()
    {
        TDati::TOpzioni o;
        // With no catalogs loaded, the fields and rows of Relazioni are built here, and the
        // expected results depend on kCatalogo alone.
        o.caricaCataloghi = false;
        dati = std::make_unique<TDati>(o);
        TTabella& r = dati->Relazioni;
        // Ids are handed out as the rows are appended, so they follow the order of kCatalogo and
        // not that of CID. Tests look them up with IdDi instead of writing them down.
        r.AddField(u"Id"_s, TTipoCampo::AutoInc);
        for (const QString& n : {u"Argomento"_s, u"Tipo"_s, u"Categoria"_s, u"Oggetto"_s, u"Specifica"_s})
            r.AddField(n, TTipoCampo::String, 255);
        r.AddField(u"Testo"_s, TTipoCampo::Memo);
        r.AddField(u"Titoli"_s, TTipoCampo::String, 20);
        r.AddField(u"CID"_s, TTipoCampo::String, 20);
        r.Open();
        for (const QStringList& c : kCatalogo) {
            r.Append();
            r.FieldByName(u"CID"_s).SetAsString(c[0]);
            const char* campi[] = {"Argomento", "Tipo",   "Categoria", "Oggetto",
                                   "Specifica", "Titoli", "Testo"};
            // Cell 0 is the CID, already written, so field i takes cell i + 1: "Argomento" reads
            // c[1] and "Testo" reads c[7]. Empty cells are skipped and their fields stay unset,
            // which is how a row stops at a higher level of the tree.
            for (int i = 0; i < 7; ++i)
                if (!c[i + 1].isEmpty())
                    r.FieldByName(QLatin1String(campi[i])).SetAsString(c[i + 1]);
            r.Post();
        }
    }
    ~TProva()
    {
        pagina.reset(); // the editors go before the data module
    }

    // Builds an editor for one group of lines. The page owns it, so callers never delete it, and
    // two editors made from the same TProva work on the same data module, as aggiunte() needs.
    TFrameRelazione* Editore(const QString& gruppo)
    {
        auto* e = new TFrameRelazione(pagina.get());
        e->Filtro = gruppo;
        e->MyCreate(pagina.get(), dati.get());
        e->resize(900, 500);
        return e;
    }
    // Returns the Id of the first catalog row whose whole text matches, or -1 if there is none.
    // The search moves the current record of Relazioni.
    int IdDi(const QString& testo)
    {
        TTabella& r = dati->Relazioni;
        for (r.First(); !r.Eof(); r.Next())
            if (r.FieldByName(u"Testo"_s).AsString() == testo)
                return r.FieldByName(u"Id"_s).AsInteger();
        return -1;
    }
};

// Finds a child by its exact caption, case included. A null `padre` means the top level; nullptr
// comes back when no caption matches.
QTreeWidgetItem* Figlio(QTreeWidget* albero, QTreeWidgetItem* padre, const QString& titolo)
{
    const int n = padre ? padre->childCount() : albero->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* x = padre ? padre->child(i) : albero->topLevelItem(i);
        if (x->text(0) == titolo)
            return x;
    }
    return nullptr;
}

// Writes the children of a node as "caption/Stato" joined by " | ", so one comparison checks
// captions, order and state. In the expected values 3 is a text, 2 a group that lists texts, 1 a
// group that lists groups and 0 a top node. An empty caption leaves just "/2", and no children
// give an empty string.
QString Elenco(QTreeWidget* albero, QTreeWidgetItem* padre)
{
    QStringList s;
    const int n = padre ? padre->childCount() : albero->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        auto* v = TAlberoCatalogo::Voce(padre ? padre->child(i) : albero->topLevelItem(i));
        s << v->text(0) + u'/' + QString::number(v->Nodo.Stato);
    }
    return s.join(u" | "_s);
}

// Double-clicks, one after the other, the nodes named by `percorso`.
QTreeWidgetItem* Apri(TFrameRelazione* e, const QStringList& percorso)
{
    // Starting from null makes the first name a search of the top level. An empty path therefore
    // returns null too, just like a name that is not found.
    QTreeWidgetItem* nodo = nullptr;
    for (const QString& t : percorso) {
        nodo = Figlio(e->TreeView1(), nodo, t);
        if (!nodo)
            return nullptr;
        // TreeView1DblClick takes no argument and works on the current item, so the node has to be
        // made current first. The double click also creates the children among which the next name
        // is looked up.
        e->TreeView1()->setCurrentItem(nodo);
        e->TreeView1DblClick();
    }
    return nodo;
}

// The lines of an editor as "NumeroRiga:Tipo:Testo", in its order.
QStringList Righe(TFrameRelazione* e)
{
    // Rows are read by index instead of by moving through the table, so a test can compare the
    // lines and go on using the current record. Testo comes out as ANSI bytes and has to be
    // converted.
    TTabella& t = *e->RelLocale;
    QStringList s;
    for (int r = 0; r < t.RecordCount(); ++r)
        s << u"%1:%2:%3"_s.arg(t.ValoreRiga(r, t.FindFieldIndex(u"NumeroRiga"_s)).toLongLong())
                 .arg(t.ValoreRiga(r, t.FindFieldIndex(u"Tipo"_s)).toInt())
                 .arg(TestoDaAnsi(t.ValoreRiga(r, t.FindFieldIndex(u"Testo"_s)).toByteArray()));
    return s;
}

} // namespace

class TstEditoreRelazione : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a path to open and the children expected under its last node. In CID order
    // the catalog reads 01, 02, 03, 04, 05, 06, 10, while it is stored with 02 first.
    void albero_data()
    {
        QTest::addColumn<QStringList>("percorso");
        QTest::addColumn<QString>("figli");
        // Row 02 spells it "impianto" and is stored first, yet the caption comes from row 01,
        // "Impianto".
        QTest::newRow("Argomento in two cases: one node, first caption in CID order")
            << QStringList{} << u"Impianto/0 | Verifiche/0"_s;
        // Under Premessa the first row, 01, has no Categoria, so the node lists texts (2). Under
        // Dati the first row, 03, has Categoria "Rete", so the node lists groups (1).
        QTest::newRow("first row in CID order decides group or texts")
            << QStringList{u"Impianto"_s} << u"Premessa/2 | Dati/1"_s;
        // Row 06 is under Premessa too, but its Categoria "Nota" puts it one level deeper, so it
        // does not appear.
        QTest::newRow("text group lists only the rows that stop at its level, captions cut to 50")
            << QStringList{u"Impianto"_s, u"Premessa"_s} << u"PREMESSA/3 | "_s + kLungo.left(50) + u"/3"_s;
        // Row 04 stops at Dati, which is a node of groups, so its text needs a group of its own,
        // the one with the empty caption.
        QTest::newRow("own-level rows as a child group with an empty caption")
            << QStringList{u"Impianto"_s, u"Dati"_s} << u"Rete/2 | /2"_s;
        // Row 05 goes on to Oggetto "TT", while Rete became a text group through row 03, so
        // "Sistema TT" is left out.
        QTest::newRow("deeper rows of a text group are not listed")
            << QStringList{u"Impianto"_s, u"Dati"_s, u"Rete"_s} << u"Rete in bassa tensione/3"_s;
        QTest::newRow("the empty-caption group holds the own-level texts")
            << QStringList{u"Impianto"_s, u"Dati"_s, QString()} << u"Dati generali/3"_s;
        QTest::newRow("a text has no children")
            << QStringList{u"Verifiche"_s, u"Prove"_s, u"Perché le prove sono state eseguite"_s} << QString();
    }
    void albero()
    {
        QFETCH(QStringList, percorso);
        QFETCH(QString, figli);
        TProva p;
        TFrameRelazione* e = p.Editore(u"A"_s);
        QTreeWidgetItem* nodo = nullptr;
        if (!percorso.isEmpty()) {
            nodo = Apri(e, percorso);
            // A null node would make Elenco list the top level, so a path that cannot be opened
            // has to stop the test here.
            QVERIFY(nodo);
        }
        QCOMPARE(Elenco(e->TreeView1(), nodo), figli);
        if (nodo && nodo->childCount() > 0)
            QVERIFY(nodo->isExpanded());
    }

    // Apri leaves `dati` as the current item, and the later calls to TreeView1DblClick rely on
    // that.
    void doppioClickEChiusura()
    {
        TProva p;
        TFrameRelazione* e = p.Editore(u"A"_s);
        QTreeWidgetItem* dati = Apri(e, {u"Impianto"_s, u"Dati"_s});
        QCOMPARE(dati->childCount(), 2);
        QTreeWidgetItem* primo = dati->child(0);
        e->TreeView1DblClick(); // already open: nothing changes
        QCOMPARE(dati->childCount(), 2);
        // Comparing the pointer, and not just the count, shows that the level was not thrown away
        // and built again.
        QCOMPARE(dati->child(0), primo);
        // Closing a node below the top removes its children, so `primo` must not be used from here
        // on. The next double click builds the level anew.
        e->TreeView1()->collapseItem(dati);
        QCOMPARE(dati->childCount(), 0);
        e->TreeView1DblClick();
        QCOMPARE(Elenco(e->TreeView1(), dati), u"Rete/2 | /2"_s);
        // a top node keeps its children
        QTreeWidgetItem* impianto = dati->parent();
        e->TreeView1()->collapseItem(impianto);
        QCOMPARE(impianto->childCount(), 2);
        // opening with the arrow builds the level as a double click does
        QTreeWidgetItem* verifiche = Figlio(e->TreeView1(), nullptr, u"Verifiche"_s);
        e->TreeView1()->expandItem(verifiche);
        QCOMPARE(Elenco(e->TreeView1(), verifiche), u"Prove/2"_s);
    }

    // Two editors, for groups A and C, add to one shared table. Numbers go up by 100 across both
    // groups: A takes 100 to 400, so C starts at 500. The refused Id 9999 uses up no number.
    void aggiunte()
    {
        TProva p;
        TFrameRelazione* a = p.Editore(u"A"_s);
        TFrameRelazione* c = p.Editore(u"C"_s);
        // drop: Tipo from Titoli, the whole text; the same text twice is two lines
        QVERIFY(a->AggiungiTesto(p.IdDi(u"PREMESSA"_s)));
        QVERIFY(a->AggiungiTesto(p.IdDi(kLungo)));
        QVERIFY(a->AggiungiTesto(p.IdDi(kLungo)));
        // Titoli "x" is not a number, so Tipo becomes 0; PREMESSA, with Titoli "1", gets 1.
        QVERIFY(a->AggiungiTesto(p.IdDi(u"Rete in bassa tensione"_s))); // Titoli "x"
        QVERIFY(!a->AggiungiTesto(9999));
        QCOMPARE(Righe(a), (QStringList{u"100:1:PREMESSA"_s, u"200:0:"_s + kLungo, u"300:0:"_s + kLungo,
                                        u"400:0:Rete in bassa tensione"_s}));
        QCOMPARE(a->cxGrid1DBCardView1()->NumeroSchede(), 4);
        // The card must hold all 63 characters, not the 50 of the tree caption.
        QCOMPARE(a->cxGrid1DBCardView1()->Testo(1)->toPlainText(), kLungo);
        QVERIFY(a->cxGrid1DBCardView1()->Tipo(0, 1)->isChecked());

        // Enter on a text of the tree adds it; on a group it opens it
        QTreeWidgetItem* prove = Apri(c, {u"Verifiche"_s, u"Prove"_s});
        c->TreeView1()->setCurrentItem(prove->child(0));
        QTest::keyClick(c->TreeView1(), Qt::Key_Return);
        // a line appended from the navigator of group C
        c->cxGrid1DBCardView1()->Navigatore()->Esegui(TNavigatore::Aggiungi);
        QCOMPARE(Righe(c), (QStringList{u"500:0:Perché le prove sono state eseguite"_s, u"600:0:"_s}));
        QCOMPARE(p.dati->TRelazione.RecordCount(), 6);
        TTabella& tr = p.dati->TRelazione;
        // Four lines of A and two of C make six. As A ends at 400 and C starts at 500, the number
        // tells which group each record must belong to.
        for (tr.First(); !tr.Eof(); tr.Next())
            QCOMPARE(tr.FieldByName(u"Gruppo"_s).AsString(),
                     tr.FieldByName(u"NumeroRiga"_s).AsLargeInt() >= 500 ? u"C"_s : u"A"_s);
        QCOMPARE(Righe(a).size(), 4);
        QVERIFY2(p.errori.testi.isEmpty(), qPrintable(p.errori.testi.join(u'\n')));
    }

    // Each row gives the words typed, the texts found in order, and the path under the first of
    // them. The path uses the spelling of the found row itself, hence "impianto" in small letters
    // for row 02.
    void cerca_data()
    {
        QTest::addColumn<QString>("parole");
        QTest::addColumn<QStringList>("trovati");
        QTest::addColumn<QString>("percorso"); // shown under the first result
        QTest::newRow("case and accents ignored")
            << u"PERCHE prove"_s << QStringList{u"Perché le prove sono state eseguite"_s}
            << u"Verifiche › Prove"_s;
        QTest::newRow("every word must be there")
            << u"rete tensione bassa"_s << QStringList{u"Rete in bassa tensione"_s}
            << u"Impianto › Dati › Rete"_s;
        QTest::newRow("one missing word") << u"rete alta"_s << QStringList{} << QString();
        // Words match inside longer ones: "te" is in "Questo", "Rete", "Sistema" and "state". The
        // hits are rows 02, 03, 05 and 10, although 02 is stored before 01.
        QTest::newRow("in CID order") << u"te"_s
                                      << QStringList{kLungo, u"Rete in bassa tensione"_s, u"Sistema TT"_s,
                                                     u"Perché le prove sono state eseguite"_s}
                                      << u"impianto › Premessa"_s;
    }
    void cerca()
    {
        QFETCH(QString, parole);
        QFETCH(QStringList, trovati);
        QFETCH(QString, percorso);
        TProva p;
        TFrameRelazione* e = p.Editore(u"A"_s);
        auto* campo = e->findChild<QLineEdit*>(u"edCerca"_s);
        auto* lista = e->findChild<QListWidget*>(u"lstRisultati"_s);
        e->show();
        campo->setText(parole);
        QStringList letti;
        // A result holds the text on its first line and the path below it, so the two are split at
        // the line break.
        for (int i = 0; i < lista->count(); ++i)
            letti << lista->item(i)->text().section(u'\n', 0, 0);
        QCOMPARE(letti, trovati);
        if (lista->count() > 0)
            QCOMPARE(lista->item(0)->text().section(u'\n', 1), percorso);
        // isHidden() looks at the tree's own flag. isVisible() would be false in any case, because
        // the parent page is never shown in this test.
        QVERIFY(e->TreeView1()->isHidden());
        if (trovati.isEmpty())
            return;
        // Down chooses the next result, Enter adds it, the field keeps its text
        QTest::keyClick(campo, Qt::Key_Down);
        QTest::keyClick(campo, Qt::Key_Return);
        QCOMPARE(Righe(e).size(), 1);
        // Down goes from the first result to the second, so "te" adds "Rete in bassa tensione";
        // with a single result it stays on that one, hence the fallback to trovati[0]. The section
        // from 2 on drops number and Tipo but keeps any colon in the text.
        QCOMPARE(Righe(e).first().section(u':', 2), trovati.value(1, trovati[0]));
        QTest::keyClick(campo, Qt::Key_Escape);
        QVERIFY(campo->text().isEmpty());
        QVERIFY(!e->TreeView1()->isHidden());
    }

    // Starts from 100 PREMESSA, 200 Dati generali and 300 Sistema TT. Each step works on the order
    // left by the one before, so a step put in between changes the expected values after it.
    void numeroESposta()
    {
        TProva p;
        TFrameRelazione* e = p.Editore(u"A"_s);
        for (const QString& t : {u"PREMESSA"_s, u"Dati generali"_s, u"Sistema TT"_s})
            e->AggiungiTesto(p.IdDi(t));
        e->show();
        TSchedeRelazione* s = e->cxGrid1DBCardView1();
        // typing 150 moves the third line between the first two, once confirmed
        QLineEdit* numero = s->Numero(2);
        numero->setFocus();
        numero->selectAll();
        QTest::keyClicks(numero, u"150"_s);
        // The typed number is already in the record, but the lines are sorted again when it is
        // posted. Until then the record stays in edit state.
        QCOMPARE(Righe(e).last(), u"150:2:Sistema TT"_s); // still last: not posted yet
        QVERIFY(e->RelLocale->Modificabile());
        QTest::keyClick(numero, Qt::Key_Return);
        QCOMPARE(Righe(e),
                 (QStringList{u"100:1:PREMESSA"_s, u"150:2:Sistema TT"_s, u"200:0:Dati generali"_s}));

        // "Sposta giù" on the first line, "Sposta su" on the last
        e->RelLocale->First();
        // Moving exchanges the numbers of two neighbours: PREMESSA at 100 and Sistema TT at 150
        // swap, and the set 100, 150, 200 stays the same.
        e->SpostaGiu();
        QCOMPARE(Righe(e),
                 (QStringList{u"100:2:Sistema TT"_s, u"150:1:PREMESSA"_s, u"200:0:Dati generali"_s}));
        QCOMPARE(e->RelLocale->RecNo(), 1); // the moved line stays current
        e->RelLocale->Last();
        // Dati generali goes from 200 to 150 and then to 100. The second call works without
        // choosing the line again because the moved line stays current.
        e->SpostaSu();
        e->SpostaSu();
        QCOMPARE(Righe(e),
                 (QStringList{u"100:0:Dati generali"_s, u"150:2:Sistema TT"_s, u"200:1:PREMESSA"_s}));
        e->SpostaSu(); // already first
        QCOMPARE(Righe(e).first(), u"100:0:Dati generali"_s);
        // equal numbers cannot be swapped: the group is numbered again
        e->RelLocale->Last();
        e->RelLocale->Edit();
        // PREMESSA, last at 200, now has the same 150 as Sistema TT and still sorts after it.
        // Swapping equal numbers would move nothing, so SpostaSu puts it ahead and numbers the
        // group 100, 200, 300.
        e->RelLocale->FieldByName(u"NumeroRiga"_s).SetAsLargeInt(150);
        e->RelLocale->Post();
        e->RelLocale->Last();
        QCOMPARE(e->RelLocale->FieldByName(u"Testo"_s).AsString(), u"PREMESSA"_s);
        e->SpostaSu();
        QCOMPARE(Righe(e),
                 (QStringList{u"100:0:Dati generali"_s, u"200:1:PREMESSA"_s, u"300:2:Sistema TT"_s}));
        QVERIFY2(p.errori.testi.isEmpty(), qPrintable(p.errori.testi.join(u'\n')));
    }

    // A line just added is scrolled into sight.
    void nuovaRigaInVista()
    {
        TProva p;
        TFrameRelazione* e = p.Editore(u"A"_s);
        p.pagina->resize(900, 400);
        e->resize(900, 400);
        p.pagina->show();
        // Positions and sizes of the cards mean something once the window is really on screen and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(p.pagina.get()));
        for (int i = 0; i < 12; ++i)
            QVERIFY(e->AggiungiTesto(p.IdDi(kLungo)));
        // Lets the event loop run, so that layout and scrolling still pending are done before
        // anything is measured.
        QTest::qWait(50);
        TSchedeRelazione* s = e->cxGrid1DBCardView1();
        auto* area = s->findChild<QScrollArea*>();
        QFrame* ultima = s->Cornice(11);
        // The card is mapped into viewport coordinates, where the visible part is simply the
        // viewport's own rectangle. Index 11 is the last of the twelve cards.
        const QRect r(ultima->mapTo(area->viewport(), QPoint(0, 0)), ultima->size());
        QVERIFY(area->viewport()->rect().contains(r));
        // With the first card out of sight, the area must really have scrolled; if all twelve
        // fitted, the check above would pass without it.
        QVERIFY(!area->viewport()->rect().intersects(
            QRect(s->Cornice(0)->mapTo(area->viewport(), QPoint(0, 0)), s->Cornice(0)->size())));
    }

    // Follows two cards through a change of kind, typing, growth and deletion. Card 0 is PREMESSA
    // at 100 and card 1 is Dati generali at 200.
    void schede()
    {
        TProva p;
        TFrameRelazione* e = p.Editore(u"A"_s);
        e->AggiungiTesto(p.IdDi(u"PREMESSA"_s));
        e->AggiungiTesto(p.IdDi(u"Dati generali"_s));
        e->show();
        TSchedeRelazione* s = e->cxGrid1DBCardView1();
        // the kind is posted at once
        s->Tipo(1, 2)->click();
        QVERIFY(!e->RelLocale->Modificabile());
        QCOMPARE(Righe(e).last(), u"200:2:Dati generali"_s);
        // the text on every keystroke, in the card's own line
        TMemoRiga* m = s->Testo(0);
        m->setFocus();
        m->moveCursor(QTextCursor::End);
        QTest::keyClicks(m, u" GENERALE"_s);
        QVERIFY(!e->RelLocale->Modificabile());
        QCOMPARE(Righe(e).first(), u"100:1:PREMESSA GENERALE"_s);
        QVERIFY(p.dati->Modificato());
        // a longer text makes a taller box
        const int prima = m->height();
        // In the text box Return starts a new line and does not confirm the card. The break is
        // stored as "\r\n", as the check on Testo below expects.
        QTest::keyClick(m, Qt::Key_Return);
        QTest::keyClicks(m, u"seconda riga"_s);
        QVERIFY(m->height() > prima);
        QCOMPARE(e->RelLocale->FieldByName(u"Testo"_s).AsString(), u"PREMESSA GENERALE\r\nseconda riga"_s);
        // the navigator shows the nine buttons with their hints
        QStringList suggerimenti;
        // isVisibleTo(s) asks whether a button would show if the cards did, which works although
        // the page itself is never shown.
        for (int b = 0; b < TNavigatore::NumeroPulsanti; ++b)
            if (s->Navigatore()->Bottone(TNavigatore::Pulsante(b))->isVisibleTo(s))
                suggerimenti << s->Navigatore()->Bottone(TNavigatore::Pulsante(b))->toolTip();
        QCOMPARE(suggerimenti,
                 (QStringList{u"Primo"_s, u"Precedente"_s, u"Prossimo"_s, u"Ultimo"_s, u"Aggiungi"_s,
                              u"Cancella"_s, u"Modifica"_s, u"Conferma"_s, u"Annulla"_s}));
        // deleting asks nothing
        s->Navigatore()->Esegui(TNavigatore::Cancella);
        QCOMPARE(e->RelLocale->RecordCount(), 1);
        QCOMPARE(s->NumeroSchede(), 1);
        QVERIFY2(p.errori.testi.isEmpty(), qPrintable(p.errori.testi.join(u'\n')));
    }
};

QTEST_MAIN(TstEditoreRelazione)
#include "tst_editorerelazione.moc"
