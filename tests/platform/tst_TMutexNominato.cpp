/*
 * Checks a mutex known by name, within one process and between processes. For the second case the
 * test program starts itself with --tieni: main then skips the tests and runs TieniMutex, which
 * prints the outcome of Crea and, if it got the mutex, holds it until killed. The parent reads
 * that number through Prova and compares it with its own attempts.
 */
#include "platform/TMutexNominato.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Child mode: takes the mutex, says how it went and keeps it until killed.
int TieniMutex(const QString& nome)
{
    TMutexNominato m;
    const auto esito = m.Crea(nome);
    std::printf("%d\n", int(esito));
    // Output to a pipe is buffered, and pause follows, so without the flush the parent would wait
    // for a line that never arrives.
    std::fflush(stdout);
    if (esito == TMutexNominato::TEsito::Creato)
        ::pause();
    // Reached at once when the name is already taken, so such a child ends by itself and needs no
    // kill.
    return 0;
}

} // namespace

class TestMutexNominato : public QObject
{
    Q_OBJECT
private:
    // Starts a child that tries the mutex; returns its answer.
    static int Prova(QProcess& p, const QString& nome)
    {
        p.start(QCoreApplication::applicationFilePath(), {u"--tieni"_s, nome});
        // The -1 stands for a child that said nothing within ten seconds.
        if (!p.waitForReadyRead(10000))
            return -1;
        return p.readLine().trimmed().toInt();
    }

private slots:
    void stessoProcesso()
    {
        const QString nome = u"A15BFA18-5C8B-469F-8EDF-89EB06BAC5D1"_s;
        {
            TMutexNominato primo;
            QCOMPARE(primo.Crea(nome), TMutexNominato::TEsito::Creato);
            TMutexNominato secondo;
            // A second object is refused even inside the process that holds the name, so ownership
            // belongs to the object.
            QCOMPARE(secondo.Crea(nome), TMutexNominato::TEsito::GiaEsistente);
            TMutexNominato altro;
            QCOMPARE(altro.Crea(nome + u"X"_s), TMutexNominato::TEsito::Creato);
        }
        // The three objects above are destroyed at the end of their block, which frees the name
        // for this one.
        TMutexNominato dopo;
        QCOMPARE(dopo.Crea(nome), TMutexNominato::TEsito::Creato);
        QCOMPARE(QFileInfo(TMutexNominato::FileDelNome(nome)).path(),
                 qEnvironmentVariable("XDG_RUNTIME_DIR"));
    }

    // Another process holds it while it lives; its death frees it.
    void altroProcesso()
    {
        const QString nome = u"0F2E-altro"_s;
        QProcess figlio;
        QCOMPARE(Prova(figlio, nome), int(TMutexNominato::TEsito::Creato));
        {
            TMutexNominato m;
            QCOMPARE(m.Crea(nome), TMutexNominato::TEsito::GiaEsistente);
        }
        // A killed process runs no destructors, so the name must come free through the death of
        // the process alone.
        figlio.kill();
        QVERIFY(figlio.waitForFinished(10000));
        TMutexNominato m;
        QCOMPARE(m.Crea(nome), TMutexNominato::TEsito::Creato);
        QProcess secondo;
        QCOMPARE(Prova(secondo, nome), int(TMutexNominato::TEsito::GiaEsistente));
        QVERIFY(secondo.waitForFinished(10000));
    }

    void nomiDaFile_data()
    {
        QTest::addColumn<QString>("nome");
        // The name is data, not a path: whatever it holds, the lock file must sit directly in the
        // runtime folder.
        QTest::newRow("risale le cartelle") << u"../../etc/passwd"_s;
        QTest::newRow("vuoto") << QString();
        QTest::newRow("lunghissimo") << QString(5000, u'A');
        QTest::newRow("spazzatura") << u"\x01\x02/\\\u00e8\U0001F600"_s;
    }
    void nomiDaFile()
    {
        QFETCH(QString, nome);
        const QString file = TMutexNominato::FileDelNome(nome);
        QCOMPARE(QFileInfo(file).path(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // A name of 5000 characters can't be used as it is, since common file systems allow 255
        // bytes per file name.
        QVERIFY(QFileInfo(file).fileName().size() < 200);
        TMutexNominato m;
        QCOMPARE(m.Crea(nome), TMutexNominato::TEsito::Creato);
    }

    void senzaCartellaRuntime()
    {
        // No runtime folder: the per-user folder holds the lock instead.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", "/percorso/che/non/esiste");
        TMutexNominato m;
        QCOMPARE(m.Crea(u"senza-runtime"_s), TMutexNominato::TEsito::Creato);
        QVERIFY(TMutexNominato::FileDelNome(u"x"_s).contains(u"/Quarvo/"_s));
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
};

int main(int argc, char** argv)
{
    // Handled before qExec, which would reject --tieni as an unknown test option.
    if (argc == 3 && qstrcmp(argv[1], "--tieni") == 0) {
        QCoreApplication app(argc, argv);
        return TieniMutex(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestMutexNominato t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_TMutexNominato.moc"
