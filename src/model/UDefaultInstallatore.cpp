/*
 * Moves company data between a table's current record and the sections of an ini file, driven by
 * two constant lists that pair an ini key with a field name, a default text and a yes/no flag. One
 * reader and one writer walk those lists, so a key added to a list is read, written and offered to
 * editors of the defaults at once. The public functions choose the section and the list; two
 * single flags skip the lists and go straight to the file. No state is kept between calls:
 * whatever touches the file builds its own TFileIni from the path.
 */
#include "model/UDefaultInstallatore.h"

#include "model/TTabella.h"
#include "platform/TFileIni.h"

#include <span>

using namespace Qt::StringLiterals;

namespace DefaultInstallatore {
namespace {

// The ini key and the field name are kept apart because they can differ, as in key SottoScritto
// for field Sottoscritto. The views point at string literals, so an entry owns nothing.
struct TChiave
{
    QStringView chiave;
    QStringView campo;
    // Counts on reading only; a yes/no key holds its default as text too, so it passes through the
    // same conversion as a value from the file.
    QStringView predefinito;
    bool booleano = false;
};

// Section Attesta, in the order in which the keys are read and written.
const TChiave ChiaviAttesta[] = {
    {u"SottoScritto", u"Sottoscritto", u""},
    {u"RagioneSociale", u"RagioneSociale", u""},
    {u"Settore", u"Settore", u""},
    {u"IndirizzoSede", u"IndirizzoSede", u""},
    {u"NumeroSede", u"NumeroSede", u""},
    {u"ComuneSede", u"ComuneSede", u""},
    {u"ProvinciaSede", u"ProvinciaSede", u""},
    {u"TelefonoSede", u"TelefonoSede", u""},
    {u"PartitaIVA", u"PartitaIVA", u""},
    {u"CIAA", u"CIAA", u"N", true},
    {u"DescrCIAA", u"DescrCIAA", u"Iscritta nel registro delle ditte (DPR 07/12/95 n.581) della"},
    {u"DescrCIAA2", u"DescrCIAA2", u"Camera C.I.A.A. di"},
    {u"CittaCIAA", u"CittaCIAA", u""},
    {u"NumeroCIAA", u"NumeroCIAA", u""},
    {u"Albo", u"Albo", u"N", true},
    {u"DescrAlbo", u"DescrAlbo", u"Iscritta nell'albo provinciale delle imprese artigiane"},
    {u"DescrAlbo2", u"DescrAlbo2", u"(Legge 08/08/1985, n. 443)"},
    {u"CittaAlbo", u"CittaAlbo", u""},
    {u"NumeroAlbo", u"NumeroAlbo", u""},
    {u"Responsabile", u"Responsabile", u""},
    {u"Dichiarante", u"Dichiarante", u""},
};

// Sections RispondenzaPerito and RispondenzaIng share these keys.
const TChiave ChiaviRispondenza[] = {
    {u"SottoScritto", u"Sottoscritto", u""},
    {u"RagioneSociale", u"RagioneSociale", u""},
    {u"IndirizzoSede", u"IndirizzoSede", u""},
    {u"NumeroSede", u"NumeroSede", u""},
    {u"ComuneSede", u"ComuneSede", u""},
    {u"ProvinciaSede", u"ProvinciaSede", u""},
    {u"TelefonoSede", u"TelefonoSede", u""},
    {u"PartitaIVA", u"PartitaIVA", u""},
    {u"CIAA", u"CIAA", u"N", true},
    {u"CittaCIAA", u"CittaCIAA", u""},
    {u"NumeroCIAA", u"NumeroCIAA", u""},
    {u"Albo", u"Albo", u"N", true},
    {u"DescrAlbo", u"DescrAlbo", u""},
    {u"DescrAlbo2", u"DescrAlbo2", u""},
    {u"CittaAlbo", u"CittaAlbo", u""},
    {u"NumeroAlbo", u"NumeroAlbo", u""},
    {u"Responsabile", u"Responsabile", u""},
};

// Overwrites every listed field of the current record: a missing key still assigns its default,
// often an empty string, so earlier values of those fields do not survive the call.
void Leggi(const QString& percorso, const QString& sezione, std::span<const TChiave> chiavi, TTabella& t)
{
    const TFileIni ini(percorso);
    for (const TChiave& c : chiavi) {
        const QString valore = ini.LeggiStringa(sezione, c.chiave.toString(), c.predefinito.toString());
        TCampo campo = t.FieldByName(c.campo.toString());
        // Text other than "S" becomes false, so a value of "s" or "1" switches CIAA or Albo off.
        if (c.booleano)
            campo.SetAsBoolean(BooleanoDaTesto(valore));
        else
            campo.SetAsString(valore);
    }
}

void Scrivi(const QString& percorso, const QString& sezione, std::span<const TChiave> chiavi, TTabella& t)
{
    TFileIni ini(percorso);
    // Only what differs is written: a declaration of the firm already saved
    // leaves the file as it is, byte for byte.
    const QString assente(1, QChar(0xFFFF));
    for (const TChiave& c : chiavi) {
        TCampo campo = t.FieldByName(c.campo.toString());
        const QString valore = c.booleano ? TestoBooleano(campo.AsBoolean()) : campo.AsString();
        // The impossible text U+FFFF, given as default, tells a missing key from an empty one.
        // Take DescrCIAA2 emptied by the user while the key is missing: with an empty default the
        // two would look equal, nothing would be written, and the next read would bring back
        // "Camera C.I.A.A. di".
        if (ini.LeggiStringa(sezione, c.chiave.toString(), assente) != valore)
            ini.ScriviStringaOErrore(sezione, c.chiave.toString(), valore);
    }
}

} // namespace

QString TestoBooleano(bool valore)
{
    return valore ? u"S"_s : u"N"_s;
}

bool BooleanoDaTesto(const QString& testo)
{
    return testo == u"S";
}

void LeggiAttesta(const QString& percorso, TTabella& attesta)
{
    Leggi(percorso, SezioneAttesta.toString(), ChiaviAttesta, attesta);
}

void ScriviAttesta(const QString& percorso, TTabella& attesta)
{
    Scrivi(percorso, SezioneAttesta.toString(), ChiaviAttesta, attesta);
}

void LeggiRispondenza(const QString& percorso, const QString& sezione, TTabella& rispondenza)
{
    Leggi(percorso, sezione, ChiaviRispondenza, rispondenza);
}

void ScriviRispondenza(const QString& percorso, const QString& sezione, TTabella& rispondenza)
{
    Scrivi(percorso, sezione, ChiaviRispondenza, rispondenza);
}

bool LeggiAdattaLogo(const QString& percorso)
{
    return BooleanoDaTesto(TFileIni(percorso).LeggiStringa(SezioneLogo.toString(), u"Adatta"_s, u"S"_s));
}

void ScriviAdattaLogo(const QString& percorso, bool adatta)
{
    // Written at each call, without the comparison that Scrivi makes first.
    TFileIni(percorso).ScriviStringaOErrore(SezioneLogo.toString(), u"Adatta"_s, TestoBooleano(adatta));
}

bool LeggiAggiornaDitta(const QString& percorso)
{
    return BooleanoDaTesto(TFileIni(percorso).LeggiStringa(SezioneOpzioni.toString(), u"AggiornaDitta"_s, u"S"_s));
}

void ScriviAggiornaDitta(const QString& percorso, bool aggiorna)
{
    TFileIni(percorso).ScriviStringaOErrore(SezioneOpzioni.toString(), u"AggiornaDitta"_s, TestoBooleano(aggiorna));
}

// The name is compared without regard to case, and any name other than Attesta, even an unknown
// one, gets the Rispondenza list: "attesta" gives 21 keys, "Logo" gives 17.
QList<TChiaveDitta> ChiaviSezione(const QString& sezione)
{
    // Both branches are made spans explicitly because the arrays differ in length; left bare they
    // would decay to pointers and lose their sizes.
    const std::span<const TChiave> chiavi =
        sezione.compare(SezioneAttesta, Qt::CaseInsensitive) == 0 ? std::span<const TChiave>(ChiaviAttesta)
                                                                   : std::span<const TChiave>(ChiaviRispondenza);
    QList<TChiaveDitta> elenco;
    for (const TChiave& c : chiavi)
        elenco.append({c.chiave.toString(), c.predefinito.toString(), c.booleano});
    return elenco;
}

} // namespace DefaultInstallatore
