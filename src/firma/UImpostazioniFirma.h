#pragma once
// The signature settings of the user: the PKCS#11 module of the card and
// the certificate chosen last, in "Firma.ini" in the per-user folder.
#include <QString>

struct TImpostazioniFirma
{
    QString ModuloPkcs11;
    QString UltimoCertificato; // SHA-256 of the certificate, hex
    QString UltimoTitolare;    // for display only

    static QString Percorso();
    static TImpostazioniFirma Leggi();
    // Returns false when the file cannot be written (nothing changes then).
    bool Scrivi() const;
};

// The module of the settings, else the first of the usual places where
// Debian installs OpenSC's module; empty when none exists.
QString ModuloPkcs11Predefinito();
