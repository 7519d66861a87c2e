#pragma once
// The signature settings of the user: how they signed last (card or file),
// the PKCS#11 module of the card and the certificate chosen last, or the
// PKCS#12 file, in "Firma.ini" in the per-user folder. Never a PIN or a
// password.
#include <QString>

struct TImpostazioniFirma
{
    QString Metodo; // "Carta" or "File": the last way of signing; empty before the first
    QString ModuloPkcs11;
    QString UltimoCertificato; // SHA-256 of the certificate, hex
    QString UltimoTitolare;    // for display only
    QString FileCertificato;   // the PKCS#12 file used last (never its password)

    static QString Percorso();
    static TImpostazioniFirma Leggi();
    // Returns false when the file cannot be written (nothing changes then).
    bool Scrivi() const;
};

// The module of the settings, else the first of the usual places where
// Debian installs OpenSC's module; empty when none exists.
QString ModuloPkcs11Predefinito();
