// Signatures made by TFirmatario with PKCS#12 files and a SoftHSM2 token,
// each checked by the openssl command against the test CA.
#include "UTokenProva.h"
#include "firma/TFirmatario.h"
#include "firma/TSegreto.h"
#include "platform/EErrore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void Scrivi(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(dati), dati.size());
}

// A file that cannot be opened reads as empty, so in a comparison it shows up as different
// content.
QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TProcesso
{
    int codice = -1;
    QByteArray out, err;
};

// Gives back output and exit code instead of failing, so the caller can show what the program
// wrote. A crash gives -1, since its exit code means nothing.
TProcesso Esegui(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

TSegreto Segreto(const char* testo)
{
    QByteArray b(testo);
    return TSegreto::DaByte(b);
}

} // namespace

// The keys and certificates are shared by all tests: the keys are generated with the test object,
// the certificates filled once in initTestCase and only read afterwards. Each test writes its own
// PKCS#12 file or token from them.
class TestFirma : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Only kEc is an elliptic curve key; the others are RSA. Each certificate below goes with the
    // key of the same name.
    TChiaveProva kRadice, kIntermedia, kNr, kDs, kScaduto, kFuturo, kCifra, kEc{true};
    TCertProva radice, intermedia, nr, ds, scaduto, futuro, cifra, ec;
    QString m_radice, m_documento;

    QString File(const QString& nome) const { return m_dir.filePath(nome); }
    QString P12(const QString& nome, EVP_PKEY* k, X509* c, std::initializer_list<X509*> catena);
    QString Token(const QString& nome, const QList<TOggettoToken>& oggetti);
    void Verifica(const QString& p7m, X509* firmatario);

private slots:
    void initTestCase();
    void pkcs12_data();
    void pkcs12();
    void pkcs12Rifiutato_data();
    void pkcs12Rifiutato();
    void token();
    void tokenCertificatoPreferito();
    void tokenRifiutato_data();
    void tokenRifiutato();
    void segretoDaFile_data();
    void segretoDaFile();
};

// The password is always "segreta". The file is named after the case, so the cases do not
// overwrite each other.
QString TestFirma::P12(const QString& nome, EVP_PKEY* k, X509* c, std::initializer_list<X509*> catena)
{
    const QString percorso = File(nome + u".p12"_s);
    Scrivi(percorso, Pkcs12("segreta", k, c, catena));
    return percorso;
}

// Changes the token configuration of the whole process, so a test calls it before it loads the
// module.
QString TestFirma::Token(const QString& nome, const QList<TOggettoToken>& oggetti)
{
    return CreaTokenProva(m_dir.path(), nome, oggetti);
}

// Valid against the test root alone (so the chain travels in the signature),
// content equal to the signed file, the CAdES attributes and SHA-256 present,
// signed by the expected certificate.
void TestFirma::Verifica(const QString& p7m, X509* firmatario)
{
    const QString estratto = p7m + u".contenuto"_s, firmante = p7m + u".firmante"_s;
    // Only the root is given as trusted. The chain can be completed only if the intermediate
    // certificate is inside the signature.
    TProcesso p = Esegui(u"openssl"_s, {u"cms"_s, u"-verify"_s, u"-inform"_s, u"DER"_s, u"-in"_s, p7m,
                                        u"-CAfile"_s, m_radice, u"-out"_s, estratto, u"-signer"_s, firmante});
    QVERIFY2(p.codice == 0, p.err.constData());
    QCOMPARE(Leggi(estratto), Leggi(m_documento));
    // The signer written by openssl must be this very certificate, not merely one with the same
    // name.
    QCOMPARE(Leggi(firmante), Pem(firmatario));

    // A second run prints the structure, since a successful verification does not show which
    // signed attributes are there.
    p = Esegui(u"openssl"_s, {u"cms"_s, u"-cmsout"_s, u"-print"_s, u"-inform"_s, u"DER"_s, u"-in"_s, p7m});
    QCOMPARE(p.codice, 0);
    const QByteArray stampa = p.out;
    QVERIFY(stampa.contains("contentType: pkcs7-signedData"));
    // Ties the signature to the signer's certificate; CAdES requires it, plain CMS does not.
    QVERIFY(stampa.contains("id-smime-aa-signingCertificateV2"));
    QVERIFY(stampa.contains("signingTime"));
    QVERIFY(stampa.contains("messageDigest"));
    QVERIFY(stampa.contains("object: contentType"));
    QVERIFY(stampa.contains("algorithm: sha256 (2.16.840.1.101.3.4.2.1)"));
    // OpenSSL adds this attribute by default, so its absence has to be asked for when signing.
    QVERIFY(!stampa.contains("SMIMECapabilities"));
}

void TestFirma::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!ModuloSoftHsm().isEmpty(), "SoftHSM2 is missing: run tools/installa-dipendenze.sh");
    const char* firma = "critical,nonRepudiation";
    // The order matters: the root signs itself, the intermediate is signed by the root and the
    // rest by the intermediate, and each issuer must be complete before it is used.
    CreaCertificato(radice, "CA Prova Attesta", kRadice, nullptr, nullptr, -1, 3650,
                    "critical,keyCertSign,cRLSign", true);
    CreaCertificato(intermedia, "CA Intermedia Prova", kIntermedia, radice.x, kRadice.k, -1, 3000,
                    "critical,keyCertSign,cRLSign", true);
    CreaCertificato(nr, "Mario Rossi", kNr, intermedia.x, kIntermedia.k, -1, 365, firma, false);
    CreaCertificato(ds, "Mario Rossi (autenticazione)", kDs, intermedia.x, kIntermedia.k, -1, 365,
                    "critical,digitalSignature", false);
    // Expired ten days ago; the next one starts in ten days. Both have the key usage of a good
    // certificate, so only the dates can be the reason for a refusal.
    CreaCertificato(scaduto, "Luigi Scaduto", kScaduto, intermedia.x, kIntermedia.k, -400, -10, firma, false);
    CreaCertificato(futuro, "Anna Futura", kFuturo, intermedia.x, kIntermedia.k, 10, 400, firma, false);
    // Valid today, so here only the key usage can be the reason.
    CreaCertificato(cifra, "Solo Cifratura", kCifra, intermedia.x, kIntermedia.k, -1, 365,
                    "critical,keyEncipherment", false);
    CreaCertificato(ec, "Elena Curva", kEc, intermedia.x, kIntermedia.k, -1, 365, "critical,digitalSignature",
                    false);
    m_radice = File(u"radice.pem"_s);
    Scrivi(m_radice, Pem(radice.x));
    // Bytes that a text-mode signature would change.
    m_documento = File(u"Dichiarazione di conformita.pdf"_s);
    QByteArray contenuto("%PDF-1.4\r\nriga\nriga\r\n\x00\x01\xff fine");
    // Takes the file past 64 KiB (65536 bytes), so more than a short text is signed.
    contenuto += QByteArray(70000, 'x');
    Scrivi(m_documento, contenuto);
}

void TestFirma::pkcs12_data()
{
    QTest::addColumn<bool>("curvaEllittica");
    QTest::newRow("RSA, non ripudio") << false;
    QTest::newRow("ECDSA P-256, firma digitale") << true;
}

void TestFirma::pkcs12()
{
    QFETCH(bool, curvaEllittica);
    TCertProva& cert = curvaEllittica ? ec : nr;
    TChiaveProva& chiave = curvaEllittica ? kEc : kNr;
    // The intermediate is packed with the key because Verifica, which knows only the root, needs
    // it in the signature.
    const QString p12 =
        P12(QString::fromUtf8(QTest::currentDataTag()), chiave.k, cert.x, {intermedia.x, radice.x});
    const auto firmatario = TFirmatario::DaPkcs12(p12, Segreto("segreta"));
    QCOMPARE(firmatario->Certificato().Titolare, curvaEllittica ? u"Elena Curva"_s : u"Mario Rossi"_s);
    // The issuer is the CA that signed the certificate, not the root of the chain.
    QCOMPARE(firmatario->Certificato().Emittente, u"CA Intermedia Prova"_s);
    // One output for each row, so a signature left by the first cannot pass for the second.
    const QString p7m = File(u"p12-%1.pdf.p7m"_s.arg(curvaEllittica));
    firmatario->FirmaFile(m_documento, p7m);
    Verifica(p7m, cert.x);
}

void TestFirma::pkcs12Rifiutato_data()
{
    // `messaggio` is only a part of the expected text, because some messages go on with a date.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("password errata") << u"password"_s << u"La password del certificato"_s;
    QTest::newRow("scaduto") << u"scaduto"_s << u"Il certificato di firma di Luigi Scaduto è scaduto il"_s;
    QTest::newRow("non ancora valido") << u"futuro"_s << u"Anna Futura non è ancora valido: lo sarà dal"_s;
    QTest::newRow("solo cifratura") << u"cifra"_s << u"non è destinato alla firma"_s;
    QTest::newRow("chiave di un altro")
        << u"altrui"_s << u"non contiene un certificato con la sua chiave privata"_s;
    QTest::newRow("non PKCS#12") << u"testo"_s << u"non è un certificato PKCS#12"_s;
    QTest::newRow("file mancante") << u"mancante"_s << u"Impossibile leggere il file del certificato"_s;
}

void TestFirma::pkcs12Rifiutato()
{
    QFETCH(QString, caso);
    QFETCH(QString, messaggio);
    QString p12;
    const char* password = "segreta";
    // The file itself is good here: only the password is wrong.
    if (caso == u"password"_s) {
        p12 = P12(caso, kNr.k, nr.x, {});
        password = "sbagliata";
    } else if (caso == u"scaduto"_s) {
        p12 = P12(caso, kScaduto.k, scaduto.x, {});
    } else if (caso == u"futuro"_s) {
        p12 = P12(caso, kFuturo.k, futuro.x, {});
    } else if (caso == u"cifra"_s) {
        p12 = P12(caso, kCifra.k, cifra.x, {});
    } else if (caso == u"altrui"_s) {
        // PKCS12_create refuses a mismatched pair: the key alone, with the
        // certificate as a CA entry.
        p12 = P12(caso, kDs.k, nullptr, {nr.x});
    } else if (caso == u"testo"_s) {
        p12 = File(u"testo.p12"_s);
        Scrivi(p12, "non sono un certificato\n");
    } else {
        // Never written, so reading it must fail.
        p12 = File(u"mancante.p12"_s);
    }
    const QString p7m = File(u"rifiutato.p7m"_s);
    // One block covers loading and signing: the refusal may come from either, as long as it is an
    // EErrore with the expected text.
    try {
        TFirmatario::DaPkcs12(p12, Segreto(password))->FirmaFile(m_documento, p7m);
        QFAIL("signed with an unusable certificate");
    } catch (const EErrore& e) {
        QVERIFY2(e.Messaggio().contains(messaggio), qPrintable(e.Messaggio()));
    }
    // A refusal must leave no output behind. The rows share this path, so a file written by an
    // earlier row would show here too.
    QVERIFY(!QFile::exists(p7m));
}

void TestFirma::token()
{
    // The authentication certificate comes first on the token: the one with
    // non-repudiation is chosen all the same; the intermediate CA on the
    // token travels in the signature.
    Token(u"valido"_s, {{ds.x, kDs.k, "02"}, {nr.x, kNr.k, "01"}, {intermedia.x, nullptr, "10"}});
    // No certificate is named, so the choice is left to TFirmatario.
    const auto firmatario = TFirmatario::DaPkcs11(ModuloSoftHsm(), Segreto("123456"));
    QCOMPARE(firmatario->Certificato().Titolare, u"Mario Rossi"_s);
    QVERIFY(firmatario->Certificato().NonRipudio);
    // One login signs several files.
    for (int i = 0; i < 2; ++i) {
        const QString p7m = File(u"token%1.pdf.p7m"_s.arg(i));
        firmatario->FirmaFile(m_documento, p7m);
        Verifica(p7m, nr.x);
    }
}

void TestFirma::tokenCertificatoPreferito()
{
    // Here the certificate with non-repudiation comes first and is the default choice, so getting
    // the other one below can only be due to the fingerprint.
    Token(u"preferito"_s, {{nr.x, kNr.k, "01"}, {ds.x, kDs.k, "02"}, {intermedia.x, nullptr, "10"}});
    {
        // In a block of its own, so this signer is gone before the same token is opened again.
        const auto f = TFirmatario::DaPkcs11(ModuloSoftHsm(), Segreto("123456"));
        QCOMPARE(f->Certificato().Titolare, u"Mario Rossi"_s);
    }
    const QString impronta = ImprontaProva(ds.x);
    // The fingerprint wins over the preference for non-repudiation, which this certificate lacks.
    const auto f = TFirmatario::DaPkcs11(ModuloSoftHsm(), Segreto("123456"), impronta);
    QCOMPARE(f->Certificato().Titolare, u"Mario Rossi (autenticazione)"_s);
    // Certificato() gives the fingerprint in the form that DaPkcs11 accepts, lower-case hex, so it
    // can be kept and passed back.
    QCOMPARE(f->Certificato().Impronta, impronta);
    const QString p7m = File(u"preferito.pdf.p7m"_s);
    f->FirmaFile(m_documento, p7m);
    Verifica(p7m, ds.x);
}

void TestFirma::tokenRifiutato_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("PIN errato") << u"pin"_s << u"Il PIN non è corretto"_s;
    QTest::newRow("token assente") << u"assente"_s << u"Nessuna smart card o token di firma presente"_s;
    QTest::newRow("modulo mancante") << u"mancante"_s << u"non esiste"_s;
    QTest::newRow("non un modulo") << u"nonmodulo"_s << u"non si può caricare"_s;
    QTest::newRow("certificato scaduto") << u"scaduto"_s << u"Luigi Scaduto è scaduto il"_s;
    QTest::newRow("certificato senza chiave")
        << u"senzachiave"_s << u"non ha sul dispositivo una chiave privata"_s;
    QTest::newRow("solo cifratura") << u"cifra"_s << u"non c'è alcun certificato destinato alla firma"_s;
}

void TestFirma::tokenRifiutato()
{
    QFETCH(QString, caso);
    QFETCH(QString, messaggio);
    // The starting point is a good module and PIN; each case below spoils one thing only, so the
    // message can be traced to it.
    QString modulo = ModuloSoftHsm();
    const char* pin = "123456";
    if (caso == u"pin"_s) {
        Token(caso, {{nr.x, kNr.k, "01"}});
        // The token was made with 123456.
        pin = "000000";
    } else if (caso == u"assente"_s) {
        // The module loads, but its configuration holds no initialised token.
        Token(caso, {});
    } else if (caso == u"mancante"_s) {
        modulo = File(u"nessun-modulo.so"_s);
    } else if (caso == u"nonmodulo"_s) {
        // The file exists but is no library, which has to give a different message from a missing
        // one.
        modulo = File(u"finto-modulo.so"_s);
        Scrivi(modulo, "non sono una libreria\n");
    } else if (caso == u"scaduto"_s) {
        Token(caso, {{scaduto.x, kScaduto.k, "01"}});
    } else if (caso == u"senzachiave"_s) {
        // The certificate is a good one, but its key was never imported.
        Token(caso, {{nr.x, nullptr, "01"}});
    } else {
        Token(caso, {{cifra.x, kCifra.k, "01"}});
    }
    const QString p7m = File(u"rifiutato-token.p7m"_s);
    try {
        TFirmatario::DaPkcs11(modulo, Segreto(pin))->FirmaFile(m_documento, p7m);
        QFAIL("signed with an unusable token");
    } catch (const EErrore& e) {
        QVERIFY2(e.Messaggio().contains(messaggio), qPrintable(e.Messaggio()));
    }
    QVERIFY(!QFile::exists(p7m));
}

void TestFirma::segretoDaFile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QByteArray>("atteso"); // empty: refused
    QTest::newRow("riga sola") << QByteArray("12345678") << QByteArray("12345678");
    // The space inside is part of the secret; only the line break is dropped.
    QTest::newRow("a capo finale") << QByteArray("pass word\n") << QByteArray("pass word");
    // Only the first line counts, and its "\r" goes with the "\n".
    QTest::newRow("a capo Windows") << QByteArray("segreta\r\naltro\r\n") << QByteArray("segreta");
    // An empty first line is refused rather than taken as an empty secret.
    QTest::newRow("vuoto") << QByteArray("\n") << QByteArray();
    QTest::newRow("troppo grande") << QByteArray(5000, 'a') << QByteArray();
}

void TestFirma::segretoDaFile()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(QByteArray, atteso);
    const QString file = File(u"pin.txt"_s);
    Scrivi(file, contenuto);
    try {
        const TSegreto s = TSegreto::DaFile(file);
        // Getting this far with nothing expected is a failure: a refusal has to be an exception,
        // not an empty secret.
        QVERIFY(!atteso.isEmpty());
        QCOMPARE(QByteArray(s.Dati(), s.Lunghezza()), atteso);
        // The byte after the last one must be zero and is not counted in Lunghezza, so the data
        // can also be read as a C string.
        QCOMPARE(s.Dati()[s.Lunghezza()], '\0');
    } catch (const EErrore& e) {
        // An error is right only for the rows that expect a refusal; for the others its text is
        // shown.
        QVERIFY2(atteso.isEmpty(), qPrintable(e.Messaggio()));
    }
}

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestFirma)
#include "tst_firma.moc"
