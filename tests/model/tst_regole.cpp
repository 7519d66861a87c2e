// The record rules: installer defaults read into new declarations and
// written back on post, the cover's derived fields, switchboard
// certificates, and their failures.
#include "model/IFrameAttesta.h"
#include "model/TTabella.h"
#include "model/UDati.h"
#include "model/UDefaultInstallatore.h"
#include "platform/EErrore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The test sets the two flags freely, so it can show either page, both or neither. TDati gets the
// address of this object, so each test declares it before the TDati and may flip the flags later.
struct TFrameFinto : IFrameAttesta
{
    bool perito = false;
    bool ing = false;
    bool PaginaRispondenzaPeritoVisibile() const override { return perito; }
    bool PaginaRispondenzaIngVisibile() const override { return ing; }
};

// Returned by value, so that a test can add its own options, such as the warning callback, before
// it builds the TDati.
TDati::TOpzioni SenzaCataloghi()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    return o;
}

// Reads without text translation, so line ends and single cp1252 bytes compare exactly. A file
// that can't be opened gives the same empty array as an empty one; where that matters the tests
// ask QFile::exists as well.
QByteArray LeggiFile(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. The QFile closes on return, so the bytes are on disk before the code
// under test opens it. QVERIFY leaves only this helper when it fails: the failure is recorded and
// the calling test runs on.
void ScriviFile(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dati);
}

// Values of the ini file as plain text lines, for checks independent of the
// reader under test.
QStringList RigheIni(const QString& percorso)
{
    QStringList r;
    // Trimming drops blank lines and a trailing carriage return, so the positions the tests use
    // count lines with content only.
    for (const QByteArray& riga : LeggiFile(percorso).split('\n'))
        if (!riga.trimmed().isEmpty())
            r << QString::fromUtf8(riga.trimmed());
    return r;
}

using TValori = QMap<QString, QString>;

} // namespace

// Each test builds its own TDati. What the slots share is the program folder and the path of the
// ini file in it, and both are renewed before every run.
class TestRegole : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the ini file of another.
    void init()
    {
        // Assigning the new folder destroys the previous one, which deletes it with its content.
        m_programma = std::make_unique<QTemporaryDir>();
        QVERIFY(m_programma->isValid());
        // The tests hand TDati no ini path; this variable leads it to the folder, so it has to be
        // set before the first TDati of the test is built.
        qputenv("ATTESTA_PROGRAM_DIR", m_programma->path().toUtf8());
        m_ini = m_programma->filePath(u"QuarvoAttesta.ini"_s);
    }

    void attestaDefault_data()
    {
        QTest::addColumn<QByteArray>("ini"); // null: no file at all
        QTest::addColumn<TValori>("attesi");
        // Without a file the text fields come out empty but not null, the two flags false, and the
        // four Descr fields carry their built-in wording.
        const TValori senzaFile{
            {u"Sottoscritto"_s, u""_s},
            {u"RagioneSociale"_s, u""_s},
            {u"Settore"_s, u""_s},
            {u"PartitaIVA"_s, u""_s},
            {u"CIAA"_s, u"false"_s},
            {u"Albo"_s, u"false"_s},
            {u"DescrCIAA"_s, u"Iscritta nel registro delle ditte (DPR 07/12/95 n.581) della"_s},
            {u"DescrCIAA2"_s, u"Camera C.I.A.A. di"_s},
            {u"DescrAlbo"_s, u"Iscritta nell'albo provinciale delle imprese artigiane"_s},
            {u"DescrAlbo2"_s, u"(Legge 08/08/1985, n. 443)"_s},
            {u"CittaCIAA"_s, u""_s},
            {u"NumeroAlbo"_s, u""_s},
            {u"Responsabile"_s, u""_s},
            {u"Dichiarante"_s, u""_s},
        };
        QTest::newRow("no file") << QByteArray() << senzaFile;
        // The other section uses the same key names, so a reader that ignored section headers
        // would return "Idraulico" and true here.
        QTest::newRow("other sections only")
            << QByteArray("[Logo]\nAdatta=N\n[RispondenzaIng]\nSettore=Idraulico\nCIAA=S\n") << senzaFile;
        // A key that is present wins over the built-in wording even when it is empty: DescrCIAA
        // becomes empty text, while DescrCIAA2, which has no key, still gets its default.
        QTest::newRow("keys present and empty")
            << QByteArray("[Attesta]\nDescrCIAA=\nDescrAlbo2=\nSettore=\n")
            << TValori{{u"DescrCIAA"_s, u""_s}, {u"DescrAlbo2"_s, u""_s},
                       {u"DescrCIAA2"_s, u"Camera C.I.A.A. di"_s}, {u"Settore"_s, u""_s}};
        QTest::newRow("S reads true") << QByteArray("[Attesta]\nCIAA=S\nAlbo=S\n")
                                      << TValori{{u"CIAA"_s, u"true"_s}, {u"Albo"_s, u"true"_s}};
        // Only a capital "S" standing alone counts as true; "s" and "Si" both read false.
        QTest::newRow("lower-case s and other text read false")
            << QByteArray("[Attesta]\nCIAA=s\nAlbo=Si\n") << TValori{{u"CIAA"_s, u"false"_s}, {u"Albo"_s, u"false"_s}};
        QTest::newRow("names without regard to case")
            << QByteArray("[ATTESTA]\nsottoscritto=Mario Rossi\nPARTITAIVA=01234567890\n")
            << TValori{{u"Sottoscritto"_s, u"Mario Rossi"_s}, {u"PartitaIVA"_s, u"01234567890"_s}};
        // The field width decides: ProvinciaSede keeps 2 characters, so "Milano" becomes "Mi", and
        // NumeroSede keeps 10 of the 13 digits.
        QTest::newRow("values cut to the field")
            << QByteArray("[Attesta]\nProvinciaSede=Milano\nNumeroSede=1234567890123\n")
            << TValori{{u"ProvinciaSede"_s, u"Mi"_s}, {u"NumeroSede"_s, u"1234567890"_s}};
        // The byte E0 is "à" in cp1252 and, followed by a space, is not valid UTF-8, so the reader
        // can't simply decode the file as UTF-8. The carriage return must not end up in the value
        // either.
        QTest::newRow("windows profile in cp1252")
            << QByteArray("[Attesta]\r\nSettore=Impianti elettrici e termici \xe0 norma\r\n")
            << TValori{{u"Settore"_s, u"Impianti elettrici e termici à norma"_s}};
    }

    void attestaDefault()
    {
        QFETCH(QByteArray, ini);
        QFETCH(TValori, attesi);
        // A null array means that no file is made, which is a different case from an empty file.
        if (!ini.isNull())
            ScriviFile(m_ini, ini);
        TDati dati(SenzaCataloghi());
        dati.TAttesta.Edit(); // an empty table: inserts the declaration
        QCOMPARE(dati.TAttesta.State(), TStato::Insert);
        QCOMPARE(dati.TAttesta.FieldByName(u"Data"_s).AsDate(), QDate::currentDate());
        // Flags are turned into the words true and false, so one map can hold the expected values
        // of both kinds of field.
        for (auto it = attesi.cbegin(); it != attesi.cend(); ++it) {
            TCampo c = dati.TAttesta.FieldByName(it.key());
            const QString valore = c.Tipo() == TTipoCampo::Boolean ? (c.AsBoolean() ? u"true"_s : u"false"_s)
                                                                    : c.AsString();
            // The value alone can't tell the two cases apart, since a null field also reads as
            // empty text or false.
            QVERIFY2(!c.IsNull(), qPrintable(it.key()));
            QCOMPARE(valore, it.value());
        }
        // Fields without a key stay null.
        QVERIFY(dati.TAttesta.FieldByName(u"Committente"_s).IsNull());
        QVERIFY(dati.TAttesta.FieldByName(u"Impianto1"_s).IsNull());
        // Reading changes nothing on disk.
        QCOMPARE(QFile::exists(m_ini), !ini.isNull());
        // Defaults are written on Post, and this test never posts, so the file has to stay the
        // same byte for byte.
        if (!ini.isNull())
            QCOMPARE(LeggiFile(m_ini), ini);
    }

    void attestaScriveDefault()
    {
        // A comment line and a foreign section, both of which the write-back has to leave alone.
        ScriviFile(m_ini, "; company data\n[Logo]\nAdatta=N\n");
        {
            // The block ends the first TDati before the file is inspected and a second one is
            // built from it.
            TDati dati(SenzaCataloghi());
            dati.TAttesta.Edit();
            dati.TAttesta.FieldByName(u"Settore"_s).SetAsString(u"Elettrico"_s);
            dati.TAttesta.FieldByName(u"RagioneSociale"_s).SetAsString(u"Rossi Impianti s.r.l."_s);
            dati.TAttesta.FieldByName(u"CIAA"_s).SetAsBoolean(true);
            dati.TAttesta.FieldByName(u"Impianto1"_s).SetAsString(u"Impianto elettrico"_s);
            // A date well in the past: the section has no key for it, so the next declaration must
            // not pick it up.
            dati.TAttesta.FieldByName(u"Data"_s).SetAsDate(QDate(2020, 1, 31));
            dati.TAttesta.Post();
            QVERIFY(dati.Modificato());
        }
        const QStringList righe = RigheIni(m_ini);
        // Every key of the section, in order, after the lines that were there.
        const QStringList chiavi{u"SottoScritto"_s, u"RagioneSociale"_s, u"Settore"_s, u"IndirizzoSede"_s,
                                 u"NumeroSede"_s, u"ComuneSede"_s, u"ProvinciaSede"_s, u"TelefonoSede"_s,
                                 u"PartitaIVA"_s, u"CIAA"_s, u"DescrCIAA"_s, u"DescrCIAA2"_s, u"CittaCIAA"_s,
                                 u"NumeroCIAA"_s, u"Albo"_s, u"DescrAlbo"_s, u"DescrAlbo2"_s, u"CittaAlbo"_s,
                                 u"NumeroAlbo"_s, u"Responsabile"_s, u"Dichiarante"_s};
        QCOMPARE(righe.mid(0, 3), (QStringList{u"; company data"_s, u"[Logo]"_s, u"Adatta=N"_s}));
        QCOMPARE(righe.value(3), u"[Attesta]"_s);
        // Only the part before "=" is kept, so the comparison checks that all 21 keys are there,
        // in order, including those of fields this test never set. The first key is spelt
        // SottoScritto, which still matches the field because names are read without regard to
        // case.
        QStringList scritte;
        for (const QString& r : righe.mid(4))
            scritte << r.section(u'=', 0, 0);
        QCOMPARE(scritte, chiavi);
        QVERIFY(righe.contains(u"CIAA=S"_s));
        // Albo was never assigned here. Its default of false is written out as "N" rather than
        // left out.
        QVERIFY(righe.contains(u"Albo=N"_s));
        QVERIFY(righe.contains(u"Settore=Elettrico"_s));

        // The next new declaration starts from them; the date is today's.
        TDati dopo(SenzaCataloghi());
        dopo.TAttesta.Edit();
        QCOMPARE(dopo.TAttesta.FieldByName(u"Settore"_s).AsString(), u"Elettrico"_s);
        QCOMPARE(dopo.TAttesta.FieldByName(u"RagioneSociale"_s).AsString(), u"Rossi Impianti s.r.l."_s);
        QVERIFY(dopo.TAttesta.FieldByName(u"CIAA"_s).AsBoolean());
        // Impianto1 was posted with a value but has no key in the section, so nothing carries it
        // over.
        QVERIFY(dopo.TAttesta.FieldByName(u"Impianto1"_s).IsNull());
        QCOMPARE(dopo.TAttesta.FieldByName(u"Data"_s).AsDate(), QDate::currentDate());
        // This wording went through the file: the first post wrote the built-in text as a key and
        // the second TDati read it back.
        QCOMPARE(dopo.TAttesta.FieldByName(u"DescrAlbo"_s).AsString(),
                 u"Iscritta nell'albo provinciale delle imprese artigiane"_s);
    }

    void rispondenzaSezioni_data()
    {
        QTest::addColumn<bool>("perito");
        QTest::addColumn<bool>("ing");
        QTest::addColumn<QString>("atteso"); // Responsabile read; null: the rule sets nothing
        QTest::newRow("professional") << true << false << u"Ing. Perito"_s;
        QTest::newRow("technical manager") << false << true << u"Sig. Tecnico"_s;
        // With both pages showing, only one section can be used, and the professional's is taken
        // first.
        QTest::newRow("both: the professional's wins") << true << true << u"Ing. Perito"_s;
        QTest::newRow("neither") << false << false << QString();
    }

    void rispondenzaSezioni()
    {
        QFETCH(bool, perito);
        QFETCH(bool, ing);
        QFETCH(QString, atteso);
        // Each section sets a different flag, Albo in one and CIAA in the other, so the pair shows
        // which section was read and that the two were not mixed.
        const QByteArray ini = "[RispondenzaPerito]\nResponsabile=Ing. Perito\nAlbo=S\n"
                               "[RispondenzaIng]\nResponsabile=Sig. Tecnico\nCIAA=S\n";
        ScriviFile(m_ini, ini);
        TFrameFinto frame;
        frame.perito = perito;
        frame.ing = ing;
        TDati dati(SenzaCataloghi());
        dati.SetFrameAttesta(&frame);
        dati.TRispondenza.Append();
        TTabella& t = dati.TRispondenza;
        // With no page showing the rule does not run at all: even Data, which is otherwise set to
        // today, stays null.
        if (atteso.isNull()) {
            for (int i = 0; i < t.FieldCount(); ++i)
                QVERIFY2(t.Field(i).IsNull(), qPrintable(t.Field(i).Nome()));
        } else {
            QCOMPARE(t.FieldByName(u"Responsabile"_s).AsString(), atteso);
            QCOMPARE(t.FieldByName(u"Data"_s).AsDate(), QDate::currentDate());
            QCOMPARE(t.FieldByName(u"Albo"_s).AsBoolean(), perito);
            QCOMPARE(t.FieldByName(u"CIAA"_s).AsBoolean(), !perito);
            // These sections have no default wording.
            QCOMPARE(t.FieldByName(u"DescrAlbo"_s).AsString(), QString());
            // These two must be null, not just empty: the rule doesn't touch a field that has no
            // key in these sections.
            QVERIFY(t.FieldByName(u"DescrCIAA"_s).IsNull());
            QVERIFY(t.FieldByName(u"Settore"_s).IsNull());
        }
        // A changed value makes a write visible: if a section applies, the file can't stay the
        // same after the post.
        t.FieldByName(u"Responsabile"_s).SetAsString(u"Nuovo"_s);
        t.Post();
        QVERIFY(dati.Modificato());
        if (atteso.isNull())
            QCOMPARE(LeggiFile(m_ini), ini); // nothing written
        else
            QVERIFY(LeggiFile(m_ini) != ini);
    }

    // Without a frame there is no page to ask about, so the rule neither fills the record nor
    // writes on post, although the file holds a matching section. The two lines written at the
    // start are still the only ones.
    void rispondenzaSenzaFrame()
    {
        ScriviFile(m_ini, "[RispondenzaPerito]\nResponsabile=Ing. Perito\n");
        TDati dati(SenzaCataloghi());
        dati.TRispondenza.Append();
        QVERIFY(dati.TRispondenza.FieldByName(u"Data"_s).IsNull());
        dati.TRispondenza.Post();
        QCOMPARE(RigheIni(m_ini).size(), 2);
    }

    void rispondenzaDueModuli()
    {
        // The professional's form remembers its signer; the technical
        // manager's form keeps to its own section.
        TFrameFinto frame;
        frame.perito = true;
        {
            TDati dati(SenzaCataloghi());
            dati.SetFrameAttesta(&frame);
            dati.TRispondenza.Append();
            dati.TRispondenza.FieldByName(u"Responsabile"_s).SetAsString(u"Ing. Bianchi"_s);
            // Settore is a field of the table but not a key of this section, so it must be neither
            // saved nor offered to the next record.
            dati.TRispondenza.FieldByName(u"Settore"_s).SetAsString(u"non nella sezione"_s);
            dati.TRispondenza.Post();
        }
        TDati dati(SenzaCataloghi());
        dati.SetFrameAttesta(&frame);
        dati.TRispondenza.Append();
        QCOMPARE(dati.TRispondenza.FieldByName(u"Responsabile"_s).AsString(), u"Ing. Bianchi"_s);
        QVERIFY(dati.TRispondenza.FieldByName(u"Settore"_s).IsNull());

        // Switching form: the table is closed and opened again, one record appended.
        frame.perito = false;
        // The flags change while the TDati is alive, so the rule has to ask the frame again at
        // each new record and not remember its first answer.
        frame.ing = true;
        dati.TRispondenza.Close();
        dati.TRispondenza.Open();
        QVERIFY(dati.TRispondenza.IsEmpty());
        dati.TRispondenza.Append();
        // The file has no section for this page yet. The signer is therefore empty but not null:
        // the rule ran, found no key, and did not fall back on "Ing. Bianchi" from the other
        // section.
        QCOMPARE(dati.TRispondenza.FieldByName(u"Responsabile"_s).AsString(), QString());
        QVERIFY(!dati.TRispondenza.FieldByName(u"Responsabile"_s).IsNull());
        QVERIFY(!LeggiFile(m_ini).contains("Settore"));
    }

    void defaultNonScrivibile_data()
    {
        QTest::addColumn<bool>("rispondenza");
        // The order of the rows matters. The warning is given once per run, not once per TDati, so
        // the first row must be the one that expects it.
        QTest::newRow("TAttesta") << false;
        QTest::newRow("TRispondenza") << true;
    }

    void defaultNonScrivibile()
    {
        QFETCH(bool, rispondenza);
        // A folder where the file should be: no write can succeed. The
        // declaration is posted all the same; the program says so once per
        // run, so the second row of this run hears nothing.
        QVERIFY(QDir(m_programma->path()).mkdir(u"QuarvoAttesta.ini"_s));
        // One page has to be showing, otherwise the TRispondenza row would have no section to
        // write and would prove nothing.
        TFrameFinto frame;
        frame.ing = true;
        TDati::TOpzioni o = SenzaCataloghi();
        QStringList avvisi;
        // The callback appends to a list declared before the TDati, so the list is still there
        // whenever a warning arrives.
        o.avviso = [&](const QString& a) { avvisi << a; };
        TDati dati(o);
        dati.SetFrameAttesta(&frame);
        TTabella& t = rispondenza ? dati.TRispondenza : dati.TAttesta;
        t.Append();
        t.FieldByName(u"Sottoscritto"_s).SetAsString(u"Mario Rossi"_s);
        t.Post();
        // The failed write must not hold up the record: the table has left insert, keeps its one
        // row and still counts as modified.
        QCOMPARE(t.State(), TStato::Browse);
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName(u"Sottoscritto"_s).AsString(), u"Mario Rossi"_s);
        QVERIFY(dati.Modificato());
        if (rispondenza) {
            QCOMPARE(avvisi, QStringList());
        } else {
            QCOMPARE(avvisi.size(), 1);
            // The warning names the full path, so the user can tell which file could not be
            // written.
            QVERIFY2(avvisi[0].contains(u"Unable to write to %1"_s.arg(m_ini)), qPrintable(avvisi[0]));
        }
    }

    void defaultScrittiPrimaRestano()
    {
        // The disk fills up halfway through the section: the keys written
        // before the failing one keep their new values.
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer runtime keeps the file size limit from applying");
#endif
        TDati dati(SenzaCataloghi());
        dati.TAttesta.Append();
        dati.TAttesta.FieldByName(u"Sottoscritto"_s).SetAsString(u"Mario Rossi"_s);
        dati.TAttesta.FieldByName(u"Dichiarante"_s).SetAsString(u"Luigi Verdi"_s);
        // The old limit is kept, because it applies to the whole process and has to be put back.
        rlimit prima{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &prima), 0);
        rlimit limite = prima;
        // Room for the beginning of the section only. With plain line feeds the header and the
        // first key take 10 + 25 = 35 bytes, while the four built-in wordings alone come to 158,
        // so the limit is bound to fall inside the section. Only the soft limit is lowered;
        // raising it again needs no privilege.
        limite.rlim_cur = 150;
        // A write past the limit raises this signal, which by default ends the process. Ignored,
        // it lets the write fail with an ordinary error, so this line has to come before the limit
        // is lowered.
        const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
        dati.TAttesta.Post(); // the company data are a comfort: the post goes through
        // Put back before any check: a failing QCOMPARE returns at once and would leave the limit
        // in force for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &prima);
        std::signal(SIGXFSZ, segnale);
        QCOMPARE(dati.TAttesta.State(), TStato::Browse);
        const QStringList righe = RigheIni(m_ini);
        QCOMPARE(righe.value(0), u"[Attesta]"_s);
        QCOMPARE(righe.value(1), u"SottoScritto=Mario Rossi"_s);
        // The header and more than two keys: the write got some way into the section before it
        // stopped.
        QVERIFY(righe.size() > 3);
        // Dichiarante is the last key of the section, so its absence shows that the write did stop
        // before the end.
        QVERIFY(!LeggiFile(m_ini).contains("Dichiarante"));

        // With room again the next post writes them all.
        dati.TAttesta.Edit();
        // Nothing was assigned since Edit. The post writes the defaults all the same, which is
        // what completes the section.
        dati.TAttesta.Post();
        QCOMPARE(dati.TAttesta.RecordCount(), 1);
        QVERIFY(RigheIni(m_ini).contains(u"Dichiarante=Luigi Verdi"_s));
    }

    // With defaults set to read-only, posting still marks the data as modified but doesn't even
    // create the ini file. The professional's page is showing, so both tables would otherwise have
    // a section to write.
    void defaultSoloLettura()
    {
        TFrameFinto frame;
        frame.perito = true;
        TDati dati(SenzaCataloghi());
        dati.SetFrameAttesta(&frame);
        dati.SetDefaultSoloLettura(true);
        for (TTabella* t : {&dati.TAttesta, &dati.TRispondenza}) {
            t->Append();
            t->FieldByName(u"Sottoscritto"_s).SetAsString(u"Mario Rossi"_s);
            t->Post();
        }
        QVERIFY(!QFile::exists(m_ini));
        QVERIFY(dati.Modificato());
    }

    void copieDiStampa()
    {
        // Print copies take no defaults and write none.
        ScriviFile(m_ini, "[Attesta]\nSettore=Elettrico\n");
        TDati dati(SenzaCataloghi());
        for (TTabella* t : {&dati.PrintAttesta, &dati.PrintRispondenza}) {
            t->Open();
            t->Append();
            // The file does have a value for Settore, so a null here means that the insert rule
            // did not run.
            QVERIFY(t->FieldByName(u"Settore"_s).IsNull());
            QVERIFY(t->FieldByName(u"Data"_s).IsNull());
            t->FieldByName(u"Settore"_s).SetAsString(u"Idraulico"_s);
            t->Post();
        }
        QCOMPARE(LeggiFile(m_ini), QByteArray("[Attesta]\nSettore=Elettrico\n"));
        // Print copies are not part of the user's data, so filling them must not ask for a save.
        QVERIFY(!dati.Modificato());
    }

    void altroStampa_data()
    {
        QTest::addColumn<QByteArray>("allegati");
        QTest::addColumn<QByteArray>("altro");
        QTest::addColumn<QByteArray>("atteso");
        QTest::newRow("line break between") << QByteArray("Relazione tecnica\r\n") << QByteArray("Foto")
                                            << QByteArray("Relazione tecnica\r\nFoto");
        // The rule puts nothing between the two texts. A line break appears in the result only if
        // the first text ends with one.
        QTest::newRow("runs straight on") << QByteArray("Relazione tecnica") << QByteArray("Foto")
                                          << QByteArray("Relazione tecnicaFoto");
        QTest::newRow("no other documents") << QByteArray("Schemi elettrici\r\n") << QByteArray()
                                            << QByteArray("Schemi elettrici\r\n");
        QTest::newRow("both empty") << QByteArray() << QByteArray() << QByteArray();
        // The bytes are joined as they are. E0 and 80, "à" and the euro sign in cp1252, would
        // change if the rule went through another encoding.
        QTest::newRow("cp1252 kept") << QByteArray("Conformit\xe0\r\n") << QByteArray("\x80 1.000")
                                     << QByteArray("Conformit\xe0\r\n\x80 1.000");
    }

    void altroStampa()
    {
        QFETCH(QByteArray, allegati);
        QFETCH(QByteArray, altro);
        QFETCH(QByteArray, atteso);
        TDati dati(SenzaCataloghi());
        // The test calls neither Append nor Edit, yet assigning to a field outside those states
        // throws: a fresh TDati already holds the cover open for input.
        TTabella& t = dati.TFrontespizio;
        // Null means not assigned, so the rule also has to cope with fields that are still null.
        if (!allegati.isNull())
            t.FieldByName(u"DocumentiAllegati"_s).SetAsBytes(allegati);
        if (!altro.isNull())
            t.FieldByName(u"Altro"_s).SetAsBytes(altro);
        // The old content has to go in every row, also when both sources are empty and the result
        // is empty as well.
        t.FieldByName(u"AltroStampa"_s).SetAsString(u"stale"_s);
        t.Post();
        QCOMPARE(t.FieldByName(u"AltroStampa"_s).AsBytes(), atteso);
        QVERIFY(dati.Modificato());
    }

    void capComune_data()
    {
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("citta");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("both") << u"20121"_s << u"Milano"_s << u"20121 - Milano"_s;
        // The separator is there even with nothing on either side of it, so the result is never
        // empty.
        QTest::newRow("both empty") << QString() << QString() << u" - "_s;
        QTest::newRow("no town") << u"00100"_s << QString() << u"00100 - "_s;
        QTest::newRow("accents") << u"89900"_s << u"Vibo Valentìa"_s << u"89900 - Vibo Valentìa"_s;
    }

    void capComune()
    {
        QFETCH(QString, cap);
        QFETCH(QString, citta);
        QFETCH(QString, atteso);
        TDati dati(SenzaCataloghi());
        TTabella& t = dati.TFrontespizio;
        if (!cap.isNull())
            t.FieldByName(u"CAP"_s).SetAsString(cap);
        if (!citta.isNull())
            t.FieldByName(u"Citta"_s).SetAsString(citta);
        t.Post();
        // Moves to the stored record, so the value read is that of the posted row and not of the
        // edit buffer.
        t.First();
        QCOMPARE(t.FieldByName(u"CAPComune"_s).AsString(), atteso);
    }

    void quadri_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("dichiara");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QString>("file");
        // Kinds 0 and 1 have a sentence of their own; the others share this one.
        const QString generica = u"Dichiara che il quadro:"_s;
        const QString mobile = u"CERTIFICATO DI CONFORMITA' QUADRO DI CANTIERE MOBILE"_s;
        QTest::newRow("0") << 0 << u"Dichiara che il quadro con corrente monofase inferiore o uguale a 32A:"_s
                           << u"CERTIFICATO DI CONFORMITA' QUADRO <=32A"_s << u"Quadro_fino_32.rtf"_s;
        QTest::newRow("1") << 1 << u"Dichiara che il quadro con corrente inferiore o uguale a 125A:"_s
                           << u"CERTIFICATO DI CONFORMITA' QUADRO <=125A"_s << u"Quadro_fino_125.rtf"_s;
        QTest::newRow("2") << 2 << generica << u"CERTIFICATO DI CONFORMITA' QUADRO ANS"_s << u"Quadro_ANS.rtf"_s;
        QTest::newRow("3") << 3 << generica << u"CERTIFICATO DI CONFORMITA' QUADRO POTENZA"_s
                           << u"Quadro_potenza.rtf"_s;
        QTest::newRow("4") << 4 << generica << u"CERTIFICATO DI CONFORMITA' QUADRO DI DISTRIBUZIONE"_s
                           << u"Quadro_distribuzione_DBO.rtf"_s;
        QTest::newRow("5") << 5 << generica << u"CERTIFICATO DI CONFORMITA' QUADRO DI CANTIERE FISSO"_s
                           << u"Quadro_cantiere_fisso.rtf"_s;
        QTest::newRow("6") << 6 << generica << mobile << u"Quadro_cantiere_mobile.rtf"_s;
        // Values outside 0 to 6, here 7 and -1, are not refused: they get the title and text of
        // kind 6.
        QTest::newRow("7") << 7 << generica << mobile << u"Quadro_cantiere_mobile.rtf"_s;
        QTest::newRow("-1") << -1 << generica << mobile << u"Quadro_cantiere_mobile.rtf"_s;
    }

    void quadri()
    {
        QFETCH(int, tipo);
        QFETCH(QString, dichiara);
        QFETCH(QString, titolo);
        QFETCH(QString, file);
        const QString cartella = QFINDTESTDATA("data/quadri");
        TDati dati(SenzaCataloghi());
        // The texts come from the test data here; without this call they would be looked for in
        // the program folder.
        dati.SetCartellaTesti(cartella);
        TTabella& t = dati.TQuadri;
        t.Append();
        // A title or text left by the user or by a document is replaced.
        t.FieldByName(u"DescrizioneQuadro"_s).SetAsString(u"vecchio titolo"_s);
        t.FieldByName(u"Norme"_s).SetAsString(u"{\\rtf1 vecchio}"_s);
        // Assigned after the old title and text, and it sets Dichiara at once, as the next line
        // checks before the post. The title and the text are checked only after Post.
        t.FieldByName(u"TipoQuadro"_s).SetAsInteger(tipo);
        QCOMPARE(t.FieldByName(u"Dichiara"_s).AsString(), dichiara);
        t.Post();
        QCOMPARE(t.FieldByName(u"DescrizioneQuadro"_s).AsString(), titolo);
        // Compared as bytes, because the RTF file has to be stored exactly as it is on disk.
        QCOMPARE(t.FieldByName(u"Norme"_s).AsBytes(), LeggiFile(QDir(cartella).filePath(file)));
        QCOMPARE(t.FieldByName(u"Dichiara"_s).AsString(), dichiara);
    }

    void quadroNuovo()
    {
        // Created and posted at once: kind 0, today, its title and text.
        const QString cartella = QFINDTESTDATA("data/quadri");
        TDati dati(SenzaCataloghi());
        dati.SetCartellaTesti(cartella);
        TTabella& t = dati.TQuadri;
        t.Append();
        QCOMPARE(t.FieldByName(u"TipoQuadro"_s).AsInteger(), 0);
        // A null integer also reads as 0, so the kind has to be checked for null separately to
        // prove that it was really set.
        QVERIFY(!t.FieldByName(u"TipoQuadro"_s).IsNull());
        QCOMPARE(t.FieldByName(u"Data"_s).AsDate(), QDate::currentDate());
        QCOMPARE(t.FieldByName(u"Dichiara"_s).AsString(),
                 u"Dichiara che il quadro con corrente monofase inferiore o uguale a 32A:"_s);
        t.Post();
        QCOMPARE(t.FieldByName(u"DescrizioneQuadro"_s).AsString(), u"CERTIFICATO DI CONFORMITA' QUADRO <=32A"_s);
        QCOMPARE(t.FieldByName(u"Norme"_s).AsBytes(), LeggiFile(cartella + u"/Quadro_fino_32.rtf"_s));
        QVERIFY(dati.Modificato());

        // The change rule runs on every assignment, the same value included.
        t.Edit();
        // A sentence typed over the standard one. Assigning kind 0 again, although it is already
        // 0, brings the standard one back.
        t.FieldByName(u"Dichiara"_s).SetAsString(u"altro"_s);
        t.FieldByName(u"TipoQuadro"_s).SetAsInteger(0);
        QCOMPARE(t.FieldByName(u"Dichiara"_s).AsString(),
                 u"Dichiara che il quadro con corrente monofase inferiore o uguale a 32A:"_s);
        // Leaves the edit without storing it, since the rule was checked in the buffer.
        t.Cancel();
    }

    void quadroTestoMancante()
    {
        // The program folder of this test holds no certificate text: the
        // switchboard is kept without it, and the user is told once.
        TDati::TOpzioni o = SenzaCataloghi();
        QStringList avvisi;
        o.avviso = [&](const QString& a) { avvisi << a; };
        TDati dati(o);
        TTabella& t = dati.TQuadri;
        // Two switchboards lack the same file, so two posts fail to read it but only one warning
        // may come out.
        for (int i = 0; i < 2; ++i) {
            t.Append();
            t.FieldByName(u"TipoQuadro"_s).SetAsInteger(2);
            t.Post();
        }
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(t.FieldByName(u"DescrizioneQuadro"_s).AsString(), u"CERTIFICATO DI CONFORMITA' QUADRO ANS"_s);
        // The record is kept with its title; only the text stays empty.
        QVERIFY(t.FieldByName(u"Norme"_s).AsBytes().isEmpty());
        QVERIFY(dati.Modificato());
        QCOMPARE(avvisi.size(), 1);
        QVERIFY2(avvisi[0].startsWith(u"Il testo delle norme dei quadri non si può leggere"_s), qPrintable(avvisi[0]));

        // Once the file is there the text comes with the next post.
        const QString percorso = m_programma->filePath(u"Quadro_ANS.rtf"_s);
        QVERIFY(QFile::copy(QFINDTESTDATA("data/quadri/Quadro_ANS.rtf"), percorso));
        t.Edit();
        // No field is assigned between Edit and Post, so it is the post itself that looks for the
        // file again.
        t.Post();
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(t.FieldByName(u"Norme"_s).AsBytes(), LeggiFile(percorso));
    }

    // An empty file counts as a text that was read, not as a missing one, so it replaces the old
    // content with nothing. The new record has kind 0, which is why this file name is used.
    void quadroTestoVuoto()
    {
        ScriviFile(m_programma->filePath(u"Quadro_fino_32.rtf"_s), QByteArray());
        TDati dati(SenzaCataloghi());
        dati.TQuadri.Append();
        dati.TQuadri.FieldByName(u"Norme"_s).SetAsString(u"vecchio"_s);
        dati.TQuadri.Post();
        QCOMPARE(dati.TQuadri.FieldByName(u"Norme"_s).AsString(), QString());
    }

    void logo_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("adatta");
        // With no file the logo is fitted, unlike the CIAA and Albo flags, which are false when
        // their key is missing.
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("N") << QByteArray("[Logo]\nAdatta=N\n") << false;
        QTest::newRow("S") << QByteArray("[logo]\nadatta=S\n") << true;
        // As with the other flags, only a capital "S" is true once the key is there.
        QTest::newRow("s") << QByteArray("[Logo]\nAdatta=s\n") << false;
    }

    void logo()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, adatta);
        if (!ini.isNull())
            ScriviFile(m_ini, ini);
        QCOMPARE(DefaultInstallatore::LeggiAdattaLogo(m_ini), adatta);
        // Writes the opposite of what was read, so the second read can't pass on the old value. In
        // the first row this also has to create the file.
        DefaultInstallatore::ScriviAdattaLogo(m_ini, !adatta);
        QCOMPARE(DefaultInstallatore::LeggiAdattaLogo(m_ini), !adatta);
    }

private:
    // Held by pointer because a QTemporaryDir can't be assigned; init replaces the object instead.
    std::unique_ptr<QTemporaryDir> m_programma;
    QString m_ini;
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestRegole)
#include "tst_regole.moc"
