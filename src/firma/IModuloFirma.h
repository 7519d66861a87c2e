#pragma once
// What the signature needs of OpenSSL and libp11, which live in the module
// "firma" (see platform/UModuli.h), loaded at the first signature: opening
// a key and signing with it. The module reports failures in its return
// values, in the user's words, never with an exception across the library
// boundary.
#include "firma/TFirmatario.h"

#include <QByteArray>
#include <QString>

// A key opened by the module (for a token: logged in) until it is deleted.
class IChiaveFirma
{
public:
    virtual ~IChiaveFirma() = default;
    virtual const TInfoCertificato& Certificato() const = 0;
    // The attached CAdES signature of `contenuto`; false, with `errore`,
    // when it fails.
    virtual bool Firma(const QByteArray& contenuto, QByteArray& firma, QString& errore) const = 0;
};

class IModuloFirma
{
public:
    // Null, with `errore`, when the key cannot be opened. The secrets are
    // NUL-terminated and not kept.
    virtual IChiaveFirma* DaPkcs12(const QString& file, const char* password, int lunghezza,
                                   QString& errore) = 0;
    virtual IChiaveFirma* DaPkcs11(const QString& modulo, const char* pin, int lunghezza,
                                   const QString& improntaPreferita, QString& errore) = 0;

protected:
    ~IModuloFirma() = default;
};

// The module's one entry point.
extern "C" {
using TModuloFirmaFn = IModuloFirma* (*)();
}
inline constexpr char kFunzioneModuloFirma[] = "AttestaModuloFirma";
