// Workbook import and the loading of the three catalogs, with small
// workbooks made for the tests (tests/model/data/cataloghi, sources in sorgenti/).
#include "model/TTabella.h"
#include "model/UBinFormat.h"
#include "model/UCataloghi.h"
#include "model/UFormuleXls.h"
#include "model/UImportExcel.h"
#include "platform/EErrore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// ATTESTA_TEST_DATA must be defined by the build as a string literal, since it is joined to the
// next literal at compile time.
QString Dati(const QString& nome) { return QStringLiteral(ATTESTA_TEST_DATA "/cataloghi/") + nome; }

// 40 characters repeated 8 times make 320, more than the 255 of a text field, so the same text
// shows both cutting and full storage. It must match the cells of the test workbooks.
const QString kLungo = u"Impianto elettrico con quadro generale, "_s.repeated(8);

// The report workbooks are taken from CartelleRelazioni, the program's own list, so the tests
// follow it when it changes.
QStringList TuttiIFile()
{
    return QStringList{u"Norme.xls"_s, u"Generi.xls"_s} + CartelleRelazioni();
}

// A program folder with the test workbooks under their real names.
void Prepara(const QTemporaryDir& dir, const QStringList& file = TuttiIFile())
{
    for (const QString& f : file)
        QVERIFY(QFile::copy(Dati(f), dir.filePath(f)));
}

// Values of one field in browse order, hence in the order of the current index. The cursor is left
// at the end of the table, so a caller that needs a record must position itself again.
QStringList Colonna(TTabella& t, const QString& campo)
{
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << (t.FieldByName(campo).IsNull() ? u"<null>"_s : t.FieldByName(campo).AsString());
    return out;
}

QStringList NomiCampi(TTabella& t)
{
    QStringList out;
    for (const TDefCampo& d : t.FieldDefs())
        out << d.Nome;
    return out;
}

// Fields, indexes and every value in browse order.
QString Contenuto(TTabella& t)
{
    QString s = NomiCampi(t).join(u',') + u" / "_s + t.IndexName();
    for (t.First(); !t.Eof(); t.Next()) {
        s += u'\n';
        for (int i = 0; i < t.FieldCount(); ++i)
            s += (t.Field(i).IsNull() ? u"<null>"_s : t.Field(i).AsString()) + u'|';
    }
    return s;
}

// Runs f and returns the text of its EErrore, or an empty text if nothing was thrown; the callers'
// checks for a piece of the message then fail. Other exceptions pass through.
QString Errore(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EErrore& e) {
        return e.Messaggio();
    }
    return {};
}

} // namespace

// Goes from single imports to the whole load. The later tests run CaricaCataloghi in temporary
// folders and damage or remove files there, to pin down when a workbook is read, when a cache is
// used and what a failure leaves behind.
class TestCataloghi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); } // the import's format is fixed

    void importaFogli()
    {
        TTabella t(u"Norme"_s);
        t.AddField(u"Vecchio"_s, TTipoCampo::Integer);
        // The third argument is the number of rows skipped at the top, and 255 is the length of
        // the text fields. The old field "Vecchio" must vanish, replaced by fields named after the
        // columns.
        ImportFromExcel(Dati(u"Norme.xls"_s), t, 1, false, true, 255, 1, false, QString());
        QCOMPARE(NomiCampi(t), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
        QCOMPARE(t.FieldDefs()[0].Dimensione, 255);
        QCOMPARE(t.RecordCount(), 4);
        // The second row is null in the columns checked here, yet it counts as a record. The third
        // is cut from 320 to 255 characters.
        QCOMPARE(Colonna(t, u"A"_s),
                 (QStringList{u"Impianto di illuminazione"_s, u"<null>"_s, kLungo.left(255), u"Città è più"_s}));
        QCOMPARE(Colonna(t, u"C"_s), (QStringList{u"Impianto luce per unità abitativa"_s, u"<null>"_s,
                                                   u"Cabina MT/BT; quadri"_s, u"1234,5"_s}));
        QCOMPARE(Colonna(t, u"E"_s), (QStringList{u"DM 37/08"_s, u"<null>"_s, u"1,5"_s, u"<null>"_s}));
        QCOMPARE(Colonna(t, u"F"_s), (QStringList{u"Legge 186/68"_s, u"<null>"_s, u"3"_s, u"ultima colonna"_s}));

        // Append keeps fields and records; a shorter field length cuts.
        ImportFromExcel(Dati(u"Generi.xls"_s), t, 1, true, false, 255, 1, false, QString());
        // 4 rows from before plus 2 from Generi.xls.
        QCOMPARE(t.RecordCount(), 6);
        t.Last();
        QCOMPARE(t.FieldByName(u"B"_s).AsString(), u"Cavo FG16OR16 0,6/1 kV"_s);

        // With no row skipped the heading becomes a record, so the same sheet gives 3 rows instead
        // of 2. Without append the earlier 6 are gone.
        ImportFromExcel(Dati(u"Generi.xls"_s), t, 0, false, true, 4, 1, false, QString());
        QCOMPARE(Colonna(t, u"B"_s), (QStringList{u"Desc"_s, u"Inte"_s, u"Cavo"_s}));
    }

    // The default locale is English here, which would write -0.25 with a point; the comma expected
    // below shows that the import does not follow it.
    void dateENumeri()
    {
        TTabella t;
        ImportFromExcel(Dati(u"Date.xls"_s), t, 1, false, true, 255, 1, false, QString());
        QCOMPARE(Colonna(t, u"A"_s), (QStringList{u"01/03/2024"_s, u"<null>"_s}));
        QCOMPARE(Colonna(t, u"B"_s).first(), u"-0,25"_s);
    }

    // A sheet with nothing below its heading still defines its fields. The last argument names a
    // cache that the import writes itself, and reading it back must give the same table.
    void soloIntestazione()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath(u"Vuoto.bin"_s);
        TTabella t;
        ImportFromExcel(Dati(u"SoloIntestazione.xls"_s), t, 1, false, true, 255, 1, false, bin);
        QCOMPARE(t.RecordCount(), 0);
        QCOMPARE(NomiCampi(t), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        TTabella r;
        CaricaTabellaBin(r, bin);
        QCOMPARE(Contenuto(r), Contenuto(t));
    }

    // Column numbers start at 0 and the letters have no zero digit, so Z (25) is followed by AA
    // (26). IV is 9 * 26 + 22 = 256th, that is index 255, the last column an xls sheet can have.
    void nomiDelleColonne()
    {
        QCOMPARE(NomeColonna(0), u"A"_s);
        QCOMPARE(NomeColonna(10), u"K"_s);
        QCOMPARE(NomeColonna(25), u"Z"_s);
        QCOMPARE(NomeColonna(26), u"AA"_s);
        QCOMPARE(NomeColonna(255), u"IV"_s);
    }

    void erroriDiImportazione_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("foglio");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("formula") << u"Formula.xls"_s << 1 << u"la cella B3 contiene una formula"_s;
        QTest::newRow("foglio mancante") << u"Norme.xls"_s << 2 << u"non ha il foglio 2"_s;
        QTest::newRow("file mancante") << u"Manca.xls"_s << 1 << u"Impossibile trovare la cartella di lavoro"_s;
        QTest::newRow("non è un xls") << u"sorgenti/Norme.csv"_s << 1 << u"non è una cartella di lavoro"_s;
    }
    // A cache name is passed in each case, to prove that a failed import leaves no file behind.
    // The message must name the workbook without its folder, as "Norme.csv" for the file in
    // sorgenti/.
    void erroriDiImportazione()
    {
        QFETCH(QString, file);
        QFETCH(int, foglio);
        QFETCH(QString, messaggio);
        QTemporaryDir dir;
        const QString bin = dir.filePath(u"x.bin"_s);
        TTabella t;
        const QString e = Errore([&] { ImportFromExcel(Dati(file), t, 1, false, true, 255, foglio, false, bin); });
        QVERIFY2(e.contains(messaggio), qPrintable(e));
        QVERIFY2(e.contains(QFileInfo(file).fileName()), qPrintable(e));
        QVERIFY(!QFile::exists(bin));
    }

    void formuleNelFlusso()
    {
        QFile f(Dati(u"Formula.xls"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray d = f.readAll();
        const auto c = PrimaFormulaInDati(d, 1);
        QVERIFY(c);
        // Row and column count from 0 here, so 2 and 1 are the cell that the import error calls
        // B3.
        QCOMPARE(c->riga, 2u);
        QCOMPARE(int(c->colonna), 1);
        QVERIFY(!PrimaFormula(Dati(u"Norme.xls"_s), 1));
        // A file the scanner cannot follow gives no answer, never a crash.
        for (qsizetype n : {0, 100, 512, 1000, 2048})
            PrimaFormulaInDati(d.left(n), 1);
        // A sheet that is not there gives an empty result, just like a workbook without formulas,
        // so an empty result alone does not prove that the sheet was scanned.
        QVERIFY(!PrimaFormulaInDati(d, 7));
    }

    void caricaDalleCartelle()
    {
        QTemporaryDir dir;
        Prepara(dir);
        TTabella norme(u"Norme"_s), relazioni(u"Relazioni"_s), generi(u"Generi"_s);
        // The folder is given with a final slash here and without one in the second load below;
        // both must work.
        CaricaCataloghi(norme, relazioni, generi, dir.path() + u'/');
        QCOMPARE(norme.RecordCount(), 4);
        QCOMPARE(NomiCampi(generi), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
        QCOMPARE(Colonna(generi, u"C"_s), (QStringList{u"IMQ"_s, u"X"_s}));

        QCOMPARE(NomiCampi(relazioni),
                 (QStringList{u"Id"_s, u"Argomento"_s, u"Tipo"_s, u"Categoria"_s, u"Oggetto"_s, u"Specifica"_s,
                              u"Temp"_s, u"Testo"_s, u"Titoli"_s, u"CID"_s, u"Codice"_s, u"Padre"_s}));
        QCOMPARE(relazioni.IndexName(), u"RelazioniIndex1"_s);
        // Browsed in CID order; Id numbered in import order from 0.
        QCOMPARE(Colonna(relazioni, u"CID"_s),
                 (QStringList{u"C01"_s, u"C05"_s, u"C10"_s, u"C15"_s, u"C20"_s, u"C25"_s, u"C30"_s}));
        // Side by side, the two lists show that C20 was imported first (Id 0) and C01 last (Id 6),
        // so the order by CID can come only from the index.
        QCOMPARE(Colonna(relazioni, u"Id"_s),
                 (QStringList{u"6"_s, u"2"_s, u"1"_s, u"4"_s, u"0"_s, u"5"_s, u"3"_s}));
        // Locate moves the cursor, and the checks after it read the record found.
        QVERIFY(relazioni.Locate(u"Id"_s, 0));
        QCOMPARE(relazioni.FieldByName(u"Titoli"_s).AsString(), u"1"_s);
        QCOMPARE(relazioni.FieldByName(u"Codice"_s).AsString(), u"C1"_s);
        QCOMPARE(relazioni.FieldByName(u"Padre"_s).AsString(), u"P1"_s); // L and M are not read
        QVERIFY(relazioni.Locate(u"Id"_s, 1));
        // The same 320 characters are cut to 255 in "Argomento" and kept whole in "Testo".
        QCOMPARE(relazioni.FieldByName(u"Argomento"_s).AsString(), kLungo.left(255));
        QCOMPARE(relazioni.FieldByName(u"Testo"_s).AsString(), kLungo);
        QVERIFY(relazioni.Locate(u"Id"_s, 2)); // a text longer than an Excel record
        // 68 characters repeated 150 times make 10200, while a record of the xls format holds at
        // most 8224 bytes, so the reader has to join the continued pieces.
        QCOMPARE(relazioni.FieldByName(u"Testo"_s).AsString(),
                 u"Il presente documento descrive le verifiche eseguite sull'impianto; "_s.repeated(150));

        for (const QString& c : {u"Norme.bin"_s, u"Relazioni.bin"_s, u"Generi.bin"_s})
            QVERIFY2(QFile::exists(dir.filePath(c)), qPrintable(c));

        // With all caches present no workbook is read: spoil them all.
        for (const QString& f : TuttiIFile()) {
            QFile x(dir.filePath(f));
            QVERIFY(x.open(QIODevice::WriteOnly | QIODevice::Truncate));
            x.write("rovinato");
        }
        // Taken before the second load; the equal time afterwards shows that a cache which was
        // read is not written again.
        const QDateTime prima = QFileInfo(dir.filePath(u"Norme.bin"_s)).lastModified();
        TTabella n2(u"Norme"_s), r2(u"Relazioni"_s), g2(u"Generi"_s);
        CaricaCataloghi(n2, r2, g2, dir.path());
        QCOMPARE(Contenuto(n2), Contenuto(norme));
        QCOMPARE(Contenuto(r2), Contenuto(relazioni));
        QCOMPARE(Contenuto(g2), Contenuto(generi));
        QCOMPARE(QFileInfo(dir.filePath(u"Norme.bin"_s)).lastModified(), prima);
        // Equal bytes also require equal table names, since the name is stored in the format; r2
        // is therefore called "Relazioni" as well.
        QCOMPARE(BinFormatDaTabella(r2), BinFormatDaTabella(relazioni));
    }

    // Each catalog is decided on its own: Norme loads from its cache although the workbook is
    // gone, while Generi, whose cache is missing, is imported again and its cache written anew.
    void cacheScrittaUnaVolta()
    {
        QTemporaryDir dir;
        Prepara(dir);
        TTabella n(u"Norme"_s), r(u"Relazioni"_s), g(u"Generi"_s);
        CaricaCataloghi(n, r, g, dir.path());
        QVERIFY(QFile::remove(dir.filePath(u"Norme.xls"_s)));
        QVERIFY(QFile::remove(dir.filePath(u"Generi.bin"_s)));
        TTabella n2(u"Norme"_s), r2(u"Relazioni"_s), g2(u"Generi"_s);
        CaricaCataloghi(n2, r2, g2, dir.path());
        QCOMPARE(Contenuto(n2), Contenuto(n));
        QCOMPARE(Contenuto(g2), Contenuto(g));
        QVERIFY(QFile::exists(dir.filePath(u"Generi.bin"_s)));
    }

    // Norme comes first, so its failure ends the load before the other two are touched, even
    // though their caches are ready. They stay closed and without fields.
    void normeMancanti()
    {
        QTemporaryDir dir;
        Prepara(dir);
        {
            TTabella n(u"Norme"_s), r(u"Relazioni"_s), g(u"Generi"_s);
            CaricaCataloghi(n, r, g, dir.path()); // every cache written
        }
        QVERIFY(QFile::remove(dir.filePath(u"Norme.xls"_s)));
        QVERIFY(QFile::remove(dir.filePath(u"Norme.bin"_s)));
        TTabella n(u"Norme"_s), r(u"Relazioni"_s), g(u"Generi"_s);
        const QString e = Errore([&] { CaricaCataloghi(n, r, g, dir.path()); });
        QVERIFY2(e.contains(u"Norme.xls"_s), qPrintable(e));
        QCOMPARE(r.FieldCount(), 0);
        QCOMPARE(g.FieldCount(), 0);
        QVERIFY(!r.Active() && !g.Active());
        QVERIFY(!QFile::exists(dir.filePath(u"Norme.bin"_s)));
    }

    // A failure in the fourth report workbook keeps the rows read so far,
    // writes no cache and leaves Generi unloaded.
    void relazioneDanneggiata()
    {
        QTemporaryDir dir;
        Prepara(dir);
        QFile x(dir.filePath(u"Relazione tecnica.xls"_s));
        QVERIFY(x.open(QIODevice::WriteOnly | QIODevice::Truncate));
        x.write(QByteArray(4096, 'z'));
        // Closing writes out the buffered bytes, which the load would otherwise not find on disk.
        x.close();
        TTabella n(u"Norme"_s), r(u"Relazioni"_s), g(u"Generi"_s);
        const QString e = Errore([&] { CaricaCataloghi(n, r, g, dir.path()); });
        QVERIFY2(e.contains(u"Relazione tecnica.xls"_s), qPrintable(e));
        QCOMPARE(n.RecordCount(), 4);
        QCOMPARE(r.RecordCount(), 4);
        // Modificabile must be false even though the import broke off halfway through the
        // workbooks.
        QVERIFY(!r.Modificabile());
        QVERIFY(!QFile::exists(dir.filePath(u"Relazioni.bin"_s)));
        // Norme was complete before the failure, so its cache stays and the next load can use it.
        QVERIFY(QFile::exists(dir.filePath(u"Norme.bin"_s)));
        QCOMPARE(g.FieldCount(), 0);
        QVERIFY(!QFile::exists(dir.filePath(u"Generi.bin"_s)));
    }

    void cacheDanneggiata()
    {
        QTemporaryDir dir;
        Prepara(dir);
        QFile x(dir.filePath(u"Relazioni.bin"_s));
        QVERIFY(x.open(QIODevice::WriteOnly));
        // Eight bytes of signature and one of version, then nothing: the file is recognized as a
        // cache but is cut off inside the header.
        x.write("QATTBIN\x1A\x01");
        x.close();
        TTabella n(u"Norme"_s), r(u"Relazioni"_s), g(u"Generi"_s);
        // All the workbooks are present, yet a damaged cache is reported as an error and not
        // quietly replaced by a new import.
        const QString e = Errore([&] { CaricaCataloghi(n, r, g, dir.path()); });
        QVERIFY2(e.contains(u"Relazioni.bin"_s) && e.contains(u"danneggiato"_s), qPrintable(e));
        QCOMPARE(n.RecordCount(), 4);
        QCOMPARE(r.RecordCount(), 0);
        QCOMPARE(x.size(), 9); // never rewritten
    }
};

QTEST_GUILESS_MAIN(TestCataloghi)
#include "tst_cataloghi.moc"
