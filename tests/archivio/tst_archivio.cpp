// The archive against both engines: every case runs on a SQLite file and on
// a real PostgreSQL server started for this program.
#include "UPraticheProva.h"
#include "UServerPostgres.h"
#include "archivio/TArchivio.h"
#include "archivio/TIndicizzatore.h"
#include "platform/EErrore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// File names and m_pratiche share this index: P07.DTP is m_pratiche[7]. The names pad it to two
// digits.
constexpr int kPratiche = 30;
// Besides: three on Via dei Tigli, one damaged, one opened in part.
constexpr int kTotale = kPratiche + 5;

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of a folder with its content's digest and time: reading must
// leave them all as they were, and add none (no lock, no backup).
QMap<QString, QString> Impronte(const QString& cartella)
{
    QMap<QString, QString> m;
    // Hidden files and subfolders are included, so a dot file left behind by the indexer would
    // show up as an extra key.
    QDirIterator it(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The digest has a fixed 64 characters, so the time appended to it cannot blur into it; a
        // rewrite with equal bytes still changes the value through its time.
        m[it.filePath()] = QString::fromLatin1(QCryptographicHash::hash(Leggi(it.filePath()), QCryptographicHash::Sha256).toHex()) +
                           QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    return m;
}

// Reduces results to sorted file names, so a comparison does not depend on the order of the search
// or on the folder. Duplicates are kept, which makes a file listed twice fail the comparison.
QStringList Nomi(const QList<TSchedaDocumento>& elenco)
{
    QStringList n;
    for (const auto& s : elenco)
        n << QFileInfo(s.file).fileName();
    n.sort();
    return n;
}

} // namespace

// initTestCase writes the sample folder once and records in m_pratiche and m_file what each file
// should hold; the cases then index that folder and compare the archive's answers with those
// records. QtTest runs each case once per row of initTestCase_data, and the helpers read the
// engine from that row. Cases that alter files work on CopiaCartella, and cases that write to an
// archive take a NuovoDatabase, so no case depends on what another one left. The search rows share
// one index per engine through Indicizzato.
class TestArchivio : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Started once in initTestCase and shared by the PostgreSQL rows, which stay apart by each
    // creating their own database in it.
    std::unique_ptr<TServerPostgres> m_pg;
    // In index order, just the first kPratiche documents; the special files are found in m_file
    // alone.
    QList<TPratica> m_pratiche;
    QMap<QString, TPratica> m_file; // every readable file with what it holds
    QString m_cartella; // the generated folder, never changed
    // Numbers both the SQLite files and the folder copies and is not reset between engines, so no
    // name comes twice: copia1 may be followed by archivio2.sqlite.
    int m_sqlite = 0;

    // A new empty database of the engine of this row.
    QString NuovoDatabase()
    {
        // The result is a file path for SQLite and a connection URI for PostgreSQL;
        // TDatabaseArchivio and the command line program take either. The engine comes from the
        // global row, so this can be called only while a case runs, not from initTestCase.
        QFETCH_GLOBAL(QString, motore);
        if (motore == u"sqlite"_s)
            return m_dir.filePath(u"archivio%1.sqlite"_s.arg(++m_sqlite));
        if (!m_pg || !m_pg->Avviato())
            QTest::qFail("PostgreSQL non avviato", __FILE__, __LINE__);
        return m_pg->NuovoDatabase();
    }

    // A copy of the generated folder that a case may change.
    QString CopiaCartella()
    {
        const QString c = m_dir.filePath(u"copia%1"_s.arg(++m_sqlite));
        QDir().mkpath(c);
        for (const QFileInfo& fi : QDir(m_cartella).entryInfoList(QDir::Files)) {
            const QString dest = c + u'/' + fi.fileName();
            // A copy need not keep the modification time of its source, so it is set again below.
            // setFileTime needs an open file, and ReadWrite opens it without cutting its content.
            QFile::copy(fi.filePath(), dest);
            QFile f(dest);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(fi.lastModified(), QFileDevice::FileModificationTime);
        }
        return c;
    }

    // The folder indexed once per engine, for the search cases.
    QMap<QString, QString> m_indicizzati;
    // Builds the index on the first call for an engine and returns the same address afterwards, so
    // the rows of cerca do not index 35 files each time. Callers must only read from it. The
    // address is stored after Indicizza returns, so a run that raised an error is not taken for a
    // finished index.
    QString Indicizzato()
    {
        QFETCH_GLOBAL(QString, motore);
        if (!m_indicizzati.contains(motore)) {
            const QString db = NuovoDatabase();
            TDatabaseArchivio d(db);
            TArchivio a(d);
            a.Indicizza({m_cartella});
            m_indicizzati[motore] = db;
        }
        return m_indicizzati[motore];
    }

private slots:
    // Data of initTestCase is global in QtTest: each case below, and each row of cerca, runs once
    // for "sqlite" and once for "postgresql".
    void initTestCase_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::newRow("sqlite") << u"sqlite"_s;
        QTest::newRow("postgresql") << u"postgresql"_s;
    }

    // Runs once, before the engine rows. If a check here fails, QtTest skips the cases, which is
    // why they can rely on a running server and a complete folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(TServerPostgres::Disponibile(), "postgresql 15 non installato");
        m_pg = std::make_unique<TServerPostgres>();
        // Log gives the server's own messages for the failure text; it is empty if initdb failed
        // before a log existed.
        QVERIFY2(m_pg->Avviato(), qPrintable(m_pg->Log()));
        m_cartella = m_dir.filePath(u"pratiche"_s);
        QDir().mkpath(m_cartella);
        for (int i = 0; i < kPratiche; ++i) {
            m_pratiche << PraticaNumero(i);
            ScriviPratica(m_cartella + u"/P%1.DTP"_s.arg(i, 2, 10, QChar(u'0')), m_pratiche.last());
            m_file[u"P%1.DTP"_s.arg(i, 2, 10, QChar(u'0'))] = m_pratiche.last();
        }
        // "The declaration for Via dei Tigli 12, 2019": and two that are nearly it.
        const struct
        {
            const char* nome;
            const char* numero;
            QDate data;
        } tigli[] = {{"T1.DTP", "12", QDate(2019, 3, 5)}, {"T2.DTP", "40", QDate(2020, 3, 5)},
                     {"T3.DTP", "12", QDate(2021, 3, 5)}};
        // T1 is the one document with both number 12 and year 2019; T2 differs in both and T3 only
        // in the year, so a search that ignores one of the words returns too much.
        for (const auto& t : tigli) {
            TPratica p = PraticaNumero(40);
            p.indirizzo = u"Via dei Tigli"_s;
            p.numero = QString::fromLatin1(t.numero);
            p.data = t.data;
            // Index 40 is one with a second declaration (40 % 9 = 4). Its date was derived before
            // p.data was replaced, so it would stay in 2025 and take the place of the date set
            // here.
            p.rispondenza = false;
            p.quadri = 0; // their standards texts name many numbers
            // Replaces the generated "Commessa 2025/041", which would carry the same wrong year in
            // all three files.
            p.riferimento = u"Lavoro "_s + QString::fromLatin1(t.nome).left(2);
            ScriviPratica(m_cartella + u'/' + QString::fromLatin1(t.nome), p);
            m_file[QString::fromLatin1(t.nome)] = p;
        }
        // A damaged file and one whose switchboards cannot be read.
        QFile rotto(m_cartella + u"/Rotto.DTP"_s);
        QVERIFY(rotto.open(QIODevice::WriteOnly));
        // The text stops inside Frontespizio with no closing tags, so it is not well-formed XML.
        // The file is left out of m_file: if any row of cerca returned it, that row would fail.
        rotto.write("<?xml version=\"1.0\"?><Quarvo_Attesta><Frontespizio>troncato");
        rotto.close();
        // P01 is used because index 1 has one switchboard (1 % 3), so the section is there to
        // spoil. The text is replaced up to but not including the closing tag, which keeps the XML
        // around it well-formed.
        QByteArray testo = Leggi(m_cartella + u"/P01.DTP"_s);
        const qsizetype i = testo.indexOf("<Quadri>"), j = testo.indexOf("</Quadri>");
        QVERIFY(i > 0 && j > i);
        QFile parte(m_cartella + u"/Parte.DTP"_s);
        QVERIFY(parte.open(QIODevice::WriteOnly));
        parte.write(testo.replace(i, j - i, "<Quadri>non leggibile"));
        // The rest of the file is that of P01, so a search that finds P01 is expected to find this
        // one too.
        m_file[u"Parte.DTP"_s] = m_pratiche[1];
    }

    void cleanupTestCase() { m_pg.reset(); }

    // The damaged file counts as read and as new besides being counted as damaged, so letti and
    // nuovi both reach 35.
    void indicizzaCartella()
    {
        const auto prima = Impronte(m_cartella);
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio a(db);
        const TRiepilogoIndice r = a.Indicizza({m_cartella});
        QCOMPARE(r.letti, kTotale);
        QCOMPARE(r.nuovi, kTotale);
        QCOMPARE(r.danneggiati, 1);
        QCOMPARE(r.invariati, 0);
        QCOMPARE(Impronte(m_cartella), prima);
        QMap<QString, TSchedaDocumento> schede;
        // An empty search returns every entry, whatever its state. Keyed by file name, the map
        // reaches kTotale only if no file is missing.
        for (const TSchedaDocumento& s : a.Cerca({}))
            schede[QFileInfo(s.file).fileName()] = s;
        QCOMPARE(schede.size(), kTotale);
        QCOMPARE(schede[u"Rotto.DTP"_s].stato, TSchedaDocumento::Danneggiato);
        QVERIFY(!schede[u"Rotto.DTP"_s].messaggi.isEmpty());
        QCOMPARE(schede[u"Parte.DTP"_s].stato, TSchedaDocumento::InParte);
        QCOMPARE(schede[u"Parte.DTP"_s].committente, m_pratiche[1].committente);
        // Every field the lists show, against what was written.
        for (int n = 0; n < kPratiche; ++n) {
            const TPratica& p = m_pratiche[n];
            const TSchedaDocumento s = schede[u"P%1.DTP"_s.arg(n, 2, 10, QChar(u'0'))];
            QCOMPARE(s.stato, TSchedaDocumento::Leggibile);
            QCOMPARE(s.riferimento, p.riferimento);
            QCOMPARE(s.committente, p.committente);
            QCOMPARE(s.indirizzo, p.indirizzo + u' ' + p.numero);
            QCOMPARE(s.comune, p.comune);
            QCOMPARE(s.provincia, p.provincia);
            // A declaration of correspondence takes precedence for the date shown. P04 has one,
            // dated three days after its conformity, and must show the later date.
            QCOMPARE(s.data, p.rispondenza ? p.dataRispondenza : p.data);
            QCOMPARE(s.ditta, p.ditta);
            QCOMPARE(s.partitaIva, p.partitaIva);
            QCOMPARE(s.quadri, p.quadri);
            QCOMPARE(s.fileCollegati, p.fileCollegati);
            QCOMPARE(s.sezioni.contains(u"rispondenza"_s), p.rispondenza);
            // Indexes divisible by four have no report lines, so ScriviPratica adds no row and the
            // section must be missing from the entry.
            QCOMPARE(s.sezioni.contains(u"relazioni"_s), !p.righeRelazione.isEmpty());
            QVERIFY(s.sezioni.contains(u"conformita"_s) && s.sezioni.contains(u"materiali"_s));
            QVERIFY(s.sha256.size() == 64);
        }
    }

    // Each row pairs the search fields with a predicate over TPratica that states which documents
    // match. The expected files are worked out from the generator's data, so adding documents does
    // not mean editing lists of names.
    void cerca_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("comune");
        QTest::addColumn<QDate>("dal");
        QTest::addColumn<QDate>("al");
        // What the generated documents say should match.
        QTest::addColumn<std::function<bool(const TPratica&)>>("atteso");
        using F = std::function<bool(const TPratica&)>;
        // The surname is captured by value because the predicate is called later, from cerca, when
        // this function has returned.
        const auto cognome = [](const QString& c) { return F([c](const TPratica& p) { return p.committente.endsWith(c); }); };
        QTest::newRow("cognome accentato") << u"Bertè"_s << QString() << QDate() << QDate() << cognome(u"Bertè"_s);
        QTest::newRow("cognome senza accento") << u"berte"_s << QString() << QDate() << QDate() << cognome(u"Bertè"_s);
        // One word is looked for in more than one field: Cantù is both a surname and a town in the
        // lists, so the predicate accepts either.
        QTest::newRow("maiuscole e prefisso") << u"CANT"_s << QString() << QDate() << QDate()
                                              << F([](const TPratica& p) { return p.committente.contains(u"Cantù"_s) || p.comune == u"Cantù"_s; });
        const TPratica p3 = PraticaNumero(3);
        // Document 3 is at Corso Italia 112, which makes the text "Italia 112". The number is
        // compared by its start because search words match as prefixes.
        QTest::newRow("via e numero") << (p3.indirizzo.section(u' ', -1) + u' ' + p3.numero) << QString() << QDate() << QDate()
                                      << F([p3](const TPratica& p) { return p.indirizzo == p3.indirizzo && p.numero.startsWith(p3.numero); });
        QTest::newRow("via, numero e anno") << u"tigli 12 2019"_s << QString() << QDate() << QDate()
                                            << F([](const TPratica& p) {
                                                   return p.indirizzo.contains(u"Tigli"_s) && p.numero == u"12"_s &&
                                                          p.data.year() == 2019;
                                               });
        QTest::newRow("via e altro numero") << u"via tigli 40"_s << QString() << QDate() << QDate()
                                            << F([](const TPratica& p) {
                                                   return p.indirizzo.contains(u"Tigli"_s) && p.numero == u"40"_s;
                                               });
        QTest::newRow("comune") << QString() << u"forli"_s << QDate() << QDate()
                                << F([](const TPratica& p) { return p.comune == u"Forlì"_s; });
        // Both ends belong to the range, and the date compared is the one the archive shows, that
        // of the correspondence where there is one.
        QTest::newRow("date") << QString() << QString() << QDate(2018, 1, 1) << QDate(2020, 12, 31)
                              << F([](const TPratica& p) {
                                     const QDate d = p.rispondenza ? p.dataRispondenza : p.data;
                                     return d >= QDate(2018, 1, 1) && d <= QDate(2020, 12, 31);
                                 });
        QTest::newRow("riga di relazione") << u"picchetto"_s << QString() << QDate() << QDate()
                                           << F([](const TPratica& p) { return p.righeRelazione.join(u' ').contains(u"picchetto"_s); });
        QTest::newRow("nessuno") << u"zzyzx"_s << QString() << QDate() << QDate() << F([](const TPratica&) { return false; });
    }
    void cerca()
    {
        QFETCH(QString, testo);
        QFETCH(QString, comune);
        QFETCH(QDate, dal);
        QFETCH(QDate, al);
        QFETCH(std::function<bool(const TPratica&)>, atteso);
        QStringList attesi;
        for (auto it = m_file.cbegin(); it != m_file.cend(); ++it)
            if (atteso(it.value()))
                attesi << it.key();
        attesi.sort();
        // Without this check a predicate that matches no document would pass against an empty
        // result and prove nothing. Just the row meant to find nothing is exempt.
        if (QByteArray(QTest::currentDataTag()) != "nessuno")
            QVERIFY(!attesi.isEmpty());
        TDatabaseArchivio db(Indicizzato());
        TArchivio a(db);
        TRicerca r;
        r.testo = testo;
        r.comune = comune;
        r.dal = dal;
        r.al = al;
        // Joined into one string so that a failure prints both complete lists, not just the first
        // difference.
        QCOMPARE(Nomi(a.Cerca(r)).join(u", "_s), attesi.join(u", "_s));
    }

    void reindicizzaSoloCambiati()
    {
        const QString c = CopiaCartella();
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio a(db);
        QCOMPARE(a.Indicizza({c}).nuovi, kTotale);
        TPratica p = m_pratiche[5];
        p.committente = u"Ottavio Zanardelli"_s;
        ScriviPratica(c + u"/P05.DTP"_s, p);
        QFile f(c + u"/P05.DTP"_s);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Moves the time clearly forward, since a rewrite soon after the original could carry the
        // same time on a coarse clock.
        f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
        f.close();
        const TRiepilogoIndice r = a.Indicizza({c});
        // One file read is the point of the case: the other 34 must be recognised as unchanged
        // without being read.
        QCOMPARE(r.letti, 1);
        QCOMPARE(r.aggiornati, 1);
        QCOMPARE(r.nuovi, 0);
        QCOMPARE(r.invariati, kTotale - 1);
        TRicerca cerca;
        cerca.testo = u"zanardelli"_s;
        QCOMPARE(Nomi(a.Cerca(cerca)), QStringList{u"P05.DTP"_s});
        cerca.testo = m_pratiche[5].committente;
        // Other documents may share words with the old client, so the check is only that P05 no
        // longer answers to it.
        QVERIFY(!Nomi(a.Cerca(cerca)).contains(u"P05.DTP"_s));
    }

    void fileRimosso()
    {
        const QString c = CopiaCartella();
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio a(db);
        a.Indicizza({c});
        QVERIFY(QFile::remove(c + u"/P07.DTP"_s));
        const TRiepilogoIndice r = a.Indicizza({c});
        // A missing file keeps its entry, with the state NonTrovato, and can still be searched. It
        // is counted in the run that first misses it; the next run below reports 0.
        QCOMPARE(r.nonTrovati, 1);
        QCOMPARE(r.invariati, kTotale - 1);
        TRicerca cerca;
        cerca.testo = m_pratiche[7].riferimento;
        const auto trovati = a.Cerca(cerca);
        QCOMPARE(Nomi(trovati), QStringList{u"P07.DTP"_s});
        QCOMPARE(trovati[0].stato, TSchedaDocumento::NonTrovato);
        QCOMPARE(Nomi(a.NonTrovati()), QStringList{u"P07.DTP"_s});
        // Only the user's clean-up drops it.
        QCOMPARE(a.Indicizza({c}).nonTrovati, 0);
        // Pulisci returns how many entries it dropped. From here the search finds nothing and 34
        // entries remain.
        QCOMPARE(a.Pulisci(), 1);
        QVERIFY(a.Cerca(cerca).isEmpty());
        QCOMPARE(a.Cerca({}).size(), kTotale - 1);
    }

    void interrotto()
    {
        // The program closing halfway: the files already written stay, the
        // ones the readers had taken ahead are not written, nothing counts
        // as gone, and the next run reads only the rest.
        const QString c = CopiaCartella();
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio a(db);
        int chiamate = 0;
        // The callback says whether to go on: calls 1 to 5 return true and the sixth returns
        // false, which must leave exactly five entries written.
        const TRiepilogoIndice r = a.Indicizza({c}, [&] { return ++chiamate <= 5; });
        QCOMPARE(r.nuovi, 5);
        QCOMPARE(r.nonTrovati, 0);
        QCOMPARE(a.Cerca({}).size(), 5);
        const TRiepilogoIndice resto = a.Indicizza({c});
        QCOMPARE(resto.invariati, 5);
        QCOMPARE(resto.nuovi, kTotale - 5);
        QCOMPARE(a.Cerca({}).size(), kTotale);
    }

    void inSottofondo()
    {
        // The window's indexer: the address (with a keyring password in it)
        // is asked for on the indexer's thread, the folder is read there,
        // and the window hears when entries changed.
        const QString c = CopiaCartella();
        const QString indirizzo = NuovoDatabase();
        // Written on the indexer's thread and read here after Inattivo reports true. It and
        // indirizzo are declared before the indexer because the lambda holds references to them,
        // and locals are destroyed in reverse order.
        QThread* chiesto = nullptr;
        TIndicizzatore i(
            [&] {
                chiesto = QThread::currentThread();
                return indirizzo;
            },
            {});
        // Connected before the work starts, so that no signal is missed.
        QSignalSpy aggiornato(&i, &TIndicizzatore::Aggiornato);
        i.IndicizzaCartelle({c});
        // Waits for both the signal and the idle state while running the event loop, which signals
        // queued from another thread need in order to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!aggiornato.isEmpty() && i.Inattivo(), 30000);
        QVERIFY(chiesto && chiesto != QThread::currentThread());
        TDatabaseArchivio db(indirizzo);
        QCOMPARE(TArchivio(db).Cerca({}).size(), kTotale);
    }

    void radiceCondivisa()
    {
        // One shared folder seen under two paths: one entry per file.
        const QString c = CopiaCartella();
        // A symbolic link stands in for the second path. Its name begins with the first path, so
        // the later check includes the slash to tell the two apart.
        const QString altrove = c + u"-altro-computer"_s;
        QVERIFY(QFile::link(c, altrove));
        const QString indirizzo = NuovoDatabase();
        {
            TDatabaseArchivio db(indirizzo);
            TArchivio a(db, c);
            QCOMPARE(a.Indicizza({c}).nuovi, kTotale);
        }
        TDatabaseArchivio db(indirizzo);
        // The same database is opened with the other path as root. All files come out unchanged
        // because chiave is relative to the root, while file is built from the root in use now.
        TArchivio a(db, altrove);
        const TRiepilogoIndice r = a.Indicizza({altrove});
        QCOMPARE(r.invariati, kTotale);
        QCOMPARE(r.nuovi, 0);
        const auto tutti = a.Cerca({});
        QCOMPARE(tutti.size(), kTotale);
        QVERIFY(tutti[0].file.startsWith(altrove + u'/'));
        QVERIFY(!tutti[0].chiave.startsWith(u'/'));
    }

    void dueIndicizzatori()
    {
        const QString indirizzo = NuovoDatabase();
        QList<QProcess*> processi;
        // Both processes are started before either is waited for, so they can overlap on one empty
        // database. Waiting inside this loop would run them one after the other.
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            p->start(QStringLiteral(ATTESTA_CLI), {u"archivio"_s, u"indicizza"_s, m_cartella, u"--db"_s, indirizzo});
            processi << p;
        }
        for (QProcess* p : processi) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            delete p;
        }
        TDatabaseArchivio db(indirizzo);
        TArchivio a(db);
        QCOMPARE(db.Valore(u"SELECT COUNT(*) FROM documenti"_s).toInt(), kTotale);
        // Together with the plain count this shows that each path has one row, though both
        // processes were given the same files.
        QCOMPARE(db.Valore(u"SELECT COUNT(DISTINCT percorso) FROM documenti"_s).toInt(), kTotale);
        TRicerca r;
        r.testo = u"berte"_s;
        QVERIFY(!a.Cerca(r).isEmpty());
    }

    void schemaPiuRecente()
    {
        const QString indirizzo = NuovoDatabase();
        {
            TDatabaseArchivio db(indirizzo);
            TArchivio a(db);
            a.IndicizzaFile(m_cartella + u"/P00.DTP"_s);
            // Marks the archive's tables as written by a version far ahead. The block then ends,
            // so the check starts from a newly opened database.
            db.Esegui(u"UPDATE schema_versioni SET versione = ? WHERE modulo = ?"_s, {99, u"archivio"_s});
        }
        TDatabaseArchivio db(indirizzo);
        try {
            TArchivio a(db);
            QFAIL("uno schema più recente è stato accettato");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().contains(u"più recente"_s) && e.Messaggio().contains(u"non viene modificato"_s),
                     qPrintable(e.Messaggio()));
        }
        // The refusal must leave the database as it was: version 99 is not lowered and the one
        // indexed entry is still there.
        QCOMPARE(db.VersioneModulo(u"archivio"_s), 99);
        QCOMPARE(db.Valore(u"SELECT COUNT(*) FROM documenti"_s).toInt(), 1);
        QProcess p;
        p.start(QStringLiteral(ATTESTA_CLI), {u"archivio"_s, u"cerca"_s, u"rossi"_s, u"--db"_s, indirizzo});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"più recente"_s));
    }

    void cli()
    {
        const QString indirizzo = NuovoDatabase();
        // Runs the command line program on this case's database and returns its exit code. The
        // codes checked are 0 for success, 1 for a search without results and 2 for an error.
        auto esegui = [&](const QStringList& a, QByteArray* out = nullptr) {
            QProcess p;
            p.start(QStringLiteral(ATTESTA_CLI), QStringList{u"archivio"_s} + a + QStringList{u"--db"_s, indirizzo});
            p.waitForFinished(60000);
            if (out)
                *out = p.readAllStandardOutput();
            return p.exitCode();
        };
        QByteArray out;
        QCOMPARE(esegui({u"indicizza"_s, m_cartella}, &out), 0);
        const QJsonObject r = QJsonDocument::fromJson(out).object();
        QCOMPARE(r[u"letti"_s].toInt(), kTotale);
        QCOMPARE(r[u"danneggiati"_s].toInt(), 1);
        QVERIFY(r.contains(u"millisecondi"_s) && r.contains(u"invariati"_s) && r.contains(u"aggiornati"_s));
        // The start date lies before the earliest generated one, so the option is used without
        // removing any result.
        QCOMPARE(esegui({u"cerca"_s, u"berte"_s, u"--dal"_s, u"2015-01-01"_s}, &out), 0);
        const QJsonArray elenco = QJsonDocument::fromJson(out).array();
        QVERIFY(!elenco.isEmpty());
        for (const QJsonValue& v : elenco) {
            QVERIFY(v[u"committente"_s].toString().endsWith(u"Bertè"_s));
            // Holds because the matches are P10 and P23. If the lists changed so that P01 got this
            // surname, Parte.DTP would match as well, with another state.
            QCOMPARE(v[u"stato"_s].toString(), u"leggibile"_s);
            QVERIFY(QFileInfo::exists(v[u"file"_s].toString()));
        }
        QCOMPARE(esegui({u"cerca"_s, u"zzyzx"_s}), 1);
        // "rossi" alone has matches, so the code 2 comes from the word that is not a date.
        QCOMPARE(esegui({u"cerca"_s, u"rossi"_s, u"--dal"_s, u"ieri"_s}), 2);
    }
};

// Runs the cases under a QCoreApplication, so no display is needed. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestArchivio)
#include "tst_archivio.moc"
