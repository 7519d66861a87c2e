/*
 * Checks a whole document and returns its problems sorted by page. Verifica collects the report
 * groups that have lines, asks Parte once per scope whether it applies and to which table, then
 * runs the rules on the current record or, for articles and switchboards, on every record.
 * TRecordLetto hides where a value comes from, so the same tests serve stored rows and a record
 * being inserted. CampoComune, ControllaDigitando and ErroreDiCampo search the same rules for a
 * single field, without reading the document.
 */
#include "verifica/UVerifica.h"

#include "model/UDati.h"
#include "platform/UAnsi.h"
#include "verifica/URegoleVerifica.h"
#include "verifica/UVerificaLink.h"
#include "verifica/UVerificaTagli.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString NomeGravita(TGravita gravita)
{
    return gravita == TGravita::Errore ? u"errore"_s : u"avviso"_s;
}

QString TitoloPagina(TPaginaVerifica pagina)
{
    switch (pagina) {
    case TPaginaVerifica::Frontespizio:
        return u"Frontespizio"_s;
    case TPaginaVerifica::Conformita:
        return u"Dichiarazione di conformità"_s;
    case TPaginaVerifica::RispondenzaPerito:
        return u"Dichiarazione di rispondenza professionista"_s;
    case TPaginaVerifica::RispondenzaIng:
        return u"Dichiarazione di rispondenza"_s;
    case TPaginaVerifica::Materiali:
        return u"Tipologie dei materiali"_s;
    case TPaginaVerifica::Relazioni:
        return u"Relazioni tecniche verifiche e manutenzione"_s;
    case TPaginaVerifica::Certificato:
        return u"Certificato conformità quadro"_s;
    case TPaginaVerifica::Link:
        return u"Link esterni"_s;
    }
    return {};
}

// Warnings alone do not count, and an empty list gives false.
bool CiSonoErrori(const QList<TProblema>& problemi)
{
    return std::any_of(problemi.begin(), problemi.end(),
                       [](const TProblema& p) { return p.Gravita == TGravita::Errore; });
}

// --- TRecordLetto ---

QVariant TRecordLetto::Valore(const QString& campo) const
{
    // The current record is read through its fields, the only way to reach one being inserted,
    // which has no row number yet. The cache plays no part here.
    if (m_riga < 0)
        return m_t.FieldByName(campo).Value();
    if (!m_indici)
        return m_t.ValoreRiga(m_riga, m_t.FindFieldIndex(campo));
    // Found by the name's storage, as the rules pass the same strings for
    // every record. The cache keeps a copy of each name, so its storage
    // cannot be freed and reused by another name meanwhile.
    for (const auto& [nome, indice] : *m_indici)
        if (nome.constData() == campo.constData())
            return m_t.ValoreRiga(m_riga, indice);
    // An equal name in other storage is looked up again and gets a second entry, which costs a
    // little time but yields the same value. The literals used in Prefisso have static storage, so
    // they match from the second record on.
    m_indici->emplace_back(campo, m_t.FindFieldIndex(campo));
    return m_t.ValoreRiga(m_riga, m_indici->back().second);
}

bool TRecordLetto::Vuoto(const QString& campo) const
{
    const QVariant v = Valore(campo);
    // Other types are judged by their text: a number 0 becomes "0" and is not empty, while an
    // invalid value gives an empty text and is.
    if (v.typeId() != QMetaType::QByteArray)
        return v.toString().trimmed().isEmpty();
    // Windows-1252 bytes: blanks are ASCII white space and the no-break space.
    // Read in place: no copy, no detach.
    const QByteArray& testo = *static_cast<const QByteArray*>(v.constData());
    // The cast is needed: where char is signed, the byte 0xA0 is -96 and would never equal the int
    // 160. The first byte that is not a blank ends the loop.
    for (const char c : testo)
        if (!(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == char(0xA0)))
            return false;
    return true;
}

QString TRecordLetto::Testo(const QString& campo) const
{
    const QVariant v = Valore(campo);
    // Decoding comes before trimming, so that a no-break space is removed as a character, in
    // agreement with Vuoto.
    if (v.typeId() == QMetaType::QByteArray)
        return TestoDaAnsi(v.toByteArray()).trimmed();
    return v.isValid() ? v.toString().trimmed() : QString();
}

bool TRecordLetto::Vero(const QString& campo) const
{
    // An invalid value converts to false, so a box that was never set counts as unticked.
    return Valore(campo).toBool();
}

QDate TRecordLetto::Data(const QString& campo) const
{
    return Valore(campo).toDate();
}

// --- the checker ---

namespace {

bool HaRecord(const TTabella& t)
{
    return t.RecordCount() > 0 || t.State() == TStato::Insert;
}

bool Flag(TDati& d, const QString& campo)
{
    // HaRecord must come first: with no cover record there is nothing to read, and every flag is
    // false.
    return HaRecord(d.TFrontespizio) && TRecordLetto(d.TFrontespizio, -1).Vero(campo);
}

// The defaults describe a scope that does not apply and has no table, so test applica before using
// the pointer.
struct TParte
{
    bool applica = false;
    TTabella* tabella = nullptr;
    TPaginaVerifica pagina = TPaginaVerifica::Frontespizio;
    bool molti = false; // one check per record
};

// The conditions build on one another: the note needs the declaration of conformity with its
// Relazione box ticked, and the articles need the note. Unticking the declaration on the cover
// therefore silences all of them.
TParte Parte(TAmbito a, TDati& d)
{
    using enum TAmbito;
    const bool conformita = Flag(d, u"DichiarazioneDiConformita"_s) && HaRecord(d.TAttesta);
    const bool perito = Flag(d, u"DichiarazioneDiRispondenzaPerito"_s);
    const bool ing = Flag(d, u"DichiarazioneDiRispondenzaIng"_s);
    const bool rispondenza = (perito || ing) && HaRecord(d.TRispondenza);
    // The professional's form wins when both boxes are ticked: Perito applies, Ing does not, and
    // the shared Rispondenza rules report on the professional's page.
    const TPaginaVerifica paginaRisp =
        perito ? TPaginaVerifica::RispondenzaPerito : TPaginaVerifica::RispondenzaIng;
    const bool nota =
        conformita && TRecordLetto(d.TAttesta, -1).Vero(u"Relazione"_s) && HaRecord(d.TMateriale);
    const bool semplificata = nota && TRecordLetto(d.TMateriale, -1).Vero(u"Semplificata"_s);
    switch (a) {
    case Frontespizio:
        return {HaRecord(d.TFrontespizio), &d.TFrontespizio, TPaginaVerifica::Frontespizio};
    case Relazioni:
        return {HaRecord(d.TFrontespizio), &d.TFrontespizio, TPaginaVerifica::Relazioni};
    case Conformita:
        return {conformita, &d.TAttesta, TPaginaVerifica::Conformita};
    case Rispondenza:
        return {rispondenza, &d.TRispondenza, paginaRisp};
    case Perito:
        return {rispondenza && perito, &d.TRispondenza, paginaRisp};
    case Ing:
        return {rispondenza && !perito && ing, &d.TRispondenza, paginaRisp};
    case Nota:
        return {nota, &d.TMateriale, TPaginaVerifica::Materiali};
    case NotaSemplificata:
        // A note with neither the Semplificata tick nor any article is treated as simplified.
        // Articolo applies then too, but finds no record to run on.
        return {nota && (semplificata || !HaRecord(d.TArticoliNota)), &d.TMateriale,
                TPaginaVerifica::Materiali};
    case Articolo:
        return {nota && !semplificata, &d.TArticoliNota, TPaginaVerifica::Materiali, true};
    case Quadro:
        return {true, &d.TQuadri, TPaginaVerifica::Certificato, true};
    }
    return {};
}

QString Formatta(const TRegola& r, const QString& trovato)
{
    QString m = QString::fromUtf16(r.messaggio);
    // Qt prints a run-time warning when arg finds no marker to replace, and many messages have
    // none.
    return m.contains(u"%1"_s) ? m.arg(trovato) : m;
}

// What a problem of one record of many begins with.
QString Prefisso(TAmbito a, const TRecordLetto& r, int numero)
{
    // Only scopes with many records get here, so what is not an article is a switchboard; a new
    // scope of that kind needs its own branch. Their messages start in lower case to follow the
    // prefix, as in "Articolo 2: mancano le norme di riferimento."
    if (a == TAmbito::Articolo) {
        QString descr = r.Testo(u"Descrizione"_s);
        // The result never exceeds 50 characters: 50 stay whole, 51 become 49 plus the ellipsis.
        if (descr.size() > 50)
            descr = descr.left(49) + u'…';
        // The number goes in first and the free text last, so a "%1" typed in a description is not
        // taken for a marker.
        return descr.isEmpty() ? u"Articolo %1: "_s.arg(numero)
                               : u"Articolo %1 (%2): "_s.arg(numero).arg(descr);
    }
    const QString id = r.Testo(u"NumeroIdentificazione"_s);
    return id.isEmpty() ? u"Certificato quadro %1: "_s.arg(numero)
                        : u"Certificato quadro %1 (%2): "_s.arg(numero).arg(id);
}

} // namespace

// The day is fixed here, so later calls of Verifica go on comparing dates with it.
TVerificaDocumento::TVerificaDocumento(TElencoProvince province, QDate oggi)
    : m_province(std::move(province)), m_oggi(oggi)
{}

QList<TProblema> TVerificaDocumento::Verifica(TDati& dati) const
{
    QList<TProblema> problemi;
    TContesto c{dati, m_province, m_oggi, {}};
    {
        // Collected once for all the report rules. A group counts only if one byte is left after
        // trimming, so "B " gives "B" and a blank one is skipped.
        TTabella& rel = dati.TRelazione;
        const int gruppo = rel.FindFieldIndex(u"Gruppo"_s);
        for (int i = 0; i < rel.RecordCount(); ++i) {
            const QByteArray g = rel.ValoreRiga(i, gruppo).toByteArray().trimmed();
            if (g.size() == 1)
                c.gruppiConRighe.insert(QString(QChar(g[0])));
        }
    }
    if (m_province.Vuoto())
        problemi.append(
            {{},
             {},
             TPaginaVerifica::Frontespizio,
             TGravita::Avviso,
             m_province.Errore().isEmpty()
                 ? u"L'elenco delle province non è disponibile: le province non sono controllate."_s
                 : m_province.Errore() + u" Le province non sono controllate."_s});
    else if (!m_province.ErroreComuni().isEmpty())
        problemi.append({{},
                         {},
                         TPaginaVerifica::Frontespizio,
                         TGravita::Avviso,
                         m_province.ErroreComuni() +
                             u" Una sigla che non è nell'elenco è un errore anche per un comune sardo."_s});

    const auto regole = RegoleVerifica();
    // Field names made once, not once per record.
    QList<QString> campi, caselle, comuni;
    // The three lists run parallel to the rules; a missing name still adds an empty text, or the
    // indexes would drift apart.
    for (const TRegola& r : regole) {
        campi.append(QString::fromUtf16(r.campo));
        caselle.append(r.seVero ? QString::fromUtf16(r.seVero) : QString());
        comuni.append(r.comune ? QString::fromUtf16(r.comune) : QString());
    }
    // `numero`: the record's number in a table of many records, 0 otherwise.
    auto controlla = [&](const TRegola& r, const TParte& parte, const TRecordLetto& rec, int numero) {
        // Correct only while r refers to a row of the table itself, so the loops pass references
        // and pointers, never copies.
        const qsizetype i = &r - regole.data();
        const QString& campo = campi[i];
        if (r.seVero && !rec.Vero(caselle[i]))
            return;
        const auto trovato =
            r.record ? r.record(rec, c, campo)
                     : r.valore(rec.Testo(campo), m_province, r.comune ? rec.Testo(comuni[i]) : QString());
        if (trovato)
            problemi.append({TabellaAmbito(r.ambito), campo, parte.pagina, r.gravita,
                             (numero ? Prefisso(r.ambito, rec, numero) : QString()) + Formatta(r, *trovato),
                             rec.Riga()});
    };

    // Rules in their table order; the rules of a table with many records run
    // record by record where the first of them stands.
    constexpr int kAmbiti = int(TAmbito::Relazioni) + 1;
    // kAmbiti takes Relazioni as the last enumerator: a scope placed after it would index past
    // both arrays.
    TParte parti[kAmbiti];
    bool fatto[kAmbiti] = {};
    for (int a = 0; a < kAmbiti; ++a)
        parti[a] = Parte(TAmbito(a), dati);
    for (const TRegola& r : regole) {
        const TAmbito ambito = r.ambito;
        const TParte& parte = parti[int(ambito)];
        // The first row of a scope with many records has already run all its other rows.
        if (!parte.applica || fatto[int(ambito)])
            continue;
        if (!parte.molti) {
            controlla(r, parte, TRecordLetto(*parte.tabella, -1), 0);
            continue;
        }
        fatto[int(ambito)] = true;
        TTabella& t = *parte.tabella;
        const int n = t.RecordCount();
        QList<const TRegola*> proprie;
        for (const TRegola& ra : regole)
            if (ra.ambito == ambito)
                proprie.append(&ra);
        TIndiciCampi indici;
        auto tutte = [&](const TRecordLetto& rec, int numero) {
            for (const TRegola* ra : proprie)
                controlla(*ra, parte, rec, numero);
        };
        // Numbers start from 1, since 0 tells controlla to leave the prefix out.
        for (int i = 0; i < n; ++i)
            tutte(TRecordLetto(t, i, &indici), i + 1);
        // A record being inserted is not among the rows yet.
        if (t.State() == TStato::Insert)
            tutte(TRecordLetto(t, -1), n + 1);
    }

    // The declarations ticked on the cover but without their record.
    if (Flag(dati, u"DichiarazioneDiConformita"_s) && !HaRecord(dati.TAttesta))
        problemi.append({u"TAttesta"_s,
                         {},
                         TPaginaVerifica::Frontespizio,
                         TGravita::Errore,
                         u"La dichiarazione di conformità è tra i documenti allegati ma è vuota: togliere e "
                         u"rimettere la spunta per compilarla."_s});
    // Without a record Parte switches these scopes off and their rules stay silent, so the ticked
    // but empty declaration is reported here, on the page that has the tick.
    if ((Flag(dati, u"DichiarazioneDiRispondenzaPerito"_s) ||
         Flag(dati, u"DichiarazioneDiRispondenzaIng"_s)) &&
        !HaRecord(dati.TRispondenza))
        problemi.append({u"TRispondenza"_s,
                         {},
                         TPaginaVerifica::Frontespizio,
                         TGravita::Errore,
                         u"La dichiarazione di rispondenza è tra i documenti allegati ma è vuota: togliere e "
                         u"rimettere la spunta per compilarla."_s});

    // Both receive the list before the sort, so whatever they add also takes its place by page.
    VerificaFileCollegati(dati, problemi);
    VerificaTagli(dati, problemi);

    // Only the page is compared; stability keeps the rule and record order within it.
    std::stable_sort(problemi.begin(), problemi.end(),
                     [](const TProblema& a, const TProblema& b) { return int(a.Pagina) < int(b.Pagina); });
    return problemi;
}

// For TAttesta, ProvinciaSede gives ComuneSede and Provincia gives Comune; a field without such a
// rule gives an empty name. Field names match in any case, table names exactly.
QString TVerificaDocumento::CampoComune(const QString& tabella, const QString& campo) const
{
    for (const TRegola& r : RegoleVerifica())
        if (r.valore && r.comune && TabellaAmbito(r.ambito) == tabella &&
            campo.compare(QString::fromUtf16(r.campo), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(r.comune);
    return {};
}

// True for PartitaIVA of TAttesta, for instance, but not for a field that has only warnings or
// record tests.
bool TVerificaDocumento::ControllaDigitando(const QString& tabella, const QString& campo) const
{
    for (const TRegola& r : RegoleVerifica())
        if (r.valore && r.gravita == TGravita::Errore && TabellaAmbito(r.ambito) == tabella &&
            campo.compare(QString::fromUtf16(r.campo), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QString> TVerificaDocumento::ErroreDiCampo(const QString& tabella, const QString& campo,
                                                         const QString& valore, const QString& comune) const
{
    for (const TRegola& r : RegoleVerifica()) {
        if (!r.valore || r.gravita != TGravita::Errore || TabellaAmbito(r.ambito) != tabella ||
            campo.compare(QString::fromUtf16(r.campo), Qt::CaseInsensitive) != 0)
            continue;
        // The text goes in as received, while Verifica passes it trimmed, so value tests must cope
        // with outer blanks. The first broken rule in table order gives the answer.
        if (const auto trovato = r.valore(valore, m_province, comune))
            return Formatta(r, *trovato);
    }
    return std::nullopt;
}
