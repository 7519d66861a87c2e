/*
 * Finds the texts that would be cut by laying out a copy of the document, and turns each cut into
 * a warning on the field the user types. VerificaTagli makes the copy from a snapshot, sets its
 * cursors, empties its logos and lets TStampa measure it. Each cut that comes back names a
 * pipeline, a printed field, a section and a record. CampoDigitato uses the first three to find
 * the typed field, its caption and its frame page; a cut it does not know is dropped. The copy
 * must outlive the layout, because report lines are traced back through it afterwards.
 */
#include "verifica/UVerificaTagli.h"

#include "docfile/TDocumento.h"
#include "docfile/UCopiaDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "print/UStampa.h"

#include <QGuiApplication>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// One printed field with the field and caption to name in the warning. A printed field that is
// missing from its table gives no warning when it is cut, so a new boxed field needs an entry
// here.
struct TDidascalia
{
    const char16_t* campo;  // printed field
    const char16_t* digita; // field typed by the user; nullptr: the same
    const char16_t* didascalia;
};

// The captions of the frame pages, for the fields that print in a box.
constexpr TDidascalia kFrontespizio[] = {
    {u"Committente", nullptr, u"Committente"},
    {u"Indirizzo", nullptr, u"Recapito"},
    {u"CAPComune", u"Citta", u"CAP + Città"},
    {u"Oggetto", nullptr, u"Oggetto"},
    {u"Oggetto1", nullptr, u"Oggetto (seconda riga)"},
    {u"DescrLavori", nullptr, u"Descrizione lavori"},
    {u"ZonaLavori", nullptr, u"Zona lavori"},
    {u"TipoDocumento", nullptr, u"Tipo documento"},
    {u"AltroStampa", u"Altro", u"Elenco documenti allegati"},
    {u"Riferimento", nullptr, u"Riferimento"},
    {u"Riferimento1", nullptr, u"Intestazione della ditta, riga 1"},
    {u"Riferimento2", nullptr, u"Intestazione della ditta, riga 2"},
    {u"Riferimento3", nullptr, u"Intestazione della ditta, riga 3"},
    {u"Riferimento4", nullptr, u"Intestazione della ditta, riga 4"},
};

constexpr TDidascalia kAttesta[] = {
    {u"Sottoscritto", nullptr, u"Il sottoscritto"},
    {u"RagioneSociale", nullptr, u"Ragione sociale"},
    {u"Settore", nullptr, u"Operante nel settore"},
    {u"IndirizzoSede", nullptr, u"Con sede in"},
    {u"NumeroSede", nullptr, u"Numero civico della sede"},
    {u"ComuneSede", nullptr, u"Comune della sede"},
    {u"ProvinciaSede", nullptr, u"Provincia della sede"},
    {u"TelefonoSede", nullptr, u"Telefono"},
    {u"PartitaIVA", nullptr, u"Partita IVA"},
    {u"DescrCIAA", nullptr, u"Iscrizione al registro delle imprese"},
    {u"DescrCIAA2", nullptr, u"Iscrizione al registro delle imprese (seguito)"},
    {u"CittaCIAA", nullptr, u"Città della C.C.I.A.A."},
    {u"NumeroCIAA", nullptr, u"Numero di iscrizione alla C.C.I.A.A."},
    {u"DescrAlbo", nullptr, u"Iscrizione all'albo delle imprese artigiane"},
    {u"DescrAlbo2", nullptr, u"Iscrizione all'albo delle imprese artigiane (seguito)"},
    {u"CittaAlbo", nullptr, u"Provincia dell'albo delle imprese artigiane"},
    {u"NumeroAlbo", nullptr, u"Numero di iscrizione all'albo delle imprese artigiane"},
    {u"Impianto1", nullptr, u"Esecutrice dell'impianto"},
    {u"Impianto2", nullptr, u"Esecutrice dell'impianto (seconda riga)"},
    {u"DescrAltro", nullptr, u"Altro"},
    {u"Committente", nullptr, u"Commissionato da"},
    {u"Comune", nullptr, u"Comune dei locali"},
    {u"Provincia", nullptr, u"Provincia dei locali"},
    {u"Indirizzo", nullptr, u"Indirizzo dei locali"},
    {u"Proprietario", nullptr, u"Di proprietà di"},
    {u"DescrAltriUsi", nullptr, u"Altri usi"},
    {u"DescrArt5", nullptr, u"Progetto redatto ai sensi dell'art. 5 da"},
    {u"DescrNorme", nullptr, u"Norma tecnica applicabile"},
    {u"DescrArt6", nullptr, u"Componenti e materiali adatti al luogo di installazione"},
    {u"DescrArt7", nullptr, u"Progetto ai sensi degli articoli 5 e 7"},
    {u"DescrRelazione", nullptr, u"Relazione con tipologie dei materiali utilizzati"},
    {u"DescrSchema", nullptr, u"Schema di impianto realizzato"},
    {u"DescrDichPrec", nullptr, u"Riferimento a dichiarazioni di conformità precedenti"},
    {u"Allegato1", nullptr, u"Allegato facoltativo 1"},
    {u"Allegato2", nullptr, u"Allegato facoltativo 2"},
    {u"Responsabile", nullptr, u"Il responsabile tecnico"},
    {u"Dichiarante", nullptr, u"Il dichiarante"},
};

// Separate from kAttesta because the same field name can have another caption: "Committente" is
// "Commissionato da" there and "Di proprietà di" here.
constexpr TDidascalia kRispondenza[] = {
    {u"Sottoscritto", nullptr, u"Il sottoscritto"},
    {u"RagioneSociale", nullptr, u"Ragione sociale"},
    {u"DescrAlbo", nullptr, u"Albo professionale"},
    {u"DescrAlbo2", nullptr, u"Data di iscrizione all'albo"},
    {u"IndirizzoSede", nullptr, u"Con sede in"},
    {u"ComuneSede", nullptr, u"Comune della sede"},
    {u"ProvinciaSede", nullptr, u"Provincia della sede"},
    {u"TelefonoSede", nullptr, u"Telefono"},
    {u"PartitaIVA", nullptr, u"Partita IVA"},
    {u"CittaCIAA", nullptr, u"Città della C.C.I.A.A."},
    {u"NumeroCIAA", nullptr, u"Numero di iscrizione alla C.C.I.A.A."},
    {u"CittaAlbo", nullptr, u"Provincia dell'albo"},
    {u"NumeroAlbo", nullptr, u"Numero di iscrizione all'albo"},
    {u"Comune", nullptr, u"Comune dei locali"},
    {u"Provincia", nullptr, u"Provincia dei locali"},
    {u"Committente", nullptr, u"Di proprietà di"},
    {u"Proprietario", nullptr, u"A seguito della richiesta di"},
    {u"Responsabile", nullptr, u"Firma"},
};

constexpr TDidascalia kMateriale[] = {
    {u"Documentazione", nullptr, u"Componenti senza marchi (nota semplificata)"},
};

constexpr TDidascalia kArticoli[] = {
    {u"Descrizione", nullptr, u"Tipologia materiale"},
    {u"Marca", nullptr, u"Marca"},
    {u"Modello", nullptr, u"Modello"},
    {u"Marchio1", nullptr, u"Marchio 1"},
    {u"Marchio2", nullptr, u"Marchio 2"},
    {u"Norme", nullptr, u"Norme di riferimento"},
};

constexpr TDidascalia kQuadri[] = {
    {u"NumeroIdentificazione", nullptr, u"Numero Identificazione"},
    {u"Descrizione", nullptr, u"Descrizione"},
    {u"TensioneNominale", nullptr, u"Tensione Nominale"},
    {u"CorrenteNominale", nullptr, u"Corrente Nominale"},
    {u"NaturaDellaCorrente", nullptr, u"Natura della corrente"},
    {u"Frequenza", nullptr, u"Frequenza"},
    {u"CircuitoIngresso", nullptr, u"Circuito ingresso"},
    {u"GradoDiProtezione", nullptr, u"Grado di protezione"},
};

// The printed title comes from Capitolo, but the user types it in Testo. The record number needs
// translating too, which RigaRelazione does.
constexpr TDidascalia kRelazioni[] = {
    {u"Capitolo", u"Testo", u"Titolo del capitolo"},
};

// The array size is deduced, so the tables carry no length or end mark. Names match without regard
// to case and the first match wins. With `digita` set, "CAPComune" gives "Citta"; with nullptr,
// "Oggetto" gives "Oggetto" itself.
template <std::size_t N>
std::optional<TCampoDigitato> Cerca(const TDidascalia (&elenco)[N], const QString& campo,
                                    const QString& tabella, TPaginaVerifica pagina)
{
    for (const TDidascalia& d : elenco)
        if (campo.compare(QString::fromUtf16(d.campo), Qt::CaseInsensitive) == 0)
            return TCampoDigitato{tabella, QString::fromUtf16(d.digita ? d.digita : d.campo),
                                  QString::fromUtf16(d.didascalia), pagina};
    return std::nullopt;
}

// Values as the user sees them: a long text is shortened in the message.
QString Breve(const QString& testo)
{
    // Line breaks and runs of blanks become single blanks before the length is taken, so the
    // message stays on one line. A text of 80 characters is kept whole; one of 81 becomes 79 plus
    // the ellipsis, 80 in all.
    const QString t = testo.simplified();
    return t.size() > 80 ? t.left(79) + u'…' : t;
}

} // namespace

std::optional<TCampoDigitato> CampoDigitato(const QString& pipeline, const QString& campo,
                                            const QString& sezione)
{
    using P = TPaginaVerifica;
    // Pipeline names are compared exactly, case included, unlike the field names in Cerca.
    if (pipeline == u"PipelineIntestazione"_s)
        return Cerca(kFrontespizio, campo, u"TFrontespizio"_s, P::Frontespizio);
    if (pipeline == u"PipelineAttesta"_s)
        return Cerca(kAttesta, campo, u"TAttesta"_s, P::Conformita);
    // One pipeline serves two frame pages, so the section decides: the perito section leads to its
    // own page, and any other text, an empty one included, to the Ing page.
    if (pipeline == u"PipelineRispondenza"_s)
        return Cerca(kRispondenza, campo, u"TRispondenza"_s,
                     sezione == u"Dichiarazione_di_rispondenza_perito"_s ? P::RispondenzaPerito
                                                                         : P::RispondenzaIng);
    if (pipeline == u"PipelineMateriale"_s)
        return Cerca(kMateriale, campo, u"TMateriale"_s, P::Materiali);
    if (pipeline == u"PipelineArticoliNota"_s)
        return Cerca(kArticoli, campo, u"TArticoliNota"_s, P::Materiali);
    if (pipeline == u"PipelineQuadri"_s)
        return Cerca(kQuadri, campo, u"TQuadri"_s, P::Certificato);
    if (pipeline == u"PipelineDettaglioRelazioni"_s)
        return Cerca(kRelazioni, campo, u"TRelazione"_s, P::Relazioni);
    // An unlisted pipeline is not an error: the caller skips its cuts.
    return std::nullopt;
}

namespace {

// The row of TRelazione that a line of DettaglioRelazioni was made from.
int RigaRelazione(TDati& copia, TDati& dati, int riga)
{
    TTabella& dettaglio = copia.DettaglioRelazioni;
    // The Id links the two tables: the line is read from the copy, while the row is looked for in
    // the user's own document, where the problem must point.
    const QVariant id = dettaglio.ValoreRiga(riga, dettaglio.FindFieldIndex(u"Id"_s));
    TTabella& rel = dati.TRelazione;
    const int campo = rel.FindFieldIndex(u"Id"_s);
    for (int i = 0; i < rel.RecordCount(); ++i)
        if (rel.ValoreRiga(i, campo).toLongLong() == id.toLongLong())
            return i;
    // No row has this Id. The problem is still reported, with the -1 that TProblema uses for no
    // particular record.
    return -1;
}

// The copy's cursors where the document's are: the pipelines that read the
// current record read the same one.
void Cursori(TDati& dati, TDati& copia)
{
    const QList<TElementoDocumento>& elementi = TDocumento::Elementi();
    for (const TElementoDocumento& e : elementi) {
        // Each element holds a pointer to a member of TDati, so the same entry selects the
        // matching table in both objects.
        TTabella& da = dati.*e.tabella;
        TTabella& a = copia.*e.tabella;
        // A closed table on either side, or an empty one in the copy, has no position to carry
        // over.
        if (!da.Active() || !a.Active() || a.IsEmpty())
            continue;
        // A record still being inserted is matched with the copy's last one. This relies on the
        // snapshot putting the record being typed at the end.
        if (da.State() == TStato::Insert)
            a.Last();
        else if (da.RecNo() >= 0)
            a.MoveTo(da.RecNo());
    }
}

// Pictures change no text: the copy's logo is left out, so that the layout
// does not decode it on every page.
void SenzaImmagini(TDati& copia)
{
    TTabella& f = copia.TFrontespizio;
    const int logo = f.FindFieldIndex(u"Logo"_s);
    if (logo < 0 || !f.Active())
        return;
    // The loop below moves the cursor that Cursori has just set, so the position is kept here and
    // restored at the end.
    const int corrente = f.RecNo();
    for (int i = 0; i < f.RecordCount(); ++i) {
        // All records are emptied, not just the current one, and each change is posted before the
        // cursor moves on.
        f.MoveTo(i);
        f.Edit();
        f.Field(logo).Clear();
        f.Post();
    }
    // A negative position means there was no current record to return to.
    if (corrente >= 0)
        f.MoveTo(corrente);
}

} // namespace

void VerificaTagli(TDati& dati, QList<TProblema>& problemi)
{
    // Text is measured with the fonts of the print, which need a GUI
    // application (also offscreen); a tool without one checks the rest.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Both are declared outside the try block because the loop over the cuts needs the layout and
    // the copy after it ends.
    TImpaginato pagine;
    std::unique_ptr<TDocumento> copia;
    try {
        // Laid out on a copy: the document's cursors, records being typed and
        // print tables stay as they are.
        copia = DocumentoDaIstantanea(FotografaDati(dati));
        // Must come before the measuring: with the copy's cursors elsewhere, the cuts found could
        // belong to another record than the one the user has open.
        Cursori(dati, copia->Dati());
        SenzaImmagini(copia->Dati());
        // An unknown report group is the print's own message, not a problem here.
        TStampa stampa(copia->Dati(), {[](const QString&) {}, {}});
        pagine = stampa.MisuraCopia();
    } catch (const EErrore& e) {
        // A layout that fails becomes a single warning without table or field, so the problems
        // already in the list are kept and the caller gets no exception. Only EErrore is handled
        // this way.
        problemi.append({{},
                         {},
                         TPaginaVerifica::Frontespizio,
                         TGravita::Avviso,
                         u"La stampa non si è potuta provare, quindi non si sa se qualche testo verrebbe "
                         u"tagliato: %1"_s.arg(e.Messaggio())});
        return;
    }
    // Each field once, where it is first cut (the firm's lines print on many pages).
    QSet<QString> visti;
    for (const TTaglio& t : std::as_const(pagine.Tagli)) {
        // Without a field name the cut cannot be traced to anything the user types.
        if (t.Campo.isEmpty())
            continue;
        const auto campo = CampoDigitato(t.Sorgente, t.Campo, t.Sezione);
        if (!campo)
            continue;
        // Stays -1 for tables reported as a whole. For articles and switchboards the record of the
        // cut is already the row of the document; for reports it counts lines of
        // DettaglioRelazioni and has to be translated.
        int riga = -1;
        if (campo->Tabella == u"TArticoliNota"_s || campo->Tabella == u"TQuadri"_s)
            riga = t.Record;
        else if (campo->Tabella == u"TRelazione"_s && t.Record >= 0)
            riga = RigaRelazione(copia->Dati(), dati, t.Record);
        const QString chiave = campo->Tabella + u'.' + campo->Campo + u'.' + QString::number(riga);
        if (visti.contains(chiave))
            continue;
        visti.insert(chiave);
        // Rows count from 0 and the message from 1: row 2 of the articles reads "Articolo 3: ".
        // Other tables get no prefix.
        QString prefisso;
        if (campo->Tabella == u"TArticoliNota"_s)
            prefisso = u"Articolo %1: "_s.arg(riga + 1);
        else if (campo->Tabella == u"TQuadri"_s)
            prefisso = u"Certificato quadro %1: "_s.arg(riga + 1);
        // Caption and text go into one arg call, so a "%1" typed by the user is not taken for a
        // placeholder.
        TProblema p{campo->Tabella,
                    campo->Campo,
                    campo->Pagina,
                    TGravita::Avviso,
                    prefisso +
                        u"Il testo di «%1» non entra nella casella e in stampa viene tagliato: «%2»"_s.arg(
                            campo->Didascalia, Breve(t.Testo)),
                    riga};
        // The page of the first cut, since later ones with the same key were skipped above.
        p.PaginaStampa = t.Pagina;
        problemi.append(p);
    }
}
