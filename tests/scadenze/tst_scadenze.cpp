// Due dates of installations written as real documents and indexed into the
// archive: every case on a SQLite file and on a real PostgreSQL server
// started for this program.
#include "UImpiantiProva.h"
#include "UServerPostgres.h"
#include "model/UListaMateriali.h"
#include "platform/EErrore.h"
#include "scadenze/UEsportaScadenze.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <libical/ical.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Passed as today wherever the schedule is called directly, so that overdue and upcoming do not
// depend on the clock. The command line test runs on the program's own day instead.
const QDate kOggi(2026, 6, 15);

using TRighe = QList<std::pair<QString, QString>>;

// "verifica=AAAA-MM-GG" for each due check of one file, sorted.
QStringList Attese(const QList<TScadenza>& elenco, const QString& file)
{
    QStringList r;
    for (const TScadenza& s : elenco)
        if (QFileInfo(s.file).completeBaseName() == file)
            r << s.Verifica() + u'=' + s.scadenza.toString(Qt::ISODate);
    // Sorting frees the expected lists from the order of the schedule: "manutenzione=..." is
    // written before "terra=..." whichever is due first.
    r.sort();
    return r;
}

// What the tests compare between two exports. An event with a part missing is counted in
// senzaParti and left out of uid and inizi; one whose alarm is at the wrong distance is counted
// there but still listed.
struct TCalendario
{
    QStringList uid;
    QMap<QString, QString> inizi; // uid -> DTSTART
    int errori = 0;
    int senzaParti = 0; // events without SUMMARY, DTSTART or VALARM
};

// Reads an exported calendar back with libical. A text that does not parse gives an empty result
// with errori at 0, so a caller must also compare the number of UIDs to notice it.
TCalendario Leggi(const QByteArray& ics)
{
    TCalendario c;
    icalcomponent* cal = icalparser_parse_string(ics.constData());
    if (!cal)
        return c;
    // libical marks what breaks RFC 5545 or the method's restrictions with X-LIC-ERROR.
    icalrestriction_check(cal);
    // Counted after the restriction check, which adds its own marks to the tree; before it, the
    // count would hold the parser's marks alone.
    c.errori += icalcomponent_count_errors(cal);
    for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(e);
        const char* sommario = icalcomponent_get_summary(e);
        icalproperty* inizio = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
        icalcomponent* allarme = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT);
        icalproperty* scatto =
            allarme ? icalcomponent_get_first_property(allarme, ICAL_TRIGGER_PROPERTY) : nullptr;
        if (!uid || !sommario || !*sommario || !inizio || !scatto) {
            ++c.senzaParti;
            continue;
        }
        // The alarm must ring exactly 30 days before the event: -30 * 86400 is -2592000 seconds. A
        // trigger given as a fixed moment has a zero duration and is counted as wrong too.
        const icaldurationtype d = icalproperty_get_trigger(scatto).duration;
        if (!d.is_neg || icaldurationtype_as_int(d) != -30 * 86400)
            ++c.senzaParti;
        c.uid << QString::fromUtf8(uid);
        // libical hands out this string from a temporary buffer of its own, so it is copied into a
        // QString at once. A start without a time reads as eight digits, such as 20280601.
        c.inizi[c.uid.last()] = QString::fromLatin1(icaltime_as_ical_string(icalcomponent_get_dtstart(e)));
    }
    // The UID and summary pointers belong to the tree, so it is freed after the loop has copied
    // what it keeps.
    icalcomponent_free(cal);
    return c;
}

} // namespace

// Every test function runs once for each database engine, and those with a data table once for
// each pair of engine and row. The documents are written once in initTestCase and then shared,
// while each run indexes them into a database of its own, so nothing recorded by one test is seen
// by another.
class TestScadenze : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TServerPostgres> m_pg;
    QString m_cartella;
    int m_sqlite = 0;

    // Gives the database for the engine of the current global row: a new file name in the
    // temporary folder for SQLite, or a new database of the running server. Each call names
    // another one, so a test that needs the same data twice must keep the result.
    QString NuovoDatabase()
    {
        QFETCH_GLOBAL(QString, motore);
        if (motore == u"sqlite"_s)
            return m_dir.filePath(u"scadenze%1.sqlite"_s.arg(++m_sqlite));
        if (!m_pg || !m_pg->Avviato())
            QTest::qFail("PostgreSQL non avviato", __FILE__, __LINE__);
        return m_pg->NuovoDatabase();
    }

    // Must build the path exactly as ScriviImpianto does, since this is how the tests tell the
    // schedule which installation they mean.
    QString File(const QString& nome) const { return m_cartella + u'/' + nome + u".DTP"_s; }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::newRow("sqlite") << u"sqlite"_s;
        QTest::newRow("postgresql") << u"postgresql"_s;
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A missing server fails the whole run instead of skipping half of it: when initTestCase
        // fails, QtTest runs none of the tests.
        QVERIFY2(TServerPostgres::Disponibile(), "postgresql 15 non installato");
        m_pg = std::make_unique<TServerPostgres>();
        QVERIFY2(m_pg->Avviato(), qPrintable(m_pg->Log()));
        m_cartella = m_dir.filePath(u"impianti"_s);
        QDir().mkpath(m_cartella);
        const QString manutenzione = u"Pulizia e serraggio dei morsetti del quadro ogni anno."_s;
        // The file name ties each entry to its row in scadenze_data, and the other tests count on
        // there being ten entries, of which eight have something due.
        const QList<TImpiantoProva> impianti = {
            {u"abitazione"_s, u"Civile"_s, QDate(2021, 3, 10), {{u"A"_s, u"Impianto di un appartamento."_s}}},
            {u"abitazione-manutenzione"_s, u"Civile"_s, QDate(2025, 9, 1), {{u"E"_s, manutenzione}}},
            {u"negozio"_s, u"Commercio"_s, QDate(2024, 2, 29), {}},
            {u"negozio-manutenzione"_s, u"Commercio"_s, QDate(2023, 1, 31), {{u"E"_s, manutenzione}}},
            {u"ambulatorio"_s,
             u"Commercio"_s,
             QDate(2024, 7, 1),
             {{u"A"_s, u"Ambulatorio medico con locali medici di gruppo 1 (CEI 64-8/7 sez. 710)."_s}}},
            {u"cantiere"_s,
             u"Industriale"_s,
             QDate(2025, 4, 20),
             {{u"A"_s, u"Impianto elettrico di cantiere edile con quadro ASC."_s}}},
            {u"officina-atex"_s,
             u"Industriale"_s,
             QDate(2020, 11, 5),
             {{u"A"_s, u"Locale verniciatura con pericolo di esplosione, zona 2."_s}}},
            // The standard texts of the deadlines and of the safety plan name
            // building sites and medical rooms: they say nothing of this place.
            {u"ufficio"_s,
             u"Industriale"_s,
             QDate(2022, 5, 16),
             {{u"D"_s,
               u"Verifica ogni due anni per gli impianti nei cantieri e nei locali adibiti ad uso medico."_s},
              {u"H"_s, u"I lavoratori impiegati in cantiere usano utensili di classe II."_s}}},
            {u"abitazione-cantiere"_s,
             u"Civile"_s,
             QDate(2025, 1, 15),
             {{u"A"_s, u"Ristrutturazione: alimentazione provvisoria del cantiere."_s}}},
            {u"verificato"_s, u"Commercio"_s, QDate(2019, 6, 1), {}},
        };
        int n = 0;
        for (const TImpiantoProva& i : impianti)
            ScriviImpianto(m_cartella, i, n++);
    }

    void cleanupTestCase() { m_pg.reset(); }

    // The dates follow from the document date. A Civile place has no earth check; the others have
    // one after five years, or after two when their own report lines tell of medical rooms, a
    // building site or a danger of explosion. Maintenance is due where a group E line speaks of
    // it.
    void scadenze_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("attese");
        QTest::newRow("abitazione") << u"abitazione"_s << QStringList();
        QTest::newRow("abitazione con manutenzione")
            << u"abitazione-manutenzione"_s << QStringList{u"manutenzione=2026-09-01"_s};
        // Five years after 29 February 2024 there is no such day, so the date falls back to 28
        // February 2029.
        QTest::newRow("negozio, 29 febbraio") << u"negozio"_s << QStringList{u"terra=2029-02-28"_s};
        // The six months are set by the test itself: 31 January 2023 gives 31 July 2023, while the
        // earth check stays at five years.
        QTest::newRow("negozio con manutenzione a 6 mesi")
            << u"negozio-manutenzione"_s << QStringList{u"manutenzione=2023-07-31"_s, u"terra=2028-01-31"_s};
        QTest::newRow("locale medico") << u"ambulatorio"_s << QStringList{u"terra=2026-07-01"_s};
        QTest::newRow("cantiere") << u"cantiere"_s << QStringList{u"terra=2027-04-20"_s};
        QTest::newRow("pericolo di esplosione") << u"officina-atex"_s << QStringList{u"terra=2022-11-05"_s};
        // Five years from 16 May 2022, not two: the words in groups D and H must not shorten the
        // interval.
        QTest::newRow("cantiere solo nei testi di scadenziario e POS")
            << u"ufficio"_s << QStringList{u"terra=2027-05-16"_s};
        QTest::newRow("abitazione con cantiere") << u"abitazione-cantiere"_s << QStringList();
        // Counted from the check recorded on 2 March 2025. From the document date, 1 June 2019, it
        // would be 1 June 2024.
        QTest::newRow("verifica registrata") << u"verificato"_s << QStringList{u"terra=2030-03-02"_s};
    }

    void scadenze()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, attese);
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio archivio(db);
        QCOMPARE(archivio.Indicizza({m_cartella}).nuovi, 10);
        TScadenzario scadenzario(archivio);
        // Set in every row, though one row expects it: abitazione-manutenzione, still due after
        // twelve months, shows that the interval belongs to a single file.
        scadenzario.ImpostaIntervallo(File(u"negozio-manutenzione"_s), u"manutenzione"_s, 6);
        const TScadenza s =
            scadenzario.RegistraEseguita(File(u"verificato"_s), u"terra"_s, QDate(2025, 3, 2), kOggi);
        QCOMPARE(s.scadenza, QDate(2030, 3, 2));
        QCOMPARE(s.stato, TScadenza::Prevista);
        // An older check recorded later does not move the date back.
        scadenzario.RegistraEseguita(File(u"verificato"_s), u"terra"_s, QDate(2024, 1, 10), kOggi);
        QCOMPARE(Attese(scadenzario.Scadenze(kOggi), file), attese);
    }

    // Each row breaks one condition for recording a check, and messaggio is the part of the error
    // text that tells which. The day after kOggi is the nearest date that must be refused.
    void registraErrori_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("verifica");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("nel futuro") << u"negozio"_s << u"terra"_s << kOggi.addDays(1) << u"nel futuro"_s;
        QTest::newRow("non si applica") << u"abitazione"_s << u"terra"_s << kOggi << u"non ha la scadenza"_s;
        QTest::newRow("sconosciuta") << u"negozio"_s << u"collaudo"_s << kOggi << u"Verifica sconosciuta"_s;
        QTest::newRow("file inesistente") << u"nessuno"_s << u"terra"_s << kOggi << u"non esiste"_s;
    }

    void registraErrori()
    {
        QFETCH(QString, file);
        QFETCH(QString, verifica);
        QFETCH(QDate, data);
        QFETCH(QString, messaggio);
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio archivio(db);
        archivio.Indicizza({m_cartella});
        TScadenzario scadenzario(archivio);
        try {
            scadenzario.RegistraEseguita(File(file), verifica, data, kOggi);
            // QFAIL leaves the function, so the count at the end is reached after a raised error
            // and not after a check wrongly accepted.
            QFAIL("registrata");
        } catch (const EErrore& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(messaggio), e.what());
        }
        // The database is new, so a refusal that had already written its row would show here as 1.
        QCOMPARE(db.Valore(u"SELECT COUNT(*) FROM scadenze_eseguite"_s).toInt(), 0);
    }

    // What the start page lists: overdue first, then by date, nothing
    // beyond the window.
    void entro60Giorni()
    {
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio archivio(db);
        archivio.Indicizza({m_cartella});
        TScadenzario scadenzario(archivio);
        const QList<TScadenza> elenco = TScadenzario::Entro(scadenzario.Scadenze(kOggi), kOggi, 60);
        QStringList righe;
        for (const TScadenza& s : elenco)
            righe << QFileInfo(s.file).completeBaseName() + u' ' + s.stato;
        // Due on 2022-11-05, 2024-01-31, 2024-06-01 and 2026-07-01. No interval or check is
        // recorded here, so maintenance is back at twelve months and verificato counts from its
        // document. Sixty days from 15 June end on 14 August, which leaves out the maintenance due
        // on 2026-09-01.
        QCOMPARE(righe, (QStringList{u"officina-atex scaduta"_s, u"negozio-manutenzione scaduta"_s,
                                     u"verificato scaduta"_s, u"ambulatorio in scadenza"_s}));
    }

    // Entries indexed before the module existed get their facts on demand.
    void completa()
    {
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio archivio(db);
        archivio.Indicizza({m_cartella});
        // Removes the facts and keeps the archive entries, the state of an archive indexed before
        // the facts were stored.
        db.Esegui(u"DELETE FROM scadenze_schede"_s);
        TScadenzario scadenzario(archivio);
        QCOMPARE(scadenzario.Scadenze(kOggi).size(), 0);
        // Counts the entries filled in, so it includes the two homes that have nothing due. The
        // second call below finds none left.
        QCOMPARE(scadenzario.Completa(), 10);
        QCOMPARE(Attese(scadenzario.Scadenze(kOggi), u"ambulatorio"_s), QStringList{u"terra=2026-07-01"_s});
        QCOMPARE(scadenzario.Completa(), 0);
    }

    void calendario()
    {
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio archivio(db);
        archivio.Indicizza({m_cartella});
        TScadenzario scadenzario(archivio);
        const QList<TScadenza> prima = scadenzario.Scadenze(kOggi);
        const TCalendario c1 = Leggi(ScadenzeInIcs(prima));
        QCOMPARE(c1.errori, 0);
        QCOMPARE(c1.senzaParti, 0);
        // One event for each due check. This also catches a calendar that did not parse, for which
        // both counts above would be 0.
        QCOMPARE(c1.uid.size(), prima.size());
        QCOMPARE(QSet<QString>(c1.uid.begin(), c1.uid.end()).size(), c1.uid.size());
        // A check done moves its event; the re-export keeps every UID.
        scadenzario.RegistraEseguita(File(u"ambulatorio"_s), u"terra"_s, QDate(2026, 6, 1), kOggi);
        const TCalendario c2 = Leggi(ScadenzeInIcs(scadenzario.Scadenze(kOggi)));
        QCOMPARE(c2.errori, 0);
        QCOMPARE(QSet<QString>(c2.uid.begin(), c2.uid.end()), QSet<QString>(c1.uid.begin(), c1.uid.end()));
        int cambiati = 0;
        for (const QString& u : c1.uid)
            if (c1.inizi[u] != c2.inizi[u]) {
                ++cambiati;
                // Two years from the check recorded on 1 June 2026; before it, the event was on 1
                // July 2026.
                QCOMPARE(c2.inizi[u], u"20280601"_s);
            }
        QCOMPARE(cambiati, 1);
    }

    // Writes the list as CSV and reads it back with the application's own reader of material
    // lists, so separators, quoting and encoding are tested together.
    void elencoClienti()
    {
        TDatabaseArchivio db(NuovoDatabase());
        TArchivio archivio(db);
        archivio.Indicizza({m_cartella});
        TScadenzario scadenzario(archivio);
        QList<TScadenza> elenco = scadenzario.Scadenze(kOggi);
        QVERIFY(!elenco.isEmpty());
        // A separator and quotes inside one field must come back as they were, without shifting
        // the columns after it.
        elenco[0].committente = u"Rossi; Bianchi \"Elettro\" snc"_s;
        // A spreadsheet would run a cell that starts with an equals sign, so it is expected back
        // with an apostrophe in front.
        elenco[0].indirizzo = u"=Via Roma 1"_s;
        const QByteArray csv = ScadenzeInCsv(elenco);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const TListaMateriali l = LeggiListaMaterialiCsv(csv, u"scadenze.csv"_s);
        QCOMPARE(l.colonne.size(), 13);
        QCOMPARE(l.colonne[0].intestazione, u"Committente"_s);
        QCOMPARE(l.colonne[10].intestazione, u"Scadenza"_s);
        QCOMPARE(l.righe.size(), elenco.size());
        QCOMPARE(l.righe[0][0], elenco[0].committente);
        QCOMPARE(l.righe[0][1], u"'=Via Roma 1"_s); // never a formula
        QCOMPARE(l.righe[0][10], elenco[0].scadenza.toString(u"dd/MM/yyyy"_s));
        QCOMPARE(l.righe[1][2], elenco[1].comune);
    }

    void riga_di_comando()
    {
        // Asked for once and kept, because the commands below run as separate processes and share
        // their data through this database.
        const QString database = NuovoDatabase();
        auto cli = [&](const QStringList& argomenti, int uscita) {
            QProcess p;
            p.start(QStringLiteral(ATTESTA_CLI), argomenti + QStringList{u"--db"_s, database});
            // QVERIFY returns without a value, which a lambda that returns a document cannot do,
            // so it sits in a lambda of its own.
            [&] { QVERIFY(p.waitForFinished(60000)); }();
            const QByteArray out = p.readAllStandardOutput();
            [&] { QVERIFY2(p.exitCode() == uscita, p.readAllStandardError().constData()); }();
            return QJsonDocument::fromJson(out);
        };
        cli({u"archivio"_s, u"indicizza"_s, m_cartella}, 0);
        const QString ics = m_dir.filePath(u"scadenze.ics"_s), csv = m_dir.filePath(u"scadenze.csv"_s);
        const QJsonArray tutte = cli({u"scadenze"_s, u"--ics"_s, ics, u"--csv"_s, csv}, 0).array();
        QCOMPARE(tutte.size(), 9); // eight installations, one with two checks
        const QJsonObject primo = tutte[0].toObject();
        // The earliest date comes first. It is long past, so the state below holds on whatever day
        // the program runs.
        QCOMPARE(primo[u"file"_s].toString(), File(u"officina-atex"_s));
        QCOMPARE(primo[u"verifica"_s].toString(), u"terra"_s);
        QCOMPARE(primo[u"riferimento_normativo"_s].toString(), u"DPR 462/2001, art. 4 c. 1 e art. 6 c. 1"_s);
        QCOMPARE(primo[u"scadenza"_s].toString(), u"2022-11-05"_s);
        QCOMPARE(primo[u"stato"_s].toString(), u"scaduta"_s);
        QVERIFY(!primo[u"committente"_s].toString().isEmpty());
        // The mask keeps the read rights of group and others, and neither may be set on the
        // exported file.
        QCOMPARE(QFileInfo(ics).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(Leggi([&] {
                     QFile f(ics);
                     f.open(QIODevice::ReadOnly);
                     return f.readAll();
                 }())
                     .uid.size(),
                 9);

        const QJsonObject fatta = cli({u"scadenze"_s, u"eseguita"_s, File(u"officina-atex"_s),
                                       u"--verifica"_s, u"terra"_s, u"--data"_s, u"2024-05-20"_s},
                                      0)
                                      .object();
        // A site with danger of explosion is checked every two years, so 20 May 2024 leads to 20
        // May 2026.
        QCOMPARE(fatta[u"scadenza"_s].toString(), u"2026-05-20"_s);
        QCOMPARE(fatta[u"ultima_verifica"_s].toString(), u"2024-05-20"_s);
        // Refused because a home has no earth check; the next command because its date is not
        // written as year-month-day. Both must end with exit code 2.
        cli({u"scadenze"_s, u"eseguita"_s, File(u"abitazione"_s), u"--verifica"_s, u"terra"_s, u"--data"_s,
             u"2024-05-20"_s},
            2);
        cli({u"scadenze"_s, u"eseguita"_s, File(u"negozio"_s), u"--verifica"_s, u"terra"_s, u"--data"_s,
             u"20/05/2024"_s},
            2);
        cli({u"scadenze"_s, u"--entro"_s, u"0"_s}, 0);
        // About 273 years, so all nine checks fall inside the window whatever the clock says. With
        // 0 days the content would depend on the day, so there the exit code alone is tested.
        const QJsonArray entro = cli({u"scadenze"_s, u"--entro"_s, u"100000"_s}, 0).array();
        QCOMPARE(entro.size(), 9);
    }
};

QTEST_GUILESS_MAIN(TestScadenze)
#include "tst_scadenze.moc"
