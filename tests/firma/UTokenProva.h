/*
 * Sets up a software token by running command-line tools, one object after the other.
 * CreaTokenProva writes the configuration, points the process environment at it, initialises the
 * token and then loads keys and certificates. The variable stays set afterwards, so the token made
 * last is the one that a module loaded later finds. A failed write or tool ends the test program
 * with qFatal.
 */
#pragma once
// A SoftHSM2 token for the tests, in a folder and configuration of its own
// (SOFTHSM2_CONF is set for this process), PIN 123456: keys imported with
// softhsm2-util, certificates written with OpenSC's pkcs11-tool.
#include "UPkiProva.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// Tries two install paths in order; an empty result means that neither exists, and the caller has
// to check for it.
inline QString ModuloSoftHsm()
{
    for (const char* p :
         {"/usr/lib/softhsm/libsofthsm2.so", "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
        if (QFile::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return {};
}

// The pointers are borrowed. `Id` is given to both key and certificate, and this shared value is
// what pairs them on the token.
struct TOggettoToken
{
    X509* Cert = nullptr;
    EVP_PKEY* Chiave = nullptr; // none: the certificate alone
    const char* Id = "01";
};

inline void ScriviProva(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dati) != dati.size())
        qFatal("cannot write %s", qPrintable(percorso));
}

inline void EseguiStrumento(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    // Covers a tool that does not start, runs over 60 seconds, crashes or returns an error code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s: %s", qPrintable(programma), p.readAllStandardError().constData());
}

// No objects: a configuration without any token.
inline QString CreaTokenProva(const QString& cartellaBase, const QString& nome,
                              const QList<TOggettoToken>& oggetti)
{
    const QString cartella = QDir(cartellaBase).filePath(QStringLiteral("token-") + nome);
    QDir().mkpath(cartella + QStringLiteral("/oggetti"));
    const QString conf = cartella + QStringLiteral("/softhsm2.conf");
    ScriviProva(conf, "directories.tokendir = " + QFile::encodeName(cartella) +
                          "/oggetti\nobjectstore.backend = file\nlog.level = ERROR\n");
    // Set before the first tool runs, because child processes inherit the environment; a module
    // loaded into this process reads it too.
    qputenv("SOFTHSM2_CONF", QFile::encodeName(conf));
    if (oggetti.isEmpty())
        return conf;
    const QString pin = QStringLiteral("123456");
    EseguiStrumento(QStringLiteral("softhsm2-util"),
                    {QStringLiteral("--init-token"), QStringLiteral("--free"), QStringLiteral("--label"),
                     nome, QStringLiteral("--pin"), pin, QStringLiteral("--so-pin"),
                     QStringLiteral("654321")});
    for (const TOggettoToken& o : oggetti) {
        const QString id = QString::fromLatin1(o.Id);
        if (o.Chiave) {
            const QString chiave = cartella + QStringLiteral("/chiave") + id + QStringLiteral(".pem");
            ScriviProva(chiave, PemChiave(o.Chiave));
            EseguiStrumento(QStringLiteral("softhsm2-util"),
                            {QStringLiteral("--import"), chiave, QStringLiteral("--token"), nome,
                             QStringLiteral("--label"), QStringLiteral("firma") + id, QStringLiteral("--id"),
                             id, QStringLiteral("--pin"), pin});
            // The key was written unencrypted for the import only.
            QFile::remove(chiave);
        }
        const QString cert = cartella + QStringLiteral("/cert") + id + QStringLiteral(".pem");
        ScriviProva(cert, Pem(o.Cert));
        EseguiStrumento(QStringLiteral("pkcs11-tool"),
                        {QStringLiteral("--module"), ModuloSoftHsm(), QStringLiteral("--token-label"), nome,
                         QStringLiteral("--login"), QStringLiteral("--pin"), pin,
                         QStringLiteral("--write-object"), cert, QStringLiteral("--type"),
                         QStringLiteral("cert"), QStringLiteral("--id"), id, QStringLiteral("--label"),
                         QStringLiteral("cert") + id});
    }
    return conf;
}

// SHA-256 over the DER form, as 64 lower-case hex digits.
inline QString ImprontaProva(X509* x)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(x, EVP_sha256(), md, &n);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(n)).toHex());
}
