#pragma once
// Attached CAdES-BES signatures (DER CMS SignedData, SHA-256, signed
// content-type, message-digest, signing-time and ESS signing-certificate-v2,
// signer certificate and chain included), with the key of a PKCS#12 file or
// of a smart card / USB token reached through its PKCS#11 module.
//
// A TFirmatario holds the key open (for a token: logged in) for as long as it
// lives, so that an export signs all its files with one PIN entry. The secret
// itself is not kept. Every failure raises EErrore with an Italian message.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

class TSegreto;

struct TInfoCertificato
{
    QString Titolare;  // common name of the subject (or the whole subject)
    QString Emittente; // common name of the issuer
    QDateTime ValidoDal, ValidoAl;
    QString Impronta; // SHA-256 of the DER certificate, lowercase hex
    bool NonRipudio = false;
    bool FirmaDigitale = false;
};

class TFirmatario
{
public:
    ~TFirmatario();
    TFirmatario(const TFirmatario&) = delete;
    TFirmatario& operator=(const TFirmatario&) = delete;

    // The certificate and key of a PKCS#12 (.p12, .pfx) file.
    static std::unique_ptr<TFirmatario> DaPkcs12(const QString& file, const TSegreto& password);
    // The signing certificate of the first token present in `modulo`'s slots:
    // the one whose SHA-256 is `improntaPreferita` when it is there, else the
    // valid one with non-repudiation, else the valid one for digital signature.
    static std::unique_ptr<TFirmatario> DaPkcs11(const QString& modulo, const TSegreto& pin,
                                                 const QString& improntaPreferita = {});

    const TInfoCertificato& Certificato() const;

    // The DER CMS SignedData enveloping `contenuto`.
    QByteArray Firma(const QByteArray& contenuto) const;
    // Signs the file `da` into `a` (written whole or not at all).
    void FirmaFile(const QString& da, const QString& a) const;

    struct TPrivato;

private:
    explicit TFirmatario(std::unique_ptr<TPrivato> d);
    std::unique_ptr<TPrivato> d;
};
