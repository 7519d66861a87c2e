#pragma once
// The firm's letterhead: four lines that identify the installing firm at
// the foot of the printed pages and under "Il costruttore" of the
// switchboard certificates. They live in section Intestazione (keys Riga1
// to Riga4) of the installer defaults file; a file without the section (one
// written before it existed) gives the lines composed from the company data
// of section Attesta. A new cover takes them into Riferimento1..4; an
// existing document is never changed.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

class TTabella;

namespace DefaultInstallatore {

inline constexpr QStringView SezioneIntestazione = u"Intestazione";
inline constexpr int RigheIntestazione = 4;

// Whether the file has the section (any of its keys).
bool HaIntestazione(const QString& percorso);
// The four lines: the section's, or the proposal from section Attesta.
QStringList LeggiIntestazione(const QString& percorso);
// The four lines composed from the company data, by key of section Attesta
// ("RagioneSociale", "IndirizzoSede", ...; "CIAA" and "Albo" as "S"/"N"):
// name; address; telephone and VAT number; registrations.
QStringList ComponiIntestazione(const QHash<QString, QString>& attesta);
// Writes the four keys; raises "Unable to write to <path>" at the first
// failing one.
void ScriviIntestazione(const QString& percorso, const QStringList& righe);

// The cover's fields of the four lines, and their sizes.
QString CampoRiga(int riga); // 0 -> "Riferimento1"
int LunghezzaRiga(int riga); // 100, 100, 100, 200

// Fills Riferimento1..4 of a new cover from the defaults file.
void IntestazioneInFrontespizio(const QString& percorso, TTabella& frontespizio);

} // namespace DefaultInstallatore
