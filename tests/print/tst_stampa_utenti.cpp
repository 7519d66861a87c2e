// Two users of one computer print at the same time through one shared
// temporary folder: each in a private folder of its own. What one user plants
// under the other's folder name is refused. Needs root (to be a second user);
// skipped otherwise.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <poppler-qt6.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCli = QStringLiteral(ATTESTA_BIN_DIR "/attesta-cli");

struct TStat
{
    bool esiste = false;
    uid_t uid = 0;
    mode_t modo = 0;
    bool collegamento = false;
};

TStat Stat(const QString& p)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
        return {};
    return {true, st.st_uid, mode_t(st.st_mode & 07777), S_ISLNK(st.st_mode)};
}

// A user made for the test, removed at its end whatever happens.
struct TUtente
{
    QString nome;
    uid_t uid = 0;
    gid_t gid = 0;
    TUtente()
    {
        const QString candidato = u"qa-attesta-%1"_s.arg(QRandomGenerator::global()->bounded(100000, 999999));
        if (QProcess::execute(u"useradd"_s, {u"-M"_s, u"-N"_s, u"-s"_s, u"/usr/sbin/nologin"_s, candidato}) != 0)
            return;
        nome = candidato;
        QProcess id;
        id.start(u"id"_s, {u"-u"_s, nome});
        id.waitForFinished();
        uid = id.readAllStandardOutput().trimmed().toUInt();
        id.start(u"id"_s, {u"-g"_s, nome});
        id.waitForFinished();
        gid = id.readAllStandardOutput().trimmed().toUInt();
    }
    ~TUtente()
    {
        if (!nome.isEmpty())
            QProcess::execute(u"userdel"_s, {nome});
    }
};

struct TEsito
{
    int stato = -1;
    QString err;
};

} // namespace

class TestStampaUtenti : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_condivisa;
    std::unique_ptr<TUtente> m_altro;
    QString m_documento, m_tmp;

    // attesta-cli print as `utente` (empty: this one), with its own home and
    // no runtime folder, so that the shared temporary folder is used.
    QProcess* AvviaStampa(const QString& utente, const QString& uscita)
    {
        const QString casa = m_condivisa->filePath(u"casa-"_s + (utente.isEmpty() ? u"root"_s : utente));
        QStringList ambiente = {u"PATH=/usr/bin:/bin"_s, u"HOME="_s + casa, u"XDG_CONFIG_HOME="_s + casa + u"/.config"_s,
                                u"TMPDIR="_s + m_tmp, u"ATTESTA_PROGRAM_DIR="_s + QStringLiteral(ATTESTA_BIN_DIR),
                                u"ATTESTA_AIUTO="_s + QStringLiteral(ATTESTA_BIN_DIR "/attesta-aiuto"),
                                u"QT_QPA_PLATFORM=offscreen"_s};
        for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(v))
                ambiente << QString::fromLatin1(v) + u'=' + qEnvironmentVariable(v);
        QStringList argomenti = {u"-i"_s};
        argomenti << ambiente << kCli << u"print"_s << m_documento << u"--copie"_s << u"Committente"_s << u"-o"_s
                  << uscita;
        auto* p = new QProcess(this);
        if (utente.isEmpty())
            p->start(u"env"_s, argomenti);
        else
            p->start(u"runuser"_s, QStringList{u"-u"_s, utente, u"--"_s, u"env"_s} + argomenti);
        return p;
    }
    static TEsito Attendi(QProcess* p)
    {
        if (!p->waitForFinished(180000))
            p->kill();
        TEsito e{p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                 QString::fromUtf8(p->readAllStandardError())};
        p->deleteLater();
        return e;
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("a second user of the computer needs root");
        if (QStandardPaths::findExecutable(u"runuser"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"useradd"_s).isEmpty())
            QSKIP("runuser or useradd is missing");
        // A folder every user can reach, as /tmp is.
        m_condivisa = std::make_unique<QTemporaryDir>(u"/tmp/attesta-condivisa-XXXXXX"_s);
        QVERIFY(m_condivisa->isValid());
        QVERIFY(::chmod(QFile::encodeName(m_condivisa->path()).constData(), 0755) == 0);
        m_altro = std::make_unique<TUtente>();
        if (m_altro->nome.isEmpty())
            QSKIP("useradd did not make the test user");
        m_tmp = m_condivisa->filePath(u"tmp"_s);
        QVERIFY(QDir().mkdir(m_tmp));
        QVERIFY(::chmod(QFile::encodeName(m_tmp).constData(), 01777) == 0);
        for (const QString& u : {u"root"_s, m_altro->nome}) {
            const QString casa = m_condivisa->filePath(u"casa-"_s + u);
            QVERIFY(QDir().mkpath(casa));
            if (u != u"root"_s)
                QVERIFY(::chown(QFile::encodeName(casa).constData(), m_altro->uid, m_altro->gid) == 0);
        }
        m_documento = m_condivisa->filePath(u"Pratica condivisa.DTP"_s);
        QVERIFY(QFile::copy(QStringLiteral(ATTESTA_BIN_DIR "/esempi/Esempio.DTP"), m_documento));
        QVERIFY(::chmod(QFile::encodeName(m_documento).constData(), 0644) == 0);
        // Outputs go to a folder both can write.
        QVERIFY(QDir().mkdir(m_condivisa->filePath(u"uscite"_s)));
        QVERIFY(::chmod(QFile::encodeName(m_condivisa->filePath(u"uscite"_s)).constData(), 01777) == 0);
    }
    void cleanupTestCase()
    {
        m_altro.reset();
        m_condivisa.reset();
    }

    void stampanoInsieme()
    {
        const QString miaUscita = m_condivisa->filePath(u"uscite/root.pdf"_s);
        const QString suaUscita = m_condivisa->filePath(u"uscite/altro.pdf"_s);
        // Twice: the second round meets the folders (and any file) the first left.
        for (int giro = 0; giro < 2; ++giro) {
            QProcess* mia = AvviaStampa({}, miaUscita);
            QProcess* sua = AvviaStampa(m_altro->nome, suaUscita);
            const TEsito a = Attendi(mia), b = Attendi(sua);
            QVERIFY2(a.stato == 0, qPrintable(a.err));
            QVERIFY2(b.stato == 0, qPrintable(b.err));
            for (const QString& u : {miaUscita, suaUscita}) {
                std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(u);
                QVERIFY(doc);
                QVERIFY(doc->numPages() > 2);
                QCOMPARE(doc->info(u"Author"_s), u"QuarvoAttesta"_s);
            }
            QCOMPARE(Stat(suaUscita).uid, m_altro->uid);
        }
        // One private folder each, and nothing of either in the shared folder
        // itself (Qt may make its own "runtime-USER" folders there).
        QStringList voci = QDir(m_tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        voci.removeIf([](const QString& v) { return v.startsWith(u"runtime-"_s); });
        QCOMPARE(voci, (QStringList{u"quarvo-attesta-0"_s, u"quarvo-attesta-%1"_s.arg(m_altro->uid)}));
        const TStat mia = Stat(m_tmp + u"/quarvo-attesta-0"_s);
        const TStat sua = Stat(m_tmp + u"/quarvo-attesta-%1"_s.arg(m_altro->uid));
        QCOMPARE(mia.uid, uid_t(0));
        QCOMPARE(sua.uid, m_altro->uid);
        QCOMPARE(mia.modo, mode_t(0700));
        QCOMPARE(sua.modo, mode_t(0700));
    }

    // Another user plants a link, or a folder of its own, under this user's
    // folder name: the print stops with a message naming it, and nothing is
    // written where the link points.
    void piantati_data()
    {
        QTest::addColumn<bool>("collegamento");
        QTest::newRow("collegamento") << true;
        QTest::newRow("cartella dell'altro") << false;
    }
    void piantati()
    {
        QFETCH(bool, collegamento);
        const QString nome = m_tmp + u"/quarvo-attesta-0"_s;
        QDir(nome).removeRecursively();
        QFile::remove(nome);
        const QString bersaglio = m_condivisa->filePath(u"casa-"_s + m_altro->nome + u"/raccolta"_s);
        QVERIFY(QDir().mkpath(bersaglio));
        QVERIFY(::chown(QFile::encodeName(bersaglio).constData(), m_altro->uid, m_altro->gid) == 0);
        if (collegamento) {
            QVERIFY(QFile::link(bersaglio, nome));
            QVERIFY(::lchown(QFile::encodeName(nome).constData(), m_altro->uid, m_altro->gid) == 0);
        } else {
            QVERIFY(::mkdir(QFile::encodeName(nome).constData(), 0777) == 0);
            QVERIFY(::chown(QFile::encodeName(nome).constData(), m_altro->uid, m_altro->gid) == 0);
        }
        const QString uscita = m_condivisa->filePath(u"uscite/piantata.pdf"_s);
        const TEsito e = Attendi(AvviaStampa({}, uscita));
        QDir(nome).removeRecursively();
        QFile::remove(nome);
        QCOMPARE(e.stato, 1);
        QVERIFY2(e.err.contains(nome), qPrintable(e.err));
        QVERIFY2(e.err.contains(collegamento ? u"è un collegamento simbolico"_s : u"appartiene a un altro utente"_s),
                 qPrintable(e.err));
        QVERIFY(!QFileInfo::exists(uscita));
        QVERIFY(QDir(bersaglio).isEmpty());
    }
};

QTEST_MAIN(TestStampaUtenti)
#include "tst_stampa_utenti.moc"
