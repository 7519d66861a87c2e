// attesta-cli firma, run as a separate process.
#include "UChiaveProva.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TEsito
{
    // -1 marks a process that crashed or was killed, apart from the exit codes 0, 1 and 2 expected
    // below.
    int codice = -1;
    QString err;
};

TEsito Esegui(const QStringList& argomenti)
{
    QProcess p;
    p.start(QStringLiteral(ATTESTA_CLI), argomenti);
    p.waitForFinished(120000);
    // exitCode() means nothing after a crash, so exitStatus() is asked first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestFirmaCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The key and the input file are made once in initTestCase() and only read by the tests, so
    // the rows don't depend on their order.
    TChiaveProvaCli m_chiave;
    QString m_file;

private slots:
    void initTestCase();
    void firma_data();
    void firma();
    void rifiutata_data();
    void rifiutata();
};

void TestFirmaCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_chiave = CreaChiaveProva(m_dir.path());
    QVERIFY(!m_chiave.P12.isEmpty());
    m_file = m_dir.filePath(u"Relazione con spazi.pdf"_s);
    // The explicit length keeps the NUL byte, where a C string would end. NUL, 0xFF and the
    // line-break bytes would reveal any text conversion on the way through the signature.
    QVERIFY(ScriviFileProva(m_file, QByteArray("%PDF-1.4\n\x00\xff\r\n", 12) + QByteArray(5000, 'z')));
}

void TestFirmaCli::firma_data()
{
    QTest::addColumn<QString>("uscita"); // empty: the default name
    QTest::newRow("nome predefinito") << QString();
    QTest::newRow("-o") << u"altro nome.p7m"_s;
}

void TestFirmaCli::firma()
{
    QFETCH(QString, uscita);
    QStringList argomenti{u"firma"_s, m_file, u"--firma-p12"_s, m_chiave.P12, u"--pin-file"_s, m_chiave.Pin};
    // The default name adds the suffix to the whole file name, giving "Relazione con
    // spazi.pdf.p7m" beside the input.
    const QString atteso = uscita.isEmpty() ? m_file + u".p7m"_s : m_dir.filePath(uscita);
    if (!uscita.isEmpty())
        argomenti << u"-o"_s << atteso;
    const TEsito e = Esegui(argomenti);
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    const QString estratto = atteso + u".estratto"_s;
    // Verifies the signature against the test CA and extracts the content; the name derives from
    // atteso, so the two rows don't share an extracted file.
    QVERIFY(Openssl(m_dir.path(), {u"cms"_s, u"-verify"_s, u"-inform"_s, u"DER"_s, u"-in"_s, atteso,
                                   u"-CAfile"_s, m_chiave.Ca, u"-out"_s, estratto}));
    QFile a(m_file), b(estratto);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The signed content must equal the input byte for byte.
    QCOMPARE(b.readAll(), a.readAll());
}

void TestFirmaCli::rifiutata_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<int>("codice");
    QTest::addColumn<QString>("messaggio");
    // Placeholders: P12, PIN, PINERRATO.
    QTest::newRow("password errata") << QStringList{u"--firma-p12"_s, u"P12"_s, u"--pin-file"_s,
                                                    u"PINERRATO"_s}
                                     << 1 << u"non è corretta"_s;
    QTest::newRow("senza --pin-file") << QStringList{u"--firma-p12"_s, u"P12"_s} << 2 << u"--pin-file"_s;
    // The password is refused as an argument, and the message may name the option but not its
    // value; rifiutata() checks that "segreta" doesn't appear.
    QTest::newRow("PIN sulla riga di comando")
        << QStringList{u"--firma-p12"_s, u"P12"_s, u"--pin"_s, u"segreta"_s} << 2
        << u"Argomento non previsto: --pin"_s;
    // The clash of two keys is reported as a usage error, code 2, although /x.so would also fail
    // to load.
    QTest::newRow("due chiavi") << QStringList{u"--firma-p12"_s, u"P12"_s,        u"--firma-pkcs11"_s,
                                               u"/x.so"_s,       u"--pin-file"_s, u"PIN"_s}
                                << 2 << u"una sola chiave"_s;
    QTest::newRow("nessuna chiave") << QStringList{u"--pin-file"_s, u"PIN"_s} << 2 << u"Indicare la chiave"_s;
    // The arguments are well formed here, so the failure comes from using the module and gives 1
    // rather than 2.
    QTest::newRow("modulo mancante") << QStringList{u"--firma-pkcs11"_s, u"/nessuno/modulo.so"_s,
                                                    u"--pin-file"_s, u"PIN"_s}
                                     << 1 << u"non esiste"_s;
}

void TestFirmaCli::rifiutata()
{
    QFETCH(QStringList, opzioni);
    QFETCH(int, codice);
    QFETCH(QString, messaggio);
    QStringList argomenti{u"firma"_s, m_file, u"-o"_s, m_dir.filePath(u"rifiutato.p7m"_s)};
    // Each option is a copy, so replacing a placeholder with a real path leaves the test data
    // alone. Other words pass unchanged.
    for (QString o : opzioni) {
        if (o == u"P12"_s)
            o = m_chiave.P12;
        else if (o == u"PIN"_s)
            o = m_chiave.Pin;
        else if (o == u"PINERRATO"_s)
            o = m_chiave.PinErrato;
        argomenti << o;
    }
    const TEsito e = Esegui(argomenti);
    QCOMPARE(e.codice, codice);
    QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
    QVERIFY(!e.err.contains(u"segreta"_s));
    // A refused signature must leave no output, not even an empty file.
    QVERIFY(!QFile::exists(m_dir.filePath(u"rifiutato.p7m"_s)));
}

// Needs no window system: the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestFirmaCli)
#include "tst_firma_cli.moc"
