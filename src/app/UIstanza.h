#pragma once
// The instance file "IstanzaAttesta.txt" in the per-user folder: the
// identifier that names the single-instance mutex and the handle of the
// running instance's main window.
#include <QString>

inline const QString SezioneIstanza = QStringLiteral("Attesta");
inline const QString ChiaveIstanza = QStringLiteral("Istanza");
inline const QString ChiaveHandle = QStringLiteral("Handle");
inline const QString IstanzaPredefinita = QStringLiteral("A15BFA18-5C8B-469F-8EDF-89EB06BAC5D1");

// "<application data>/Quarvo", created when missing (a failure is ignored).
QString CartellaIstanza();
QString FileIstanza();
// Writes "Handle"; a file that cannot be written is ignored.
void ScriviHandle(qint64 handle);
