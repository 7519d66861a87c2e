#pragma once
// The installer defaults file "QuarvoAttesta.ini": the company data of the
// last declaration posted, offered again in every new one.
#include <QString>
#include <QList>
#include <QStringView>

class TTabella;

namespace DefaultInstallatore {

inline constexpr QStringView NomeFile = u"QuarvoAttesta.ini";
inline constexpr QStringView SezioneAttesta = u"Attesta";
inline constexpr QStringView SezioneRispondenzaPerito = u"RispondenzaPerito";
inline constexpr QStringView SezioneRispondenzaIng = u"RispondenzaIng";
inline constexpr QStringView SezioneLogo = u"Logo";
inline constexpr QStringView SezioneOpzioni = u"Opzioni";

// Fills the current record of TAttesta from section Attesta, key by key in
// the file's order; a missing key gives its default.
void LeggiAttesta(const QString& percorso, TTabella& attesta);
// Writes the company fields of TAttesta's current record into section
// Attesta, only the keys whose value differs (the same data leave the file
// untouched); raises "Unable to write to <path>" at the first failing key,
// the keys before it keep their new values.
void ScriviAttesta(const QString& percorso, TTabella& attesta);

// The same for TRispondenza and one of its two sections.
void LeggiRispondenza(const QString& percorso, const QString& sezione, TTabella& rispondenza);
void ScriviRispondenza(const QString& percorso, const QString& sezione, TTabella& rispondenza);

// Section Logo: whether the default logo is stretched to its frame.
bool LeggiAdattaLogo(const QString& percorso);
void ScriviAdattaLogo(const QString& percorso, bool adatta);

// Section Opzioni, key AggiornaDitta: whether the user's posting of a
// declaration makes its company data the defaults of the next one ("S", the
// default) or the defaults stay as typed in "Dati della ditta..." ("N").
// Loading a document never writes them, whatever the key says.
bool LeggiAggiornaDitta(const QString& percorso);
void ScriviAggiornaDitta(const QString& percorso, bool aggiorna);

// The keys of a section (Attesta, or either Rispondenza section), in file
// order, for whoever edits the defaults directly.
struct TChiaveDitta
{
    QString chiave;
    QString predefinito;
    bool booleano;
};
QList<TChiaveDitta> ChiaviSezione(const QString& sezione);

// "S" for true, "N" for false; only an exact "S" reads as true.
QString TestoBooleano(bool valore);
bool BooleanoDaTesto(const QString& testo);

} // namespace DefaultInstallatore
