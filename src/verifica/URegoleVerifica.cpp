/*
 * Holds the document checks as one constant table, whose rows pair a field of some scope with a
 * test, a severity and a message. The functions before the table are tests: some read a whole
 * record, others only the text of a field, and more are declared in the included headers. A test
 * answers std::nullopt when the rule is met and otherwise the text for the message's %1, so even
 * an empty text means a problem. The checker reads the rows through RegoleVerifica and learns from
 * TabellaAmbito which table a scope's fields belong to. Row order matters: problems of one page
 * are listed in it.
 */
#include "verifica/URegoleVerifica.h"

#include "model/UDati.h"
#include "verifica/UCodici.h"
#include "verifica/URegoleProvince.h"
#include "verifica/UVerificaIntestazione.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

using R = std::optional<QString>;
// The answer of a test that found nothing. R(QString()) is its opposite: it holds a value, though
// an empty one, and so reports a problem that has no detail to add to its message.
const R Ok = std::nullopt;

// --- tests of a field's text ---

R PartitaIva(const QString& v, const TElencoProvince&, const QString&)
{
    // A blank field passes because Obbligatorio has its own rows for the missing number; otherwise
    // one empty field could give two problems. The trimming serves this comparison only:
    // ErrorePartitaIva receives v as it came, blanks included.
    return v.trimmed().isEmpty() ? Ok : ErrorePartitaIva(v);
}

// The CAP has no Obbligatorio row in kRegole, so a cover without it raises no problem from this
// table; only a text that was typed is judged.
R Cap(const QString& v, const TElencoProvince&, const QString&)
{
    return v.trimmed().isEmpty() ? Ok : ErroreCap(v);
}

// --- tests of a record ---

R Obbligatorio(const TRecordLetto& r, const TContesto&, const QString& campo)
{
    // The text is left empty because the messages of these rows already say what is missing and
    // have no %1 to fill. Vuoto counts blanks as missing, so a field holding three spaces is
    // reported just like a null one.
    return r.Vuoto(campo) ? R(QString()) : Ok;
}

R DataPresente(const TRecordLetto& r, const TContesto&, const QString& campo)
{
    // An invalid date stands for a null field and also for content that does not convert to a
    // date. DataFutura and DataPrimaDm37 let such a field pass, so it is reported once, by this
    // rule.
    return r.Data(campo).isValid() ? Ok : R(QString());
}

// A fixed day-first form, whatever the system's locale, so that a date put in a message reads like
// the ones written out in the texts of kRegole.
QString Giorno(QDate d)
{
    return d.toString(u"dd/MM/yyyy"_s);
}

R DataFutura(const TRecordLetto& r, const TContesto& c, const QString& campo)
{
    const QDate d = r.Data(campo);
    // The comparison is strict: a declaration dated c.oggi passes, one dated the day after is
    // reported with its day. The current day comes from the context and not from the clock, so all
    // the rules of one check agree on it.
    return d.isValid() && d > c.oggi ? R(Giorno(d)) : Ok;
}

R DataPrimaDm37(const TRecordLetto& r, const TContesto&, const QString& campo)
{
    const QDate d = r.Data(campo);
    // The limit day itself passes, the day before it is reported. The validity test must stay: an
    // invalid QDate sorts before real dates, so a missing one would be reported as too early, with
    // no day to show.
    return d.isValid() && d < QDate(2008, 3, 27) ? R(Giorno(d)) : Ok;
}

// Looks for one ticked box and stops at the first. Several ticked together pass too, unlike the
// uses of the building, which PiuUsi limits to one. The problem concerns the whole group, so the
// field name goes unused and kRegole hangs the rule on NuovoImpianto, the first box.
R TipoLavoro(const TRecordLetto& r, const TContesto&, const QString&)
{
    for (auto c : {u"NuovoImpianto", u"Trasformazione", u"Ampliamento", u"Manutenzione", u"Altro"})
        if (r.Vero(QString::fromUtf16(c)))
            return Ok;
    // Converts to an R that holds an empty text, which means a broken rule; returning Ok here
    // would accept a declaration with no type of work ticked.
    return QString();
}

// Shared by NessunUso and PiuUsi, so that both count the same four boxes and cannot both report: 0
// breaks the first rule, 2 or more the second, and 1 passes both.
int Usi(const TRecordLetto& r)
{
    int n = 0;
    for (auto c : {u"Industriale", u"Civile", u"Commercio", u"AltriUsi"})
        n += r.Vero(QString::fromUtf16(c)) ? 1 : 0;
    return n;
}

R NessunUso(const TRecordLetto& r, const TContesto&, const QString&)
{
    return Usi(r) == 0 ? R(QString()) : Ok;
}

R PiuUsi(const TRecordLetto& r, const TContesto&, const QString&)
{
    const int n = Usi(r);
    // The count becomes the %1 of the message: with Civile and Commercio ticked n is 2, and the
    // text begins "Sono spuntati 2 usi".
    return n > 1 ? R(QString::number(n)) : Ok;
}

R Iscrizione(const TRecordLetto& r, const TContesto&, const QString&)
{
    // One registration is enough, and both may be ticked. The town and number of each are asked
    // for by separate rows whose seVero is the box itself, so an unticked registration asks for
    // nothing.
    return r.Vero(u"CIAA"_s) || r.Vero(u"Albo"_s) ? Ok : R(QString());
}

// Runs on the current TMateriale record but also looks at the articles through c.dati, since
// either of them can give the note its content.
R NotaVuota(const TRecordLetto& r, const TContesto& c, const QString&)
{
    // An article still being inserted is not counted by RecordCount, hence the look at the table's
    // state; without it the note would be called empty while its first article is being written.
    if (c.dati.TArticoliNota.RecordCount() > 0 || c.dati.TArticoliNota.State() == TStato::Insert)
        return Ok;
    // With no article, a single ticked box is enough. If that box is Altra, the row on
    // Documentazione then asks for the list of components.
    return r.Vero(u"CE"_s) || r.Vero(u"IMQ"_s) || r.Vero(u"Altra"_s) ? Ok : R(QString());
}

// Cover boxes of the eight report groups, A to H.
constexpr const char16_t* kGruppi[] = {
    u"RelazioneTecnica",     u"RelazioneDiRispondenza", u"VerificheEProve",    u"ScadenziarioVerifiche",
    u"ManutenzioneImpianto", u"RelazioneProgetto",      u"SpecificheTecniche", u"PianoOperativo"};

// Ties a cover box to its report group by position: the index of the field in kGruppi gives the
// group letter, looked up among those that Verifica collected from TRelazione. VerificheEProve
// stands at index 2, so the test looks for "C". Reordering kGruppi would pair boxes with the wrong
// letters, and the messages of the Relazioni rows, which name their boxes by index, would no
// longer fit.
R RelazioneSenzaRighe(const TRecordLetto& r, const TContesto& c, const QString& campo)
{
    // Lines written for a group whose box is not ticked are no problem; only the opposite case is.
    if (!r.Vero(campo))
        return Ok;
    // The bound 8 is the length of kGruppi: a group added there needs a new bound here and its own
    // row in kRegole.
    for (int i = 0; i < 8; ++i)
        if (campo == QString::fromUtf16(kGruppi[i]))
            return c.gruppiConRighe.contains(QString(QChar(u'A' + i))) ? Ok : R(QString());
    // Reached only by a field that is not in kGruppi, so a row naming any other field would pass
    // silently.
    return Ok;
}

// Short names for the severity column. For a row with a value test the choice reaches beyond the
// list of problems: ControllaDigitando and ErroreDiCampo take only Errore rows, so a value test
// marked E also serves a field on its own, while one marked A is left to Verifica.
constexpr TGravita E = TGravita::Errore;
// In each row the record test and the value test are alternatives: the checker calls the second
// whenever the first is nullptr, so one of them must be set. A field may have several rows, as
// PartitaIVA has one for the missing number and one for a wrong number. Rows that test a province
// end with the name of the town field, whose text is handed to the test as well.
constexpr TGravita A = TGravita::Avviso;
using enum TAmbito;

// The rules, in the order of the pages and of the fields on them.
const TRegola kRegole[] = {
    // Cover
    {Frontespizio, u"CAP", nullptr, nullptr, Cap, E, u"Il CAP del committente %1."},
    {Frontespizio, u"Riferimento1", nullptr, IntestazioneVuotaStampata, nullptr, E,
     u"Manca l'intestazione della ditta (piè di pagina del Frontespizio): %1. Scriverla, oppure impostarla "
     u"una volta per tutte in «Dati della ditta...», pagina Intestazione."},
    {Frontespizio, u"Riferimento1", nullptr, IntestazioneVuota, nullptr, A,
     u"Manca l'intestazione della ditta (piè di pagina del Frontespizio): le pagine stampate non diranno "
     u"chi è la ditta installatrice. Scriverla, oppure impostarla in «Dati della ditta...», pagina "
     u"Intestazione."},

    // Declaration of conformity
    {Conformita, u"Sottoscritto", nullptr, Obbligatorio, nullptr, E,
     u"Manca il nome del sottoscritto: scrivere chi firma la dichiarazione."},
    {Conformita, u"RagioneSociale", nullptr, Obbligatorio, nullptr, E,
     u"Manca la ragione sociale dell'impresa installatrice."},
    {Conformita, u"ProvinciaSede", nullptr, nullptr, ProvinciaSconosciuta, E,
     u"La provincia della sede \"%1\" non esiste: scrivere la sigla ufficiale (per esempio MI).",
     u"ComuneSede"},
    {Conformita, u"ProvinciaSede", nullptr, nullptr, ProvinciaSoppressa, A,
     u"Provincia della sede: la sigla %1. Controllare la provincia.", u"ComuneSede"},
    {Conformita, u"ProvinciaSede", nullptr, nullptr, SiglaSardaNonInElenco, A,
     u"Provincia della sede \"%1\": non è nell'elenco, dove le nuove province della Sardegna hanno la sigla "
     u"non ancora assegnata. Controllare che sia quella ufficiale.",
     u"ComuneSede"},
    {Conformita, u"PartitaIVA", nullptr, Obbligatorio, nullptr, E, u"Manca la partita IVA dell'impresa."},
    {Conformita, u"PartitaIVA", nullptr, nullptr, PartitaIva, E,
     u"La partita IVA dell'impresa non è valida: %1."},
    {Conformita, u"CIAA", nullptr, Iscrizione, nullptr, E,
     u"Spuntare l'iscrizione dell'impresa: registro delle imprese della C.C.I.A.A. o albo delle imprese "
     u"artigiane."},
    {Conformita, u"CittaCIAA", u"CIAA", Obbligatorio, nullptr, E,
     u"Iscrizione alla C.C.I.A.A.: manca la città della Camera di commercio."},
    {Conformita, u"NumeroCIAA", u"CIAA", Obbligatorio, nullptr, E,
     u"Iscrizione alla C.C.I.A.A.: manca il numero di iscrizione."},
    {Conformita, u"CittaAlbo", u"Albo", Obbligatorio, nullptr, E,
     u"Albo delle imprese artigiane: manca la provincia dell'albo."},
    {Conformita, u"NumeroAlbo", u"Albo", Obbligatorio, nullptr, E,
     u"Albo delle imprese artigiane: manca il numero di iscrizione."},
    {Conformita, u"NuovoImpianto", nullptr, TipoLavoro, nullptr, E,
     u"Spuntare il tipo di intervento: nuovo impianto, trasformazione, ampliamento, manutenzione "
     u"straordinaria o altro."},
    {Conformita, u"DescrAltro", u"Altro", Obbligatorio, nullptr, A,
     u"È spuntato \"Altro\" tra i tipi di intervento: scrivere di che intervento si tratta."},
    {Conformita, u"Committente", nullptr, Obbligatorio, nullptr, E,
     u"Manca il committente (\"Commissionato da\")."},
    {Conformita, u"Comune", nullptr, Obbligatorio, nullptr, E,
     u"Manca il comune dei locali in cui è installato l'impianto."},
    {Conformita, u"Provincia", nullptr, Obbligatorio, nullptr, A,
     u"Manca la provincia dei locali in cui è installato l'impianto."},
    {Conformita, u"Provincia", nullptr, nullptr, ProvinciaSconosciuta, E,
     u"La provincia dei locali \"%1\" non esiste: scrivere la sigla ufficiale (per esempio MI).", u"Comune"},
    {Conformita, u"Provincia", nullptr, nullptr, ProvinciaSoppressa, A,
     u"Provincia dei locali: la sigla %1. Controllare la provincia.", u"Comune"},
    {Conformita, u"Provincia", nullptr, nullptr, ProvinciaSenzaSigla, A,
     u"Provincia dei locali: %1 ha la sigla non ancora assegnata. Per ora va bene il nome; quando la "
     u"sigla sarà pubblicata, scrivere quella.",
     u"Comune"},
    {Conformita, u"Provincia", nullptr, nullptr, SiglaSardaNonInElenco, A,
     u"Provincia dei locali \"%1\": non è nell'elenco, dove le nuove province della Sardegna hanno la sigla "
     u"non ancora assegnata. Controllare che sia quella ufficiale.",
     u"Comune"},
    {Conformita, u"Indirizzo", nullptr, Obbligatorio, nullptr, E,
     u"Manca l'indirizzo dei locali in cui è installato l'impianto."},
    {Conformita, u"Industriale", nullptr, NessunUso, nullptr, E,
     u"Spuntare l'uso dell'edificio: industriale, civile, commercio o altri usi."},
    {Conformita, u"Industriale", nullptr, PiuUsi, nullptr, E,
     u"Sono spuntati %1 usi dell'edificio: la dichiarazione ne vuole uno solo."},
    {Conformita, u"DescrAltriUsi", u"AltriUsi", Obbligatorio, nullptr, A,
     u"È spuntato \"Altri usi\": scrivere a quale uso è adibito l'edificio."},
    {Conformita, u"DescrArt5", u"Art5", Obbligatorio, nullptr, A,
     u"È spuntato il progetto ai sensi dell'art. 5: scrivere chi lo ha redatto."},
    {Conformita, u"DescrNorme", u"Norme", Obbligatorio, nullptr, A,
     u"È spuntata la norma tecnica seguita: scrivere quale."},
    {Conformita, u"DescrArt7", u"Art7", Obbligatorio, nullptr, A,
     u"Allegato obbligatorio \"Progetto ai sensi degli articoli 5 e 7\": manca la descrizione."},
    {Conformita, u"DescrRelazione", u"Relazione", Obbligatorio, nullptr, A,
     u"Allegato obbligatorio \"Relazione con tipologie dei materiali utilizzati\": manca la descrizione."},
    {Conformita, u"DescrSchema", u"Schema", Obbligatorio, nullptr, A,
     u"Allegato obbligatorio \"Schema di impianto realizzato\": manca la descrizione."},
    {Conformita, u"DescrDichPrec", u"DichPrec", Obbligatorio, nullptr, A,
     u"Allegato obbligatorio \"Riferimento a dichiarazioni di conformità precedenti o parziali\": manca la "
     u"descrizione."},
    {Conformita, u"Data", nullptr, DataPresente, nullptr, E, u"Manca la data della dichiarazione."},
    {Conformita, u"Data", nullptr, DataFutura, nullptr, E,
     u"La data della dichiarazione (%1) è nel futuro: correggerla."},
    {Conformita, u"Data", nullptr, DataPrimaDm37, nullptr, A,
     u"La data della dichiarazione (%1) è anteriore al 27/03/2008, quando è entrato in vigore il DM 37/08: "
     u"controllarla."},

    // Declaration of correspondence, both forms
    {Rispondenza, u"Sottoscritto", nullptr, Obbligatorio, nullptr, E,
     u"Manca il nome del sottoscritto: scrivere chi firma la dichiarazione di rispondenza."},
    {Perito, u"DescrAlbo", nullptr, Obbligatorio, nullptr, E,
     u"Manca l'albo professionale a cui è iscritto il professionista."},
    {Perito, u"CittaAlbo", nullptr, Obbligatorio, nullptr, E,
     u"Manca la provincia dell'albo professionale del professionista."},
    {Perito, u"NumeroAlbo", nullptr, Obbligatorio, nullptr, E,
     u"Manca il numero di iscrizione all'albo professionale del professionista."},
    {Perito, u"DescrAlbo2", nullptr, Obbligatorio, nullptr, A,
     u"Manca la data di iscrizione all'albo professionale."},
    {Ing, u"RagioneSociale", nullptr, Obbligatorio, nullptr, E,
     u"Manca la ragione sociale dell'impresa di cui il sottoscritto è responsabile tecnico."},
    {Rispondenza, u"PartitaIVA", nullptr, Obbligatorio, nullptr, E,
     u"Manca la partita IVA nella dichiarazione di rispondenza."},
    {Rispondenza, u"PartitaIVA", nullptr, nullptr, PartitaIva, E,
     u"La partita IVA della dichiarazione di rispondenza non è valida: %1."},
    {Ing, u"CIAA", nullptr, Iscrizione, nullptr, E,
     u"Spuntare l'iscrizione dell'impresa: registro delle imprese della C.C.I.A.A. o albo delle imprese "
     u"artigiane."},
    {Ing, u"CittaCIAA", u"CIAA", Obbligatorio, nullptr, E,
     u"Iscrizione alla C.C.I.A.A.: manca la città della Camera di commercio."},
    {Ing, u"NumeroCIAA", u"CIAA", Obbligatorio, nullptr, E,
     u"Iscrizione alla C.C.I.A.A.: manca il numero di iscrizione."},
    {Ing, u"CittaAlbo", u"Albo", Obbligatorio, nullptr, E,
     u"Albo delle imprese artigiane: manca la provincia dell'albo."},
    {Ing, u"NumeroAlbo", u"Albo", Obbligatorio, nullptr, E,
     u"Albo delle imprese artigiane: manca il numero di iscrizione."},
    {Rispondenza, u"Comune", nullptr, Obbligatorio, nullptr, E,
     u"Manca il comune in cui si trova l'impianto."},
    {Rispondenza, u"Provincia", nullptr, Obbligatorio, nullptr, A,
     u"Manca la provincia in cui si trova l'impianto."},
    {Rispondenza, u"Provincia", nullptr, nullptr, ProvinciaSconosciuta, E,
     u"La provincia \"%1\" non esiste: scrivere la sigla ufficiale (per esempio MI).", u"Comune"},
    {Rispondenza, u"Provincia", nullptr, nullptr, ProvinciaSoppressa, A,
     u"Provincia dell'impianto: la sigla %1. Controllare la provincia.", u"Comune"},
    {Rispondenza, u"Provincia", nullptr, nullptr, ProvinciaSenzaSigla, A,
     u"Provincia dell'impianto: %1 ha la sigla non ancora assegnata. Per ora va bene il nome; quando la "
     u"sigla sarà pubblicata, scrivere quella.",
     u"Comune"},
    {Rispondenza, u"Provincia", nullptr, nullptr, SiglaSardaNonInElenco, A,
     u"Provincia dell'impianto \"%1\": non è nell'elenco, dove le nuove province della Sardegna hanno la "
     u"sigla "
     u"non ancora assegnata. Controllare che sia quella ufficiale.",
     u"Comune"},
    {Rispondenza, u"Committente", nullptr, Obbligatorio, nullptr, E,
     u"Manca il proprietario dell'impianto (nome e indirizzo)."},
    {Rispondenza, u"Data", nullptr, DataPresente, nullptr, E,
     u"Manca la data della dichiarazione di rispondenza."},
    {Rispondenza, u"Data", nullptr, DataFutura, nullptr, E,
     u"La data della dichiarazione di rispondenza (%1) è nel futuro: correggerla."},
    {Rispondenza, u"Data", nullptr, DataPrimaDm37, nullptr, A,
     u"La data della dichiarazione di rispondenza (%1) è anteriore al 27/03/2008, quando è entrato in "
     u"vigore il DM 37/08: controllarla."},

    // Material note
    {Nota, u"Semplificata", nullptr, NotaVuota, nullptr, A,
     u"La relazione con le tipologie dei materiali è vuota: aggiungere gli articoli (Dettagliata) o "
     u"spuntare le voci della nota semplificata."},
    {NotaSemplificata, u"Documentazione", u"Altra", Obbligatorio, nullptr, A,
     u"È spuntata \"Altra documentazione\": elencare i componenti che ne sono dotati."},
    {Articolo, u"Norme", nullptr, Obbligatorio, nullptr, A, u"mancano le norme di riferimento."},

    // Technical reports
    {Relazioni, kGruppi[0], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"La \"Relazione tecnica\" è tra i documenti allegati ma non ha righe."},
    {Relazioni, kGruppi[1], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"La \"Relazione di rispondenza\" è tra i documenti allegati ma non ha righe."},
    {Relazioni, kGruppi[2], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"Le \"Verifiche e prove funzionali d'idoneità\" sono tra i documenti allegati ma non hanno righe."},
    {Relazioni, kGruppi[3], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"Lo \"Scadenziario delle verifiche e prove funzionali\" è tra i documenti allegati ma non ha righe."},
    {Relazioni, kGruppi[4], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"La \"Manutenzione dell'impianto\" è tra i documenti allegati ma non ha righe."},
    {Relazioni, kGruppi[5], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"La \"Relazione di progetto\" è tra i documenti allegati ma non ha righe."},
    {Relazioni, kGruppi[6], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"Le \"Specifiche tecniche\" sono tra i documenti allegati ma non hanno righe."},
    {Relazioni, kGruppi[7], nullptr, RelazioneSenzaRighe, nullptr, A,
     u"Il \"Piano Operativo di Sicurezza\" è tra i documenti allegati ma non ha righe."},

    // Switchboard certificates
    {Quadro, u"NumeroIdentificazione", nullptr, Obbligatorio, nullptr, E,
     u"manca il numero di identificazione."},
    {Quadro, u"CorrenteNominale", nullptr, Obbligatorio, nullptr, E, u"manca la corrente nominale."},
    {Quadro, u"TensioneNominale", nullptr, Obbligatorio, nullptr, E, u"manca la tensione nominale."},
};

} // namespace

// The span points at the static array, so it stays valid for the whole run and copies nothing.
// Verifica relies on the rows being contiguous: it finds the index of a rule by subtracting
// addresses.
std::span<const TRegola> RegoleVerifica()
{
    return kRegole;
}

// Gives the table name that goes into each problem and by which the single-field lookups find
// their rules. Scopes can share a table: Rispondenza, Perito and Ing all give TRispondenza, so a
// lookup by table and field cannot tell the two forms apart. The names must agree with the tables
// that Parte picks for the same scopes.
QString TabellaAmbito(TAmbito ambito)
{
    // Without a default case, a compiler that warns about unhandled enumerators can point out a
    // scope added to TAmbito but not here.
    switch (ambito) {
    case Frontespizio:
    case Relazioni:
        return u"TFrontespizio"_s;
    case Conformita:
        return u"TAttesta"_s;
    case Rispondenza:
    case Perito:
    case Ing:
        return u"TRispondenza"_s;
    case Nota:
    case NotaSemplificata:
        return u"TMateriale"_s;
    case Articolo:
        return u"TArticoliNota"_s;
    case Quadro:
        return u"TQuadri"_s;
    }
    // Reached only with a value outside the enumeration; the empty name then matches no table.
    return {};
}
