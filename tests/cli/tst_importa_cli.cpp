// attesta-cli importa: the host program's replies and material lists from
// files applied to a document, as a script would run them.
#include "UEseguiCli.h"
#include "platform/UCartelle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString Esempio(const QString& nome)
{
    return CartellaProgramma() + u"/esempi/ospite/"_s + nome;
}

QString Materiali(const QString& nome)
{
    // cleanPath() resolves the ".." steps in the text of the path, without looking at the disk.
    return QDir::cleanPath(QStringLiteral(ATTESTA_TEST_DATA) + u"/../../model/data/materiali/"_s + nome);
}

// The records of one table of a saved document.
QJsonArray Record(const QString& documento, const QString& tabella)
{
    // Reads the document back through the program's own dump command, so the tests check what was
    // saved rather than what importa reported.
    const TEsito d = Esegui({u"dump"_s, documento});
    const QJsonArray tabelle = QJsonDocument::fromJson(d.out).object()[u"tables"_s].toArray();
    for (const QJsonValue& t : tabelle)
        if (t[u"name"_s].toString() == tabella)
            return t[u"records"_s].toArray();
    // An unknown table and a dump that isn't valid JSON both end here with an empty array, so
    // callers check the size or compare the whole list.
    return {};
}

QStringList Articoli(const QString& documento)
{
    // One line for each article, with the four fields joined by bars. An empty or absent field
    // leaves its place empty: no make gives "Scatola o cassetta di derivazione||CE|IMQ".
    QStringList r;
    for (const QJsonValue& a : Record(documento, u"TArticoliNota"_s))
        r << QStringList{a[u"Descrizione"_s].toString(), a[u"Marca"_s].toString(),
                         a[u"Marchio1"_s].toString(), a[u"Marchio2"_s].toString()}
                 .join(u'|');
    return r;
}

} // namespace

class TestImportaCli : public QObject
{
    Q_OBJECT

    QTemporaryDir cartella;
    // The empty document each import starts from. The tests write to another file with -o, so it
    // stays empty and their order doesn't matter.
    QString doc;

    QString Out(const QString& nome) const { return cartella.filePath(nome); }

private slots:
    void initTestCase()
    {
        doc = Out(u"nuovo.DTP"_s);
        // If this fails, Qt Test runs none of the tests, which all need the document.
        QCOMPARE(Esegui({u"new"_s, doc}).stato, 0);
    }

    void frontespizio()
    {
        const TEsito e = Esegui({u"importa"_s, doc, u"--tipo"_s, u"frontespizio"_s, u"--testo"_s,
                                 Esempio(u"frontespizio.txt"_s), u"-o"_s, Out(u"f.DTP"_s)});
        QCOMPARE(e.stato, 0);
        const QJsonArray f = Record(Out(u"f.DTP"_s), u"TFrontespizio"_s);
        // Looking at f[0] makes sense only once the table is known to hold exactly one record.
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0][u"Riferimento"_s].toString(), u"Progetto Q-2026-041"_s);
        // The quotation marks belong to the value and must survive the reading of the quoted text
        // format.
        QCOMPARE(f[0][u"Committente"_s].toString(), u"Condominio \"Le Magnolie\""_s);
        QCOMPARE(f[0][u"CAP"_s].toString(), u"50019"_s);
    }

    void materiali()
    {
        const TEsito e = Esegui({u"importa"_s, doc, u"--tipo"_s, u"materiali"_s, u"--testo"_s,
                                 Esempio(u"materiali.txt"_s), u"-o"_s, Out(u"m.DTP"_s)});
        QCOMPARE(e.stato, 0);
        // Completed from the shipped Generi: no mark dropped, the unknown kind
        // noted, the two cable runs once, "X" kept the host's second mark.
        QCOMPARE(Articoli(Out(u"m.DTP"_s)),
                 (QStringList{u"Interruttore magnetotermico modulare|ABB|CE|IMQ"_s,
                              u"Interruttore differenziale puro|Schneider Electric|CE|IMQ"_s,
                              u"Interruttore magnetotermico industriale|Siemens|CE|ENEC"_s,
                              u"Limitatore di sovratensione (SPD)|Finder|CE|"_s,
                              u"Cavo per energia FG16OR16 0,6/1 kV|Prysmian|CE|"_s,
                              u"Apparecchio di emergenza autonomo|Beghelli|CE|"_s}));
        // The space at the end is part of the stored value, so the comparison includes it.
        QCOMPARE(Record(Out(u"m.DTP"_s), u"TMateriale"_s)[0][u"SenzaNormativa"_s].toString(), u"SENSCREP "_s);
        // The companion leaves the program folder as it found it.
        QVERIFY(!QFile::exists(CartellaProgramma() + u"/Generi.bin"_s));
    }

    void dichiarazione()
    {
        const TEsito e = Esegui({u"importa"_s, doc, u"--tipo"_s, u"dichiarazione"_s, u"--testo"_s,
                                 Esempio(u"dichiarazione.txt"_s), u"-o"_s, Out(u"d.DTP"_s)});
        QCOMPARE(e.stato, 0);
        const QJsonArray a = Record(Out(u"d.DTP"_s), u"TAttesta"_s);
        QCOMPARE(a.size(), 1);
        QCOMPARE(a[0][u"Comune"_s].toString(), u"Sesto Fiorentino"_s);
        // Free text and the two check boxes come from the same reply: the use named there sets its
        // own box and leaves the other clear.
        QCOMPARE(a[0][u"Impianto1"_s].toString(), u"Rifacimento impianto luce scale e autorimessa"_s);
        QCOMPARE(a[0][u"Civile"_s].toBool(), true);
        QCOMPARE(a[0][u"AltriUsi"_s].toBool(), false);
        // The import must not create a settings file in the program folder either.
        QVERIFY(!QFile::exists(CartellaProgramma() + u"/QuarvoAttesta.ini"_s));
    }

    void listaDaFile_data()
    {
        QTest::addColumn<QString>("file");
        // The same list in two formats: both rows must give the same report and the same articles.
        QTest::newRow("CSV") << Materiali(u"Materiali.csv"_s);
        QTest::newRow("xls") << Materiali(u"Materiali.xls"_s);
    }
    void listaDaFile()
    {
        QFETCH(QString, file);
        // The row name goes into the file name, lista-CSV.DTP or lista-xls.DTP, so one format
        // can't pass on the output of the other.
        const QString out = Out(u"lista-%1.DTP"_s.arg(QTest::currentDataTag()));
        const TEsito e =
            Esegui({u"importa"_s, doc, u"--tipo"_s, u"materiali"_s, u"--da"_s, file, u"-o"_s, out});
        QCOMPARE(e.stato, 0);
        // Parsing and writing again in compact form removes differences in white space and sorts
        // the object keys. The arrays keep their order, so the columns must be reported in that
        // order.
        QCOMPARE(QJsonDocument::fromJson(e.out).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"aggiunti":3,"colonne":{"ignorate":["Prezzo"],"riconosciute":["Descrizione",)"
                            R"("Tipologia","Costruttore","Codice"]},"da_scegliere":[]})"));
        // The article without a make is kept: a list from a file loses no row.
        QCOMPARE(Articoli(out), (QStringList{u"Interruttore magnetotermico modulare|ABB|CE|IMQ"_s,
                                             u"Presa a spina per uso domestico|BTicino|CE|IMQ"_s,
                                             u"Scatola o cassetta di derivazione||CE|IMQ"_s}));
    }

    // A wholesaler's list added to one already there, or replacing it; the
    // rows whose kind is to be chosen are named and make the exit code 1.
    void aggiungiESostituisci_data()
    {
        QTest::addColumn<bool>("sostituisci");
        QTest::newRow("aggiunge") << false;
        QTest::newRow("sostituisce") << true;
    }
    void aggiungiESostituisci()
    {
        QFETCH(bool, sostituisci);
        // Each row builds its own starting list of four articles from doc, so the replacing row
        // doesn't see what the adding row did.
        const QString prima = Out(u"prima.DTP"_s);
        const TEsito p = Esegui({u"importa"_s, doc, u"--tipo"_s, u"materiali"_s, u"--da"_s,
                                 Materiali(u"SoloCodici.csv"_s), u"-o"_s, prima});
        QCOMPARE(p.stato, 0);
        QCOMPARE(Articoli(prima).size(), 4);
        const QString out = Out(u"grossista.DTP"_s);
        // Starts from prima and writes to out; prima stays unchanged and is read again for the
        // comparison at the end.
        QStringList argomenti = {u"importa"_s, prima, u"--tipo"_s, u"materiali"_s, u"--da"_s,
                                 Materiali(u"Grossista-1252.csv"_s), u"-o"_s, out};
        if (sostituisci)
            argomenti << u"--sostituisci"_s;
        const TEsito e = Esegui(argomenti);
        // Code 1 doesn't mean that nothing was written: the articles are saved and read back
        // below, while 1 tells a script that some kinds are still to be chosen.
        QCOMPARE(e.stato, 1);
        const QJsonObject r = QJsonDocument::fromJson(e.out).object();
        // Counts only the articles of this list, so it is 6 whether or not the four earlier ones
        // are kept.
        QCOMPARE(r[u"aggiunti"_s].toInt(), 6);
        QCOMPARE(r[u"da_scegliere"_s].toArray(), (QJsonArray{6, 7}));
        QCOMPARE(r[u"colonne"_s][u"ignorate"_s].toArray(),
                 (QJsonArray{u"Codice"_s, u"Q.tà"_s, u"Prezzo unitario €"_s}));
        const QStringList articoli = Articoli(out);
        // Adding gives 4 + 6 = 10 articles; replacing leaves the 6 new ones.
        QCOMPARE(articoli.size(), sostituisci ? 6 : 10);
        // New articles go after the existing ones, so the last is the same in both rows.
        QCOMPARE(articoli.last(), u"Interruttore magnetotermico 1P+N C10 4,5 kA|Schneider|CE|"_s);
        // The earlier articles must keep their content and their order at the front.
        if (!sostituisci)
            QCOMPARE(articoli.mid(0, 4), Articoli(prima));
    }

    // Beyond the bounds: exit 2 and nothing written, in both readers.
    void limiti()
    {
        const QString lista = Out(u"enorme.csv"_s);
        QFile f(lista);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 10000 semicolons make a first line of 10001 empty cells, ten times the bound of 1000
        // columns, followed by 10000 line breaks.
        f.write(QByteArray(10000, ';') + QByteArray(10000, '\n'));
        // Closing flushes the buffer; without it the separate process could read an incomplete
        // file.
        f.close();
        const QString out = Out(u"enorme.DTP"_s);
        TEsito e = Esegui({u"importa"_s, doc, u"--tipo"_s, u"materiali"_s, u"--da"_s, lista, u"-o"_s, out});
        QCOMPARE(e.stato, 2);
        QVERIFY2(e.err.contains("più di 1.000 colonne"), e.err.constData());
        // out is shared with the second import below, so it must still be absent here for that
        // later check to mean anything.
        QVERIFY(!QFile::exists(out));

        QByteArray testo = "@@TABLEDEF START@@\r\n";
        // Defines 20000 fields with distinct names, C0 to C19999, so the bound on fields is what
        // stops the reading, not a repeated name.
        for (int i = 0; i < 20000; ++i)
            testo += "\"C" + QByteArray::number(i) + "=String,1\"\r\n";
        testo += "@@TABLEDEF END@@\r\n";
        const QString risposta = Out(u"campi.txt"_s);
        QFile t(risposta);
        QVERIFY(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(testo);
        t.close();
        e = Esegui({u"importa"_s, doc, u"--tipo"_s, u"materiali"_s, u"--testo"_s, risposta, u"-o"_s, out});
        QCOMPARE(e.stato, 2);
        QVERIFY2(e.err.contains("più di 1.000 campi"), e.err.constData());
        QVERIFY(!QFile::exists(out));
        // table-text reads the same reply without a document. It must refuse it with the same
        // message and print nothing, not even a partial result, to standard output.
        e = Esegui({u"table-text"_s, risposta});
        QCOMPARE(e.stato, 2);
        QVERIFY(e.out.isEmpty());
        QVERIFY2(e.err.contains("più di 1.000 campi"), e.err.constData());
    }

    void errori_data()
    {
        // argomenti ends with the option that takes a file, --testo or --da, because errori() adds
        // the path of the input right after it. testo is the content of that file.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QByteArray>("messaggio");
        QTest::addColumn<QByteArray>("testo");
        // An empty reply has no table definition at all, which is an error and not an import of
        // zero records.
        QTest::newRow("risposta vuota")
            << QStringList{u"--tipo"_s, u"materiali"_s, u"--testo"_s}
            << QByteArray("Couldnt determine field count for load.") << QByteArray();
        // The reply is well formed and has a complete record; only the DescrLavori field is
        // missing, so the message must name it.
        QTest::newRow("dichiarazione senza DescrLavori")
            << QStringList{u"--tipo"_s, u"dichiarazione"_s, u"--testo"_s}
            << QByteArray("Field 'DescrLavori' not found")
            << QByteArray(
                   "@@TABLEDEF START@@\r\n\"Committente=String,20,,,20,Data,\"\r\n\"Comune=String,20,,,20,"
                   "Data,\"\r\n\"Indirizzo=String,20,,,20,Data,\"\r\n\"TipoImpianto=String,20,,,20,Data,"
                   "\"\r\n"
                   "@@TABLEDEF END@@\r\n\"Committente\",\"Comune\",\"Indirizzo\",\"TipoImpianto\",\r\n"
                   "\"a\",\"b\",\"c\",\"Civile\",\r\n");
        // Neither Colore nor Peso is a known heading. With no column recognised the list is
        // refused, whereas a single unknown column such as Prezzo is just ignored.
        QTest::newRow("lista senza colonne note")
            << QStringList{u"--tipo"_s, u"materiali"_s, u"--da"_s} << QByteArray("riconosciuta")
            << QByteArray("Colore;Peso\n1;2\n");
        // --da is accepted for material lists only, so the usage text appears here.
        QTest::newRow("--da per il frontespizio") << QStringList{u"--tipo"_s, u"frontespizio"_s, u"--da"_s}
                                                  << QByteArray("Uso:") << QByteArray("Marca\nABB\n");
        QTest::newRow("tipo sconosciuto")
            << QStringList{u"--tipo"_s, u"quadri"_s, u"--testo"_s} << QByteArray("Uso:") << QByteArray("x");
    }
    void errori()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QByteArray, messaggio);
        QFETCH(QByteArray, testo);
        const QString ingresso = Out(u"ingresso.txt"_s);
        QFile f(ingresso);
        // Truncate matters because the rows share this file: a longer text from the row before
        // would otherwise leave its tail behind.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
        f.close();
        const QString out = Out(u"errore.DTP"_s);
        // The order counts: the input path must follow the last word of argomenti directly to
        // become its value, and -o comes after it.
        const TEsito e = Esegui(QStringList{u"importa"_s, doc} << argomenti << ingresso << u"-o"_s << out);
        QCOMPARE(e.stato, 2);
        QVERIFY2(e.err.contains(messaggio), e.err.constData());
        // The rows share this output name too, so a file written by one of them would also fail
        // those that follow.
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestImportaCli)
#include "tst_importa_cli.moc"
