// The print run: sections, copies, linked files, joined document, clean-up.
// Shared pointers as std::shared_ptr, without the transition warning.
#define POINTERHOLDER_TRANSITION 4
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"
#include "platform/UCartellaPrivata.h"
#include "print/TReport.h"
#include "print/UStampa.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QSet>
#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace Qt::StringLiterals;

namespace {

// The title block of the example's linked drawing.
const QString kSchema = u"Tavola E.01"_s;

// The example document, used through its data module.
struct TEsempio
{
    // Owns the document, so references to its data module hold only while this object lives. The
    // arrow and star operators don't check the pointer: each test must first pass QVERIFY on the
    // object, which uses the bool conversion.
    std::unique_ptr<TDocumento> doc;
    TDati* operator->() const { return &doc->Dati(); }
    TDati& operator*() const { return doc->Dati(); }
    explicit operator bool() const { return bool(doc); }
};

// Opens the example from the program folder with catalogue loading switched off. Any outcome other
// than Caricato gives an empty object, which the caller's QVERIFY turns into a failed test.
TEsempio ApriEsempio()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto doc = std::make_unique<TDocumento>(o);
    if (doc->Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s) != TDocumento::TEsito::Caricato)
        return {};
    return {std::move(doc)};
}

// Filled in two stages by Stampa: pages, temporary files and permissions while the joined document
// is being shown, path and content streams after the run has ended.
struct TRisultato
{
    QStringList pagine;            // text of every page of the joined document
    QStringList temporaneiDurante; // files of the temporary folder while it is shown
    QStringList nonPrivati;        // of those, the ones not 0600 (and the folder when not 0700)
    QStringList messaggi;
    QString percorso;
    // The content streams of the pages showing the linked drawing.
    QSet<QPair<int, int>> contenutiSchema;
};

// Sorted by name and with hidden files included, so that the result can be compared directly with
// an expected list and a leftover dot file is noticed.
QStringList FileTemporanei()
{
    return QDir(CartellaPrivata()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Files of the private folder that another user could read.
QStringList NonPrivati()
{
    QStringList aperti;
    const QDir cartella(CartellaPrivata());
    // In Qt's permission flags the low eight bits hold the rights of group and others; a 0700
    // folder has none of them set.
    if ((QFileInfo(cartella.path()).permissions() & 0x0FF) != 0)
        aperti << cartella.path();
    // The comparison is exact: a file with an extra right, or lacking one, is listed too. Qt
    // reports the owner's rights twice, as Owner and as User, when the owner is the current user,
    // hence the four flags.
    for (const QFileInfo& f : cartella.entryInfoList(QDir::Files | QDir::Hidden))
        if (f.permissions() != (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser))
            aperti << f.fileName();
    return aperti;
}

// Text inside a box of the page, in millimetres from the page's top left corner.
QString TestoIn(Poppler::Page& pagina, double x, double y, double w, double h)
{
    // PDF pages are measured in points, 72 to the inch of 25.4 mm: 10 mm become about 28.35
    // points.
    const double pt = 72.0 / 25.4;
    return pagina.text(QRectF(x * pt, y * pt, w * pt, h * pt)).simplified();
}

// Runs a whole print and gathers what the tests examine. The second callback receives the path of
// the joined document and must do its listing there, since the temporary files are expected to be
// gone after the run. With copiaPer given, the addressee printed on each cover is appended to it,
// in page order.
TRisultato Stampa(TDati& dati, const QStringList& copie, QStringList* copiaPer = nullptr)
{
    TRisultato r;
    TStampa stampa(dati, {[&](const QString& t) { r.messaggi << t; }, [&](const QString& unito) {
                              r.temporaneiDurante = FileTemporanei();
                              r.nonPrivati = NonPrivati();
                              // If the document cannot be loaded the page list stays empty, and
                              // the checks on pages in the calling test fail. The file lists above
                              // are already taken by then.
                              std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(unito);
                              if (!doc)
                                  return;
                              // Pages are read in document order, so indexes in r.pagine are
                              // zero-based page numbers of the joined document. The addressee box
                              // below starts 115.35 mm from the left edge and 184.65 mm from the
                              // top.
                              for (int i = 0; i < doc->numPages(); ++i) {
                                  std::unique_ptr<Poppler::Page> p = doc->page(i);
                                  r.pagine << p->text(QRectF()).simplified();
                                  // "Copia per" on the cover: body band under the 128.3 mm header.
                                  if (copiaPer && p->text(QRectF()).contains(u"Elenco documenti"_s))
                                      *copiaPer << TestoIn(*p, 6.35 + 109.0, 6.35 + 128.3 + 50.3 - 0.3, 65.1, 3.8);
                              }
                          }});
    r.percorso = stampa.Esegui(copie);
    // Poppler gives the text but not the object numbers, so the finished file is opened a second
    // time with QPDF.
    QPDF pdf;
    pdf.processFile(QFile::encodeName(r.percorso).constData());
    std::vector<QPDFPageObjectHelper> pagine = QPDFPageDocumentHelper(pdf).getAllPages();
    // Page i of QPDF is matched with text i of Poppler; the loop stops at the shorter list, which
    // also covers an empty text list.
    for (qsizetype i = 0; i < r.pagine.size() && i < qsizetype(pagine.size()); ++i)
        if (r.pagine[i].contains(kSchema)) {
            // Pages that share one content stream refer to the same object and generation number.
            // The set therefore holds one pair when the drawing is stored once, and more when
            // copies carry their own streams.
            const QPDFObjGen c = pagine[size_t(i)].getObjectHandle().getKey("/Contents").getObjGen();
            r.contenutiSchema.insert({c.getObj(), c.getGen()});
        }
    return r;
}

// Counts pages, not occurrences: a text found twice on one page adds one.
int Conta(const QStringList& pagine, const QString& testo)
{
    int n = 0;
    for (const QString& p : pagine)
        n += p.contains(testo) ? 1 : 0;
    return n;
}

// A file that cannot be opened gives a fixed word, which cannot equal a 32-byte digest. Comparing
// before and after thus also catches a file that appears or disappears in between.
QByteArray Impronta(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "assente";
}

void AggiungiArticoli(TTabella& t, int quanti)
{
    for (int i = 1; i <= quanti; ++i) {
        t.Append();
        // The number is padded to three digits so that no description is the beginning of another:
        // unpadded, a search for article 1 would also find article 10.
        t.FieldByName(u"Descrizione"_s).SetAsString(u"Articolo di prova %1"_s.arg(i, 3, 10, QChar(u'0')));
        t.FieldByName(u"Marca"_s).SetAsString(u"Marca"_s);
        t.Post();
    }
}

// Appends one report row and posts it. The group and the row number are set by the caller, who may
// restart the numbers in a new group.
void AggiungiRiga(TTabella& t, const QString& gruppo, qint64 numero, int tipo, const QString& testo)
{
    t.Append();
    t.FieldByName(u"Gruppo"_s).SetAsString(gruppo);
    t.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(numero);
    t.FieldByName(u"Tipo"_s).SetAsInteger(tipo);
    t.FieldByName(u"Testo"_s).SetAsString(testo);
    t.Post();
}

// Changes the record the table is positioned on; it neither searches nor moves.
void ImpostaFlag(TTabella& t, const QString& campo, bool valore)
{
    t.Edit();
    t.FieldByName(campo).SetAsBoolean(valore);
    t.Post();
}

} // namespace

class TestStampa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void copieEFileCollegati_data();
    void copieEFileCollegati();
    void sezioni_data();
    void sezioni();
    void notaDettagliataSuPiuPagine();
    void gruppiDaPaginaNuova();
    void certificatiInOrdine();
    void caselleDelleSezioni_data();
    void caselleDelleSezioni();
    void fileCollegatoRovinato_data();
    void fileCollegatoRovinato();
    void modelloMancante();
    void cartellaConSpazi();
};

// Only what a print writes is removed: the test may not own the whole folder.
void TestStampa::init()
{
    // Qt Test calls this before each test function and before each data row, so the folder
    // listings in a test are not disturbed by prints of the tests before it.
    QDir cartella(CartellaPrivata());
    for (const QString& f : cartella.entryList({u"~*"_s, u"QUARVOATTESTA.PDF"_s}, QDir::Files | QDir::Hidden))
        cartella.remove(f);
}

void TestStampa::copieEFileCollegati_data()
{
    QTest::addColumn<QStringList>("copie");
    QTest::addColumn<QStringList>("attese");
    // With no box ticked there is still one copy, and its addressee is blank.
    QTest::newRow("nessuna casella") << QStringList{} << QStringList{QString()};
    // The requested and the expected order differ on purpose: copies come out in the program's own
    // order, not in that of the list passed in.
    QTest::newRow("Comune e Committente") << QStringList{u"Comune"_s, u"Committente"_s}
                                          << QStringList{u"Committente"_s, u"Comune"_s};
    QTest::newRow("tre copie") << QStringList{u"INAIL"_s, u"Ditta installatrice"_s, u"VV FF"_s}
                               << QStringList{u"Ditta installatrice"_s, u"VV FF"_s, u"INAIL"_s};
}

// Each copy is a full report followed by every linked file, held once in
// the joined document however many copies there are; the temporary
// folder keeps only the joined document; the installer defaults stay as they were.
void TestStampa::copieEFileCollegati()
{
    QFETCH(QStringList, copie);
    QFETCH(QStringList, attese);
    auto dati = ApriEsempio();
    QVERIFY(dati);
    // Taken before the print, to be compared with the same file afterwards.
    const QByteArray difetti = Impronta(dati->PercorsoDefault());
    QStringList copiaPer;
    const TRisultato r = Stampa(*dati, copie, &copiaPer);
    QCOMPARE(copiaPer, attese);
    // The division drops any remainder and the next line catches it: 7 pages for 2 copies would
    // give 3, and 3 * 2 is not 7. The expected list has at least one entry in each row, so the
    // divisor is not zero.
    const int perCopia = int(r.pagine.size() / attese.size());
    QCOMPARE(perCopia * attese.size(), r.pagine.size());
    for (int c = 0; c < attese.size(); ++c) {
        // Each copy must open with its cover and close with the drawing; the count over its slice
        // of pages then excludes a second drawing in the middle.
        QVERIFY(r.pagine[c * perCopia].contains(u"Elenco documenti"_s));
        QVERIFY(r.pagine[c * perCopia + perCopia - 1].contains(kSchema));
        QCOMPARE(Conta(r.pagine.mid(c * perCopia, perCopia), kSchema), 1);
    }
    // The private folder lies under XDG_RUNTIME_DIR, so this test needs that variable to be set.
    QCOMPARE(r.percorso, qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/quarvo-attesta/QUARVOATTESTA.PDF"_s);
    // While shown: the joined document, one report file for all copies and
    // the linked file, written once for them all, each with its
    // reservation, every one 0600 in the 0700 folder.
    QCOMPARE(r.temporaneiDurante.size(), 1 + 2 + 2);
    // Each copy shows the drawing from the one copy of its contents.
    QCOMPARE(r.contenutiSchema.size(), 1);
    QCOMPARE(r.nonPrivati, QStringList());
    // Listed after Stampa has returned, when its TStampa object is gone as well.
    QCOMPARE(FileTemporanei(), QStringList{u"QUARVOATTESTA.PDF"_s});
    QCOMPARE(Impronta(dati->PercorsoDefault()), difetti);
    // The print tables are filled for the run only and must be closed again at its end.
    QVERIFY(!dati->PrintAttesta.Active());
    QVERIFY(!dati->PrintRispondenza.Active());
}

void TestStampa::sezioni_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("visibili");
    // Names here and in the rows must follow the order of the list "scelte" in sezioni(), because
    // the lists are compared element by element.
    const QStringList tutte = {u"Dichiarazione_di_conformita"_s, u"Dichiarazione_di_rispondenza_ingegnere"_s,
                               u"Relazione_Materiali_Dettagliata"_s, u"Relazioni_Dichiarazione"_s};
    QTest::newRow("esempio") << u"esempio"_s << tutte;
    // Switching the conformity declaration off takes the materials report with it, even though the
    // articles are still there.
    QTest::newRow("conformità spenta, articoli presenti")
        << u"senza conformita"_s
        << QStringList{u"Dichiarazione_di_rispondenza_ingegnere"_s, u"Relazioni_Dichiarazione"_s};
    // An empty table has the same effect as the flag switched off in the row above.
    QTest::newRow("conformità senza record")
        << u"attesta vuota"_s << QStringList{u"Dichiarazione_di_rispondenza_ingegnere"_s, u"Relazioni_Dichiarazione"_s};
    QTest::newRow("pagina semplificata")
        << u"semplificata"_s
        << QStringList{u"Dichiarazione_di_conformita"_s, u"Dichiarazione_di_rispondenza_ingegnere"_s,
                       u"Relazione_Materiali_Semplificata"_s, u"Relazioni_Dichiarazione"_s};
    // Without articles the simplified materials page replaces the detailed one, although its flag
    // has not been touched.
    QTest::newRow("nessun articolo")
        << u"senza articoli"_s
        << QStringList{u"Dichiarazione_di_conformita"_s, u"Dichiarazione_di_rispondenza_ingegnere"_s,
                       u"Relazione_Materiali_Semplificata"_s, u"Relazioni_Dichiarazione"_s};
    QTest::newRow("righe senza gruppo")
        << u"senza gruppi"_s
        << QStringList{u"Dichiarazione_di_conformita"_s, u"Dichiarazione_di_rispondenza_ingegnere"_s,
                       u"Relazione_Materiali_Dettagliata"_s};
    QTest::newRow("rispondenza del professionista")
        << u"perito"_s
        << QStringList{u"Dichiarazione_di_conformita"_s, u"Dichiarazione_di_rispondenza_perito"_s,
                       u"Relazione_Materiali_Dettagliata"_s, u"Relazioni_Dichiarazione"_s};
}

void TestStampa::sezioni()
{
    QFETCH(QString, caso);
    QFETCH(QStringList, visibili);
    auto dati = ApriEsempio();
    QVERIFY(dati);
    // The case "esempio" matches no branch and prints the document as it was loaded.
    if (caso == u"senza conformita"_s)
        ImpostaFlag(dati->TFrontespizio, u"DichiarazioneDiConformita"_s, false);
    else if (caso == u"attesta vuota"_s)
        dati->TAttesta.EmptyTable();
    else if (caso == u"semplificata"_s)
        ImpostaFlag(dati->TMateriale, u"Semplificata"_s, true);
    else if (caso == u"senza articoli"_s)
        dati->TArticoliNota.EmptyTable();
    else if (caso == u"senza gruppi"_s) {
        // Edit works on the current record, so the table is walked from the first row to the end.
        // The group becomes a single blank, which must count as no group and hide the reports
        // section.
        for (dati->TRelazione.First(); !dati->TRelazione.Eof(); dati->TRelazione.Next()) {
            dati->TRelazione.Edit();
            dati->TRelazione.FieldByName(u"Gruppo"_s).SetAsString(u" "_s);
            dati->TRelazione.Post();
        }
    } else if (caso == u"perito"_s) {
        // Both flags are changed, so that the engineer's version goes away and only the other one
        // is left.
        ImpostaFlag(dati->TFrontespizio, u"DichiarazioneDiRispondenzaIng"_s, false);
        ImpostaFlag(dati->TFrontespizio, u"DichiarazioneDiRispondenzaPerito"_s, true);
    }
    // Both callbacks are left empty: a print must also run with nobody to receive messages or show
    // the result.
    TStampa stampa(*dati, {});
    stampa.Esegui({});
    const QStringList scelte = {u"Dichiarazione_di_conformita"_s,
                                u"Dichiarazione_di_rispondenza_perito"_s,
                                u"Dichiarazione_di_rispondenza_ingegnere"_s,
                                u"Relazione_Materiali_Semplificata"_s,
                                u"Relazione_Materiali_Dettagliata"_s,
                                u"Relazioni_Dichiarazione"_s};
    // Visibility is asked of the report after the run, so the TStampa object has to stay alive
    // until here. The result takes the order of "scelte", not that of the pages.
    QStringList viste;
    for (const QString& s : scelte)
        if (stampa.Report().SezioneVisibile(s))
            viste << s;
    QCOMPARE(viste, visibili);
    // These two sections must be visible in every case of the table.
    QVERIFY(stampa.Report().SezioneVisibile(u"Intestazione_Documento"_s));
    QVERIFY(stampa.Report().SezioneVisibile(u"Quadri"_s));
}

// Header block, title and column headings on top of every page of the
// note, the two statements and the reference lines at its foot.
void TestStampa::notaDettagliataSuPiuPagine()
{
    auto dati = ApriEsempio();
    QVERIFY(dati);
    dati->TArticoliNota.EmptyTable();
    // Sixty articles are enough to overflow one page and still fit on two, as the count of pages
    // below requires.
    AggiungiArticoli(dati->TArticoliNota, 60);
    const QStringList pagine = Stampa(*dati, {}).pagine;
    // Pages of the note are recognised by a column heading, so a continuation page without
    // headings would be missing from the list and fail the count.
    QList<int> nota;
    for (int i = 0; i < pagine.size(); ++i)
        if (pagine[i].contains(u"Denominazione componente"_s))
            nota << i;
    QCOMPARE(nota.size(), 2);
    QCOMPARE(nota[1], nota[0] + 1);
    for (int i : nota) {
        const QString& p = pagine[i];
        QVERIFY(p.contains(u"RELAZIONE CON TIPOLOGIE DEI MATERIALI"_s));
        QVERIFY(p.contains(u"Norme di riferimento"_s));
        QVERIFY(p.contains(u"L'impianto elettrico è compatibile con gli impianti preesistenti"_s));
        QVERIFY(p.contains(u"ELETTRICA ROSSI S.R.L."_s));
        // The index is zero-based, and the total leaves out the linked drawing, which is the last
        // page. In a joined document of 10 pages, index 3 must read "Pagina 4 di 9".
        QVERIFY(p.contains(u"Pagina %1 di %2"_s.arg(i + 1).arg(pagine.size() - 1)));
    }
    // The first and last article prove that no end of the list is lost; the third check proves
    // that the second page continues the list instead of starting it again.
    QVERIFY(pagine[nota[0]].contains(u"Articolo di prova 001"_s));
    QVERIFY(pagine[nota[1]].contains(u"Articolo di prova 060"_s));
    QVERIFY(!pagine[nota[1]].contains(u"Articolo di prova 001"_s));
}

// Each group starts a new page; a group running over a page repeats its header block.
void TestStampa::gruppiDaPaginaNuova()
{
    auto dati = ApriEsempio();
    QVERIFY(dati);
    dati->TRelazione.EmptyTable();
    // The rows get numbers 100 to 4500. The colon after the paragraph number matters to the
    // searches below: "A-1:" does not match "A-10:".
    for (int i = 1; i <= 45; ++i)
        AggiungiRiga(dati->TRelazione, u"A"_s, i * 100, 0,
                     u"Paragrafo A-%1: verifica della continuità dei conduttori di protezione e delle "
                     u"connessioni equipotenziali.\nEsito positivo."_s.arg(i));
    // One short row in another group, with its numbering restarted at 100: it would fit under
    // group A if groups did not begin on a new page.
    AggiungiRiga(dati->TRelazione, u"C"_s, 100, 1, u"Prove strumentali del gruppo C"_s);
    const QStringList pagine = Stampa(*dati, {}).pagine;
    QList<int> gruppoA;
    int gruppoC = -1;
    for (int i = 0; i < pagine.size(); ++i) {
        if (pagine[i].contains(u"Paragrafo A-"_s))
            gruppoA << i;
        if (pagine[i].contains(u"Prove strumentali del gruppo C"_s))
            gruppoC = i;
    }
    // Without a second page the repeated header block would not be tested at all. The exact number
    // of pages is left open, as it depends on the layout.
    QVERIFY2(gruppoA.size() >= 2, qPrintable(QString::number(gruppoA.size())));
    // Group C must follow directly, with no blank page in between; if it were not found, the -1
    // would fail here.
    QCOMPARE(gruppoC, gruppoA.last() + 1);
    // Continuation pages of A and the page of C are held to the same header, so the block must be
    // repeated and not printed just once per group.
    for (int i : gruppoA + QList<int>{gruppoC}) {
        QVERIFY(pagine[i].contains(u"Tipo documento"_s));
        QVERIFY(pagine[i].contains(u"Dichiarazione di conformità"_s)); // TipoDocumento of the example
        QVERIFY(pagine[i].contains(u"ELETTRICA ROSSI S.R.L."_s));
    }
    QVERIFY(pagine[gruppoA.first()].contains(u"Paragrafo A-1:"_s));
    QVERIFY(pagine[gruppoA.last()].contains(u"Paragrafo A-45:"_s));
    QVERIFY(!pagine[gruppoC].contains(u"Paragrafo A-"_s));
}

void TestStampa::certificatiInOrdine()
{
    auto dati = ApriEsempio();
    QVERIFY(dati);
    const QStringList pagine = Stampa(*dati, {}).pagine;
    QStringList certificati;
    // The outer loop goes through the pages, so the list comes out in printing order. Each page is
    // tried with every pair of panel and title: a wrong pairing, a certificate printed twice or a
    // wrong order all change the list.
    for (const QString& p : pagine)
        if (p.contains(u"Il costruttore"_s))
            for (const QString& q : {u"QG-01"_s, u"QC-02"_s, u"QD-03"_s})
                for (const QString& t : {u"<=32A"_s, u"<=125A"_s, u"DI DISTRIBUZIONE"_s})
                    if (p.contains(q) && p.contains(u"CERTIFICATO DI CONFORMITA' QUADRO "_s + t))
                        certificati << q + u" "_s + t;
    QCOMPARE(certificati, (QStringList{u"QG-01 <=32A"_s, u"QC-02 <=125A"_s, u"QD-03 DI DISTRIBUZIONE"_s}));
}

void TestStampa::caselleDelleSezioni_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("sezione");
    // The index counts from 0, top to bottom and then left to right: 10 is the eleventh box of its
    // section.
    QTest::addColumn<int>("casella"); // in reading order on the page
    const QString sempl = u"Relazione_Materiali_Semplificata"_s;
    QTest::newRow("CE") << u"TMateriale"_s << u"CE"_s << sempl << 0;
    QTest::newRow("IMQ") << u"TMateriale"_s << u"IMQ"_s << sempl << 1;
    QTest::newRow("Altra") << u"TMateriale"_s << u"Altra"_s << sempl << 2;
    QTest::newRow("Compatibile") << u"TMateriale"_s << u"Compatibile"_s << sempl << 3;
    // The index follows the printed position of the box, so moving a box in the report template
    // means changing these numbers.
    QTest::newRow("Idoneo, la seconda") << u"TMateriale"_s << u"Idoneo"_s << sempl << 4;
    QTest::newRow("Informazioni, nel secondo riquadro") << u"TMateriale"_s << u"Informazioni"_s << sempl << 5;
    const QString ing = u"Dichiarazione_di_rispondenza_ingegnere"_s;
    QTest::newRow("CIAA della rispondenza") << u"TRispondenza"_s << u"CIAA"_s << ing << 0;
    QTest::newRow("Albo della rispondenza") << u"TRispondenza"_s << u"Albo"_s << ing << 1;
    QTest::newRow("Attestazione della rispondenza") << u"TRispondenza"_s << u"Attestazione"_s << ing << 10;
}

// Each box shows the field of its own wording; the installer's declaration
// of correspondence shows its own registrations, whatever the declaration
// of conformity holds.
void TestStampa::caselleDelleSezioni()
{
    QFETCH(QString, tabella);
    QFETCH(QString, campo);
    QFETCH(QString, sezione);
    QFETCH(int, casella);
    auto dati = ApriEsempio();
    QVERIFY(dati);
    // The data rows name only these two tables; any other name would end up on TRispondenza.
    TTabella& t = tabella == u"TMateriale"_s ? dati->TMateriale : dati->TRispondenza;
    t.Edit();
    // Just the field under test is ticked and the other boolean fields are cleared, so a box bound
    // to the wrong field shows up. Semplificata is left out because it chooses the section to
    // print and is set below.
    for (int i = 0; i < t.FieldCount(); ++i)
        if (t.Field(i).Tipo() == TTipoCampo::Boolean && t.Field(i).Nome() != u"Semplificata"_s)
            t.Field(i).SetAsBoolean(t.Field(i).Nome() == campo);
    t.Post();
    // Needed by the rows on the simplified page: without it the example would print the detailed
    // report, and no box would be found.
    ImpostaFlag(dati->TMateriale, u"Semplificata"_s, true);
    // The same two registrations are ticked in the conformity table. If the correspondence section
    // read them from there, its boxes 0 and 1 would be ticked in rows that expect them empty.
    dati->TAttesta.Edit();
    dati->TAttesta.FieldByName(u"CIAA"_s).SetAsBoolean(true);
    dati->TAttesta.FieldByName(u"Albo"_s).SetAsBoolean(true);
    dati->TAttesta.Post();
    TStampa stampa(*dati, {});
    // The run comes first because it prepares the report and its visible sections. It closes the
    // print tables when it ends, so they are filled again below before the pages are laid out.
    stampa.Esegui({});
    // The print tables of one copy, as during its run.
    PreparaStampaAttesta(*dati, QString());
    PreparaStampaRispondenza(*dati);
    const TImpaginato impaginato = stampa.Report().Impagina();
    QList<QPair<QPointF, bool>> trovate;
    for (const TPagina& p : impaginato.Pagine)
        if (p.Sezione == sezione)
            for (const TPrimitiva& c : p.Primitive)
                if (c.Tipo == TTipoPrimitiva::Casella)
                    trovate.append({c.Box.topLeft(), c.Spuntata});
    // Boxes come in the order the layout emits them, which need not be the reading order.
    // Comparing y first and then x puts boxes at the same height from left to right.
    std::stable_sort(trovate.begin(), trovate.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
    });
    QList<bool> caselle;
    for (const auto& c : trovate)
        caselle << c.second;
    // Must come before the index is used: with too few boxes the test stops here instead of
    // writing past the end of the list.
    QVERIFY(casella < caselle.size());
    // The whole list is compared, so the right box must be ticked and all the others empty.
    QList<bool> attese(caselle.size(), false);
    attese[casella] = true;
    QCOMPARE(caselle, attese);
}

void TestStampa::fileCollegatoRovinato_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::newRow("non PDF") << QByteArray("Relazione scritta a mano, non un PDF");
    // This one starts like a PDF but ends after its first object, and the page tree it refers to
    // is absent; looking at the header alone would not reject it.
    QTest::newRow("PDF rovinato") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\nendobj\n");
}

// A clear message naming the file, nothing left in the temporary folder,
// no earlier print where this one belongs.
void TestStampa::fileCollegatoRovinato()
{
    QFETCH(QByteArray, contenuto);
    auto dati = ApriEsempio();
    QVERIFY(dati);
    // The damaged file is added to the example's own linked file, which stays valid.
    dati->Link.Append();
    dati->Link.FieldByName(u"Link"_s).SetAsString(u"VERBALE.PDF"_s);
    dati->Link.FieldByName(u"Contenuto"_s).SetAsBytes(contenuto);
    dati->Link.Post();
    {
        // An earlier print is put in place first. The inner block closes the file, and so writes
        // it out, before the print starts.
        QFile vecchio(CartellaPrivata() + u"/QUARVOATTESTA.PDF"_s);
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("%PDF-1.4 stampa precedente");
    }
    bool mostrato = false;
    TStampa stampa(*dati, {{}, [&](const QString&) { mostrato = true; }});
    try {
        // QFAIL returns from the function, so the checks after the catch run only if the print has
        // failed as expected.
        stampa.Esegui({u"Committente"_s});
        QFAIL("the print should fail");
    } catch (const EErrore& e) {
        QVERIFY2(e.Messaggio().contains(u"\"VERBALE.PDF\""_s), qPrintable(e.Messaggio()));
    }
    // The show callback must not have been called, and the empty listing below also means that the
    // earlier print has been removed.
    QVERIFY(!mostrato);
    QCOMPARE(FileTemporanei(), QStringList{});
}

void TestStampa::modelloMancante()
{
    auto dati = ApriEsempio();
    QVERIFY(dati);
    const QString modello = CartellaProgramma() + u"/Report/QuarvoAttesta.rtm"_s;
    // The template is moved aside in the program folder itself, which must therefore be writable.
    QVERIFY(QFile::rename(modello, modello + u".via"_s));
    TStampa stampa(*dati, {});
    QString messaggio;
    try {
        stampa.Esegui({});
    } catch (const EErrore& e) {
        // The message is only stored here. A failing check returns at once, so the template must
        // get its name back before anything is compared, or the following tests would run without
        // it.
        messaggio = e.Messaggio();
    }
    QVERIFY(QFile::rename(modello + u".via"_s, modello));
    QCOMPARE(messaggio, u"File non trovato: "_s + modello);
    QCOMPARE(FileTemporanei(), QStringList{});
}

// Every path goes whole to the joining, blanks included.
void TestStampa::cartellaConSpazi()
{
    auto dati = ApriEsempio();
    QVERIFY(dati);
    // The variable belongs to the whole process and later tests depend on it, so its value is kept
    // for restoring.
    const QByteArray prima = qgetenv("XDG_RUNTIME_DIR");
    const QString cartella = QDir::tempPath() + u"/Documenti e impostazioni/Temp"_s;
    QVERIFY(QDir().mkpath(cartella));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(cartella));
    TRisultato r;
    // An exception from the print must not leave the changed folder in force: the variable is
    // restored first, then the exception goes on to the test framework.
    try {
        r = Stampa(*dati, {u"ASL"_s});
    } catch (...) {
        qputenv("XDG_RUNTIME_DIR", prima);
        throw;
    }
    // Restored before the checks, because a failing one leaves the function at once. From here on
    // the folder must be named in full, as CartellaPrivata() is expected to follow the variable.
    qputenv("XDG_RUNTIME_DIR", prima);
    QCOMPARE(r.percorso, cartella + u"/quarvo-attesta/QUARVOATTESTA.PDF"_s);
    QVERIFY(r.pagine.size() > 2);
    QCOMPARE(QDir(cartella + u"/quarvo-attesta"_s).entryList(QDir::Files), QStringList{u"QUARVOATTESTA.PDF"_s});
}

// Supplies main() with the application object. The moc file is included below because the class
// with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestStampa)
#include "tst_stampa.moc"
