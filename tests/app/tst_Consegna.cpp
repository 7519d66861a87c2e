// Documents named on the command line: the first start opens them, a second
// start hands them to the running instance (real processes of the program
// with its document frames), and the message that carries them.
#include "UProcessoProva.h"
#include "app/UConsegnaDocumenti.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The argomenti and messaggio tables call the conversion functions in this process. The other
// tests start the editor and read what it prints.
class TestConsegna : public QObject
{
    Q_OBJECT
private slots:
    void init() { QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo"_s).removeRecursively(); }

    void argomenti_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QStringList>("attesi");
        QTest::newRow("nessuno") << QStringList() << QStringList();
        QTest::newRow("assoluto") << QStringList{u"/d/A.DTP"_s} << QStringList{u"/d/A.DTP"_s};
        // The path is cleaned as text, so the folder "sotto" need not exist.
        QTest::newRow("relativo") << QStringList{u"sotto/../B.dtp"_s} << QStringList{u"/lavoro/B.dtp"_s};
        QTest::newRow("url") << QStringList{u"file:///d/Con%20spazio.DTP"_s} << QStringList{u"/d/Con spazio.DTP"_s};
        // A file URL with a host name has no local path, so it is dropped rather than guessed at.
        QTest::newRow("url non locale") << QStringList{u"file://altro/d/X.DTP"_s} << QStringList();
        // Without the skip, an empty argument would resolve to the working folder itself.
        QTest::newRow("vuoto saltato") << QStringList{QString(), u"C.DTP"_s} << QStringList{u"/lavoro/C.DTP"_s};
        QTest::newRow("opzioni") << QStringList{u"--help"_s, u"-v"_s, u"D.DTP"_s} << QStringList{u"/lavoro/D.DTP"_s};
        // Only the first "--" ends the options. After it a leading dash is part of a name, and so
        // is a second "--".
        QTest::newRow("dopo --") << QStringList{u"--"_s, u"-strano.DTP"_s, u"--"_s}
                                 << QStringList{u"/lavoro/-strano.DTP"_s, u"/lavoro/--"_s};
    }
    void argomenti()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QStringList, attesi);
        QCOMPARE(DocumentiDaArgomenti(argomenti, u"/lavoro"_s), attesi);
    }

    // The message is a series of UTF-8 paths, each closed by a NUL. A single bad entry makes the
    // whole message invalid.
    void messaggio_data()
    {
        QTest::addColumn<QByteArray>("dati");
        QTest::addColumn<QStringList>("attesi"); // empty: refused
        QTest::newRow("due") << CodificaDocumenti({u"/a/è.DTP"_s, u"/b.DTP"_s})
                             << QStringList{u"/a/è.DTP"_s, u"/b.DTP"_s};
        QTest::newRow("vuoto") << QByteArray() << QStringList();
        QTest::newRow("senza fine") << QByteArray("/a.DTP") << QStringList();
        QTest::newRow("relativo") << CodificaDocumenti({u"a.DTP"_s}) << QStringList();
        // The length is given because the literal contains NULs: six characters and two NULs make
        // 8, and the second NUL closes an empty path.
        QTest::newRow("percorso vuoto") << QByteArray("/a.DTP\0\0", 8) << QStringList();
        // Seven bytes and the closing NUL. The byte 0xff cannot occur in valid UTF-8.
        QTest::newRow("non UTF-8") << QByteArray("/a\xff.DTP\0", 8) << QStringList();
        QStringList troppi;
        // The "<=" is intended: counting from 0 it produces one path more than the maximum.
        for (int i = 0; i <= DocumentiConsegnabiliMassimi; ++i)
            troppi << u"/d/%1.DTP"_s.arg(i);
        QTest::newRow("troppi") << CodificaDocumenti(troppi) << QStringList();
        // The slash and the x's already make one byte more than the limit, before the closing NUL
        // is counted.
        QTest::newRow("troppo grande") << CodificaDocumenti({u"/"_s + QString(DatiConsegnaMassimi, u'x')})
                                       << QStringList();
    }
    void messaggio()
    {
        QFETCH(QByteArray, dati);
        QFETCH(QStringList, attesi);
        const auto percorsi = DecodificaDocumenti(dati);
        // An empty expected list means a refusal, so an empty message must give no value at all,
        // not an empty list.
        QCOMPARE(percorsi.has_value(), !attesi.isEmpty());
        if (percorsi)
            QCOMPARE(*percorsi, attesi);
    }

    void primoAvvioApreIDocumenti()
    {
        QTemporaryDir dir;
        const QString a = CopiaEsempio(dir, u"Primo.DTP"_s);
        const QString b = CopiaEsempio(dir, u"Secondo.dtp"_s);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {a, b});
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        const QStringList stato = p.Stato();
        // Checked first, since the next lines index the state lines of two tabs. The tabs follow
        // the order of the arguments.
        QVERIFY2(stato.first().contains(u"schede=2"_s), qPrintable(stato.join(u'\n')));
        QCOMPARE(stato[1], u"scheda 0 modificato=0 sola=0 nome="_s + a);
        QCOMPARE(stato[2], u"scheda 1 modificato=0 sola=0 nome="_s + b);
        p.Comando("esci");
        QCOMPARE(p.Fine(), 0);
    }

    void secondoAvvioConsegna()
    {
        // Declared before the process objects, so it is destroyed after them and the documents are
        // there as long as they are needed.
        QTemporaryDir dir;
        TProcessoProva primo(QStringLiteral(AVVIO_EDITOR));
        QVERIFY(primo.Attendi(u"mostrata"_s).contains(u"schede=0"_s)); // the start page
        const QString a = CopiaEsempio(dir, u"Uno.DTP"_s);
        const QString b = CopiaEsempio(dir, u"Due.DTP"_s);

        // Relative to the second start's own folder.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // A plain QProcess, because this start needs its own working folder and its whole output
        // is compared.
        QProcess secondo;
        secondo.setProcessEnvironment(ambiente);
        secondo.setWorkingDirectory(dir.path());
        // Errors go to the test's own error output, so that standard output holds only what the
        // program reports.
        secondo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // One relative and one absolute path. "Uno.DTP" is found only if the second process makes
        // it absolute before handing it over, as the first runs in another folder.
        secondo.start(QStringLiteral(AVVIO_EDITOR), {u"Uno.DTP"_s, b});
        QVERIFY(secondo.waitForFinished(30000));
        QCOMPARE(secondo.exitCode(), 0);
        QCOMPARE(secondo.readAllStandardOutput(), QByteArray()); // no window, no message

        const QString fronte = primo.Attendi(u"primopiano"_s);
        QVERIFY2(fronte.contains(u"schede=2"_s), qPrintable(primo.Righe().join(u'\n')));
        // The first instance prints its tabs after coming to the front, without being asked for
        // its state.
        QCOMPARE(primo.Attendi(u"scheda 0"_s), u"scheda 0 modificato=0 sola=0 nome="_s + a);
        QCOMPARE(primo.Attendi(u"scheda 1"_s), u"scheda 1 modificato=0 sola=0 nome="_s + b);
        primo.Comando("esci");
        QCOMPARE(primo.Fine(), 0);
    }

    void percorsoInesistente()
    {
        TProcessoProva primo(QStringLiteral(AVVIO_EDITOR));
        QVERIFY(!primo.Attendi(u"mostrata"_s).isEmpty());
        TProcessoProva secondo(QStringLiteral(AVVIO_EDITOR), {u"/non/esiste/Nulla.DTP"_s});
        // Handing over succeeded, so the second start ends with 0 and prints nothing, even though
        // the file does not exist.
        QCOMPARE(secondo.Fine(), 0);
        QVERIFY(secondo.Righe().isEmpty());
        // The running instance says it, as its own open does.
        QCOMPARE(primo.Attendi(u"errore="_s), u"errore=Il file /non/esiste/Nulla.DTP non esiste."_s);
        const QString fronte = primo.Attendi(u"primopiano"_s);
        QVERIFY2(fronte.contains(u"schede=0"_s), qPrintable(fronte)); // still the start page
    }

    // With no argument a second start only brings the first to the front.
    void secondoAvvioSenzaArgomenti()
    {
        TProcessoProva primo(QStringLiteral(AVVIO_EDITOR));
        QVERIFY(!primo.Attendi(u"mostrata"_s).isEmpty());
        TProcessoProva secondo(QStringLiteral(AVVIO_EDITOR));
        QCOMPARE(secondo.Fine(), 0);
        QVERIFY(secondo.Righe().isEmpty());
        const QString fronte = primo.Attendi(u"primopiano"_s);
        QVERIFY2(fronte.contains(u"schede=0"_s), qPrintable(fronte));
    }
};

// Runs without a GUI application, as the frames under test live in the started processes.
QTEST_GUILESS_MAIN(TestConsegna)
#include "tst_Consegna.moc"
