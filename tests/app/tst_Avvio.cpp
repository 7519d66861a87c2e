// Start-up as real processes of the start-up code (attesta_avvio_prova).
#include "UProcessoProva.h"
#include "app/UIstanza.h"
#include "platform/TFileIni.h"
#include "platform/TMutexNominato.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A run of the start-up test program.
class TIstanzaProva : public TProcessoProva
{
public:
    // The default argument is evaluated at each construction, so a process started here gets the
    // environment as the test program has it at that moment. A test that needs another one passes
    // its own copy.
    explicit TIstanzaProva(const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment())
        : TProcessoProva(QStringLiteral(AVVIO_PROVA), {}, ambiente)
    {
    }
};

// Gives 0 when the line has no "handle=" followed by digits: captured(1) is then a null string,
// and toLongLong() turns that into 0. "handle=4711" gives 4711. Callers therefore check for a
// value above 0 before they rely on it.
qint64 HandleDa(const QString& riga)
{
    static const QRegularExpression re(u"handle=(\\d+)"_s);
    return re.match(riga).captured(1).toLongLong();
}

// The file object goes out of scope at the end, which flushes and closes it, so a process started
// afterwards reads the whole content. A failed QVERIFY marks the test as failed but returns from
// this helper only.
void ScriviFile(const QString& percorso, const QByteArray& dati)
{
    QDir().mkpath(QFileInfo(percorso).path());
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// Worked out here: the program's own function would create the folder.
QString FileIstanzaProva()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo/IstanzaAttesta.txt"_s;
}

// Uses a new TFileIni for each call, because the values are written by another process between one
// read and the next. The fallback text tells a missing key from one that is there but empty.
QString LeggiIni(const QString& chiave)
{
    return TFileIni(FileIstanzaProva()).LeggiStringa(SezioneIstanza, chiave, u"<assente>"_s);
}

} // namespace

class TestAvvio : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and before each data row.
    void init()
    {
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo"_s).removeRecursively();
        // removeRecursively() works on folders only. mutexImpossibile leaves a plain file under
        // the same name, which would get in the way of the next test if it stayed.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo"_s);
    }

    void primoAvvio()
    {
        QVERIFY(!QFileInfo::exists(QFileInfo(FileIstanzaProva()).path()));
        TIstanzaProva a;
        const QString mostrata = a.Attendi(u"mostrata"_s);
        // No document asked for: the start page, no tab.
        QVERIFY2(mostrata.contains(u"schede=0"_s), qPrintable(mostrata));
        const qint64 handle = HandleDa(mostrata);
        QVERIFY(handle > 0);
        const QString istanza = LeggiIni(u"Istanza"_s);
        QVERIFY2(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                     .match(istanza)
                     .hasMatch(),
                 qPrintable(istanza));
        QCOMPARE(LeggiIni(u"Handle"_s).toLongLong(), handle);
        // On a regular exit the handle on record goes back to 0, while the instance identifier
        // stays for the next start.
        a.Comando("esci");
        QCOMPARE(a.Fine(), 0);
        QVERIFY(a.Righe().contains(u"domanda=Vuoi veramente uscire dal programma?"_s));
        QCOMPARE(LeggiIni(u"Handle"_s), u"0"_s);
        QCOMPARE(LeggiIni(u"Istanza"_s), istanza);
    }

    void secondoAvvio_data()
    {
        QTest::addColumn<QByteArray>("comando");
        QTest::addColumn<bool>("wmUser");
        QTest::newRow("in vista") << QByteArray() << false;
        QTest::newRow("minimizzata") << QByteArray("minimizza") << false; // minimised counts as visible
        QTest::newRow("nascosta") << QByteArray("nascondi") << true;
    }
    void secondoAvvio()
    {
        QFETCH(QByteArray, comando);
        QFETCH(bool, wmUser);
        TIstanzaProva a;
        const qint64 handle = HandleDa(a.Attendi(u"mostrata"_s));
        QVERIFY(handle > 0);
        if (!comando.isEmpty())
            a.Comando(comando);
        // Waiting for this reply makes sure that the window has been hidden or minimised before
        // the second process looks for it.
        a.Comando("stato");
        QVERIFY(!a.Attendi(u"stato"_s).isEmpty());

        TIstanzaProva b;
        QCOMPARE(b.Fine(), 0);
        QVERIFY2(b.Righe().isEmpty(), qPrintable(b.Righe().join(u'|')));

        const QString primoPiano = a.Attendi(u"primopiano"_s);
        QVERIFY2(primoPiano.contains(u"minimizzata=0 visibile=1"_s), qPrintable(primoPiano));
        // An equality, not just a presence check: the message must arrive in the hidden row and
        // must be absent in the other two.
        QCOMPARE(a.Righe().contains(u"messaggio=1024 0 0"_s), wmUser);
        QCOMPARE(LeggiIni(u"Handle"_s).toLongLong(), handle);
        a.Comando("esci");
        QCOMPARE(a.Fine(), 0);
    }

    void handleStantio()
    {
        // Leaves what a run that did not end regularly would leave: an identifier and a handle,
        // but no process holding the mutex. The start must replace 987654 with its own handle and
        // keep the identifier.
        ScriviFile(FileIstanzaProva(),
                   "[Attesta]\nIstanza=11111111-2222-3333-4444-555555555555\nHandle=987654\n");
        TIstanzaProva a;
        const qint64 handle = HandleDa(a.Attendi(u"mostrata"_s));
        QVERIFY(handle > 0 && handle != 987654);
        QCOMPARE(LeggiIni(u"Handle"_s).toLongLong(), handle);
        QCOMPARE(LeggiIni(u"Istanza"_s), u"11111111-2222-3333-4444-555555555555"_s);
    }

    void senzaIstanza()
    {
        ScriviFile(FileIstanzaProva(), "[Attesta]\nHandle=0\n");
        TIstanzaProva a;
        QVERIFY(HandleDa(a.Attendi(u"mostrata"_s)) > 0);
        QVERIFY(QFileInfo::exists(TMutexNominato::FileDelNome(IstanzaPredefinita)));
        {
            // The inner scope destroys m before the second process starts, so that process can
            // only run into the mutex of a.
            TMutexNominato m;
            QCOMPARE(m.Crea(IstanzaPredefinita), TMutexNominato::TEsito::GiaEsistente);
        }
        TIstanzaProva b;
        QCOMPARE(b.Fine(), 0);
        QVERIFY(!a.Attendi(u"primopiano"_s).isEmpty());
        QCOMPARE(LeggiIni(u"Istanza"_s), u"<assente>"_s);
    }

    // Damaged instance files start with the defaults.
    void fileIstanzaRovinato_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QByteArray spazzatura;
        // Gives 70000 bytes with values from 0 to 250, NUL and line feed among them: i=1 gives
        // 138, i=2 gives 25, and the sequence repeats after 251 bytes.
        for (int i = 0; i < 70000; ++i)
            spazzatura += char((i * 7919) % 251);
        QTest::newRow("spazzatura") << spazzatura;
        QTest::newRow("riga enorme") << "[Attesta]\nIstanza=" + QByteArray(3 * 1024 * 1024, 'Z') + "\n";
        QTest::newRow("handle non numerico") << QByteArray("[Attesta]\nHandle=abc\n");
    }
    void fileIstanzaRovinato()
    {
        QFETCH(QByteArray, contenuto);
        ScriviFile(FileIstanzaProva(), contenuto);
        TIstanzaProva a;
        QVERIFY(HandleDa(a.Attendi(u"mostrata"_s)) > 0);
        // Even with a damaged file the two starts must agree on the same instance: the second one
        // ends silently.
        TIstanzaProva b;
        QCOMPARE(b.Fine(), 0);
        QVERIFY(b.Righe().isEmpty());
        a.Comando("esci");
        QCOMPARE(a.Fine(), 0);
    }

    // A running instance whose window is not on record: the second start
    // has nothing to bring forward and just ends.
    void handleNonNumericoConIstanzaAttiva()
    {
        ScriviFile(FileIstanzaProva(), "[Attesta]\nIstanza=ABC\nHandle=xyz\n");
        // The test process itself holds the mutex "ABC" and so plays the running instance. It must
        // stay in scope until b has ended.
        TMutexNominato m;
        QCOMPARE(m.Crea(u"ABC"_s), TMutexNominato::TEsito::Creato);
        TIstanzaProva b;
        QCOMPARE(b.Fine(), 0);
        QVERIFY(b.Righe().isEmpty());
    }

    void mutexImpossibile()
    {
        // The per-user folder is a file: neither the instance file nor the
        // lock can be made there.
        ScriviFile(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo"_s, "non una cartella");
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // With a runtime folder in the environment the lock could be made there, and the start
        // would not fail.
        ambiente.remove(u"XDG_RUNTIME_DIR"_s);
        TIstanzaProva a(ambiente);
        QCOMPARE(a.Fine(), 1);
        QCOMPARE(a.Righe().size(), 1);
        QVERIFY(a.Righe().first().startsWith(u"errore=Not a directory"_s));
    }
};

// The test program has no window of its own, so it runs on a QCoreApplication. The .moc below is
// included because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAvvio)
#include "tst_Avvio.moc"
