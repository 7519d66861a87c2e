// attesta-cli verifica: the problems as JSON, the exit status by the worst
// of them, and nothing written.
#include "UEseguiCli.h"
#include "platform/UCartelle.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The intact document from which the tests derive theirs. Without it no result would mean
// anything, so a failed open aborts the whole program instead of failing one test.
QByteArray Esempio()
{
    QFile f(CartellaProgramma() + u"/esempi/Esempio.DTP"_s);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no example document");
    return f.readAll();
}

// One line per file or folder, at any depth, with path, size and time of last change in
// milliseconds. Contents are not read: a rewrite of equal length shows through its time.
// QDirIterator promises no order, so the lines are sorted to make two snapshots comparable.
QStringList Istantanea(const QString& cartella)
{
    QStringList s;
    QDirIterator it(cartella, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo i = it.fileInfo();
        s << u"%1 %2 %3"_s.arg(i.filePath()).arg(i.size()).arg(i.lastModified().toMSecsSinceEpoch());
    }
    s.sort();
    return s;
}

} // namespace

// The tests share one pattern: take the example's bytes, change them if needed, store them with
// Scrivi in m_dir and run the command on the returned path. They then check the exit status and,
// as the case asks, the JSON, the error text or the state of the folders.
class TstVerificaCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void esito_data();
    void esito();
    void formato();
    void nonScriveNulla();
    void fileIllegibile();

private:
    // Returns the path so that the call can stand among the command's arguments. The local QFile
    // is closed on return, which flushes the text before the command starts. Truncate matters
    // because every row of esito reuses doc.dtp: a shorter text must leave no tail of the previous
    // one.
    QString Scrivi(const QString& nome, const QByteArray& testo)
    {
        const QString p = m_dir.filePath(nome);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(p));
        f.write(testo);
        return p;
    }
    QTemporaryDir m_dir;
};

// Each row replaces `da` with `a` throughout the example. In the last row just the final digit of
// the partita IVA changes, which is its check digit: for 0551234048 the weighted sum is 31, so it
// must be 9, and 8 is wrong.
void TstVerificaCli::esito_data()
{
    QTest::addColumn<QByteArray>("da");
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<int>("stato");
    // Table or field may be empty: ". errore" is a problem tied to neither, "TAttesta. errore" one
    // tied to a table but to no field.
    QTest::addColumn<QStringList>("problemi"); // "tabella.campo gravita"
    // An empty `da` means that the example is used as it is.
    QTest::newRow("nessun problema") << QByteArray() << QByteArray() << 0 << QStringList();
    QTest::newRow("solo un avviso") << QByteArray(
                                           "name=\"DescrSchema\" value=\"schema unifilare QG-01 allegato\"")
                                    << QByteArray("name=\"DescrSchema\" size=\"-1\"") << 1
                                    << QStringList{u"TAttesta.DescrSchema avviso"_s};
    // A table that does not load is itself an error, and so is the declaration left empty.
    QTest::newRow("tabella che non si carica")
        << QByteArray("name=\"DescrSchema\" value=\"schema unifilare QG-01 allegato\"")
        << QByteArray("name=\"DescrSchema\" value=\"\"") << 2
        << QStringList{u". errore"_s, u"TAttesta. errore"_s};
    // The example's firm signs both declarations.
    QTest::newRow("partita IVA sbagliata")
        << QByteArray("05512340489") << QByteArray("05512340488") << 2
        << QStringList{u"TAttesta.PartitaIVA errore"_s, u"TRispondenza.PartitaIVA errore"_s};
}

void TstVerificaCli::esito()
{
    QFETCH(QByteArray, da);
    QFETCH(QByteArray, a);
    QFETCH(int, stato);
    QFETCH(QStringList, problemi);
    QByteArray testo = Esempio();
    if (!da.isEmpty()) {
        // Should the example change and lose this text, the replacement would do nothing; the
        // check makes that visible at once.
        QVERIFY(testo.contains(da));
        testo.replace(da, a);
    }
    const QString p = Scrivi(u"doc.dtp"_s, testo);
    const TEsito e = Esegui({u"verifica"_s, p});
    QCOMPARE(e.stato, stato);
    QJsonParseError errore;
    const QJsonObject j = QJsonDocument::fromJson(e.out, &errore).object();
    QCOMPARE(errore.error, QJsonParseError::NoError);
    QCOMPARE(j[u"file"_s].toString(), p);
    QStringList trovati;
    for (const auto v : j[u"problemi"_s].toArray())
        trovati << v[u"tabella"_s].toString() + u'.' + v[u"campo"_s].toString() + u' ' +
                       v[u"gravita"_s].toString();
    // The whole list is compared, so an extra problem, a missing one or another order fails.
    QCOMPARE(trovati, problemi);
}

void TstVerificaCli::formato()
{
    QByteArray testo = Esempio();
    // Four digits instead of five, which breaks the rule quoted in the message below.
    testo.replace("name=\"CAP\" value=\"50136\"", "name=\"CAP\" value=\"5013\"");
    const TEsito e = Esegui({u"verifica"_s, Scrivi(u"cap.dtp"_s, testo)});
    QCOMPARE(e.stato, 2);
    // Keys in the documented order, as scripts may read them as a stream.
    QVERIFY(e.out.startsWith("{\"file\": "));
    // The order is checked on the raw bytes, because QJsonObject keeps its keys sorted and a
    // parsed object could not show it.
    QVERIFY(e.out.indexOf("\"file\"") < e.out.indexOf("\"problemi\": ["));
    const QList<QByteArray> chiavi = {"\"tabella\"", "\"campo\"", "\"pagina\"", "\"gravita\"",
                                      "\"messaggio\""};
    for (int i = 1; i < chiavi.size(); ++i)
        QVERIFY(e.out.indexOf(chiavi[i - 1]) < e.out.indexOf(chiavi[i]));
    // If the list were empty, at(0) would give an undefined value and then an empty object, so the
    // comparisons below would fail without a crash.
    const QJsonObject p = QJsonDocument::fromJson(e.out).object()[u"problemi"_s].toArray().at(0).toObject();
    QCOMPARE(p[u"tabella"_s].toString(), u"TFrontespizio"_s);
    QCOMPARE(p[u"campo"_s].toString(), u"CAP"_s);
    QCOMPARE(p[u"pagina"_s].toString(), u"Frontespizio"_s);
    QCOMPARE(p[u"gravita"_s].toString(), u"errore"_s);
    QCOMPARE(p[u"messaggio"_s].toString(), u"Il CAP del committente deve avere 5 cifre."_s);
}

void TstVerificaCli::nonScriveNulla()
{
    const QString p = Scrivi(u"intatto.dtp"_s, Esempio());
    // The three snapshots come after the document has been written, so that only the command can
    // make them differ. They cover the program's folder, the documents and the user's settings.
    const QStringList programma = Istantanea(CartellaProgramma());
    const QStringList documenti = Istantanea(m_dir.path());
    const QStringList utente = Istantanea(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QCOMPARE(Esegui({u"verifica"_s, p}).stato, 0);
    QCOMPARE(Istantanea(CartellaProgramma()), programma);
    QCOMPARE(Istantanea(m_dir.path()), documenti);
    QCOMPARE(Istantanea(qEnvironmentVariable("XDG_CONFIG_HOME")), utente);
    // Not covered by the snapshots: an ini file already present before the run would leave both
    // lists equal.
    QVERIFY(!QFile::exists(CartellaProgramma() + u"/QuarvoAttesta.ini"_s));
}

void TstVerificaCli::fileIllegibile()
{
    const TEsito e =
        Esegui({u"verifica"_s, Scrivi(u"rotto.dtp"_s, "<?xml version=\"1.0\"?><Quarvo_Attesta>")});
    QCOMPARE(e.stato, 3);
    QVERIFY(!e.err.isEmpty());
    // Standard output must stay empty, so that a script does not take a failed reading for a list
    // of problems.
    QCOMPARE(e.out, QByteArray());
    QCOMPARE(Esegui({u"verifica"_s, m_dir.filePath(u"manca.dtp"_s)}).stato, 3);
    // No file named at all: the same status as a damaged or a missing one.
    QCOMPARE(Esegui({u"verifica"_s}).stato, 3);
}

QTEST_GUILESS_MAIN(TstVerificaCli)
#include "tst_verifica_cli.moc"
