// The folder replaced in one step: what it may replace, what it keeps, and
// what a run that died leaves for the next one.
#include "platform/EErrore.h"
#include "print/UCartellaAtomica.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void Scrivi(const QString& file, const QByteArray& dati)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(dati), dati.size());
}

QByteArray Leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Voci(const QString& cartella)
{
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
}

// The number of a process that has ended.
qint64 PidFinito()
{
    QProcess p;
    p.start(u"true"_s, {});
    p.waitForStarted(10000);
    const qint64 pid = p.processId();
    p.waitForFinished(10000);
    return pid;
}

bool Nostri(const QString& nome)
{
    return nome == u"indice.txt"_s || nome == u"a.pdf"_s;
}

} // namespace

class TestCartellaAtomica : public QObject
{
    Q_OBJECT
private slots:
    void nuovaEPoiSostituita()
    {
        QTemporaryDir dir;
        const QString cartella = dir.filePath(u"pratica"_s);
        {
            TCartellaAtomica c(cartella, Nostri);
            Scrivi(QDir(c.Lavoro()).filePath(u"a.pdf"_s), "uno");
            QVERIFY(!QFileInfo::exists(cartella)); // nothing shows before the end
            c.Sostituisci();
        }
        QCOMPARE(Voci(cartella), QStringList{u"a.pdf"_s});
        // Its mode stays with the folder that replaces it.
        QVERIFY(QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup));
        {
            TCartellaAtomica c(cartella, Nostri);
            Scrivi(QDir(c.Lavoro()).filePath(u"indice.txt"_s), "due");
            c.Sostituisci();
        }
        QCOMPARE(Voci(cartella), QStringList{u"indice.txt"_s});
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(cartella).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0750));
        QCOMPARE(Voci(dir.path()), QStringList{u"pratica"_s});
    }

    // Anything of the user's in the folder stops the replacement; the folder
    // stays as it was and no staging folder is left.
    void fileDellUtente_data()
    {
        QTest::addColumn<QString>("estraneo");
        QTest::addColumn<bool>("cartella");
        QTest::newRow("file") << u"appunti.txt"_s << false;
        QTest::newRow("cartella") << u"foto"_s << true;
        QTest::newRow("file nascosto") << u".segreto"_s << false;
    }
    void fileDellUtente()
    {
        QFETCH(QString, estraneo);
        QFETCH(bool, cartella);
        QTemporaryDir dir;
        const QString pratica = dir.filePath(u"pratica"_s);
        QVERIFY(QDir().mkpath(pratica));
        Scrivi(QDir(pratica).filePath(u"a.pdf"_s), "vecchio");
        if (cartella)
            QVERIFY(QDir(pratica).mkdir(estraneo));
        else
            Scrivi(QDir(pratica).filePath(estraneo), "mio");
        {
            TCartellaAtomica c(pratica, Nostri);
            Scrivi(QDir(c.Lavoro()).filePath(u"a.pdf"_s), "nuovo");
            try {
                c.Sostituisci();
                QFAIL("replaced a folder with the user's files");
            } catch (const EErrore& e) {
                QVERIFY2(e.Messaggio().contains(estraneo), qPrintable(e.Messaggio()));
            }
        }
        QCOMPARE(Leggi(QDir(pratica).filePath(u"a.pdf"_s)), QByteArray("vecchio"));
        QVERIFY(QFileInfo::exists(QDir(pratica).filePath(estraneo)));
        QCOMPARE(Voci(dir.path()), QStringList{u"pratica"_s});
    }

    // A file, or the root of the file system, is not a folder to replace.
    void nonUnaCartella()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"file"_s);
        Scrivi(file, "x");
        QVERIFY_THROWS_EXCEPTION(EErrore, TCartellaAtomica(file, Nostri));
        QVERIFY_THROWS_EXCEPTION(EErrore, TCartellaAtomica(u"/"_s, Nostri));
        QCOMPARE(Voci(dir.path()), QStringList{u"file"_s});
    }

    // Through a symbolic link the folder it points to is replaced, and the
    // link stays.
    void collegamento()
    {
        QTemporaryDir dir;
        const QString vera = dir.filePath(u"vera"_s);
        QVERIFY(QDir().mkpath(vera));
        Scrivi(QDir(vera).filePath(u"a.pdf"_s), "vecchio");
        QVERIFY(QFile::link(vera, dir.filePath(u"link"_s)));
        TCartellaAtomica c(dir.filePath(u"link"_s), Nostri);
        Scrivi(QDir(c.Lavoro()).filePath(u"a.pdf"_s), "nuovo");
        c.Sostituisci();
        QVERIFY(QFileInfo(dir.filePath(u"link"_s)).isSymLink());
        QCOMPARE(Leggi(QDir(vera).filePath(u"a.pdf"_s)), QByteArray("nuovo"));
    }

    // What runs that died left beside the folder: their staging folders go,
    // an old folder set aside goes back where its folder is missing, and
    // nothing of a live run, of another prefix or of a file is touched.
    void avanzi()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const qint64 morto = PidFinito();
        const QString lavoroMorto = u".esportazione-%1-AbC123"_s.arg(morto);
        const QString daParte = u".esportazione-%1-XyZ789~pratica"_s.arg(morto);
        const QString daParteAltra = u".esportazione-%1-QqQ000~altra"_s.arg(morto);
        const QString vivo = u".esportazione-%1-Vivo00"_s.arg(::getppid());
        const QString nostro = u".esportazione-%1-Mio000"_s.arg(::getpid());
        for (const QString& n : {lavoroMorto, daParte, daParteAltra, vivo, nostro, u".altro-1-abcdef"_s})
            QVERIFY(d.mkpath(n));
        Scrivi(d.filePath(daParte + u"/indice.txt"_s), "vecchia");
        QVERIFY(d.mkpath(u"altra"_s)); // its export is in place: the one aside goes
        Scrivi(d.filePath(u".esportazione-1-file00"_s), "un file");

        QCOMPARE(TCartellaAtomica::PulisciAvanzi(dir.path()), 3);
        QStringList restano{u".altro-1-abcdef"_s, u".esportazione-1-file00"_s, nostro, vivo, u"altra"_s,
                            u"pratica"_s};
        restano.sort();
        QCOMPARE(Voci(dir.path()), restano);
        QCOMPARE(Leggi(d.filePath(u"pratica/indice.txt"_s)), QByteArray("vecchia"));
    }
};

QTEST_GUILESS_MAIN(TestCartellaAtomica)
#include "tst_cartellaatomica.moc"
