// Material lists from files: the wholesalers' exports as they come
// (encodings, separators, headings, .xls), the kind of each row looked up
// in the shipped Generi catalog, no row ever lost, adding and replacing,
// and the bounds of the reader.
#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "model/UDati.h"
#include "model/UImportExcel.h"
#include "model/UListaMateriali.h"
#include "platform/EErrore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each article as "Descrizione|Genere|Marca|Modello|Marchio1|Marchio2|Altri".
QStringList Articoli(TTabella& t)
{
    // Norme is not part of this text, so Altri follows the two marks directly. Empty values leave
    // runs of bars: "ignoto||M2||||" is a description, no kind, the brand M2 and four empty
    // fields.
    QStringList r;
    for (int i = 0; i < t.RecordCount(); ++i) {
        QStringList v;
        for (const QString& c : {u"Descrizione"_s, u"Genere"_s, u"Marca"_s, u"Modello"_s, u"Marchio1"_s,
                                 u"Marchio2"_s, u"Altri"_s})
            v << QString::fromLatin1(t.ValoreRiga(i, t.FindFieldIndex(c)).toByteArray());
        r << v.join(u'|');
    }
    return r;
}

// A null value comes back as an empty text, which is why QString() in the expected lists matches
// an article without a kind.
QStringList Colonna(TTabella& t, const QString& campo)
{
    QStringList r;
    for (int i = 0; i < t.RecordCount(); ++i)
        r << QString::fromLatin1(t.ValoreRiga(i, t.FindFieldIndex(campo)).toByteArray());
    return r;
}

// The catalog the program ships, loaded as a document loads it.
TTabella& Generi()
{
    // One table serves the whole run: the first call loads it and later calls find it active. The
    // tests share it, so none may change it; a test that needs other rows builds its own, as
    // piuRigheNelCatalogo does.
    static TTabella g(u"Generi"_s);
    if (!g.Active())
        ImportFromExcel(QFINDTESTDATA("../../data/Generi.xls"), g, 1, false, true, 255, 1, false, QString());
    return g;
}

// A document without catalogs whose list already holds one article per given description, in that
// order. The tests pass the catalog to PreparaArticoli themselves, so the document's own is not
// needed.
std::unique_ptr<TDati> Documento(const QStringList& presenti)
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto d = std::make_unique<TDati>(o);
    d->SetDefaultSoloLettura(true);
    for (const QString& p : presenti) {
        d->TArticoliNota.Append();
        d->TArticoliNota.FieldByName(u"Descrizione"_s).SetAsString(p);
        d->TArticoliNota.Post();
    }
    return d;
}

QString Dati(const QString& nome)
{
    return QFINDTESTDATA("data/materiali/" + nome);
}

} // namespace

// The tests follow a list along its path: the reader turns a file or a text into a
// TListaMateriali, PreparaArticoli fills a separate table from it and the catalog, and
// AggiungiArticoli puts that table into a document. GenereDi and CampoPerIntestazione are also
// tested alone.
class TestListaMateriali : public QObject
{
    Q_OBJECT

private slots:
    // Every data row is an article; the kinds found are those expected, the
    // others are kept and listed.
    void file_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("generi");
        // Row numbers in the file, where the heading is row 1, and not positions in the list of
        // kinds.
        QTest::addColumn<QVector<int>>("daScegliere");
        QTest::addColumn<QStringList>("riconosciute");
        QTest::addColumn<QStringList>("ignorate");

        // The last two articles have no kind. They are the fifth and sixth data rows, so with the
        // heading as row 1 they are rows 6 and 7 in daScegliere. The same list is expected from
        // all three formats.
        const QStringList grossista = {u"INTMT"_s, u"PRESA"_s, u"FS17"_s, u"SCATOLADER"_s, QString(), QString()};
        const QStringList colonne = {u"Descrizione"_s, u"Marca"_s, u"Modello"_s, u"Marchi"_s};
        // Headings that lead to no article field. Q.tà and the price are known to
        // CampoPerIntestazione, which returns an empty field for them, and they are still reported
        // here.
        const QStringList ignorate = {u"Codice"_s, u"Q.tà"_s, u"Prezzo unitario €"_s};
        QTest::newRow("Windows-1252, punto e virgola, € e Q.tà")
            << u"Grossista-1252.csv"_s << grossista << QVector<int>{6, 7} << colonne << ignorate;
        QTest::newRow("UTF-8 con BOM e virgole")
            << u"Grossista-utf8.csv"_s << grossista << QVector<int>{6, 7} << colonne << ignorate;
        QTest::newRow("cartella di lavoro .xls")
            << u"Grossista.xls"_s << grossista << QVector<int>{6, 7} << colonne << ignorate;
        QTest::newRow("solo codici") << u"SoloCodici.csv"_s
                                     << QStringList{u"INTMT"_s, u"PRESA"_s, u"FG16OR16"_s, u"INTDIF"_s}
                                     << QVector<int>{} << QStringList{u"Tipologia"_s, u"Marca"_s, u"Modello"_s}
                                     << QStringList{};
        QTest::newRow("solo descrizioni")
            << u"SoloDescrizioni.csv"_s
            << QStringList{u"INTMT"_s, u"RELEPP"_s, u"H07RNF"_s, u"RIVFUMO"_s, u"AFDD"_s} << QVector<int>{}
            << QStringList{u"Descrizione"_s, u"Costruttore"_s} << QStringList{};
        // The kinds missing at positions 0, 1 and 3 are rows 2, 3 and 5 of the file.
        QTest::newRow("generi sconosciuti")
            << u"GeneriSconosciuti.csv"_s << QStringList{QString(), QString(), u"INTMT"_s, QString()}
            << QVector<int>{2, 3, 5} << QStringList{u"Tipologia"_s, u"Descrizione"_s, u"Marca"_s, u"Modello"_s}
            << QStringList{};
    }
    void file()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, generi);
        QFETCH(QVector<int>, daScegliere);
        QFETCH(QStringList, riconosciute);
        QFETCH(QStringList, ignorate);
        const TListaMateriali lista = LeggiListaMateriali(Dati(file));
        QCOMPARE(lista.Riconosciute(), riconosciute);
        QCOMPARE(lista.Ignorate(), ignorate);
        // Passed without any fields: PreparaArticoli has to define the columns as well as the
        // rows.
        TTabella articoli;
        const TArticoliPreparati p = PreparaArticoli(lista, Generi(), articoli);
        QCOMPARE(p.righe, generi.size());
        // Also proves that there are as many articles as expected kinds, which the loop below
        // needs before it indexes generi by article. A kind with several catalog rows would add
        // articles and fail here.
        QCOMPARE(Colonna(articoli, u"Genere"_s), generi);
        QCOMPARE(p.daScegliere, daScegliere);
        // A row not found keeps the file's words where the user sees them.
        for (int r = 0; r < articoli.RecordCount(); ++r)
            if (generi[r].isEmpty() && !p.testiFile[r].isEmpty())
                QVERIFY(Articoli(articoli)[r].contains(p.testiFile[r]));
    }

    // Takes one of the files above and compares whole articles, where the test before looks at the
    // kinds and the row numbers.
    void grossista()
    {
        TTabella articoli;
        PreparaArticoli(LeggiListaMateriali(Dati(u"Grossista-1252.csv"_s)), Generi(), articoli);
        // Completed from the catalog; "X" in the catalog keeps the file's
        // mark; the marks of "CE IMQ" split; unmatched rows as in the file.
        QCOMPARE(Articoli(articoli),
                 (QStringList{
                     u"Interruttore magnetotermico modulare|INTMT|ABB|S201-C16|CE|IMQ|Direttiva 2014/35/UE"_s,
                     u"Presa a spina per uso domestico|PRESA|BTicino|AM5440|CE|IMQ|Direttiva 2014/35/UE"_s,
                     u"Cavo unipolare FS17 450/750 V|FS17|Prysmian|FS17-2.5|CE||Reg. UE 305/2011 (CPR)"_s,
                     u"Scatola o cassetta di derivazione|SCATOLADER|Gewiss|GW44205|CE|IMQ|CEI EN 60529"_s,
                     u"Nastro isolante PVC 19 mm||3M|Temflex 1500|||"_s,
                     u"Interruttore magnetotermico 1P+N C10 4,5 kA||Schneider|A9F79610|CE||"_s}));
    }

    void generi_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("codice") << u"INTMTD"_s << u"INTMTD"_s;
        // Spaces around the code and its case do not matter, and the result has the catalog's
        // spelling: " intmtd " gives "INTMTD".
        QTest::newRow("codice minuscolo") << u" intmtd "_s << u"INTMTD"_s;
        QTest::newRow("descrizione esatta") << u"Magnetotermico differenziale"_s << u"INTMTD"_s;
        QTest::newRow("senza maiuscole, accenti e punteggiatura")
            << u"INTERRUTTORE DEVIATORE PULSANTE"_s << u"INTERRUTTORE"_s;
        // The text may say more than the catalog: the words of the description are found in it,
        // and the extra "1P+N C16 30mA tipo A" does no harm.
        QTest::newRow("parole della descrizione nel testo")
            << u"Magnetotermico differenziale 1P+N C16 30mA tipo A"_s << u"INTMTD"_s;
        // When several descriptions are contained in the text, the longest decides, so the more
        // specific kind wins over a more general one.
        QTest::newRow("la descrizione più lunga contenuta")
            << u"Interruttore magnetotermico industriale 4P 63A"_s << u"INTMTIND"_s;
        QTest::newRow("parole iniziali") << u"Cassetta di derivazione"_s << u"SCATOLADER"_s;
        // Opening words that fit more than one kind give no kind at all. The article is then left
        // for the user to choose, which is better than a wrong guess.
        QTest::newRow("parole iniziali ambigue") << u"Interruttore magnetotermico C16"_s << QString();
        QTest::newRow("sconosciuto") << u"Nastro isolante"_s << QString();
        QTest::newRow("vuoto") << u"  "_s << QString();
    }
    void generi()
    {
        QFETCH(QString, testo);
        QFETCH(QString, atteso);
        QCOMPARE(GenereDi(Generi(), testo), atteso);
    }

    void intestazioni_data()
    {
        QTest::addColumn<QString>("intestazione");
        QTest::addColumn<QString>("campo");
        // Tells apart two cases that both return an empty field: a known heading with no place in
        // an article, such as Q.tà, and an unknown one, such as Colore.
        QTest::addColumn<bool>("riconosciuta");
        QTest::newRow("Q.tà") << u"Q.tà"_s << QString() << true;
        QTest::newRow("Quantità") << u"QUANTITA'"_s << QString() << true;
        QTest::newRow("prezzo con €") << u"Prezzo unitario €"_s << QString() << true;
        QTest::newRow("Cod. articolo") << u"Cod. articolo"_s << u"Modello"_s << true;
        QTest::newRow("Produttore") << u"PRODUTTORE"_s << u"Marca"_s << true;
        QTest::newRow("Costruttore") << u"costruttore"_s << u"Marca"_s << true;
        // "Marchi" may hold several marks in one cell, so it keeps a name of its own and is split
        // later, "CE IMQ" into CE and IMQ. The singular "Marchio" goes straight to Marchio1.
        QTest::newRow("Marchi") << u"Marchi"_s << u"Marchi"_s << true;
        QTest::newRow("Marchio") << u"Marchio"_s << u"Marchio1"_s << true;
        QTest::newRow("Marchio 2") << u"Marchio 2"_s << u"Marchio2"_s << true;
        QTest::newRow("Tipologia") << u"Tipologia"_s << u"Genere"_s << true;
        QTest::newRow("nome di campo") << u"caratteristica2"_s << u"Caratteristica2"_s << true;
        QTest::newRow("sconosciuta") << u"Colore"_s << QString() << false;
    }
    void intestazioni()
    {
        QFETCH(QString, intestazione);
        QFETCH(QString, campo);
        QFETCH(bool, riconosciuta);
        // Starts as the opposite of the expected value, so a call that forgets to set it fails the
        // check.
        bool r = !riconosciuta;
        QCOMPARE(CampoPerIntestazione(intestazione, &r), campo);
        QCOMPARE(r, riconosciuta);
    }

    // A kind with several catalog rows: one more article per further row,
    // after all the rows of the file, as the host import does.
    void piuRigheNelCatalogo()
    {
        // A small catalog of its own, with two rows for K2, so that the result does not depend on
        // the shipped data and the shared table stays unchanged.
        TTabella g;
        for (int c = 0; c < 6; ++c)
            g.AddField(QString(QChar(u'A' + c)), TTipoCampo::String, 255);
        g.Open();
        for (const QStringList& r : {QStringList{u"K2"_s, u"Desc a"_s, u"X"_s, u""_s, u"N a"_s, u""_s},
                                     QStringList{u"K2"_s, u"Desc b"_s, u"IMQ"_s, u"X"_s, u"N b"_s, u""_s}}) {
            g.Append();
            for (int i = 0; i < 6; ++i)
                g.Field(i).SetAsString(r[i]);
            g.Post();
        }
        TTabella articoli;
        const auto p = PreparaArticoli(
            LeggiListaMaterialiCsv("Genere;Marca;Marchio\nk2;M1;CE\nignoto;M2;\n", u"l.csv"_s), g, articoli);
        // "k2" finds K2 whatever its case. The first row has "X" for the first mark and keeps CE;
        // the second replaces it with IMQ. The unknown kind is kept, its word moved to the
        // description, whereas the host import drops such an article.
        QCOMPARE(Articoli(articoli),
                 (QStringList{u"Desc a|K2|M1||CE||"_s, u"ignoto||M2||||"_s, u"Desc b|K2|M1||IMQ||"_s}));
        // righe counts the rows of the file, not the three articles made from them. The extra
        // article carries the number of the row it came from, hence 2, 3, 2.
        QCOMPARE(p.righe, 2);
        QCOMPARE(p.numeri, (QVector<int>{2, 3, 2}));
    }

    void aggiungiESostituisci()
    {
        const TListaMateriali lista = LeggiListaMateriali(Dati(u"SoloCodici.csv"_s));
        TTabella articoli;
        // Prepared once and added in both passes, so AggiungiArticoli must leave its source table
        // intact.
        PreparaArticoli(lista, Generi(), articoli);
        for (const bool sostituisci : {false, true}) {
            auto d = Documento({u"prima"_s, u"seconda"_s});
            TTabella& t = d->TArticoliNota;
            // Leaves "prima" alone in the list and a deletion that could still be undone. The flag
            // is then cleared, so that the Modificato check below speaks for AggiungiArticoli and
            // not for this Delete.
            t.Last();
            t.Delete();
            QVERIFY(t.HaEliminato());
            d->SetModificato(false);
            // Returns the number of articles added, 4 in both modes, and not the length of the
            // resulting list, which is 5 when "prima" is kept.
            QCOMPARE(AggiungiArticoli(*d, articoli, sostituisci), 4);
            QStringList attesi = sostituisci ? QStringList{} : QStringList{u"prima"_s};
            attesi << Colonna(articoli, u"Descrizione"_s);
            QCOMPARE(Colonna(t, u"Descrizione"_s), attesi);
            // The first new article is current; the old deletion is gone.
            QCOMPARE(t.RecNo(), sostituisci ? 0 : 1);
            QVERIFY(!t.HaEliminato());
            QVERIFY(d->Modificato());
        }
    }

    // Rows keep the file's numbering, blank rows and line breaks in quotes
    // included.
    void numeriDiRiga()
    {
        const TListaMateriali l =
            LeggiListaMaterialiCsv("\n\"Descrizione\";Marca\n\"su due\nrighe\";A\n\n;\nignoto;B\n", u"l.csv"_s);
        QCOMPARE(l.numeri, (QVector<int>{3, 7}));
        TTabella articoli;
        QCOMPARE(PreparaArticoli(l, Generi(), articoli).daScegliere, (QVector<int>{3, 7}));
        QCOMPARE(Colonna(articoli, u"Descrizione"_s), (QStringList{u"su due\nrighe"_s, u"ignoto"_s}));
    }

    void errori_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("parola");
        // True where a bound of the reader is passed, which must raise EErroreLimite; the other
        // rows must raise a different EErrore.
        QTest::addColumn<bool>("limite");
        QTest::newRow("vuoto") << QByteArray("\r\n \r\n") << u"vuoto"_s << false;
        QTest::newRow("nessuna colonna riconosciuta") << QByteArray("Colore;Peso\nA;1\n") << u"riconosciuta"_s
                                                      << false;
        // The error names row 2, where the quote opens, and not the end of the text, where the
        // reader runs out of input.
        QTest::newRow("virgolette non chiuse") << QByteArray("Marca\n\"ABB\n\nx\n") << u"riga 2"_s << false;
        // The columns are counted even though all the headings are blank; otherwise the text would
        // be reported as empty, or rows times columns would be built first.
        QTest::newRow("10000 intestazioni vuote per 10000 righe")
            << QByteArray(10000, ';') + QByteArray(10000, '\n') << u"più di 1.000 colonne"_s << true;
        // 1000 separators make 1001 values. The heading has a single column, so the bound has to
        // be checked on data rows too, and the message names the row.
        QTest::newRow("1001 colonne in una riga di dati")
            << QByteArray("Marca\n") + QByteArray(1000, ';') + "\n" << u"riga 2"_s << true;
        QTest::newRow("100001 righe") << QByteArray("Marca\n") + QByteArray("A\n").repeated(100001)
                                      << u"più di 100.000 righe"_s << true;
        // Each row has 1000 values and there are 2100 data rows, so neither the column bound nor
        // the row bound is passed. The product, 2,100,000 values, is what must be refused.
        QTest::newRow("troppi valori") << QByteArray("Marca") + QByteArray(999, ',') + "\n" +
                                              (QByteArray(999, ',') + "\n").repeated(2100)
                                       << u"troppi valori"_s << true;
    }
    void errori()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QString, parola);
        QFETCH(bool, limite);
        try {
            // The second argument is the name that the messages quote; no file is opened here, and
            // both branches below check that the name appears.
            LeggiListaMaterialiCsv(testo, u"lista.csv"_s);
            QFAIL("nessun errore");
        } catch (const EErroreLimite& e) {
            QVERIFY(limite);
            QVERIFY2(e.Messaggio().contains(parola) && e.Messaggio().contains(u"lista.csv"_s),
                     qPrintable(e.Messaggio()));
        } catch (const EErrore& e) {
            QVERIFY(!limite);
            QVERIFY2(e.Messaggio().contains(parola) && e.Messaggio().contains(u"lista.csv"_s),
                     qPrintable(e.Messaggio()));
        }
    }

    void fileNonLeggibili()
    {
        QTemporaryDir cartella;
        const QString zip = cartella.filePath(u"lista.xlsx"_s);
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The opening bytes of a ZIP archive, the container of .xlsx files. The length is given
        // because the literal contains zero bytes and would otherwise be cut at the first. Such a
        // file must be refused, not read as text.
        f.write(QByteArray("PK\x03\x04\0\0\0\0", 8));
        f.close();
        // A path that does not exist must raise the same error type, not return an empty list.
        for (const QString& p : {zip, cartella.filePath(u"manca.csv"_s)})
            QVERIFY_THROWS_EXCEPTION(EErrore, LeggiListaMateriali(p));
    }

    // A workbook named .csv is read as a workbook: the content decides.
    void xlsConAltroNome()
    {
        QTemporaryDir cartella;
        const QString xls = cartella.filePath(u"lista.csv"_s);
        QVERIFY(QFile::copy(Dati(u"Materiali.xls"_s), xls));
        TTabella articoli;
        const auto p = PreparaArticoli(LeggiListaMateriali(xls), Generi(), articoli);
        QCOMPARE(Colonna(articoli, u"Genere"_s), (QStringList{u"INTMT"_s, u"PRESA"_s, u"SCATOLADER"_s}));
        QCOMPARE(p.daScegliere, QVector<int>{});
    }
};

QTEST_MAIN(TestListaMateriali)
#include "tst_listamateriali.moc"
