// attesta-cli on document files: new, dump, check and resave, run as a
// script would run them.
#include "UEseguiCli.h"
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString Fixture()
{
    // The fixture of the document file tests, written as the Windows program writes it.
    return QDir::cleanPath(QStringLiteral(ATTESTA_TEST_DATA) + u"/../../docfile/data/windows.dtp"_s);
}

// Gives an empty array when the file cannot be opened, which check() in turn takes as the sign for
// a missing file.
QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns its own path, so that a file can be written in the middle of an expression. A file that
// cannot be opened ends the test program.
QString Scrivi(const QString& p, const QByteArray& testo)
{
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(p));
    f.write(testo);
    return p;
}

// Names, sizes and times of every file below `cartella`.
QStringList Istantanea(const QString& cartella)
{
    // Two equal lists mean that nothing was added, removed, resized or rewritten in between.
    // Folders and hidden files are listed too, so a new empty folder also shows.
    QStringList s;
    QDirIterator it(cartella, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo i = it.fileInfo();
        s << u"%1 %2 %3"_s.arg(i.filePath()).arg(i.size()).arg(i.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no order, so without sorting two snapshots of an unchanged folder
    // might differ.
    s.sort();
    return s;
}

// An unknown name gives an empty object, whose records are then empty as well.
QJsonObject Tabella(const QJsonObject& dump, const QString& nome)
{
    for (const auto v : dump[u"tables"_s].toArray())
        if (v[u"name"_s].toString() == nome)
            return v.toObject();
    return {};
}

} // namespace

// The tests share m_dir and keep apart by using different file names; the rows of check()
// overwrite one file in turn.
class TstDocumentoCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nuovoDocumento();
    void dump();
    void check_data();
    void check();
    void ispezioneNonScriveNulla();
    void resave();

private:
    QTemporaryDir m_dir;
};

void TstDocumentoCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked once at the start: a missing fixture would otherwise read as an empty array and fail
    // later, far from the cause.
    QVERIFY(QFile::exists(Fixture()));
}

void TstDocumentoCli::nuovoDocumento()
{
    const QString p = m_dir.filePath(u"nuovo.dtp"_s);
    const TEsito n = Esegui({u"new"_s, p});
    QCOMPARE(n.stato, 0);
    // Compared as raw bytes, because the declaration and the root element are part of the file
    // format.
    QVERIFY(Leggi(p).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quarvo_Attesta><Frontespizio>"));
    const TEsito c = Esegui({u"check"_s, p});
    QCOMPARE(c.stato, 0);
    QCOMPARE(c.out, QByteArray());
    const TEsito d = Esegui({u"dump"_s, p});
    QCOMPARE(d.stato, 0);
    const QJsonObject j = QJsonDocument::fromJson(d.out).object();
    QList<int> record;
    for (const auto t : j[u"tables"_s].toArray())
        record << int(t[u"records"_s].toArray().size());
    // In the table order that dump() checks, a new document has one record in TFrontespizio and
    // one in TMateriale, and the other six tables are empty.
    QCOMPARE(record, (QList<int>{1, 0, 0, 1, 0, 0, 0, 0}));
    // No path given: a usage error.
    QCOMPARE(Esegui({u"new"_s}).stato, 2);
}

void TstDocumentoCli::dump()
{
    const TEsito d = Esegui({u"dump"_s, Fixture()});
    QCOMPARE(d.stato, 0);
    // Keys in the documented order, which scripts may read as a stream.
    QVERIFY(d.out.startsWith("{\"file\": "));
    // Positions are compared in the raw output because a parsed QJsonObject no longer keeps the
    // order of its keys.
    QVERIFY(d.out.indexOf("\"messages\": []") < d.out.indexOf("\"tables\": ["));
    QVERIFY(d.out.indexOf("{\"name\": \"TFrontespizio\"") < d.out.indexOf("\"fields\": ["));
    QVERIFY(d.out.indexOf("\"fields\": [") < d.out.indexOf("\"records\": ["));
    QJsonParseError e;
    const QJsonObject j = QJsonDocument::fromJson(d.out, &e).object();
    QCOMPARE(e.error, QJsonParseError::NoError);
    QCOMPARE(j[u"file"_s].toString(), Fixture());
    QStringList nomi;
    for (const auto t : j[u"tables"_s].toArray())
        nomi << t[u"name"_s].toString();
    QCOMPARE(nomi, (QStringList{u"TFrontespizio"_s, u"TAttesta"_s, u"TRispondenza"_s, u"TMateriale"_s,
                                u"TArticoliNota"_s, u"TRelazione"_s, u"TQuadri"_s, u"Link"_s}));

    const QJsonObject f = Tabella(j, u"TFrontespizio"_s);
    const QJsonArray campi = f[u"fields"_s].toArray();
    // The whole object is compared, so an ordinary field must not carry a "calculated" key; the
    // last field below must.
    QCOMPARE(campi.first().toObject(), (QJsonObject{{u"name"_s, u"Logo"_s}, {u"type"_s, u"blob"_s}, {u"size"_s, 0}}));
    QCOMPARE(campi.last().toObject(), (QJsonObject{{u"name"_s, u"CAPComune"_s}, {u"type"_s, u"string"_s},
                                                   {u"size"_s, 110}, {u"calculated"_s, true}}));
    const QJsonObject r = f[u"records"_s].toArray().first().toObject();
    // Rebuilds the expected logo, the 58 bytes with values 0 to 57, since the dump shows a blob as
    // its size and digest, not its content.
    QByteArray logo;
    for (int i = 0; i < 58; ++i)
        logo.append(char(i));
    QCOMPARE(r[u"Logo"_s].toObject(),
             (QJsonObject{{u"size"_s, 58},
                          {u"sha256"_s, QString::fromLatin1(QCryptographicHash::hash(logo, QCryptographicHash::Sha256).toHex())}}));
    QCOMPARE(r[u"Adatta"_s], QJsonValue(true));
    // A field with no value stays in the record as null instead of being left out.
    QCOMPARE(r[u"Indirizzo"_s], QJsonValue(QJsonValue::Null));
    QCOMPARE(r[u"CAPComune"_s].toString(), u"47121 - Forlì"_s);
    // Covers a non-ASCII character and quotes, which must survive the escaping of the JSON output.
    QCOMPARE(r[u"Altro"_s].toString(), u"Preventivo da 1.200 € \"firmato\""_s);

    const QJsonObject a = Tabella(j, u"TAttesta"_s)[u"records"_s].toArray().first().toObject();
    QCOMPARE(a[u"Data"_s].toString(), u"2024-03-05"_s);
    QCOMPARE(a[u"CIAA"_s], QJsonValue(true));
    const QJsonArray rel = Tabella(j, u"TRelazione"_s)[u"records"_s].toArray();
    QCOMPARE(rel.last()[u"Id"_s], QJsonValue(5));
    // Follows from the Id of the same record: 5 * 100 + 100 = 600.
    QCOMPARE(rel.last()[u"NumeroRiga"_s], QJsonValue(600));
    QCOMPARE(rel.last()[u"Tipo"_s], QJsonValue(-1));

    // The text stops inside Link. It is 16 + 6 = 22 characters long on one line, hence the row 1
    // and column 22 of the message below.
    const QString rottoFile = Scrivi(m_dir.filePath(u"rotto.dtp"_s), "<Quarvo_Attesta><Link>");
    const TEsito rotto = Esegui({u"dump"_s, rottoFile});
    QCOMPARE(rotto.stato, 2);
    // Even with exit 2 the output is valid JSON, and the reason stands in its messages.
    QCOMPARE(QJsonDocument::fromJson(rotto.out)[u"messages"_s].toArray(),
             (QJsonArray{
                 u"Formato documento non valido.\nIl documento %1 è danneggiato: il file si interrompe prima "
                 u"della fine, nella sezione \"Link\" (riga 1, colonna 22)."_s.arg(rottoFile)}));
}

void TstDocumentoCli::check_data()
{
    QTest::addColumn<QByteArray>("testo");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QByteArray>("out");
    // Each altered row works on its own copy or part of these bytes, so the fixture stays intact
    // for the rows after it.
    const QByteArray w = Leggi(Fixture());
    QTest::newRow("integro") << w << 0 << QByteArray();
    // The base64 text has 16 characters, two of them padding, so it stands for 10 bytes. Declaring
    // 9 makes size and content disagree: the document still opens, but the switchboards are
    // reported and the exit is 1, not 2.
    QTest::newRow("quadri con CDATA errato")
        << QByteArray(w).replace("<field name=\"Data\" size=\"10\">\r\n<![CDATA[\r\nMjAyMy0xMS0zMA==",
                                 "<field name=\"Data\" size=\"9\">\r\n<![CDATA[\r\nMjAyMy0xMS0zMA==")
        << 1 << QByteArray("Impossibile caricare i quadri del documento\n");
    // No finding of the check: the file is no document (standard error says
    // why, see tst_aperturafallita_cli).
    QTest::newRow("troncato") << w.left(w.size() / 2) << 2 << QByteArray();
    // Empty text makes check() pass a path that does not exist.
    QTest::newRow("mancante") << QByteArray() << 2 << QByteArray();
}

void TstDocumentoCli::check()
{
    QFETCH(QByteArray, testo);
    QFETCH(int, stato);
    QFETCH(QByteArray, out);
    const QString p = testo.isEmpty() ? m_dir.filePath(u"non-esiste.dtp"_s)
                                      : Scrivi(m_dir.filePath(u"check.dtp"_s), testo);
    const TEsito c = Esegui({u"check"_s, p});
    QCOMPARE(c.stato, stato);
    // Exact output: a sound document prints nothing at all, and a file that is no document prints
    // nothing here either.
    QCOMPARE(c.out, out);
}

void TstDocumentoCli::ispezioneNonScriveNulla()
{
    // The fixture holds a declaration, whose before-post rule writes the
    // installer defaults when a document loads in the program.
    const QString programma = qEnvironmentVariable("ATTESTA_PROGRAM_DIR");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The child inherits this variable from the test's environment; without it there would be no
    // known program folder to watch.
    QVERIFY(!programma.isEmpty());
    // Used as the working directory of both runs, so that a file written under a relative path
    // would show up as well.
    QTemporaryDir lavoro;
    // Taken before the first run. The three lists are joined in the same order afterwards, so one
    // comparison covers all the folders.
    const QStringList prima = Istantanea(programma) + Istantanea(config) + Istantanea(lavoro.path());
    QCOMPARE(Esegui({u"dump"_s, Fixture()}, lavoro.path()).stato, 0);
    QCOMPARE(Esegui({u"check"_s, Fixture()}, lavoro.path()).stato, 0);
    QCOMPARE(Istantanea(programma) + Istantanea(config) + Istantanea(lavoro.path()), prima);
    // Names the file that the installer defaults would go to, and fails even if it was there
    // before the runs.
    QVERIFY(!QFile::exists(programma + u"/QuarvoAttesta.ini"_s));
}

void TstDocumentoCli::resave()
{
    // Empty texts become null on the first save, as the Windows field
    // classes hold them; from then on the document stays the same.
    const QString out = m_dir.filePath(u"risalvato.dtp"_s), out2 = m_dir.filePath(u"risalvato2.dtp"_s);
    // Two saves in a row: the first may turn empty texts into null, the second must change
    // nothing.
    QCOMPARE(Esegui({u"resave"_s, Fixture(), out}).stato, 0);
    QCOMPARE(Esegui({u"resave"_s, out, out2}).stato, 0);
    // Drops the first line of a dump, which names the file and so differs between two copies with
    // the same content.
    auto senzaFile = [](QByteArray json) { return json.mid(json.indexOf("\n")); };
    const QByteArray dump = Esegui({u"dump"_s, out}).out;
    QCOMPARE(senzaFile(Esegui({u"dump"_s, out2}).out), senzaFile(dump));
    // Null and empty text are made alike on both sides, as that is the one difference allowed
    // between the fixture and its first copy.
    QCOMPARE(senzaFile(dump).replace("null", "\"\""),
             senzaFile(Esegui({u"dump"_s, Fixture()}).out).replace("null", "\"\""));

    const QString rotto = Scrivi(m_dir.filePath(u"r.dtp"_s), "non un documento");
    const QString mai = m_dir.filePath(u"mai.dtp"_s);
    const TEsito r = Esegui({u"resave"_s, rotto, mai});
    QCOMPARE(r.stato, 2);
    QVERIFY(r.err.contains("Formato documento non valido."));
    QVERIFY(!QFile::exists(mai));
    // The source is good but the target folder does not exist: a failed write has its own exit
    // code, 3, apart from the 2 of an unreadable source.
    QCOMPARE(Esegui({u"resave"_s, Fixture(), m_dir.filePath(u"manca/x.dtp"_s)}).stato, 3);

    // A document read only in part is not written unless asked: the tables
    // that could not be read would be gone from the copy.
    const QString parziale = Scrivi(m_dir.filePath(u"parziale.dtp"_s),
                                    Leggi(Fixture()).replace("<field name=\"Data\" size=\"10\">\r\n<![CDATA[\r\n"
                                                             "MjAyMy0xMS0zMA==",
                                                             "<field name=\"Data\" size=\"9\">\r\n<![CDATA[\r\n"
                                                             "MjAyMy0xMS0zMA=="));
    // The same wrong size as in check_data, so the switchboards are the part that cannot be read.
    const QString copia = m_dir.filePath(u"copia-parziale.dtp"_s);
    const TEsito rifiutato = Esegui({u"resave"_s, parziale, copia});
    // Refused with a code of its own. The message must say what would be lost and name the option
    // that overrides the refusal.
    QCOMPARE(rifiutato.stato, 4);
    QVERIFY(rifiutato.err.contains("Impossibile caricare i quadri del documento"));
    QVERIFY(rifiutato.err.contains("--forza"));
    QVERIFY(!QFile::exists(copia));
    // Saving over the source is refused too, where the unread tables would be lost from the one
    // copy there is.
    QCOMPARE(Esegui({u"resave"_s, parziale, parziale}).stato, 4);
    // With the option the copy is written, but the exit is 1, not 0, so a script can still tell
    // that the document was read only in part.
    QCOMPARE(Esegui({u"resave"_s, parziale, copia, u"--forza"_s}).stato, 1);
    QVERIFY(QFile::exists(copia));
}

QTEST_GUILESS_MAIN(TstDocumentoCli)
#include "tst_documento_cli.moc"
