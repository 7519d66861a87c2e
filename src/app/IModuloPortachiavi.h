#pragma once
// The desktop keyring (the freedesktop Secret Service, through libsecret),
// which lives in the module "portachiavi" (see platform/UModuli.h) so that
// start-up does not load libsecret and GLib's D-Bus. One secret per `conto`
// of this program. Failures come back as results, never as exceptions
// across the library boundary, and never carry the secret.
#include <QString>

enum class EEsitoPortachiavi
{
    Fatto,
    Assente,        // the keyring answers but holds no such secret
    NonDisponibile, // no Secret Service answers (no D-Bus session, headless)
};

class IModuloPortachiavi
{
public:
    virtual EEsitoPortachiavi Leggi(const QString& conto, QString& segreto) = 0;
    // Stores or replaces the secret under `etichetta` (what keyring managers show).
    virtual EEsitoPortachiavi Scrivi(const QString& conto, const QString& etichetta, const QString& segreto) = 0;
    // Assente when there was nothing to delete.
    virtual EEsitoPortachiavi Cancella(const QString& conto) = 0;

protected:
    ~IModuloPortachiavi() = default;
};

inline constexpr char kFunzioneModuloPortachiavi[] = "AttestaModuloPortachiavi";
using TModuloPortachiaviFn = IModuloPortachiavi* (*)();
