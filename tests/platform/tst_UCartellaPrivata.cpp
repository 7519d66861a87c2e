// The per-user private folder of temporary files, the files made in it, the
// viewer copies of a run, and the modes of the per-user folder.
#include "platform/EErrore.h"
#include "platform/UCartelle.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UUtilita.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

mode_t Modo(const QString& percorso)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(percorso).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

uid_t Proprietario(const QString& percorso)
{
    struct stat st {};
    ::lstat(QFile::encodeName(percorso).constData(), &st);
    return st.st_uid;
}

void Scrivi(const QString& percorso, const QByteArray& dati, mode_t modo = 0644)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
    f.close();
    QVERIFY(::chmod(QFile::encodeName(percorso).constData(), modo) == 0);
}

QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Restores an environment variable at the end of a test.
struct TVariabile
{
    QByteArray nome, valore;
    bool c;
    explicit TVariabile(const char* n) : nome(n), valore(qgetenv(n)), c(qEnvironmentVariableIsSet(n)) {}
    ~TVariabile()
    {
        if (c)
            qputenv(nome.constData(), valore);
        else
            qunsetenv(nome.constData());
    }
};

} // namespace

class TestCartellaPrivata : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Every test starts from no private folder at all.
        QDir(qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/quarvo-attesta"_s).removeRecursively();
        ::umask(022);
    }

    void nelRuntime()
    {
        const QString c = CartellaPrivata();
        QCOMPARE(c, qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/quarvo-attesta"_s);
        QCOMPARE(Modo(c), mode_t(0700));
        QCOMPARE(Proprietario(c), ::geteuid());
        // Asked again: the same folder, not an error.
        QCOMPARE(CartellaPrivata(), c);
    }

    // Without a runtime folder: a folder of this user, by uid, in the
    // temporary folder, 0700 even with a permissive umask.
    void nellaCartellaTemporanea()
    {
        TVariabile runtime("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        ::umask(0);
        const QString c = CartellaPrivata();
        QCOMPARE(c, CartellaTemporanea() + u"/quarvo-attesta-%1"_s.arg(::geteuid()));
        QCOMPARE(Modo(c), mode_t(0700));
        const QString t = FileTemporaneo(u".pdf"_s);
        QCOMPARE(QFileInfo(t).path(), c);
        QCOMPARE(Modo(PrenotazioneDi(t)), mode_t(0600));
        QDir(c).removeRecursively();
    }

    // What another user may have planted under the folder's name in a
    // shared temporary folder is never used, and never changed.
    void rifiutata_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("collegamento") << u"link"_s << u"è un collegamento simbolico"_s;
        QTest::newRow("collegamento rotto") << u"link-rotto"_s << u"è un collegamento simbolico"_s;
        QTest::newRow("file") << u"file"_s << u"non è una cartella"_s;
        QTest::newRow("aperta agli altri") << u"0755"_s << u"è accessibile ad altri utenti"_s;
        QTest::newRow("scrivibile da tutti") << u"1777"_s << u"è accessibile ad altri utenti"_s;
        QTest::newRow("di un altro utente") << u"altro"_s << u"appartiene a un altro utente"_s;
    }
    void rifiutata()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, motivo);
        TVariabile runtime("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        QTemporaryDir condivisa;
        QVERIFY(::chmod(QFile::encodeName(condivisa.path()).constData(), 01777) == 0);
        TVariabile tmp("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(condivisa.path()));
        const QString nome = condivisa.filePath(u"quarvo-attesta-%1"_s.arg(::geteuid()));
        const QString bersaglio = condivisa.filePath(u"bersaglio"_s);
        QVERIFY(QDir().mkdir(bersaglio));
        const QByteArray n = QFile::encodeName(nome);
        if (tipo == u"link"_s)
            QVERIFY(QFile::link(bersaglio, nome));
        else if (tipo == u"link-rotto"_s)
            QVERIFY(QFile::link(condivisa.filePath(u"nessuno"_s), nome));
        else if (tipo == u"file"_s)
            Scrivi(nome, "x");
        else if (tipo == u"altro"_s) {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(::mkdir(n.constData(), 0700) == 0);
            QVERIFY(::chown(n.constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(::mkdir(n.constData(), 0700) == 0);
            QVERIFY(::chmod(n.constData(), tipo.toUInt(nullptr, 8)) == 0);
        }
        const mode_t prima = Modo(nome);
        try {
            CartellaPrivata();
            QFAIL("the folder was taken");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().contains(nome) && e.Messaggio().contains(motivo), qPrintable(e.Messaggio()));
            QVERIFY(e.Messaggio().contains(u"per sicurezza non viene usata"_s));
        }
        QVERIFY_THROWS_EXCEPTION(EErrore, FileTemporaneo(u".pdf"_s));
        // Nothing written through the link, nothing changed.
        QVERIFY(QDir(bersaglio).isEmpty());
        QCOMPARE(Modo(nome), prima);
        if (tipo == u"altro"_s)
            QCOMPARE(Proprietario(nome), uid_t(65534));
    }

    // Files of the folder: exclusive (never over a file or through a link),
    // 0600 whatever the umask.
    void filePrivati()
    {
        ::umask(0);
        const QString c = CartellaPrivata();
        const QString f = c + u"/~pezzo.pdf"_s;
        ScriviFilePrivato(f, "contenuto");
        QCOMPARE(Modo(f), mode_t(0600));
        QCOMPARE(Leggi(f), QByteArray("contenuto"));
        QVERIFY_THROWS_EXCEPTION(EErrore, ScriviFilePrivato(f, "altro"));
        QCOMPARE(Leggi(f), QByteArray("contenuto"));

        QTemporaryDir fuori;
        const QString bersaglio = fuori.filePath(u"bersaglio"_s);
        const QString collegamento = c + u"/~link.pdf"_s;
        QVERIFY(QFile::link(bersaglio, collegamento));
        QVERIFY_THROWS_EXCEPTION(EErrore, ScriviFilePrivato(collegamento, "segreto"));
        QVERIFY(!QFileInfo::exists(bersaglio));

        // Replaced in one step, 0600 even over a looser file.
        const QString unito = c + u"/QUARVOATTESTA.PDF"_s;
        Scrivi(unito, "vecchio", 0666);
        SostituisciFilePrivato(unito, "nuovo");
        QCOMPARE(Leggi(unito), QByteArray("nuovo"));
        QCOMPARE(Modo(unito), mode_t(0600));
        QVERIFY_THROWS_EXCEPTION(EErrore, SostituisciFilePrivato(c + u"/manca/X.PDF"_s, "x"));
        QCOMPARE(QDir(c).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }

    // The viewer copies of a run: kept while the run is alive, removed by the
    // next start when the run died without removing them.
    void copieVisore()
    {
        const QString c = CartellaPrivata();
        const QString mie = CartellaCopieVisore();
        QCOMPARE(QFileInfo(mie).path(), c);
        QCOMPARE(Modo(mie), mode_t(0700));
        const QString copia = FileTemporaneoIn(mie, u".pdf"_s);
        ScriviFilePrivato(copia, "%PDF-1.4");

        // A dead run's folder: its lock is held by nobody.
        const QString morta = c + u"/visore-morto1"_s;
        QVERIFY(QDir().mkdir(morta));
        Scrivi(morta + u"/.in-uso"_s, "", 0600);
        Scrivi(morta + u"/~AAAA0000.pdf"_s, "copia", 0600);
        QVERIFY(QDir().mkdir(morta + u"/sotto"_s));
        QTemporaryDir fuori;
        Scrivi(fuori.filePath(u"dell'utente.txt"_s), "non toccare");
        QVERIFY(QFile::link(fuori.path(), morta + u"/collegamento"_s));
        // A live run of another process: its lock is held.
        const QString viva = c + u"/visore-vivo1"_s;
        QVERIFY(QDir().mkdir(viva));
        Scrivi(viva + u"/.in-uso"_s, "", 0600);
        const int blocco = ::open(QFile::encodeName(viva + u"/.in-uso"_s).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(blocco >= 0 && ::flock(blocco, LOCK_EX) == 0);

        PulisciCopieOrfane();
        QVERIFY(!QFileInfo::exists(morta));
        QVERIFY(QFileInfo::exists(viva));
        QVERIFY(QFileInfo::exists(copia));
        QCOMPARE(Leggi(fuori.filePath(u"dell'utente.txt"_s)), QByteArray("non toccare"));

        ::close(blocco);
        PulisciCopieOrfane();
        QVERIFY(!QFileInfo::exists(viva));
        QVERIFY(QFileInfo::exists(copia));
    }

    // Every folder under the per-user folder 0700, every file 0600; links
    // are not followed and what they point to is left alone.
    void cartellaUtenteProtetta()
    {
        ::umask(022);
        QTemporaryDir config;
        TVariabile xdg("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString u = config.path() + u"/Quarvo"_s;
        QVERIFY(QDir().mkpath(u + u"/Ripristino/sessione-1"_s));
        QVERIFY(::chmod(QFile::encodeName(u).constData(), 0755) == 0);
        // A new per-user folder is 0700 at once.
        QCOMPARE(CartellaUtente(), u);
        QCOMPARE(Modo(u), mode_t(0700));

        const QStringList file = {u"DocumentiRecenti.txt"_s, u"Preferenze.ini"_s, u"Firma.ini"_s,
                                  u"QuarvoAttesta.ini"_s, u"Ripristino/sessione-1/documento-1.dtp"_s,
                                  u"Ripristino/sessione-1/documento-1.nome"_s};
        for (const QString& f : file)
            Scrivi(u + u'/' + f, "dati", 0644);
        Scrivi(u + u"/eseguibile"_s, "x", 0755);
        QTemporaryDir fuori;
        QVERIFY(::chmod(QFile::encodeName(fuori.path()).constData(), 0755) == 0);
        const QString esterno = fuori.filePath(u"documento.dtp"_s);
        Scrivi(esterno, "del documento", 0644);
        QVERIFY(QFile::link(esterno, u + u"/collegamento.dtp"_s));
        QVERIFY(QFile::link(fuori.path(), u + u"/cartella-esterna"_s));

        ProteggiCartellaUtente();
        for (const QString& d : {u, u + u"/Ripristino"_s, u + u"/Ripristino/sessione-1"_s})
            QCOMPARE(Modo(d), mode_t(0700));
        for (const QString& f : file)
            QVERIFY2(Modo(u + u'/' + f) == 0600, qPrintable(f));
        QCOMPARE(Modo(u + u"/eseguibile"_s), mode_t(0600));
        QCOMPARE(Modo(esterno), mode_t(0644));
        QCOMPARE(Modo(fuori.path()), mode_t(0755));
    }
};

QTEST_GUILESS_MAIN(TestCartellaPrivata)
#include "tst_UCartellaPrivata.moc"
