// attesta-cli print, run as a separate process on the example document.
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "platform/UCartellaPrivata.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

struct TEsito
{
    int codice = -1;
    QString err;
};

// ATTESTA_CLI has to expand to a string literal, since QStringLiteral builds its string at compile
// time. A crash is reported as -1, a value that none of the tests expects, so it cannot pass for a
// regular exit status. Only the error output is returned.
TEsito Esegui(const QStringList& argomenti)
{
    QProcess p;
    p.start(QStringLiteral(ATTESTA_CLI), argomenti);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QString Esempio()
{
    return CartellaProgramma() + u"/esempi/Esempio.DTP"_s;
}

// Lists the names in the private folder, hidden ones included. The tests take the list before and
// after a run, and a difference means that the run left a file behind or removed one.
QStringList Temporanei()
{
    return QDir(CartellaPrivata()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A PDF that does not load gives an empty list, through the test of doc in the loop condition, so
// callers must treat "no pages" as a failure. simplified() turns line breaks and runs of blanks
// into single spaces, so a phrase is found even where the page wraps it.
QStringList Pagine(const QString& pdf)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    QStringList testi;
    for (int i = 0; doc && i < doc->numPages(); ++i)
        testi << doc->page(i)->text(QRectF()).simplified();
    return testi;
}

} // namespace

// Each test prepares its files in a temporary folder, runs the program through Esegui and judges
// it by exit status, error text and the PDF read back with Pagine. Tests that look for leftovers
// call Temporanei just before and after the run, so no other work on documents may come between
// the two calls.
class TestStampaCli : public QObject
{
    Q_OBJECT
private slots:
    void copie_data();
    void copie();
    void argomentiSbagliati_data();
    void argomentiSbagliati();
    void fileCollegatoNonPdf();
    void costruttoreDallaDitta();
};

void TestStampaCli::copie_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<int>("copie");
    // With no recipients named, the print is still expected to hold one copy.
    QTest::newRow("senza destinatari") << QStringList{} << 1;
    QTest::newRow("Committente e Comune") << QStringList{u"--copie"_s, u"Committente,Comune"_s} << 2;
    // A single argument in the "--copie=" form, with lower case, stray blanks and another order:
    // it must still count as three recipients.
    QTest::newRow("nomi in disordine e minuscole") << QStringList{u"--copie=comune, vv ff ,Committente"_s} << 3;
}

// One report and one linked drawing per copy; the temporary folder as it was.
void TestStampaCli::copie()
{
    QFETCH(QStringList, opzioni);
    QFETCH(int, copie);
    QTemporaryDir uscite;
    const QString out = uscite.filePath(u"esempio stampato.pdf"_s);
    QFile vecchio(out);
    QVERIFY(vecchio.open(QIODevice::WriteOnly));
    // The output path already holds a file, which the print must replace. Were this text left in
    // place, Pagine would find no pages.
    vecchio.write("vecchio contenuto");
    vecchio.close();
    const QStringList prima = Temporanei();
    const TEsito e = Esegui(QStringList{u"print"_s, Esempio()} + opzioni + QStringList{u"-o"_s, out});
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    const QStringList pagine = Pagine(out);
    QVERIFY(!pagine.isEmpty());
    // The copies must be equally long, or the page arithmetic below means nothing. With 10 pages
    // and 2 copies perCopia is 5: the second copy is checked at index 5 for its list of documents
    // and at index 9 for its linked drawing.
    QCOMPARE(pagine.size() % copie, 0);
    const int perCopia = int(pagine.size()) / copie;
    for (int c = 0; c < copie; ++c) {
        QVERIFY(pagine[c * perCopia].contains(u"Elenco documenti"_s));
        QVERIFY(pagine[c * perCopia + perCopia - 1].contains(u"Tavola E.01"_s));
    }
    QCOMPARE(Temporanei(), prima);
}

// Words starting with "@" stand for paths that exist only once the test has made its folder;
// argomentiSbagliati fills them in.
void TestStampaCli::argomentiSbagliati_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("codice");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("senza uscita") << QStringList{u"print"_s, u"@esempio"_s} << 2 << u"Uso: attesta-cli print"_s;
    QTest::newRow("senza documento") << QStringList{u"print"_s, u"-o"_s, u"@out"_s} << 2 << u"Uso:"_s;
    QTest::newRow("destinatario sconosciuto")
        << QStringList{u"print"_s, u"@esempio"_s, u"--copie"_s, u"Committente,Questura"_s, u"-o"_s, u"@out"_s} << 2
        << u"Destinatario sconosciuto: \"Questura\""_s;
    QTest::newRow("documento illeggibile") << QStringList{u"print"_s, u"@rovinato"_s, u"-o"_s, u"@out"_s} << 2
                                           << u"Formato documento non valido."_s;
}

void TestStampaCli::argomentiSbagliati()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, codice);
    QFETCH(QString, messaggio);
    QTemporaryDir cartella;
    const QString out = cartella.filePath(u"out.pdf"_s), rovinato = cartella.filePath(u"rovinato.DTP"_s);
    QFile f(rovinato);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text stops inside an element, with neither tag closed, so it cannot be parsed as XML.
    f.write("<?xml version=\"1.0\"?><Quarvo_Attesta><Frontespizio>troncato");
    f.close();
    for (QString& a : argomenti)
        a.replace(u"@esempio"_s, Esempio()).replace(u"@out"_s, out).replace(u"@rovinato"_s, rovinato);
    const QStringList prima = Temporanei();
    const TEsito e = Esegui(argomenti);
    QCOMPARE(e.codice, codice);
    QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
    // The folder is new and nothing here creates out.pdf, so its existence would mean that the
    // failed command had written it.
    QVERIFY(!QFile::exists(out));
    QCOMPARE(Temporanei(), prima);
}

// A document whose linked file is not a PDF: a message naming it, no output,
// nothing left behind.
void TestStampaCli::fileCollegatoNonPdf()
{
    QTemporaryDir cartella;
    const QString documento = cartella.filePath(u"con allegato.DTP"_s), out = cartella.filePath(u"out.pdf"_s);
    {
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        TDocumento file(o);
        TDati& dati = file.Dati();
        dati.SetDefaultSoloLettura(true);
        QCOMPARE(file.Apri(Esempio()), TDocumento::TEsito::Caricato);
        dati.Link.Append();
        dati.Link.FieldByName(u"Link"_s).SetAsString(u"FOTO_QUADRO.PDF"_s);
        // The name ends in .PDF but the content does not begin with "%PDF", so only a look at the
        // bytes can tell. The length of 10 takes in the literal's closing zero: 4 bytes, a space,
        // 4 letters and the zero.
        dati.Link.FieldByName(u"Contenuto"_s).SetAsBytes(QByteArray("\xff\xd8\xff\xe0 JFIF", 10));
        dati.Link.Post();
        file.Salva(documento, false);
    }
    // Taken after the block above has destroyed its TDocumento, so only the print lies between the
    // two lists.
    const QStringList prima = Temporanei();
    const TEsito e = Esegui({u"print"_s, documento, u"-o"_s, out});
    QCOMPARE(e.codice, 1);
    QVERIFY2(e.err.contains(u"\"FOTO_QUADRO.PDF\""_s), qPrintable(e.err));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(Temporanei(), prima);
}

void TestStampaCli::costruttoreDallaDitta()
{
    // The firm's letterhead set once in "Dati della ditta...": a new
    // document's cover takes it, and its switchboard certificate prints it
    // under "Il costruttore".
    QTemporaryDir dir;
    QFile ini(CartellaProgramma() + u"/QuarvoAttesta.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Intestazione]\nRiga1=ELETTRO SARDA S.R.L.\nRiga2=Via Roma 5 - Olbia\n"
              "Riga3=Tel. 0789 123456 - P. IVA 05512340489\nRiga4=C.C.I.A.A. di Sassari n. SS-123456\n");
    ini.close();
    const QString documento = dir.filePath(u"quadro.DTP"_s);
    // Must run while the ini file exists, because this is the step that copies the letterhead into
    // the document.
    QCOMPARE(Esegui({u"new"_s, documento}).codice, 0);
    {
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        TDocumento doc(o);
        doc.Dati().SetDefaultSoloLettura(true);
        QCOMPARE(doc.Apri(documento), TDocumento::TEsito::Caricato);
        // Riga4 of the ini file is expected in Riferimento4 of the new cover.
        QCOMPARE(doc.Dati().TFrontespizio.FieldByName(u"Riferimento4"_s).AsString(),
                 u"C.C.I.A.A. di Sassari n. SS-123456"_s);
        TTabella& q = doc.Dati().TQuadri;
        // The record added here gives the print a switchboard to certify.
        q.Append();
        q.FieldByName(u"NumeroIdentificazione"_s).SetAsString(u"QG-01"_s);
        q.Post();
        doc.Salva(documento, true);
    }
    // Removed before printing: the letterhead found in the PDF can then only come from the
    // document, not from the settings.
    ini.remove();
    const QString out = dir.filePath(u"quadro.pdf"_s);
    const TEsito e = Esegui({u"print"_s, documento, u"-o"_s, out});
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    const QStringList pagine = Pagine(out);
    const auto certificato = std::find_if(pagine.begin(), pagine.end(),
                                          [](const QString& t) { return t.contains(u"Il costruttore"_s); });
    QVERIFY(certificato != pagine.end());
    // Only the text from the heading onwards is searched, so a letterhead line standing higher on
    // the page does not count.
    const QString dopo = certificato->mid(certificato->indexOf(u"Il costruttore"_s));
    for (const QString& riga :
         {u"ELETTRO SARDA S.R.L."_s, u"Via Roma 5 - Olbia"_s, u"Tel. 0789 123456 - P. IVA 05512340489"_s,
          u"C.C.I.A.A. di Sassari n. SS-123456"_s})
        QVERIFY2(dopo.contains(riga), qPrintable(dopo));
    QVERIFY(pagine.first().contains(u"ELETTRO SARDA S.R.L."_s)); // the cover's footer
}

QTEST_MAIN(TestStampaCli)
#include "tst_stampa_cli.moc"
