// attesta-cli catalogs and table-text, run as a separate process.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The workbooks made for the model tests; cleanPath, since data/ of this folder may not exist.
const QString kCataloghi = QDir::cleanPath(QStringLiteral(ATTESTA_TEST_DATA "/../../model/data/cataloghi")) + u'/';

// `json` is `out` parsed; the raw bytes are kept as well, so that two runs can be compared
// exactly.
struct TEsito
{
    int codice = -1;
    QJsonObject json;
    QByteArray out;
};

// Points the program at `cartellaProgramma` through the environment, so each test works on its own
// folder of workbooks and caches.
TEsito Esegui(const QStringList& argomenti, const QString& cartellaProgramma)
{
    QProcess p;
    // Starts from a copy of the current environment, because setProcessEnvironment replaces all of
    // it and the child would lose its other variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ATTESTA_PROGRAM_DIR"_s, cartellaProgramma);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ATTESTA_CLI), argomenti);
    p.waitForFinished(60000);
    TEsito e;
    e.codice = p.exitCode();
    e.out = p.readAllStandardOutput();
    // Output that is not a JSON object gives an empty one, and the checks on its members then
    // fail.
    e.json = QJsonDocument::fromJson(e.out).object();
    return e;
}

// Keeps the order of the output, which the tests compare too.
QStringList NomiTabelle(const QJsonObject& o)
{
    QStringList out;
    for (const auto& t : o[u"tables"_s].toArray())
        out << t.toObject()[u"name"_s].toString();
    return out;
}

} // namespace

class TestCataloghiCli : public QObject
{
    Q_OBJECT

private slots:
    void cataloghi()
    {
        // The workbooks are copied because the program writes its .bin caches beside them, and the
        // shared test data must stay as it is.
        QTemporaryDir dir;
        for (const QString& f : QDir(kCataloghi).entryList({u"*.xls"_s}))
            QVERIFY(QFile::copy(kCataloghi + f, dir.filePath(f)));
        const TEsito primo = Esegui({u"catalogs"_s}, dir.path());
        // On failure the output is shown, cut to 2000 bytes to keep the log readable.
        QVERIFY2(primo.codice == 0, primo.out.left(2000).constData());
        QCOMPARE(NomiTabelle(primo.json), (QStringList{u"Norme"_s, u"Relazioni"_s, u"Generi"_s}));
        QCOMPARE(primo.json[u"messages"_s].toArray().size(), 0);
        const QJsonArray tabelle = primo.json[u"tables"_s].toArray();
        const QJsonObject norme = tabelle[0].toObject();
        QCOMPARE(norme[u"records"_s].toArray().size(), 4);
        // The decimal number is expected as text with a comma.
        QCOMPARE(norme[u"records"_s].toArray()[2].toObject()[u"E"_s].toString(), u"1,5"_s);
        // An empty cell must be present as null: a missing key would read as undefined, which does
        // not equal null.
        QCOMPARE(norme[u"records"_s].toArray()[1].toObject()[u"A"_s], QJsonValue(QJsonValue::Null));
        const QJsonObject relazioni = tabelle[1].toObject();
        QCOMPARE(relazioni[u"fields"_s].toArray()[0].toObject()[u"type"_s].toString(), u"autoinc"_s);
        QCOMPARE(relazioni[u"records"_s].toArray()[0].toObject()[u"CID"_s].toString(), u"C01"_s);
        for (const QString& c : {u"Norme.bin"_s, u"Relazioni.bin"_s, u"Generi.bin"_s})
            QVERIFY(QFile::exists(dir.filePath(c)));

        // Second run from the caches: the same text.
        QVERIFY(QFile::remove(dir.filePath(u"Generi.xls"_s)));
        // With Generi.xls gone, that table can come only from the Generi.bin left by the first
        // run.
        const TEsito secondo = Esegui({u"catalogs"_s}, dir.path());
        QCOMPARE(secondo.codice, 0);
        // Compared as bytes, so field order, types and formatting must survive the cache as well
        // as the values.
        QCOMPARE(secondo.out, primo.out);
    }

    void cataloghiConErrore()
    {
        // An empty folder has no workbooks at all. The run still lists the three tables, but exits
        // with 1 and gives a single message, which names Norme.xls.
        QTemporaryDir dir;
        const TEsito e = Esegui({u"catalogs"_s}, dir.path());
        QCOMPARE(e.codice, 1);
        const QJsonArray messaggi = e.json[u"messages"_s].toArray();
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi[0].toString().contains(u"Norme.xls"_s), qPrintable(messaggi[0].toString()));
        QCOMPARE(NomiTabelle(e.json), (QStringList{u"Norme"_s, u"Relazioni"_s, u"Generi"_s}));
        // A failed load must not leave a cache that a later run could take for good data.
        QVERIFY(!QFile::exists(dir.filePath(u"Norme.bin"_s)));
    }

    void testoTabella()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"risposta.txt"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A version line, a definition block with one quoted line per field, the header and two
        // records. The %n in the first record must come back as a line break; the second record
        // has both fields empty.
        f.write("@@FILE VERSION@@,251,\r\n@@TABLEDEF START@@\r\n\"Descrizione=String,255,,,255,Data,\"\r\n"
                "\"Marchio=Boolean,0\"\r\n@@TABLEDEF END@@\r\nDescrizione,Marchio,\r\n\"Cavo %n FG16\",True,\r\n"
                ",,\r\n");
        // The length is given because the text begins with a zero byte, at which a plain literal
        // would end. What follows that byte must not become a third record.
        f.write(QByteArray("\0ignored", 8));
        // Closed before the run, so that buffered text is on disk when the child reads it.
        f.close();
        const TEsito e = Esegui({u"table-text"_s, file}, dir.path());
        QCOMPARE(e.codice, 0);
        QCOMPARE(e.json[u"file"_s].toString(), file);
        const QJsonObject t = e.json[u"tables"_s].toArray()[0].toObject();
        // The table takes its name from the file, without folder or extension.
        QCOMPARE(t[u"name"_s].toString(), u"risposta"_s);
        const QJsonArray r = t[u"records"_s].toArray();
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].toObject()[u"Descrizione"_s].toString(), u"Cavo \n FG16"_s);
        QCOMPARE(r[0].toObject()[u"Marchio"_s], QJsonValue(true));
        // An empty Boolean is null, not false.
        QCOMPARE(r[1].toObject()[u"Marchio"_s], QJsonValue(QJsonValue::Null));

        // Reopened just to cut it to zero bytes: an empty file is a load error, exit 1, while a
        // missing argument below is exit 2.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        const TEsito vuoto = Esegui({u"table-text"_s, file}, dir.path());
        QCOMPARE(vuoto.codice, 1);
        QCOMPARE(vuoto.json[u"messages"_s].toArray()[0].toString(), u"Couldnt determine field count for load."_s);
        QCOMPARE(Esegui({u"table-text"_s}, dir.path()).codice, 2);
    }
};

QTEST_GUILESS_MAIN(TestCataloghiCli)
#include "tst_cataloghi_cli.moc"
