// The shared archive's password: in a real desktop keyring (gnome-keyring's
// Secret Service on a private D-Bus session) where one answers, moved there
// from the private file when the keyring appears, and in the 0600 file when
// no session bus answers. Never in the ini.
#include "app/UImpostazioniArchivio.h"
#include "app/UPreferenze.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
// The %1 becomes the socket name. The policy lets any client own any name, which the keyring needs
// to register its service, and the abstract socket leaves no file behind.
const QString kConfigBus = uR"(<busconfig>
  <type>session</type>
  <listen>unix:abstract=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)"_s;

QByteArray Contenuto(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The tests depend on their order: the first leaves a password in the private file, and the second
// expects to find it there and have it moved. Running nelPortachiavi alone would fail at its check
// for that file.
class TestPortachiavi : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Members, because both daemons must outlive the function that starts them; cleanupTestCase
    // ends them.
    QProcess m_bus, m_portachiavi;

    // Searches the raw bytes of the preferences, so a password would be noticed under any key. The
    // failure message does not print it.
    void NonNellIni(const QByteArray& segreto)
    {
        QVERIFY2(!Contenuto(FilePreferenze()).contains(segreto), "password nell'ini");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TImpostazioniArchivio imp;
        // The shared address is built from these settings together with the password, and later
        // tests look for the password in it.
        imp.host = u"server.ditta.lan"_s;
        imp.database = u"ditta"_s;
        imp.utente = u"ufficio"_s;
        imp.Scrivi();
    }

    // Runs first: the session bus, once reached, stays for the process.
    void senzaSessioneNelFile()
    {
        // An address where nobody listens, rather than no address: the test then cannot reach the
        // session bus of the desktop it may be run from.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.filePath(u"nessun-bus"_s)));
        const QString file = TImpostazioniArchivio::FilePassword();
        // The accented letter shows that the file holds the password as UTF-8.
        TImpostazioniArchivio::SetPassword(u"prima è segreta"_s);
        QCOMPARE(Contenuto(file), u"prima è segreta"_s.toUtf8());
        const QFile::Permissions altri = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;
        // The mask holds the six group and other bits, and none may be left: 0600 passes, while
        // 0640 would leave ReadGroup. The owner's bits are not looked at.
        QCOMPARE(QFileInfo(file).permissions() & altri, QFile::Permissions());
        TImpostazioniArchivio::SetPassword(u"dal file"_s);
        QCOMPARE(TImpostazioniArchivio::Password(), u"dal file"_s);
        QVERIFY(TImpostazioniArchivio::Leggi().IndirizzoCondiviso().contains(u"password=dal"_s));
        const QString dove = TImpostazioniArchivio::DovePassword();
        // The description must say where the password is, without containing the password itself.
        QVERIFY2(dove.contains(u"nel file"_s) && !dove.contains(u"dal file"_s), qPrintable(dove));
        NonNellIni("dal file");
        // Setting an empty password deletes the file instead of leaving an empty one.
        TImpostazioniArchivio::SetPassword({});
        QVERIFY(!QFile::exists(file));
        QVERIFY(TImpostazioniArchivio::Password().isEmpty());
        QVERIFY(TImpostazioniArchivio::DovePassword().contains(u"Nessun portachiavi"_s));
        TImpostazioniArchivio::SetPassword(u"dal file"_s); // for the next test to move
    }

    void nelPortachiavi()
    {
        const QString demone = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
        if (demone.isEmpty())
            QSKIP("gnome-keyring-daemon non installato (pacchetto gnome-keyring)");
        // An abstract socket: a path under the test's folders may be too long for one.
        const QString socket = u"attesta-prova-%1"_s.arg(QCoreApplication::applicationPid());
        QFile conf(m_dir.filePath(u"bus.conf"_s));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(kConfigBus.arg(socket).toUtf8());
        // Closed here so that the content is on disk before the daemon reads it.
        conf.close();
        // With --nofork the daemon stays the direct child of this QProcess, which can then end it.
        m_bus.start(u"dbus-daemon"_s, {u"--nofork"_s, u"--print-address=1"_s, u"--config-file="_s + conf.fileName()});
        QVERIFY2(m_bus.waitForStarted(), qPrintable(m_bus.errorString()));
        // It prints its address once it listens; the keyring must find it there.
        QVERIFY2(m_bus.waitForReadyRead(5000), m_bus.readAllStandardError().constData());
        // Built from the known socket name; the printed line only serves as the signal that the
        // bus is listening.
        const QByteArray indirizzo = "unix:abstract=" + socket.toUtf8();

        // With its own runtime and data folders the daemon keeps its keyring inside the test's
        // folder and does not touch those of the user.
        QDir().mkpath(m_dir.filePath(u"runtime"_s));
        QDir().mkpath(m_dir.filePath(u"dati"_s));
        QFile::setPermissions(m_dir.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(indirizzo));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"runtime"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"dati"_s));
        m_portachiavi.setProcessEnvironment(env);
        // The test keyring's own password, read to the end of its input.
        QFile chiave(m_dir.filePath(u"chiave"_s));
        QVERIFY(chiave.open(QIODevice::WriteOnly));
        // No line feed at the end: the input is taken whole, so it would become part of the
        // password.
        chiave.write("prova");
        chiave.close();
        m_portachiavi.setStandardInputFile(chiave.fileName());
        m_portachiavi.start(demone, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
        QVERIFY2(m_portachiavi.waitForStarted(), qPrintable(m_portachiavi.errorString()));

        // The keyring is asked only once it owns its name on the bus.
        QElapsedTimer t;
        t.start();
        bool pronto = false;
        QByteArray risposta;
        // Each round may wait up to 2 seconds for dbus-send and then pauses 50 ms, so the last one
        // can run a little past the 10 seconds. NameHasOwner only asks and does not make the bus
        // start the service.
        while (!pronto && t.elapsed() < 10000) {
            QProcess chiedi;
            chiedi.setProcessEnvironment(env);
            chiedi.start(u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                                          u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.NameHasOwner"_s,
                                          u"string:org.freedesktop.secrets"_s});
            chiedi.waitForFinished(2000);
            pronto = chiedi.readAllStandardOutput().contains("boolean true");
            risposta = chiedi.readAllStandardError();
            if (!pronto)
                QThread::msleep(50);
        }
        // On a timeout the message joins the errors of the last query, the bus and the keyring.
        QVERIFY2(pronto, (risposta + m_bus.readAllStandardError() + m_portachiavi.readAllStandardError()).constData());
        // Set only now, so that this process first reaches a session bus when the keyring already
        // answers there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", indirizzo);

        // The password of the file moves to the keyring; the file goes.
        const QString file = TImpostazioniArchivio::FilePassword();
        QVERIFY(QFile::exists(file));
        // Reading is what triggers the move: the value comes back unchanged and the file is gone
        // afterwards. The second read below can therefore only be served by the keyring.
        QCOMPARE(TImpostazioniArchivio::Password(), u"dal file"_s);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(TImpostazioniArchivio::Password(), u"dal file"_s);
        QString dove = TImpostazioniArchivio::DovePassword();
        QVERIFY2(dove.contains(u"conservata nel portachiavi"_s) && !dove.contains(u"dal file"_s), qPrintable(dove));

        TImpostazioniArchivio::SetPassword(u"nuova è segreta"_s);
        QCOMPARE(TImpostazioniArchivio::Password(), u"nuova è segreta"_s);
        QVERIFY(!QFile::exists(file));
        QVERIFY(TImpostazioniArchivio::Leggi().IndirizzoCondiviso().contains(u"password=nuova"_s));
        NonNellIni("nuova");

        TImpostazioniArchivio::SetPassword({});
        QVERIFY(TImpostazioniArchivio::Password().isEmpty());
        QVERIFY(!QFile::exists(file));
        dove = TImpostazioniArchivio::DovePassword();
        // With no password stored the text speaks of the future: the keyring is where the next one
        // will go.
        QVERIFY2(dove.contains(u"andrà nel portachiavi"_s), qPrintable(dove));
    }

    void cleanupTestCase()
    {
        // The keyring goes first because it is a client of the bus. If nelPortachiavi was skipped,
        // neither process is running and nothing is done.
        for (QProcess* p : {&m_portachiavi, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                // A daemon that does not end within 3 seconds is killed, and the wait below lets
                // QProcess collect it.
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(1000);
            }
        }
    }
};

// A QCoreApplication is enough, since the settings functions and QProcess are used without a
// window.
QTEST_GUILESS_MAIN(TestPortachiavi)
#include "tst_Portachiavi.moc"
