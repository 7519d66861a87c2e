/*
 * Builds a throwaway signing identity for tests: a self-signed CA, a certificate issued by it, the
 * PKCS#12 bundle and two PIN files. CreaChiaveProva chains the openssl runs and the small files
 * they need, each step using what earlier ones left in the folder, and the first failure stops the
 * rest. The result holds paths, not contents, so the folder must outlive its use.
 */
#pragma once
// A test CA and a signer's PKCS#12 file (password "segreta"), made with the
// openssl command in `cartella`.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// All four paths are empty when the creation failed, so a caller can test any one of them.
struct TChiaveProvaCli
{
    // Pin and PinErrato are paths of text files, one with the right password and one with a wrong
    // one.
    QString Ca, P12, Pin, PinErrato;
};

// File names in the arguments are relative to `cartella`. A missing openssl, a timeout, a crash
// and a nonzero exit all give false.
inline bool Openssl(const QString& cartella, const QStringList& argomenti)
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.start(QStringLiteral("openssl"), argomenti);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A short write counts as a failure too.
inline bool ScriviFileProva(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dati) == dati.size();
}

inline TChiaveProvaCli CreaChiaveProva(const QString& cartella)
{
    const QDir d(cartella);
    const auto s = [](const char* t) { return QString::fromLatin1(t); };
    // The order matters: the CA must exist before it signs the request, and `ext` must be written
    // before -extfile reads it. -nodes leaves the keys unencrypted, so no step stops to ask for a
    // password.
    bool ok =
        Openssl(cartella, {s("req"), s("-x509"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-keyout"),
                           s("ca.key"), s("-out"), s("ca.pem"), s("-days"), s("30"), s("-subj"),
                           s("/CN=CA Prova Attesta"), s("-addext"), s("basicConstraints=critical,CA:TRUE"),
                           s("-addext"), s("keyUsage=critical,keyCertSign,cRLSign")}) &&
        Openssl(cartella, {s("req"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-keyout"), s("firma.key"),
                           s("-out"), s("firma.csr"), s("-subj"), s("/CN=Mario Rossi")}) &&
        ScriviFileProva(d.filePath(s("ext")), "keyUsage=critical,nonRepudiation\n") &&
        Openssl(cartella, {s("x509"), s("-req"), s("-in"), s("firma.csr"), s("-CA"), s("ca.pem"), s("-CAkey"),
                           s("ca.key"), s("-CAcreateserial"), s("-out"), s("firma.pem"), s("-days"), s("10"),
                           s("-extfile"), s("ext")}) &&
        Openssl(cartella,
                {s("pkcs12"), s("-export"), s("-inkey"), s("firma.key"), s("-in"), s("firma.pem"),
                 s("-certfile"), s("ca.pem"), s("-passout"), s("pass:segreta"), s("-out"), s("firma.p12")}) &&
        ScriviFileProva(d.filePath(s("pin.txt")), "segreta\n") &&
        ScriviFileProva(d.filePath(s("pin-errato.txt")), "sbagliata\n");
    if (!ok)
        return {};
    return {d.filePath(s("ca.pem")), d.filePath(s("firma.p12")), d.filePath(s("pin.txt")),
            d.filePath(s("pin-errato.txt"))};
}
