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

QString Materiali(const QString& estensione)
{
    return QDir::cleanPath(QStringLiteral(ATTESTA_TEST_DATA) + u"/../../model/data/materiali/Materiali."_s +
                           estensione);
}

// The records of one table of a saved document.
QJsonArray Record(const QString& documento, const QString& tabella)
{
    const TEsito d = Esegui({u"dump"_s, documento});
    const QJsonArray tabelle = QJsonDocument::fromJson(d.out).object()[u"tables"_s].toArray();
    for (const QJsonValue& t : tabelle)
        if (t[u"name"_s].toString() == tabella)
            return t[u"records"_s].toArray();
    return {};
}

QStringList Articoli(const QString& documento)
{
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
    QString doc;

    QString Out(const QString& nome) const { return cartella.filePath(nome); }

private slots:
    void initTestCase()
    {
        doc = Out(u"nuovo.DTP"_s);
        QCOMPARE(Esegui({u"new"_s, doc}).stato, 0);
    }

    void frontespizio()
    {
        const TEsito e = Esegui({u"importa"_s, doc, u"--tipo"_s, u"frontespizio"_s, u"--testo"_s,
                                 Esempio(u"frontespizio.txt"_s), u"-o"_s, Out(u"f.DTP"_s)});
        QCOMPARE(e.stato, 0);
        const QJsonArray f = Record(Out(u"f.DTP"_s), u"TFrontespizio"_s);
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0][u"Riferimento"_s].toString(), u"Progetto Q-2026-041"_s);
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
        QCOMPARE(a[0][u"Impianto1"_s].toString(), u"Rifacimento impianto luce scale e autorimessa"_s);
        QCOMPARE(a[0][u"Civile"_s].toBool(), true);
        QCOMPARE(a[0][u"AltriUsi"_s].toBool(), false);
        QVERIFY(!QFile::exists(CartellaProgramma() + u"/QuarvoAttesta.ini"_s));
    }

    void listaDaFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("CSV") << Materiali(u"csv"_s);
        QTest::newRow("xls") << Materiali(u"xls"_s);
    }
    void listaDaFile()
    {
        QFETCH(QString, file);
        const QString out = Out(u"lista-%1.DTP"_s.arg(QTest::currentDataTag()));
        const TEsito e =
            Esegui({u"importa"_s, doc, u"--tipo"_s, u"materiali"_s, u"--da"_s, file, u"-o"_s, out});
        QCOMPARE(e.stato, 0);
        QVERIFY(e.err.contains("Prezzo"));
        QCOMPARE(Articoli(out), (QStringList{u"Interruttore magnetotermico modulare|ABB|CE|IMQ"_s,
                                             u"Presa a spina per uso domestico|BTicino|CE|IMQ"_s}));
    }

    void errori_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QByteArray>("messaggio");
        QTest::addColumn<QByteArray>("testo");
        QTest::newRow("risposta vuota")
            << QStringList{u"--tipo"_s, u"materiali"_s, u"--testo"_s}
            << QByteArray("Couldnt determine field count for load.") << QByteArray();
        QTest::newRow("dichiarazione senza DescrLavori")
            << QStringList{u"--tipo"_s, u"dichiarazione"_s, u"--testo"_s}
            << QByteArray("Field 'DescrLavori' not found")
            << QByteArray(
                   "@@TABLEDEF START@@\r\n\"Committente=String,20,,,20,Data,\"\r\n\"Comune=String,20,,,20,"
                   "Data,\"\r\n\"Indirizzo=String,20,,,20,Data,\"\r\n\"TipoImpianto=String,20,,,20,Data,"
                   "\"\r\n"
                   "@@TABLEDEF END@@\r\n\"Committente\",\"Comune\",\"Indirizzo\",\"TipoImpianto\",\r\n"
                   "\"a\",\"b\",\"c\",\"Civile\",\r\n");
        QTest::newRow("lista senza colonne note")
            << QStringList{u"--tipo"_s, u"materiali"_s, u"--da"_s} << QByteArray("riconosciuta")
            << QByteArray("Prezzo;Sconto\n1;2\n");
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
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
        f.close();
        const QString out = Out(u"errore.DTP"_s);
        const TEsito e = Esegui(QStringList{u"importa"_s, doc} << argomenti << ingresso << u"-o"_s << out);
        QCOMPARE(e.stato, 2);
        QVERIFY2(e.err.contains(messaggio), e.err.constData());
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestImportaCli)
#include "tst_importa_cli.moc"
