/*
 * Owns the tables of one document and ties its rules to their events. The constructor defines the
 * fields, attaches the handlers and opens the tables; from then on, inserting, changing or posting
 * a record runs the rules. New declarations draw on the installer defaults file and on the cover,
 * and posting them can write that file back. Problems with the defaults, the catalogs or the board
 * texts are turned into messages, so that work on the document goes on.
 */
#include "model/UDati.h"

#include "model/IFrameAttesta.h"
#include "model/UCataloghi.h"
#include "model/UDefaultInstallatore.h"
#include "model/USchemi.h"
#include "model/UTestiQuadro.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QDate>
#include <QDir>
#include <utility>

using namespace Qt::StringLiterals;

TDati::TDati(QObject* parent) : TDati(TOpzioni{}, parent) {}

// The three calls depend on their order: handlers are attached to fields by name, so the fields
// come first, and the tables open with their rules already in place. Unless the catalogs are
// deferred, the erroreCataloghi callback can run inside this constructor, so it must not rely on a
// finished TDati.
TDati::TDati(TOpzioni opzioni, QObject* parent)
    : QObject(parent), TFrontespizio(u"TFrontespizio"_s), TAttesta(u"TAttesta"_s),
      TRispondenza(u"TRispondenza"_s), TMateriale(u"TMateriale"_s), TArticoliNota(u"TArticoliNota"_s),
      TArticoliNotaTmp(u"TArticoliNotaTmp"_s), TArticoliNotaApp(u"TArticoliNotaApp"_s),
      TRelazione(u"TRelazione"_s), TQuadri(u"TQuadri"_s), Link(u"Link"_s),
      DettaglioRelazioni(u"DettaglioRelazioni"_s), PrintAttesta(u"PrintAttesta"_s),
      PrintRispondenza(u"PrintRispondenza"_s), Norme(u"Norme"_s), Generi(u"Generi"_s),
      Relazioni(u"Relazioni"_s), m_opzioni(std::move(opzioni)), m_cartella(CartellaProgramma())
{
    DefinisciTabelle();
    CollegaRegole();
    DataModuleCreate();
}

TDati::~TDati()
{
    DataModuleDestroy();
}

// A path set in m_percorsoDefault serves for both reading and writing. Without one, the two are
// looked up separately and need not be the same file.
QString TDati::PercorsoDefault() const
{
    return !m_percorsoDefault.isEmpty() ? m_percorsoDefault : PercorsoDefaultProgramma();
}

QString TDati::PercorsoDefaultScrittura() const
{
    return !m_percorsoDefault.isEmpty() ? m_percorsoDefault : PercorsoDefaultProgrammaScrittura();
}

QString TDati::PercorsoDefaultProgramma()
{
    return FileProgrammaDaLeggere(CartellaProgramma(), DefaultInstallatore::NomeFile.toString());
}

QString TDati::PercorsoDefaultProgrammaScrittura()
{
    return FileProgrammaDaScrivere(CartellaProgramma(), DefaultInstallatore::NomeFile.toString());
}

void TDati::Avvisa(const QString& testo)
{
    // Repeats are recognised by their exact text. A new message is put in the list even while
    // warnings are being collected; only the callback is held back then.
    if (m_avvisi.contains(testo))
        return;
    m_avvisi.append(testo);
    if (!m_raccogliAvvisi && m_opzioni.avviso)
        m_opzioni.avviso(testo);
}

void TDati::ScriviDefault(const std::function<void(const QString&)>& scrivi)
{
    // The company data offered in the next declaration are a comfort: a
    // defaults file that cannot be written is said once per run of the
    // program and never makes a post, an open or a save fail.
    static bool avvisato = false;
    const QString percorso = PercorsoDefaultScrittura();
    try {
        scrivi(percorso);
    } catch (const EErrore& e) {
        // The flag is static, so all TDati objects share it, and a later successful write does not
        // reset it. Exceptions other than EErrore still reach the caller.
        if (avvisato)
            return;
        avvisato = true;
        Avvisa(u"I dati della ditta non si possono salvare in \"%1\" (%2): la prossima dichiarazione non "
               u"li riproporrà."_s.arg(QDir::toNativeSeparators(percorso), e.Messaggio()));
    }
}

void TDati::SetModificato(bool si)
{
    if (m_modificato == si)
        return;
    // Stored before the signal, so a listener that asks for the state sees the new one. Setting
    // the same state again emits nothing.
    m_modificato = si;
    emit ModificatoCambiato(si);
}

void TDati::DefinisciTabelle()
{
    DefinisciTFrontespizio(TFrontespizio);
    DefinisciTAttesta(TAttesta);
    DefinisciTRispondenza(TRispondenza);
    DefinisciTMateriale(TMateriale);
    DefinisciArticoliNota(TArticoliNota);
    DefinisciArticoliNota(TArticoliNotaTmp);
    DefinisciArticoliNota(TArticoliNotaApp);
    DefinisciTRelazione(TRelazione);
    DefinisciTQuadri(TQuadri);
    DefinisciLink(Link);
    DefinisciDettaglioRelazioni(DettaglioRelazioni);
    // The print copies are defined from the two declaration tables, which must have their fields
    // by now.
    DefinisciStampaDichiarazione(PrintAttesta, TAttesta, u"PrintAttestaIndex1"_s);
    DefinisciStampaDichiarazione(PrintRispondenza, TRispondenza, u"PrintRispondenzaIndex1"_s);
}

// The document counts as modified once a record is posted or deleted, not while it is still being
// edited. Assigning either handler again on a document table would remove the marking.
void TDati::Segna(TTabella& tabella)
{
    auto segna = [this](TTabella&) { SetModificato(true); };
    tabella.AfterPost = segna;
    tabella.AfterDelete = segna;
}

void TDati::CollegaRegole()
{
    // Document tables mark the document modified; print copies, report lines
    // ready for print and catalogs do not.
    for (TTabella* t : {&TFrontespizio, &TAttesta, &TRispondenza, &TMateriale, &TArticoliNota, &TArticoliNotaTmp,
                        &TArticoliNotaApp, &TRelazione, &TQuadri, &Link})
        Segna(*t);

    TFrontespizio.BeforePost = [this](TTabella& t) { TFrontespizioBeforePost(t); };
    TFrontespizio.OnCalcFields = [this](TTabella& t) { TFrontespizioCalcFields(t); };
    // One handler per followed cover field, each with its own copy of the name. If Comune goes
    // from empty to "Napoli (NA)" with Citta empty, a declaration whose Comune and Provincia are
    // still empty receives "Napoli" and "NA".
    for (const QString& campo : TClienteFrontespizio::CampiFrontespizio())
        TFrontespizio.SetOnChange(campo, [this, campo](TTabella& t) {
            m_cliente.CampoCambiato(t, campo, {&TAttesta, &TRispondenza});
        });
    TAttesta.AfterInsert = [this](TTabella& t) { TAttestaAfterInsert(t); };
    TAttesta.BeforePost = [this](TTabella& t) { TAttestaBeforePost(t); };
    TRispondenza.AfterInsert = [this](TTabella& t) { TRispondenzaAfterInsert(t); };
    TRispondenza.BeforePost = [this](TTabella& t) { TRispondenzaBeforePost(t); };
    TQuadri.AfterInsert = [this](TTabella& t) { TQuadriAfterInsert(t); };
    TQuadri.BeforePost = [this](TTabella& t) { TQuadriBeforePost(t); };
    TQuadri.SetOnChange(u"TipoQuadro"_s, [this](TTabella& t) { TQuadriTipoQuadroChange(t); });
    Link.AfterInsert = [this](TTabella& t) { LinkAfterInsert(t); };
}

void TDati::DataModuleCreate()
{
    TFrontespizio.Open();
    // Cover and materials go straight into editing. The client rule accepts a cover that is empty
    // but editable, so a declaration can take the client before the cover is first posted.
    TFrontespizio.Edit();
    TAttesta.Open();
    TRispondenza.Open();
    TMateriale.Open();
    TMateriale.Edit();
    TArticoliNota.Open();
    TRelazione.Open();
    TQuadri.Open();
    Link.Open();
    DettaglioRelazioni.Open();
    if (m_opzioni.caricaCataloghi && m_opzioni.cataloghiDopo)
        m_cataloghiInAttesa = true;
    else if (m_opzioni.caricaCataloghi)
        CaricaCataloghiSegnalando();
}

void TDati::AssicuraCataloghi()
{
    // The flag is cleared before loading, so a call made from the error callback returns at once,
    // and a failed load is not tried again by later calls.
    if (!std::exchange(m_cataloghiInAttesa, false))
        return;
    CaricaCataloghiSegnalando();
}

void TDati::CaricaCataloghiSegnalando()
{
    // A catalog that fails to load is reported; the document is usable all
    // the same, with the catalogs loaded before the failure.
    try {
        // The order decides what survives: if Relazioni fails, Norme stays loaded and Generi is
        // not attempted.
        CaricaCataloghi(Norme, Relazioni, Generi, m_cartella);
    } catch (const EErrore& e) {
        m_erroreCataloghi = e.Messaggio();
    } catch (const std::exception& e) {
        m_erroreCataloghi = QString::fromLocal8Bit(e.what());
    }
    if (!m_erroreCataloghi.isEmpty() && m_opzioni.erroreCataloghi)
        m_opzioni.erroreCataloghi(m_erroreCataloghi);
}

void TDati::DataModuleDestroy()
{
    // Runs from the destructor's body, while the members used by the handlers still exist.
    for (TTabella* t : {&Generi, &DettaglioRelazioni, &PrintAttesta, &PrintRispondenza, &Relazioni, &Norme, &Link,
                        &TQuadri, &TRelazione, &TArticoliNota, &TMateriale, &TRispondenza, &TAttesta,
                        &TFrontespizio})
        t->Close();
}

// --- TFrontespizio ---

void TDati::TFrontespizioBeforePost(TTabella& t)
{
    // The printed list of attached documents: the ticked boxes, then the
    // user's own lines, with nothing put between them.
    t.FieldByName(u"AltroStampa"_s)
        .SetAsBytes(t.FieldByName(u"DocumentiAllegati"_s).AsBytes() + t.FieldByName(u"Altro"_s).AsBytes());
}

void TDati::TFrontespizioCalcFields(TTabella& t)
{
    // The separator is added even when a part is missing: "80100" and "Napoli" give "80100 -
    // Napoli", two empty fields give " - ".
    t.FieldByName(u"CAPComune"_s)
        .SetAsAnsi(t.FieldByName(u"CAP"_s).AsAnsi() + " - " + t.FieldByName(u"Citta"_s).AsAnsi());
}

// --- TAttesta ---

void TDati::TAttestaAfterInsert(TTabella& t)
{
    t.FieldByName(u"Data"_s).SetAsDate(QDate::currentDate());
    // The defaults come before the client because the cover fills only empty fields: a client
    // field already filled from the defaults file keeps that value.
    DefaultInstallatore::LeggiAttesta(PercorsoDefault(), t);
    ClienteDalFrontespizio(t);
}

void TDati::ClienteDalFrontespizio(TTabella& t)
{
    m_cliente.CopiaInNuova(TFrontespizio, t);
}

bool TDati::AggiornaDitta() const
{
    // With read-only defaults the file is not even opened for the setting. Otherwise it is read at
    // each call, so a changed setting counts from the next post.
    return !m_defaultSoloLettura && DefaultInstallatore::LeggiAggiornaDitta(PercorsoDefault());
}

void TDati::TAttestaBeforePost(TTabella& t)
{
    if (AggiornaDitta())
        ScriviDefault([&t](const QString& percorso) { DefaultInstallatore::ScriviAttesta(percorso, t); });
}

// --- TRispondenza ---

QString TDati::SezioneRispondenza() const
{
    // An empty section means that no form is in use: a new record then gets neither date, defaults
    // nor client, and posting it writes no defaults. If both pages are visible, the Perito one
    // wins.
    if (!m_frame)
        return {};
    if (m_frame->PaginaRispondenzaPeritoVisibile())
        return DefaultInstallatore::SezioneRispondenzaPerito.toString();
    if (m_frame->PaginaRispondenzaIngVisibile())
        return DefaultInstallatore::SezioneRispondenzaIng.toString();
    return {};
}

void TDati::TRispondenzaAfterInsert(TTabella& t)
{
    const QString sezione = SezioneRispondenza();
    RiempiRispondenzaNuova(t, sezione);
    if (!sezione.isEmpty())
        ClienteDalFrontespizio(t);
}

// Shared by the insert handler and by RispondenzaConDatiInseriti, which rebuilds an untouched
// record for comparison. A default added only in the handler would make untouched records look
// typed.
void TDati::RiempiRispondenzaNuova(TTabella& t, const QString& sezione)
{
    if (sezione.isEmpty())
        return;
    t.FieldByName(u"Data"_s).SetAsDate(QDate::currentDate());
    DefaultInstallatore::LeggiRispondenza(PercorsoDefault(), sezione, t);
}

void TDati::TRispondenzaBeforePost(TTabella& t)
{
    const QString sezione = SezioneRispondenza();
    if (sezione.isEmpty() || !AggiornaDitta())
        return;
    ScriviDefault(
        [&](const QString& percorso) { DefaultInstallatore::ScriviRispondenza(percorso, sezione, t); });
}

bool TDati::RispondenzaConDatiInseriti()
{
    TTabella& r = TRispondenza;
    if (!r.Active() || (r.IsEmpty() && !r.Modificabile()))
        return false;
    // Records made the way a tick makes one, with either form's defaults or
    // none: the record holds typed data when it equals none of them.
    for (const QString& sezione : {DefaultInstallatore::SezioneRispondenzaPerito.toString(),
                                   DefaultInstallatore::SezioneRispondenzaIng.toString(), QString()}) {
        // This local table has no handlers, so Append neither fills the record nor marks the
        // document; the steps of TRispondenzaAfterInsert are repeated by hand. Defaults and cover
        // are taken as they are now.
        TTabella fresco(u"TRispondenza"_s);
        DefinisciTRispondenza(fresco);
        fresco.Open();
        fresco.Append();
        RiempiRispondenzaNuova(fresco, sezione);
        if (!sezione.isEmpty())
            ClienteDalFrontespizio(fresco);
        bool uguale = true;
        for (int i = 0; i < r.FieldCount() && uguale; ++i) {
            TCampo campo = r.Field(i);
            // The date is today's in a fresh record: a record made on another
            // day holds nothing typed for that alone.
            if (campo.Tipo() == TTipoCampo::AutoInc || campo.Def().Calcolato ||
                campo.Nome().compare(u"Data"_s, Qt::CaseInsensitive) == 0)
                continue;
            TCampo riferimento = fresco.FieldByName(campo.Nome());
            // The null test separates a field never set from one holding empty text. The first
            // difference ends the loop for this candidate.
            uguale = campo.IsNull() == riferimento.IsNull() && campo.AsBytes() == riferimento.AsBytes() &&
                     campo.Value() == riferimento.Value();
        }
        // One match is enough: a record made with the Ing defaults may differ from the Perito
        // candidate, yet it equals the second and counts as untouched.
        if (uguale)
            return false;
    }
    return true;
}

// --- TQuadri ---

void TDati::TQuadriAfterInsert(TTabella& t)
{
    // This assignment also runs the TipoQuadro change handler, which supplies the Dichiara text
    // for kind 0.
    t.FieldByName(u"TipoQuadro"_s).SetAsInteger(0);
    t.FieldByName(u"Data"_s).SetAsDate(QDate::currentDate());
}

void TDati::TQuadriTipoQuadroChange(TTabella& t)
{
    const int tipo = t.FieldByName(u"TipoQuadro"_s).AsInteger();
    // Each assignment of the kind replaces Dichiara, including text typed there. Posting does not
    // touch it, so wording edited after the kind was chosen is kept.
    t.FieldByName(u"Dichiara"_s).SetAsString(DichiarazioneQuadro(tipo));
}

void TDati::TQuadriBeforePost(TTabella& t)
{
    // Title and standards text always follow the kind of board and the
    // current files, never what the user or a document file left there.
    const int tipo = t.FieldByName(u"TipoQuadro"_s).AsInteger();
    t.FieldByName(u"DescrizioneQuadro"_s).SetAsString(TitoloQuadro(tipo));
    // A text that cannot be read leaves the certificate without it, said
    // once: the switchboard itself is never lost.
    QByteArray testo;
    try {
        testo = LeggiTestoQuadro(QDir(m_cartella).filePath(FileTestoQuadro(tipo)));
    } catch (const EErrore&) {
        // The message names the folder and not the file, so failures for different kinds of board
        // give a single warning.
        Avvisa(u"Il testo delle norme dei quadri non si può leggere dalla cartella \"%1\": i certificati dei "
               u"quadri restano senza."_s.arg(QDir::toNativeSeparators(m_cartella)));
    }
    // Assigned after a failed read too: empty bytes then replace the standards text left by an
    // earlier post or another kind.
    t.FieldByName(u"Norme"_s).SetAsBytes(testo);
}

// --- Link ---

void TDati::LinkAfterInsert(TTabella& t)
{
    // Id must have its value before this runs. Id 0 gives row number 100 and Id 5 gives 600,
    // leaving 99 free numbers between neighbours; the 64-bit type keeps the product from
    // overflowing an int.
    const qint64 id = t.FieldByName(u"Id"_s).AsInteger();
    t.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((id + 1) * 100);
}
