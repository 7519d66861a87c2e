/*
 * Fixes the exact results of small helpers for paths, numbers, capitals, temporary names and
 * special folders, mostly through tables whose _data slot feeds the test slot of the same name.
 * Refused input shows up as a plain 0, an empty string or false, not as an exception. The folder
 * tests compare against TMPDIR and XDG_CONFIG_HOME, so both must be set to usable folders before
 * the program starts.
 */
#include "platform/EErrore.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UUtilita.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestUtilita : public QObject
{
    Q_OBJECT
private slots:
    void unisciPercorso_data()
    {
        QTest::addColumn<QString>("cartella");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("barre da entrambe le parti") << u"/Dati/"_s << u"/file.txt"_s << u"/Dati/file.txt"_s;
        QTest::newRow("nessuna barra") << u"/Dati"_s << u"file.txt"_s << u"/Dati/file.txt"_s;
        // An empty folder still gets the separator, so a relative name turns into a path from the
        // root.
        QTest::newRow("cartella vuota") << QString() << u"Quarvo"_s << u"/Quarvo"_s;
        // One slash is taken from each side and one is put between: "/Dati/" + "/" + "/x" gives
        // three in a row. The path is not normalised.
        QTest::newRow("toglie una sola barra") << u"/Dati//"_s << u"//x"_s << u"/Dati///x"_s;
        QTest::newRow("sottocartella")
            << u"prog"_s << u"Report/QuarvoAttesta.rtm"_s << u"prog/Report/QuarvoAttesta.rtm"_s;
        QTest::newRow("nome vuoto") << u"/Dati"_s << QString() << u"/Dati/"_s;
    }
    void unisciPercorso()
    {
        QFETCH(QString, cartella);
        QFETCH(QString, nome);
        QFETCH(QString, atteso);
        QCOMPARE(UnisciPercorso(cartella, nome), atteso);
    }

    // The comma is the decimal sign and dots before it are grouping, so 1.234,56 is 1234.56; with
    // no comma, a dot is the decimal sign. Text that is not a number from end to end gives 0,
    // which a caller cannot tell from a real zero.
    void convertiNumero_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<double>("atteso");
        QTest::newRow("italiano con migliaia") << u"1.234,56"_s << 1234.56;
        QTest::newRow("virgola") << u"12,5"_s << 12.5;
        QTest::newRow("punto") << u"12.5"_s << 12.5;
        // A dot after the comma is refused outright: the result is neither 1234.56 nor 1.23456.
        QTest::newRow("inglese con migliaia") << u"1,234.56"_s << 0.0;
        QTest::newRow("lettere") << u"abc"_s << 0.0;
        QTest::newRow("spazi attorno") << u"  3,0 \t"_s << 3.0;
        QTest::newRow("vuoto") << QString() << 0.0;
        QTest::newRow("solo spazi") << u"   "_s << 0.0;
        QTest::newRow("negativo") << u"-7,25"_s << -7.25;
        QTest::newRow("migliaia multiple") << u"1.234.567,5"_s << 1234567.5;
        QTest::newRow("coda non letta") << u"12,5 kg"_s << 0.0;
        QTest::newRow("due virgole") << u"1,2,3"_s << 0.0;
        QTest::newRow("esponente") << u"1,5e3"_s << 1500.0;
        QTest::newRow("infinito") << u"inf"_s << 0.0;
        // Too large for a double: the result must be 0, not infinity, which would spread through
        // later sums.
        QTest::newRow("fuori scala") << u"1e999"_s << 0.0;
        QTest::newRow("esadecimale") << u"0x10"_s << 0.0;
        QTest::newRow("punto iniziale") << u",5"_s << 0.5;
    }
    void convertiNumero()
    {
        QFETCH(QString, testo);
        QFETCH(double, atteso);
        // QCOMPARE allows doubles a tiny relative error, but none against zero, so the refused
        // rows must give exactly 0.
        QCOMPARE(ConvertiNumero(testo), atteso);
    }

    void capitalizza_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("maiuscolo") << u"ROSSI MARIO"_s << u"Rossi mario"_s;
        QTest::newRow("minuscolo") << u"òrvieto"_s << u"Òrvieto"_s;
        QTest::newRow("vuoto") << QString() << QString();
        QTest::newRow("una lettera") << u"a"_s << u"A"_s;
        // This letter takes two UTF-16 units, so changing the case of the first unit alone would
        // leave it as it was; the whole code point has to be converted.
        QTest::newRow("fuori dal piano base") << u"\U00010428X"_s << u"\U00010400x"_s;
    }
    void capitalizza()
    {
        QFETCH(QString, testo);
        QFETCH(QString, atteso);
        QCOMPARE(Capitalizza(testo), atteso);
    }

    void fileTemporaneo_data()
    {
        QTest::addColumn<QString>("estensione");
        QTest::addColumn<QString>("suffisso");
        QTest::newRow("pdf") << u".pdf"_s << u".pdf"_s;
        QTest::newRow("senza punto") << u"jpg"_s << u".jpg"_s;
        QTest::newRow("tmp") << u".tmp"_s << u".tmp"_s;
        // Every string ends with an empty suffix, so this row tests only the folder, the leading
        // tilde, the uniqueness and the reservation.
        QTest::newRow("nessuna") << QString() << QString();
    }
    void fileTemporaneo()
    {
        QFETCH(QString, estensione);
        QFETCH(QString, suffisso);
        QSet<QString> nomi;
        // Nothing is deleted between rounds, so each new name has to avoid the reservations
        // already in the folder.
        for (int i = 0; i < 50; ++i) {
            const QString nome = FileTemporaneo(estensione);
            QVERIFY2(!nomi.contains(nome), qPrintable(nome));
            nomi.insert(nome);
            const QFileInfo fi(nome);
            // In the private folder, never the shared one.
            QCOMPARE(fi.absolutePath(), QFileInfo(CartellaPrivata()).absoluteFilePath());
            QVERIFY(fi.fileName().startsWith(u'~'));
            QVERIFY(fi.fileName().endsWith(suffisso));
            // The reservation exists and is empty; the name itself is free
            // unless the reservation is the name.
            QVERIFY(QFileInfo(PrenotazioneDi(nome)).isFile());
            QCOMPARE(QFileInfo(PrenotazioneDi(nome)).size(), 0);
            if (PrenotazioneDi(nome) != nome)
                QVERIFY(!QFileInfo::exists(nome));
        }
    }

    void fileTemporaneoCartellaImpossibile()
    {
        // TMPDIR under a regular file: the fallbacks still give a folder.
        QTemporaryDir dir;
        QFile f(dir.filePath(u"file"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QByteArray vecchio = qgetenv("TMPDIR");
        // A folder cannot be created below a regular file, so this value is unusable even for
        // root, unlike one blocked by permissions.
        qputenv("TMPDIR", QFile::encodeName(f.fileName() + u"/sotto"_s));
        const QString cartella = CartellaTemporanea();
        // Put back before the checks: a failed QVERIFY leaves the function at once and the later
        // tests would inherit the broken value.
        qputenv("TMPDIR", vecchio);
        QVERIFY(QFileInfo(cartella).isDir());
        QVERIFY(!cartella.startsWith(f.fileName()));
    }

    void cartellaTemporaneaSegueTmpdir()
    {
        QCOMPARE(CartellaTemporanea(), QDir(qEnvironmentVariable("TMPDIR")).absolutePath());
        // Callers append a slash and a name themselves, so a trailing one would be doubled.
        QVERIFY(!CartellaTemporanea().endsWith(u'/'));
    }

    void cartellaSpeciale()
    {
        QCOMPARE(CartellaSpeciale(CSIDL_APPDATA), qEnvironmentVariable("XDG_CONFIG_HOME"));
        QCOMPARE(CartellaSpeciale(CSIDL_WINDOWS), CartellaWindows());
        // Unknown ids, negative or too large, give an empty string.
        QVERIFY(CartellaSpeciale(-1).isEmpty());
        QVERIFY(CartellaSpeciale(9999).isEmpty());
    }

    void esistePercorso()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Documento.DTP"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::link(dir.filePath(u"non-esiste"_s), dir.filePath(u"rotto"_s)));

        QVERIFY(EsistePercorso(file));
        QVERIFY(EsistePercorso(dir.path()));
        // The link's target is missing, and QFile::exists would say false; the entry itself counts
        // here, since its name is taken.
        QVERIFY(EsistePercorso(dir.filePath(u"rotto"_s)));
        // Wildcards match names inside the folder: the question mark stands for the final "o" of
        // Documento.
        QVERIFY(EsistePercorso(dir.filePath(u"*.DTP"_s)));
        QVERIFY(EsistePercorso(dir.filePath(u"Document?.DTP"_s)));
        QVERIFY(!EsistePercorso(dir.filePath(u"*.pdf"_s)));
        QVERIFY(!EsistePercorso(dir.filePath(u"manca.txt"_s)));
        QVERIFY(!EsistePercorso(QString()));
    }
};

QTEST_GUILESS_MAIN(TestUtilita)
#include "tst_UUtilita.moc"
