// Lock files of documents on shared folders, with real processes of the
// program: taken at open and removed at close, another holder reported with
// both answers, read-only mode, a lock of a dead process taken over.
#include "UProcessoProva.h"
#include "docfile/TBloccoDocumento.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Tests that care about the difference check for existence separately.
QByteArray Leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the lock file directly, replacing what is there, without going through the steps by which
// the program takes a lock. This is how a test puts another holder in place, even while a process
// has the document open.
void ScriviBlocco(const QString& documento, const QByteArray& riga)
{
    QFile f(TBloccoDocumento::FileBlocco(documento));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(riga);
}

// Parses the lock as it is on disk at the time of the call. Tests that dereference the result
// directly expect a readable lock to be there.
std::optional<TTitolareBlocco> Titolare(const QString& documento)
{
    return TTitolareBlocco::DaRiga(Leggi(TBloccoDocumento::FileBlocco(documento)));
}

// The question about a document in use is answered by the started process itself, from this
// variable. The tests use "sola", "comunque" and "annulla".
QProcessEnvironment Risposta(const QString& risposta)
{
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    a.insert(u"PROVA_INUSO"_s, risposta);
    return a;
}

// One lock line: full name, login, host, process id and start time with its offset, closed by a
// semicolon and a line feed. The host is not this one, so the editor must ask, unlike in
// bloccoStantio. Tests compare the file with these exact bytes to show that nobody rewrote it.
const QByteArray AltroUtente = "Mario Rossi,mrossi,ufficio-2,4321,2026-03-02T09:15:00+01:00;\n";

} // namespace

class TestBloccoProcessi : public QObject
{
    Q_OBJECT
private slots:
    void init() { QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo"_s).removeRecursively(); }

    void presoERilasciato()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Mio.DTP"_s);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc});
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        // Read while the process still runs, since closing the tab removes the file.
        const auto t = Titolare(doc);
        QVERIFY(t.has_value());
        QCOMPARE(t->Pid, p.Pid());
        QCOMPARE(t->Host, QSysInfo::machineHostName());
        QCOMPARE(p.Chiedi("chiudi", u"chiusa"_s), u"chiusa 1"_s);
        QVERIFY(!QFileInfo::exists(TBloccoDocumento::FileBlocco(doc)));
        // Checked after the close, so it covers the lines of the whole session: a free document
        // raises no question at any point.
        QVERIFY(!p.Righe().join(u'\n').contains(u"inuso="_s));
    }

    void altroTitolareSolaLettura()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Condiviso.DTP"_s);
        // Must come before the process starts, otherwise the editor would find the document free
        // and take the lock itself.
        ScriviBlocco(doc, AltroUtente);
        const QByteArray prima = Leggi(doc);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc}, Risposta(u"sola"_s));
        const QString domanda = p.Attendi(u"inuso="_s);
        // Only the part before the first "|" is the question. The time is shown in the local zone,
        // so the expected text is computed: 09:15+01:00 reads 08:15 on a machine set to UTC. The
        // two-argument arg() replaces both markers in one pass, so a "%" in the path does no harm.
        QCOMPARE(domanda.section(u'|', 0, 0), u"inuso=Il documento \"%1\" è già aperto da Mario Rossi (mrossi) sul "
                                              u"computer ufficio-2 dal 02/03/2026 alle %2."_s
                                                  .arg(doc, QDateTime::fromString(u"2026-03-02T09:15:00+01:00"_s,
                                                                                  Qt::ISODate)
                                                                .toLocalTime()
                                                                .toString(u"HH:mm"_s)));
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        QCOMPARE(p.Stato()[1], u"scheda 0 modificato=0 sola=1 nome="_s + doc);
        // "Salva" is refused with a message, the file and the lock untouched.
        p.Chiedi("scrivi Oggetto  mio", u"scritto"_s);
        QVERIFY(p.Chiedi("salva", u"messaggio="_s).startsWith(u"messaggio=Il documento è aperto in sola lettura"_s));
        QCOMPARE(p.Attendi(u"salvato"_s), u"salvato 0"_s);
        QCOMPARE(Leggi(doc), prima);
        QCOMPARE(Leggi(TBloccoDocumento::FileBlocco(doc)), AltroUtente);
        // "Salva come" onto the file in use is refused too; elsewhere it works
        // and the new file is locked by this run.
        QVERIFY(p.Chiedi("salvacome " + doc.toUtf8(), u"messaggio="_s).contains(u"è in uso da Mario Rossi"_s));
        QCOMPARE(p.Attendi(u"salvatocome"_s), u"salvatocome 0"_s);
        const QString nuovo = dir.filePath(u"Mia copia.DTP"_s);
        QCOMPARE(p.Chiedi("salvacome " + nuovo.toUtf8(), u"salvatocome"_s), u"salvatocome 1"_s);
        // Saving under a new name ends the read-only mode, because the tab now belongs to a file
        // whose lock this run holds.
        QCOMPARE(p.Stato()[1], u"scheda 0 modificato=0 sola=0 nome="_s + nuovo);
        QCOMPARE(Titolare(nuovo)->Pid, p.Pid());
        QCOMPARE(Leggi(TBloccoDocumento::FileBlocco(doc)), AltroUtente);
        p.Comando("esci");
        QCOMPARE(p.Fine(), 0);
        QVERIFY(!QFileInfo::exists(TBloccoDocumento::FileBlocco(nuovo)));
        // Leaving the program removes the lock of the copy only; the other user's is still there
        // byte for byte.
        QCOMPARE(Leggi(TBloccoDocumento::FileBlocco(doc)), AltroUtente);
    }

    void altroTitolareComunque()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Condiviso.DTP"_s);
        ScriviBlocco(doc, AltroUtente);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc}, Risposta(u"comunque"_s));
        QVERIFY(!p.Attendi(u"inuso="_s).isEmpty());
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        QCOMPARE(p.Stato()[1], u"scheda 0 modificato=0 sola=0 nome="_s + doc);
        QCOMPARE(Titolare(doc)->Pid, p.Pid()); // taken over
        // The text starts after the single space that follows the field name, so the second space
        // belongs to what is typed.
        p.Chiedi("scrivi Oggetto  nostro", u"scritto"_s);
        QCOMPARE(p.Chiedi("salva", u"salvato"_s), u"salvato 1"_s);
        QCOMPARE(p.Chiedi("chiudi", u"chiusa"_s), u"chiusa 1"_s);
        // Once taken over, the lock counts as this run's own and goes away on close, although
        // somebody else had written it first.
        QVERIFY(!QFileInfo::exists(TBloccoDocumento::FileBlocco(doc)));
    }

    void altroTitolareAnnulla()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Condiviso.DTP"_s);
        ScriviBlocco(doc, AltroUtente);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc}, Risposta(u"annulla"_s));
        QVERIFY(!p.Attendi(u"inuso="_s).isEmpty());
        // Cancelling gives up the document, not the start: the window still appears, and no state
        // line mentions the path.
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        const QStringList stato = p.Stato();
        QVERIFY2(!stato.join(u'\n').contains(doc), qPrintable(stato.join(u'\n')));
        QCOMPARE(Leggi(TBloccoDocumento::FileBlocco(doc)), AltroUtente);
    }

    // A colleague who chose "Apri comunque" after this run opened the file
    // took the lock: "Salva" asks first, and No keeps their work.
    void presoDaAltriDopo()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Conteso.DTP"_s);
        QProcessEnvironment no = QProcessEnvironment::systemEnvironment();
        // This variable answers the ordinary yes/no questions, separately from PROVA_INUSO.
        no.insert(u"PROVA_DOMANDA"_s, u"no"_s);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc}, no);
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        QCOMPARE(Titolare(doc)->Pid, p.Pid());
        // Replaces the lock behind the back of the running process, which can notice it only by
        // reading the file again when it saves.
        ScriviBlocco(doc, AltroUtente);
        const QByteArray prima = Leggi(doc);
        p.Chiedi("scrivi Oggetto  mio", u"scritto"_s);
        QCOMPARE(p.Chiedi("salva", u"domanda="_s),
                 u"domanda=Nel frattempo Mario Rossi (mrossi) sul computer ufficio-2 ha aperto questo documento "
                 u"scegliendo \"Apri comunque\": se lo salvate entrambi, chi salva per ultimo cancella le modifiche "
                 u"dell'altro. Salvare ora?"_s);
        QCOMPARE(p.Attendi(u"salvato"_s), u"salvato 0"_s);
        QCOMPARE(Leggi(doc), prima);
        // Closing leaves the colleague's lock alone.
        QCOMPARE(p.Chiedi("chiudi", u"chiusa"_s), u"chiusa 1"_s);
        QCOMPARE(Leggi(TBloccoDocumento::FileBlocco(doc)), AltroUtente);
    }

    // A process of this host that has ended: its lock is taken over without
    // a question.
    void bloccoStantio()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Abbandonato.DTP"_s);
        // A short-lived real process supplies an id that existed on this machine and no longer
        // does.
        QProcess morto;
        morto.start(u"true"_s, {});
        QVERIFY(morto.waitForStarted(10000));
        // Must be read before the process ends, because QProcess returns 0 afterwards.
        const qint64 pid = morto.processId();
        // Waiting also collects the ended child; as a zombie it would still hold its process id.
        QVERIFY(morto.waitForFinished(10000));
        // Everything but the id describes this user and host, so the dead process is the only
        // reason for taking the lock over.
        TTitolareBlocco t = TTitolareBlocco::Questo();
        t.Pid = pid;
        ScriviBlocco(doc, t.Riga());
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc});
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        QCOMPARE(p.Stato()[1], u"scheda 0 modificato=0 sola=0 nome="_s + doc);
        QVERIFY(!p.Righe().join(u'\n').contains(u"inuso="_s));
        QCOMPARE(Titolare(doc)->Pid, p.Pid());
    }

    // A folder where the lock cannot be written does not stop the open.
    void cartellaNonScrivibile()
    {
        if (::geteuid() == 0)
            QSKIP("root writes in any folder");
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Protetto.DTP"_s);
        // Read and enter without write: the document can still be opened, but no new file can be
        // created next to it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc});
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        QCOMPARE(p.Stato()[1], u"scheda 0 modificato=0 sola=0 nome="_s + doc);
        QVERIFY(!QFileInfo::exists(TBloccoDocumento::FileBlocco(doc)));
        // The owner's write permission must come back, or QTemporaryDir could not delete the
        // content of the folder.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// The editor windows belong to the child processes, so the test program itself needs no GUI
// application.
QTEST_GUILESS_MAIN(TestBloccoProcessi)
#include "tst_BloccoProcessi.moc"
