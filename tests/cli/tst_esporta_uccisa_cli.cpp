// attesta-cli esporta killed at each of its renames and links (strace
// injects SIGKILL at the Nth call), and at the first and last removal: the
// folder holds the export before or the new one, each
// whole ("sha256sum -c indice.txt" passes, no file missing or left over),
// and the next run leaves no staging folder beside it. Once with the
// file system's exchange of two names, once without it (where renameat2
// fails, as on some network shares).
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Esegui(const QString& programma, const QStringList& argomenti, const QString& cartella = {})
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programma, argomenti);
    if (!p.waitForFinished(120000))
        qFatal("%s did not end", qPrintable(programma));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A whole export: indice.txt names every other file, each with its checksum.
bool Intera(const QString& cartella)
{
    const QByteArray indice = Leggi(QDir(cartella).filePath(u"indice.txt"_s));
    if (indice.isEmpty())
        return false;
    QStringList nomi{u"indice.txt"_s};
    for (const QByteArray& riga : indice.split('\n'))
        if (!riga.isEmpty())
            nomi << QString::fromUtf8(riga.mid(66));
    nomi.sort();
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name) == nomi &&
           Esegui(u"sha256sum"_s, {u"-c"_s, u"--quiet"_s, u"indice.txt"_s}, cartella) == 0;
}

QStringList Avanzi(const QString& genitore)
{
    return QDir(genitore).entryList({u".esportazione-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestEsportaUccisaCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (Esegui(u"strace"_s, {u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"true"_s}) != 0)
            QSKIP("strace cannot trace here");
    }

    void uccisa_data()
    {
        QTest::addColumn<bool>("scambio");
        QTest::newRow("con RENAME_EXCHANGE") << true;
        QTest::newRow("senza RENAME_EXCHANGE") << false;
    }
    void uccisa()
    {
        QFETCH(bool, scambio);
        QTemporaryDir dir;
        const QString doc = CartellaProgramma() + u"/esempi/Esempio.DTP"_s;
        const QString pratica = dir.filePath(u"pratica"_s);
        const QStringList esporta{QStringLiteral(ATTESTA_CLI), u"esporta"_s, doc, u"--cartella"_s, pratica};
        // Where the exchange is missing, renameat2 fails as the kernel says then.
        const QStringList senza =
            scambio ? QStringList() : QStringList{u"-e"_s, u"inject=renameat2:error=EINVAL"_s};
        QCOMPARE(Esegui(esporta.first(), esporta.mid(1)), 0);
        QVERIFY(Intera(pratica));

        // The renames, links and removals of one run, by system call.
        const QString traccia = dir.filePath(u"traccia"_s);
        QCOMPARE(Esegui(u"strace"_s, QStringList{u"-f"_s, u"-qq"_s, u"-o"_s, traccia, u"-e"_s,
                                                  u"trace=rename,renameat,renameat2,linkat,unlink,unlinkat,rmdir"_s} +
                                          senza + esporta),
                 0);
        QVERIFY(Intera(pratica));
        QMap<QString, int> chiamate;
        const QRegularExpression re(u"^(?:\\d+\\s+)?(rename|renameat|renameat2|linkat|unlink|unlinkat|rmdir)\\("_s,
                                    QRegularExpression::MultilineOption);
        for (auto m = re.globalMatch(QString::fromUtf8(Leggi(traccia))); m.hasNext();)
            ++chiamate[m.next().captured(1)];
        QVERIFY2(!chiamate.isEmpty(), Leggi(traccia).constData());

        int uccisioni = 0;
        for (auto it = chiamate.cbegin(); it != chiamate.cend(); ++it) {
            // renameat2 fails here; the links make the staging folder as with the exchange.
            if (!scambio && (it.key() == u"renameat2"_s || it.key() == u"linkat"_s))
                continue;
            const bool rimozione = it.key().startsWith(u"unlink"_s);
            for (int n = 1; n <= it.value(); n = rimozione && n < it.value() ? it.value() : n + 1) {
                // The export before: in place, or set aside by the run killed last.
                const QStringList primaDaParte = Avanzi(dir.path()).filter(u"~pratica"_s);
                const QByteArray prima =
                    Leggi(QDir(QFileInfo::exists(pratica) || primaDaParte.isEmpty()
                                   ? pratica
                                   : dir.filePath(primaDaParte.first()))
                              .filePath(u"indice.txt"_s));
                const int stato = Esegui(u"strace"_s, QStringList{u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s,
                                                                  u"-e"_s,
                                                                  u"inject=%1:signal=KILL:when=%2"_s.arg(it.key())
                                                                      .arg(n)} +
                                                          senza + esporta);
                const QString caso = u"%1 n. %2, uscita %3"_s.arg(it.key()).arg(n).arg(stato);
                if (stato == 0)
                    continue; // the call was not reached this time
                ++uccisioni;
                if (QFileInfo::exists(pratica)) {
                    QVERIFY2(Intera(pratica), qPrintable(caso));
                    continue;
                }
                // Killed between the two renames where there is no exchange:
                // the export before is whole, set aside under its own name.
                QVERIFY2(!scambio, qPrintable(caso));
                const QStringList daParte = Avanzi(dir.path()).filter(u"~pratica"_s);
                QVERIFY2(daParte.size() == 1, qPrintable(caso));
                QVERIFY2(Intera(dir.filePath(daParte.first())), qPrintable(caso));
                QCOMPARE(Leggi(QDir(dir.filePath(daParte.first())).filePath(u"indice.txt"_s)), prima);
            }
        }
        QVERIFY(uccisioni >= 3);

        // The next run clears what the killed ones left.
        QCOMPARE(Esegui(esporta.first(), esporta.mid(1)), 0);
        QVERIFY(Intera(pratica));
        QCOMPARE(Avanzi(dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestEsportaUccisaCli)
#include "tst_esporta_uccisa_cli.moc"
