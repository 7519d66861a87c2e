// Material lists from files: CSV in the encodings and separators that
// spreadsheets write, .xls workbooks, headings and their failures.
#include "model/TTabella.h"
#include "model/UListaMateriali.h"
#include "platform/EErrore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each article as "Descrizione|Genere|Marca|Modello".
QStringList Articoli(TTabella& t)
{
    QStringList r;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList v;
        for (const QString& c : {u"Descrizione"_s, u"Genere"_s, u"Marca"_s, u"Modello"_s})
            v << t.FieldByName(c).AsString();
        r << v.join(u'|');
    }
    return r;
}

} // namespace

class TestListaMateriali : public QObject
{
    Q_OBJECT

private slots:
    void csv_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QStringList>("attesi");
        QTest::addColumn<QStringList>("sconosciute");
        QTest::addColumn<int>("senzaMarca");

        QTest::newRow("UTF-8 con virgole")
            << QByteArray("Descrizione,Genere,Marca,Modello\nCavo FG16OR16,FG16OR16,Prysmian,3G2.5\n")
            << QStringList{u"Cavo FG16OR16|FG16OR16|Prysmian|3G2.5"_s} << QStringList{} << 0;
        QTest::newRow("Windows-1252 con punto e virgola e intestazioni italiane")
            << QByteArray(
                   "Descrizione;Tipologia;Costruttore;Codice\r\nPresa \xe0 incasso;PRESA;BTicino;AM5440\r\n")
            << QStringList{u"Presa à incasso|PRESA|BTicino|AM5440"_s} << QStringList{} << 0;
        QTest::newRow("BOM, virgolette, separatori e a capo nei valori")
            << QByteArray("\xEF\xBB\xBF descrizione ;GENERE;marca;modello\r\n\"Quadro \"\"QD1\"\"; 12 "
                          "moduli,\nIP40\";"
                          "QUADRODOM;\"Gewiss\";\"GW 40\"\r\n")
            << QStringList{u"Quadro \"QD1\"; 12 moduli,\nIP40|QUADRODOM|Gewiss|GW 40"_s} << QStringList{}
            << 0;
        QTest::newRow("colonne sconosciute elencate, righe vuote saltate")
            << QByteArray("Descrizione,Prezzo,Marca,,Quantità,\n\nA,1,B,,2,\n ,, ,,,\nC,2,,x,3,\n")
            << QStringList{u"A||B|"_s, u"C|||"_s}
            << QStringList{u"Prezzo"_s, u"colonna 4 senza intestazione"_s, u"Quantità"_s} << 1;
        QTest::newRow("due colonne per lo stesso campo")
            << QByteArray("Modello,Codice,Marca\nM1,C1,ABB\n") << QStringList{u"||ABB|M1"_s}
            << QStringList{u"Codice (doppia)"_s} << 0;
        QTest::newRow("ultima riga senza a capo")
            << QByteArray("Marca;Genere\nABB;INTMT") << QStringList{u"|INTMT|ABB|"_s} << QStringList{} << 0;
    }
    void csv()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QStringList, attesi);
        QFETCH(QStringList, sconosciute);
        QFETCH(int, senzaMarca);
        TTabella t;
        const TListaMateriali lista = LeggiListaMaterialiCsv(testo, u"lista.csv"_s, t);
        QCOMPARE(Articoli(t), attesi);
        QCOMPARE(lista.colonneSconosciute, sconosciute);
        QCOMPARE(lista.righe, attesi.size());
        QCOMPARE(lista.righeSenzaMarca, senzaMarca);
        QCOMPARE(t.FieldCount(), 14); // the fields of the article list
    }

    void errori_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("parola");
        QTest::newRow("vuoto") << QByteArray("\r\n \r\n") << u"vuoto"_s;
        QTest::newRow("nessuna colonna riconosciuta")
            << QByteArray("Articolo;Prezzo\nA;1\n") << u"riconosciuta"_s;
        QTest::newRow("virgolette non chiuse") << QByteArray("Marca\n\"ABB\n\nx\n") << u"riga 2"_s;
    }
    void errori()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QString, parola);
        TTabella t;
        try {
            LeggiListaMaterialiCsv(testo, u"lista.csv"_s, t);
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().contains(parola) && e.Messaggio().contains(u"lista.csv"_s),
                     qPrintable(e.Messaggio()));
        }
    }

    void file()
    {
        QTemporaryDir cartella;
        // The same list as a workbook and as CSV: the reader goes by content.
        const QString xls = cartella.filePath(u"lista.csv"_s);
        QVERIFY(QFile::copy(QFINDTESTDATA("data/materiali/Materiali.xls"), xls));
        const QString csv = QFINDTESTDATA("data/materiali/Materiali.csv");
        for (const QString& percorso : {xls, csv}) {
            TTabella t;
            const TListaMateriali lista = LeggiListaMateriali(percorso, t);
            QCOMPARE(Articoli(t), (QStringList{u"Interruttore magnetotermico 1P+N C16|INTMT|ABB|S201-C16"_s,
                                               u"Presa bipasso 10/16 A, bianca|PRESA|BTicino|AM5180"_s,
                                               u"Cassetta di derivazione|SCATOLADER||PT-100"_s}));
            QCOMPARE(lista.colonneSconosciute, QStringList{u"Prezzo"_s});
            QCOMPARE(lista.righeSenzaMarca, 1);
            QCOMPARE(lista.colonne.size(), 4);
            QCOMPARE(lista.colonne[1].intestazione, u"Tipologia"_s);
            QCOMPARE(lista.colonne[1].campo, u"Genere"_s);
        }
    }

    void fileNonLeggibili()
    {
        QTemporaryDir cartella;
        const QString zip = cartella.filePath(u"lista.xlsx"_s);
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04\0\0\0\0", 8));
        f.close();
        for (const QString& p : {zip, cartella.filePath(u"manca.csv"_s)}) {
            TTabella t;
            QVERIFY_THROWS_EXCEPTION(EErrore, LeggiListaMateriali(p, t));
        }
    }
};

QTEST_MAIN(TestListaMateriali)
#include "tst_listamateriali.moc"
