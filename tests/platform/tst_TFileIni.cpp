/*
 * Checks reading and writing of INI files by comparing raw bytes on disk as well as the values
 * read back. Cases start from a fixture copied into a temporary folder, from bytes written by
 * Scrivi, or from a path that is absent or unusable. TFileIni then looks up or changes keys, and
 * Leggi fetches the resulting bytes without going through it. The folder is shared by all cases,
 * so those that need a fresh file replace or remove the old one first.
 */
#include "platform/EErrore.h"
#include "platform/TFileIni.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Scrivi(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

} // namespace

class TestFileIni : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString Copia(const QString& fixture)
    {
        const QString dest = m_dir.filePath(fixture);
        // QFile::copy refuses to overwrite, so the copy left by an earlier case has to go first or
        // its changes would leak into this one.
        QFile::remove(dest);
        QFile::copy(QFINDTESTDATA(u"data/"_s + fixture), dest);
        // The copy takes over the fixture's permissions, which may be read-only in a source tree;
        // the write tests need the owner's write bit.
        QFile::setPermissions(dest, QFile::ReadOwner | QFile::WriteOwner);
        return dest;
    }

private slots:
    void lettura_data()
    {
        QTest::addColumn<QString>("sezione");
        QTest::addColumn<QString>("chiave");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("maiuscole diverse") << u"DITTA"_s << u"ragionesociale"_s << u"Elettro Rossi"_s;
        QTest::newRow("presente e vuota") << u"Ditta"_s << u"Vuota"_s << QString(u""_s);
        QTest::newRow("testo ANSI") << u"ditta"_s << u"Città"_s << u"Forlì"_s;
        QTest::newRow("altra sezione") << u"altro"_s << u"CHIAVE"_s << u"uno"_s;
        QTest::newRow("chiave mancante") << u"Ditta"_s << u"Manca"_s << u"<pred>"_s;
        QTest::newRow("sezione mancante") << u"Manca"_s << u"chiave"_s << u"<pred>"_s;
        // The text after the semicolon is asked for as if it were a key, and must fall back to the
        // default.
        QTest::newRow("commento non è una chiave")
            << u"Ditta"_s << u"; Impostazioni della ditta"_s << u"<pred>"_s;
    }
    void lettura()
    {
        QFETCH(QString, sezione);
        QFETCH(QString, chiave);
        QFETCH(QString, atteso);
        const TFileIni ini(Copia(u"ansi-crlf.ini"_s));
        const QString letto = ini.LeggiStringa(sezione, chiave, u"<pred>"_s);
        QCOMPARE(letto, atteso);
        // QString equality treats null and empty as the same, so nullness is compared on its own.
        QCOMPARE(letto.isNull(), atteso.isNull());
    }

    void fileMancante()
    {
        // The folder is missing as well as the file, and reading still just yields the defaults.
        const TFileIni ini(m_dir.filePath(u"manca/manca.ini"_s));
        QCOMPARE(ini.LeggiStringa(u"A"_s, u"B"_s, u"pred"_s), u"pred"_s);
        QCOMPARE(ini.LeggiIntero(u"A"_s, u"B"_s, 42), 42);
    }

    void interi_data()
    {
        QTest::addColumn<QByteArray>("valore");
        QTest::addColumn<int>("atteso");
        QTest::newRow("decimale") << QByteArray("123456") << 123456;
        QTest::newRow("negativo") << QByteArray("-12") << -12;
        // Leading digits count and the rest is dropped, so "12abc" reads as 12.
        QTest::newRow("cifre iniziali") << QByteArray("12abc") << 12;
        // A key that is present but has no digits gives 0, not the default of 7 passed by the
        // test.
        QTest::newRow("non numerico") << QByteArray("abc") << 0;
        QTest::newRow("vuoto") << QByteArray("") << 0;
        // A number that doesn't fit an int gives the caller's default, 7, with no wrapping or
        // clamping.
        QTest::newRow("troppo grande") << QByteArray("99999999999999999999") << 7;
    }
    void interi()
    {
        QFETCH(QByteArray, valore);
        QFETCH(int, atteso);
        const QString p = m_dir.filePath(u"interi.ini"_s);
        Scrivi(p, "[Attesta]\nHandle=" + valore + "\n");
        QCOMPARE(TFileIni(p).LeggiIntero(u"attesta"_s, u"handle"_s, 7), atteso);
    }

    // Writing keeps every other line byte for byte, the ANSI encoding and the
    // line ends, and reads back what it wrote.
    void scritturaConservaIlResto()
    {
        const QString p = Copia(u"ansi-crlf.ini"_s);
        const QByteArray prima = Leggi(p);
        TFileIni ini(p);
        // The key is found whatever its case, accented letter included, and its line takes the
        // spelling of this call: Città becomes CITTÀ, byte C0 in the ANSI file.
        QVERIFY(ini.ScriviStringa(u"ditta"_s, u"CITTÀ"_s, u"Cesena è bella"_s));
        // A new key in an existing section goes after that section's last key, not at the end of
        // the file.
        QVERIFY(ini.ScriviStringa(u"Ditta"_s, u"Nuova"_s, u"sì"_s));
        QVERIFY(ini.ScriviStringa(u"Terza"_s, u"X"_s, u"1"_s));
        // The expected bytes are the old ones with just these edits. The added lines use CRLF like
        // the rest, and the new section is set off by a blank line.
        QCOMPARE(Leggi(p), QByteArray(prima)
                               .replace("Citt\xe0=Forl\xec", "CITT\xc0=Cesena \xe8 bella\r\nNuova=s\xec")
                               .append("\r\n[Terza]\r\nX=1\r\n"));
        QCOMPARE(ini.LeggiStringa(u"DITTA"_s, u"città"_s, {}), u"Cesena è bella"_s);
        // One match means the write left no backup or temporary file visible beside the original.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(u"ansi-crlf"_s).size(), 1);
    }

    void scritturaCreaFileESezione()
    {
        const QString p = m_dir.filePath(u"nuovo.ini"_s);
        QFile::remove(p);
        TFileIni ini(p);
        QVERIFY(ini.ScriviStringa(u"Attesta"_s, u"Istanza"_s, u"ABC"_s));
        QVERIFY(ini.ScriviStringa(u"Attesta"_s, u"Handle"_s, u"0"_s));
        // Replaces the Handle line written just above, so the file holds a single line,
        // "handle=12", in the newer spelling.
        QVERIFY(ini.ScriviStringa(u"Attesta"_s, u"handle"_s, u"12"_s));
        // A line break inside a value would start a new line in the file and could be read as
        // another key; CRLF is stored as one space.
        QVERIFY(ini.ScriviStringa(u"Altro"_s, u"Città"_s, u"a capo\r\nnon spezza"_s));
        // A file made from nothing gets LF line ends and UTF-8, hence the two bytes C3 A0 for the
        // accented letter.
        QCOMPARE(
            Leggi(p),
            QByteArray("[Attesta]\nIstanza=ABC\nhandle=12\n\n[Altro]\nCitt\xc3\xa0=a capo non spezza\n"));
        QCOMPARE(ini.LeggiIntero(u"ATTESTA"_s, u"HANDLE"_s, 0), 12);
    }

    void fileNonScrivibile_data()
    {
        QTest::addColumn<QString>("percorso");
        // The parent of this path is a regular file, so neither the folder nor the file can be
        // created, whatever the user's rights.
        QTest::newRow("sotto un file") << u"file-normale/x.ini"_s;
        QTest::newRow("è una cartella") << u"cartella.ini"_s;
    }
    void fileNonScrivibile()
    {
        QFETCH(QString, percorso);
        Scrivi(m_dir.filePath(u"file-normale"_s), "dati");
        QVERIFY(QDir(m_dir.path()).mkpath(u"cartella.ini"_s));
        TFileIni ini(m_dir.filePath(percorso));
        // The same failure has two forms: ScriviStringa returns false, while ScriviStringaOErrore
        // throws an EErrore.
        QVERIFY(!ini.ScriviStringa(u"A"_s, u"B"_s, u"C"_s));
        QCOMPARE(ini.LeggiStringa(u"A"_s, u"B"_s, u"pred"_s), u"pred"_s);
        try {
            ini.ScriviStringaOErrore(u"A"_s, u"B"_s, u"C"_s);
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QVERIFY(e.Messaggio().startsWith(u"Unable to write to "_s));
        }
        // The failed writes must not have replaced the regular file standing in the way with a
        // folder.
        QCOMPARE(Leggi(m_dir.filePath(u"file-normale"_s)), QByteArray("dati"));
    }

    // The encoding is told by the whole file, its last bytes too, and a
    // write keeps it: a value written never turns the others into mojibake.
    void codifica_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("citta");
        QTest::addColumn<QByteArray>("dopo"); // after writing Nome = "Niccolò Pèrsico"
        // EC would open a three-byte UTF-8 sequence, but the file ends there, so the whole file is
        // taken as ANSI.
        QTest::newRow("ANSI, accento in fondo senza a capo")
            << QByteArray("[Ditta]\r\nNome=Rossi\r\nCitta=Forl\xEC")
            << u"Forlì"_s << QByteArray("[Ditta]\r\nNome=Niccol\xF2 P\xE8rsico\r\nCitta=Forl\xEC");
        // C3 alone could pass for a UTF-8 character cut by the end of the data. At the end of the
        // file it is incomplete, so it reads as the ANSI letter Ã.
        QTest::newRow("ANSI, inizio di sequenza a due byte in fondo")
            << QByteArray("[Ditta]\nNome=Rossi\nCitta=SAN GIORGIO \xC3")
            << u"SAN GIORGIO Ã"_s << QByteArray("[Ditta]\nNome=Niccol\xF2 P\xE8rsico\nCitta=SAN GIORGIO \xC3");
        // E2 82 are the first two of the three bytes of a UTF-8 euro sign. Without the third they
        // are two ANSI characters, and must come back unchanged after the write.
        QTest::newRow("ANSI, sequenza a tre byte tronca in fondo")
            << QByteArray("[Ditta]\nNome=Rossi\nCitta=Forl\xE2\x82")
            << u"Forlâ‚"_s << QByteArray("[Ditta]\nNome=Niccol\xF2 P\xE8rsico\nCitta=Forl\xE2\x82");
        QTest::newRow("ANSI con a capo finale")
            << QByteArray("[Ditta]\r\nNome=Rossi\r\nCitta=Forl\xEC\r\n")
            << u"Forlì"_s << QByteArray("[Ditta]\r\nNome=Niccol\xF2 P\xE8rsico\r\nCitta=Forl\xEC\r\n");
        QTest::newRow("UTF-8, accento in fondo senza a capo")
            << QByteArray("[Ditta]\nNome=Rossi\nCitta=Forl\xC3\xAC")
            << u"Forlì"_s << QByteArray("[Ditta]\nNome=Niccol\xC3\xB2 P\xC3\xA8rsico\nCitta=Forl\xC3\xAC");
        QTest::newRow("UTF-8 con a capo finale")
            << QByteArray("[Ditta]\nNome=Rossi\nCitta=Forl\xC3\xAC\n")
            << u"Forlì"_s << QByteArray("[Ditta]\nNome=Niccol\xC3\xB2 P\xC3\xA8rsico\nCitta=Forl\xC3\xAC\n");
        // Pure ASCII reads the same in both encodings, so the first accented value written
        // decides, and UTF-8 is chosen.
        QTest::newRow("solo ASCII: si scrive UTF-8")
            << QByteArray("[Ditta]\nNome=Rossi\nCitta=Forli")
            << u"Forli"_s << QByteArray("[Ditta]\nNome=Niccol\xC3\xB2 P\xC3\xA8rsico\nCitta=Forli");
    }
    void codifica()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, citta);
        QFETCH(QByteArray, dopo);
        const QString p = m_dir.filePath(u"codifica.ini"_s);
        Scrivi(p, contenuto);
        TFileIni ini(p);
        QCOMPARE(ini.LeggiStringa(u"Ditta"_s, u"Citta"_s, {}), citta);
        QVERIFY(ini.ScriviStringa(u"Ditta"_s, u"Nome"_s, u"Niccolò Pèrsico"_s));
        QCOMPARE(Leggi(p), dopo);
        // Read again after the write: if the new accents had gone in with another encoding, this
        // untouched value could now decode differently.
        QCOMPARE(ini.LeggiStringa(u"Ditta"_s, u"Citta"_s, {}), citta);
        QCOMPARE(ini.LeggiStringa(u"Ditta"_s, u"Nome"_s, {}), u"Niccolò Pèrsico"_s);
    }

    void fileRovinato()
    {
        // Binary garbage and a huge line read as defaults and survive a write.
        const QString p = m_dir.filePath(u"rovinato.ini"_s);
        QByteArray spazzatura(64 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same garbage on each run. fillRange counts 32-bit words, hence
        // the size divided by 4.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(spazzatura.data()), spazzatura.size() / 4);
        // With no bracket or equals sign left, the garbage can't form a section or key of its own,
        // and "Handle=5" occurs only once in the file.
        spazzatura.replace("[", "(").replace("=", "-");
        const QByteArray contenuto =
            spazzatura + '\n' + QByteArray(4 * 1024 * 1024, 'x') + "\n[Attesta]\nHandle=5\n";
        Scrivi(p, contenuto);
        TFileIni ini(p);
        QCOMPARE(ini.LeggiStringa(u"Attesta"_s, u"Istanza"_s, u"pred"_s), u"pred"_s);
        QCOMPARE(ini.LeggiIntero(u"Attesta"_s, u"Handle"_s, 0), 5);
        QVERIFY(ini.ScriviStringa(u"Attesta"_s, u"Handle"_s, u"6"_s));
        // Only the one digit changes; the garbage and the 4 MiB line come back byte for byte.
        QCOMPARE(Leggi(p), QByteArray(contenuto).replace("Handle=5", "Handle=6"));
    }

    void fileEnorme()
    {
        // Past the size limit the file is not a profile: defaults, and no write.
        const QString p = m_dir.filePath(u"enorme.ini"_s);
        Scrivi(p, "[A]\nB=1\n" + QByteArray(17 * 1024 * 1024, '\n'));
        TFileIni ini(p);
        // B=1 stands at the very top, yet the default 9 comes back: an oversized file is refused
        // whole, not read up to the limit.
        QCOMPARE(ini.LeggiIntero(u"A"_s, u"B"_s, 9), 9);
        QVERIFY(!ini.ScriviStringa(u"A"_s, u"B"_s, u"2"_s));
        // The 8 bytes are "[A]\nB=1\n". An unchanged size shows the refused write did not truncate
        // the file.
        QCOMPARE(QFileInfo(p).size(), 8 + 17 * 1024 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestFileIni)
#include "tst_TFileIni.moc"
