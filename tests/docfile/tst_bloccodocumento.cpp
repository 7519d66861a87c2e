// The lock file of an open document: its line, who holds it, taking,
// sharing between tabs, taking over and releasing.
#include "docfile/TBloccoDocumento.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises the lock file through TBloccoDocumento and through TTitolareBlocco, which turns the
// holder into a line of text and back. Each test about a lock on disk works in its own temporary
// folder, writes a foreign, stale or broken line straight to the lock's path when it needs one,
// then checks both what the calls answer and what is left in the file. Parsing is tested first
// without files, since the later tests rely on DaRiga to read the lock back.
QByteArray Leggi(const QString& file)
{
    QFile f(file);
    // A file that is missing or cannot be opened gives empty bytes, which DaRiga refuses, so
    // callers see it as no valid holder.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly empties an existing file first, so an old lock line is replaced whole. The data is on
// disk on return, because the QFile closes when it goes out of scope. A failed QVERIFY leaves only
// this helper, not the test that called it.
void Scrivi(const QString& file, const QByteArray& dati)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// Creates a real document and returns its path. The default name is spelled out again in
// dueSchede, so the two must stay the same.
QString Documento(const QTemporaryDir& dir, const QString& nome = u"Doc.DTP"_s)
{
    const QString p = dir.filePath(nome);
    Scrivi(p, "<Quarvo_Attesta/>");
    return p;
}

} // namespace

class TestBloccoDocumento : public QObject
{
    Q_OBJECT
private slots:
    void nomeDelFile()
    {
        QCOMPARE(TBloccoDocumento::FileBlocco(u"/dati/Impianto Rossi.DTP"_s), u"/dati/.~lock.Impianto Rossi.DTP#"_s);
    }

    void riga_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("utente");
        QTest::addColumn<QString>("host");
        QTest::newRow("semplice") << u"Mario Rossi"_s << u"mrossi"_s << u"ufficio-2"_s;
        QTest::newRow("senza nome") << QString() << u"mrossi"_s << u"ufficio-2"_s;
        // The line uses commas between fields and a semicolon at its end, so these names only
        // survive if Riga escapes both, and the backslash too.
        QTest::newRow("separatori") << u"Rossi, Mario; \\geom."_s << u"m,r"_s << u"h;1"_s;
        QTest::newRow("accenti") << u"Niccolò Pèrsico"_s << u"np"_s << u"studio"_s;
    }
    void riga()
    {
        QFETCH(QString, nome);
        QFETCH(QString, utente);
        QFETCH(QString, host);
        TTitolareBlocco t;
        t.Nome = nome;
        t.Utente = utente;
        t.Host = host;
        t.Pid = 1234;
        // The offset of one hour has to be written in the line: read as local or UTC time, 09:15
        // would be another instant and the comparison would fail on most machines.
        t.Da = QDateTime(QDate(2026, 3, 2), QTime(9, 15), Qt::OffsetFromUTC, 3600);
        const auto letto = TTitolareBlocco::DaRiga(t.Riga());
        QVERIFY(letto.has_value());
        QCOMPARE(letto->Nome, nome);
        QCOMPARE(letto->Utente, utente);
        QCOMPARE(letto->Host, host);
        QCOMPARE(letto->Pid, 1234);
        QCOMPARE(letto->Da, t.Da);
    }

    // Each line breaks one rule: the closing semicolon, which shows that the line was written to
    // its end, a numeric pid, a user that is not empty, or a readable date. A missing full name is
    // not among them, since riga accepts it.
    void righeNonValide_data()
    {
        QTest::addColumn<QByteArray>("riga");
        QTest::newRow("vuota") << QByteArray();
        QTest::newRow("tronca") << QByteArray("Mario,mrossi,pc,12,2026-03-02T09:15:00");
        QTest::newRow("pid non numerico") << QByteArray("Mario,mrossi,pc,x,2026-03-02T09:15:00;");
        QTest::newRow("senza utente") << QByteArray("Mario,,pc,12,2026-03-02T09:15:00;");
        QTest::newRow("data") << QByteArray("Mario,mrossi,pc,12,ieri;");
        QTest::newRow("di un'altra suite") << QByteArray(",mrossi,pc,02.03.2026 09:15,file:///home/m;");
    }
    void righeNonValide()
    {
        QFETCH(QByteArray, riga);
        QVERIFY(!TTitolareBlocco::DaRiga(riga).has_value());
    }

    void presoERilasciato()
    {
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        const QString file = TBloccoDocumento::FileBlocco(doc);
        {
            // The inner block ends the object's life, and its destructor must remove the file
            // without a call to Rilascia.
            TBloccoDocumento b;
            QVERIFY(b.Prendi(doc));
            const auto t = TTitolareBlocco::DaRiga(Leggi(file));
            QVERIFY(t.has_value());
            QCOMPARE(t->Pid, qint64(::getpid()));
            QCOMPARE(t->Host, QSysInfo::machineHostName());
            QVERIFY(qAbs(t->Da.secsTo(QDateTime::currentDateTime())) < 60);
            // Held by this process: nobody else to report.
            QVERIFY(!TBloccoDocumento::Titolare(doc).has_value());
            // Only the lock remains beside the document.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    // Two tabs of one process on the same file share the lock.
    void dueSchede()
    {
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        const QString file = TBloccoDocumento::FileBlocco(doc);
        TBloccoDocumento a;
        QVERIFY(a.Prendi(doc));
        {
            TBloccoDocumento b;
            // The same file spelled with an extra "/./": the second tab must be seen as sharing
            // the first one's lock. When it closes, the file has to stay, because `a` still holds
            // it.
            QVERIFY(b.Prendi(dir.path() + u"/./Doc.DTP"_s));
        }
        QVERIFY(QFileInfo::exists(file));
        // Moving passes the hold on without releasing it: `a` no longer has the lock, the file
        // stays, and only the release by `c` removes it.
        TBloccoDocumento c = std::move(a);
        QVERIFY(!a.Preso());
        QVERIFY(QFileInfo::exists(file));
        c.Rilascia();
        QVERIFY(!QFileInfo::exists(file));
    }

    void altroTitolare()
    {
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        const QString file = TBloccoDocumento::FileBlocco(doc);
        const QByteArray altro = "Mario Rossi,mrossi,ufficio-2,4321,2026-03-02T09:15:00+01:00;\n";
        Scrivi(file, altro);
        const auto t = TBloccoDocumento::Titolare(doc);
        QVERIFY(t.has_value());
        QCOMPARE(t->Descrizione(), u"Mario Rossi (mrossi) sul computer ufficio-2"_s);
        TBloccoDocumento b;
        // A refused lock must leave the other holder's line untouched, byte for byte.
        QVERIFY(!b.Prendi(doc));
        QCOMPARE(Leggi(file), altro);
        // Taken over only when asked; released as this process's.
        QVERIFY(b.Prendi(doc, true));
        QCOMPARE(TTitolareBlocco::DaRiga(Leggi(file))->Pid, qint64(::getpid()));
        b.Rilascia();
        QVERIFY(!QFileInfo::exists(file));
    }

    // Someone who opened it anyway keeps the lock when this tab closes.
    void presoDaAltriNelFrattempo()
    {
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        const QString file = TBloccoDocumento::FileBlocco(doc);
        TBloccoDocumento b;
        QVERIFY(b.Prendi(doc));
        QVERIFY(!b.PresoDaAltri().has_value());
        const QByteArray altro = "Anna Bianchi,abianchi,portatile,77,2026-03-02T10:00:00+01:00;\n";
        // Stands for another program that took the lock over while `b` still believes it holds it.
        Scrivi(file, altro);
        QCOMPARE(b.PresoDaAltri()->Utente, u"abianchi"_s);
        // Releasing must look at what the file says now; deleting it on the strength of the
        // earlier Prendi would remove the other user's lock.
        b.Rilascia();
        QCOMPARE(Leggi(file), altro);
    }

    void illeggibile()
    {
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        // A line that cannot be parsed still counts as a lock held by someone unknown, with
        // Leggibile false, and it must carry a valid time although the text gives none.
        Scrivi(TBloccoDocumento::FileBlocco(doc), "\x01\x02 rotto");
        const auto t = TBloccoDocumento::Titolare(doc);
        QVERIFY(t.has_value());
        QVERIFY(!t->Leggibile);
        QCOMPARE(t->Descrizione(), u"un utente sconosciuto"_s);
        QVERIFY(t->Da.isValid());
    }

    void stantio_data()
    {
        QTest::addColumn<bool>("morto");
        QTest::addColumn<bool>("primaDellAvvio");
        QTest::newRow("processo finito") << true << false;
        QTest::newRow("prima dell'avvio della macchina") << false << true;
    }
    void stantio()
    {
        QFETCH(bool, morto);
        QFETCH(bool, primaDellAvvio);
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        const QString file = TBloccoDocumento::FileBlocco(doc);
        // Starts from this process's own user and machine, so that the pid or the time changed
        // below is what makes the lock stale.
        TTitolareBlocco t = TTitolareBlocco::Questo();
        if (morto) {
            QProcess p;
            p.start(u"true"_s, {});
            QVERIFY(p.waitForStarted(10000));
            // The pid has to be read while the process is known to QProcess, which resets it once
            // the process has finished. Waiting for the end then makes sure that the pid is no
            // longer alive when the lock is checked.
            t.Pid = p.processId();
            QVERIFY(p.waitForFinished(10000));
        } else {
            t.Pid = ::getppid(); // alive, but its lock is older than the machine's start
        }
        if (primaDellAvvio)
            t.Da = QDateTime(QDate(2001, 1, 1), QTime(8, 0));
        Scrivi(file, t.Riga());
        QVERIFY(!TBloccoDocumento::Titolare(doc).has_value());
        QVERIFY(!QFileInfo::exists(file));
        // Titolare has just deleted the stale file, so it is written again to make Prendi meet one
        // by itself and replace it without being forced.
        Scrivi(file, t.Riga());
        TBloccoDocumento b;
        QVERIFY(b.Prendi(doc));
        QCOMPARE(TTitolareBlocco::DaRiga(Leggi(file))->Pid, qint64(::getpid()));
    }

    // The same user on the same machine in a process that still runs (a
    // second session) is another holder.
    void stessoUtenteAltroProcessoVivo()
    {
        QTemporaryDir dir;
        const QString doc = Documento(dir);
        TTitolareBlocco t = TTitolareBlocco::Questo();
        // The parent process is alive and the time in `t` is the present, so neither reason for a
        // stale lock applies, and the same user and machine are not enough to call it ours.
        t.Pid = ::getppid();
        Scrivi(TBloccoDocumento::FileBlocco(doc), t.Riga());
        QVERIFY(TBloccoDocumento::Titolare(doc).has_value());
    }

    // When the lock file cannot be created, Prendi answers false and the object does not count as
    // holding anything.
    void cartellaMancante()
    {
        TBloccoDocumento b;
        QVERIFY(!b.Prendi(u"/non/esiste/Doc.DTP"_s));
        QVERIFY(!b.Preso());
    }
};

QTEST_GUILESS_MAIN(TestBloccoDocumento)
#include "tst_bloccodocumento.moc"
