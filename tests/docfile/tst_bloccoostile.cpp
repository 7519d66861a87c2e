// Whatever someone puts at a lock's name in a shared folder, reading it
// answers at once with the right holder, and taking or releasing the lock
// leaves the thing that is there alone.
#include "docfile/TBloccoDocumento.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum TAtteso { Nessuno, Sconosciuto, Altro };

const QByteArray RigaAltro = "Mario Rossi,mrossi,ufficio-2,4321,2026-03-02T09:15:00+01:00;\n";

void Scrivi(const QString& file, const QByteArray& dati)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(dati), dati.size());
}

// Runs `passo` on a thread of its own and gives up the whole test when it
// has not finished within a second: a lock that blocks is the fault sought.
void Entro1s(const char* cosa, const std::function<void()>& passo)
{
    struct TAttesa
    {
        std::mutex m;
        std::condition_variable cv;
        bool finito = false;
    };
    auto a = std::make_shared<TAttesa>();
    std::thread([a, passo] {
        passo();
        const std::lock_guard<std::mutex> lk(a->m);
        a->finito = true;
        a->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lk(a->m);
    if (!a->cv.wait_for(lk, std::chrono::seconds(1), [&] { return a->finito; }))
        qFatal("%s did not end within 1 s", cosa);
}

// What is at a path: type bits and size, from lstat.
QString Tipo(const QString& file)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return u"assente"_s;
    return u"%1:%2"_s.arg(st.st_mode & S_IFMT).arg(st.st_size);
}

QString Esito(const std::optional<TTitolareBlocco>& t)
{
    if (!t)
        return u"nessuno"_s;
    return t->Leggibile ? u"altro:"_s + t->Utente : u"sconosciuto:"_s + t->File;
}

// The child run as another user: prints the holder of the document named.
int Figlio(const char* documento)
{
    const QString esito = Esito(TBloccoDocumento::Titolare(QFile::decodeName(documento)));
    std::fputs(esito.toUtf8().constData(), stdout);
    return 0;
}

} // namespace

class TestBloccoOstile : public QObject
{
    Q_OBJECT
private slots:
    void tipi_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("atteso");
        QTest::newRow("FIFO") << u"fifo"_s << int(Sconosciuto);
        QTest::newRow("dispositivo") << u"dispositivo"_s << int(Sconosciuto);
        QTest::newRow("cartella") << u"cartella"_s << int(Sconosciuto);
        QTest::newRow("collegamento pendente") << u"pendente"_s << int(Sconosciuto);
        QTest::newRow("collegamento vivo") << u"collegamento"_s << int(Sconosciuto);
        QTest::newRow("illeggibile di un altro utente") << u"illeggibile"_s << int(Sconosciuto);
        QTest::newRow("1 MB") << u"grande"_s << int(Sconosciuto);
        QTest::newRow("binario") << u"binario"_s << int(Sconosciuto);
        QTest::newRow("vuoto") << u"vuoto"_s << int(Sconosciuto);
        QTest::newRow("valido di un altro utente") << u"altro"_s << int(Altro);
        QTest::newRow("nostro") << u"nostro"_s << int(Nessuno);
        QTest::newRow("di un processo finito") << u"morto"_s << int(Nessuno);
    }
    void tipi()
    {
        QFETCH(QString, tipo);
        QFETCH(int, atteso);
        const bool root = ::geteuid() == 0;
        // Another user must be able to reach the folder, for the child run as one.
        std::unique_ptr<QTemporaryDir> dir = root ? std::make_unique<QTemporaryDir>(u"/tmp/attesta-blocco-XXXXXX"_s)
                                                  : std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        if (root)
            QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
        const QString doc = dir->filePath(u"Impianto.DTP"_s);
        Scrivi(doc, "<Quarvo_Attesta/>");
        QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        const QString file = TBloccoDocumento::FileBlocco(doc);
        const QByteArray f = QFile::encodeName(file);

        if (tipo == u"fifo"_s) {
            QCOMPARE(::mkfifo(f.constData(), 0644), 0);
        } else if (tipo == u"dispositivo"_s) {
            if (::mknod(f.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0) // /dev/zero: reads never end
                QSKIP("device files cannot be made here (needs CAP_MKNOD)");
        } else if (tipo == u"cartella"_s) {
            QVERIFY(QDir().mkdir(file));
        } else if (tipo == u"pendente"_s) {
            QCOMPARE(::symlink("/non/esiste/.~lock.x#", f.constData()), 0);
        } else if (tipo == u"collegamento"_s) {
            // A valid line behind it: a link is not read, whatever it points to.
            Scrivi(dir->filePath(u"vero"_s), RigaAltro);
            QCOMPARE(::symlink("vero", f.constData()), 0);
        } else if (tipo == u"illeggibile"_s) {
            Scrivi(file, RigaAltro);
            if (root)
                QCOMPARE(::chown(f.constData(), 1234, 1234), 0);
            QCOMPARE(::chmod(f.constData(), root ? 0600 : 0), 0);
        } else if (tipo == u"grande"_s) {
            Scrivi(file, RigaAltro + QByteArray(1024 * 1024, ' '));
        } else if (tipo == u"binario"_s) {
            QByteArray b;
            for (int i = 0; i < 4096; ++i)
                b += char(i * 37 % 256);
            Scrivi(file, b);
        } else if (tipo == u"vuoto"_s) {
            Scrivi(file, {});
        } else if (tipo == u"altro"_s) {
            Scrivi(file, RigaAltro);
        } else if (tipo == u"nostro"_s) {
            Scrivi(file, TTitolareBlocco::Questo().Riga());
        } else if (tipo == u"morto"_s) {
            TTitolareBlocco t = TTitolareBlocco::Questo();
            QProcess p;
            p.start(u"true"_s, {});
            QVERIFY(p.waitForStarted(10000));
            t.Pid = p.processId();
            QVERIFY(t.Pid > 0);
            QVERIFY(p.waitForFinished(10000));
            Scrivi(file, t.Riga());
        }
        const QString prima = Tipo(file);

        if (tipo == u"illeggibile"_s && root) {
            // Root reads every file: the lock is read by a process of another user.
            QProcess figlio;
            figlio.start(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                        QCoreApplication::applicationFilePath(), u"--titolare"_s, doc});
            QVERIFY(figlio.waitForFinished(10000));
            QCOMPARE(figlio.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(figlio.readAllStandardOutput()), u"sconosciuto:"_s + file);
            QCOMPARE(Tipo(file), prima);
            return;
        }

        std::optional<TTitolareBlocco> t;
        Entro1s("Titolare", [&] { t = TBloccoDocumento::Titolare(doc); });
        switch (TAtteso(atteso)) {
        case Nessuno:
            QCOMPARE(Esito(t), u"nessuno"_s);
            QCOMPARE(Tipo(file), u"assente"_s); // a stale lock goes
            break;
        case Sconosciuto:
            QCOMPARE(Esito(t), u"sconosciuto:"_s + file);
            QCOMPARE(t->Descrizione(), u"un utente sconosciuto"_s);
            QVERIFY(t->Da.isValid() || tipo == u"illeggibile"_s);
            QCOMPARE(Tipo(file), prima);
            break;
        case Altro:
            QCOMPARE(Esito(t), u"altro:mrossi"_s);
            break;
        }

        // Taking it: only a free lock is taken, and nothing else is touched.
        TBloccoDocumento b;
        bool preso = false;
        Entro1s("Prendi", [&] { preso = b.Prendi(doc); });
        QCOMPARE(preso, atteso == Nessuno);
        if (!preso) {
            QCOMPARE(Tipo(file), prima);
            return;
        }
        QVERIFY(!b.PresoDaAltri().has_value());
        // Someone puts a pipe in its place while the document is open: saving
        // is asked about, closing leaves the pipe there.
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(f.constData(), 0644), 0);
        std::optional<TTitolareBlocco> dopo;
        Entro1s("PresoDaAltri", [&] { dopo = b.PresoDaAltri(); });
        QCOMPARE(Esito(dopo), u"sconosciuto:"_s + file);
        Entro1s("Rilascia", [&] { b.Rilascia(); });
        QCOMPARE(Tipo(file), u"%1:0"_s.arg(S_IFIFO));
    }

    // Taking over an unreadable lock with "Apri comunque" replaces it with ours.
    void presoAlPostoDiUnaFifo()
    {
        QTemporaryDir dir;
        const QString doc = dir.filePath(u"Impianto.DTP"_s);
        Scrivi(doc, "<Quarvo_Attesta/>");
        const QString file = TBloccoDocumento::FileBlocco(doc);
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        TBloccoDocumento b;
        bool preso = false;
        Entro1s("Prendi", [&] { preso = b.Prendi(doc, true); });
        QVERIFY(preso);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(TTitolareBlocco::DaRiga(f.readAll())->Pid, qint64(::getpid()));
        b.Rilascia();
        QVERIFY(!QFileInfo::exists(file));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--titolare") == 0)
        return Figlio(argv[2]);
    QCoreApplication app(argc, argv);
    TestBloccoOstile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_bloccoostile.moc"
