/*
 * Turns a document file into its archive card. LeggiScheda reads the bytes once, hashes them and
 * opens them as a document; RiempiScheda then fills the card from a snapshot of its tables. The
 * helpers between them read tables by field name, merge the two kinds of declaration and gather
 * the words for the search texts. Order matters: the front page comes before the declarations,
 * which fill only what is still empty, and the search text comes last because it uses the dates
 * collected on the way.
 */
#include "archivio/TSchedaDocumento.h"

#include "archivio/UTestoRicerca.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "docfile/TImprontaFile.h"
#include "docfile/UCopiaDocumento.h"
#include "platform/UAnsi.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

const QString TSchedaDocumento::Leggibile = u"leggibile"_s;
const QString TSchedaDocumento::Danneggiato = u"danneggiato"_s;
const QString TSchedaDocumento::InParte = u"in parte"_s;
const QString TSchedaDocumento::NonTrovato = u"non trovato"_s;
// RiempiScheda picks these keys by position, so their order must match its array of row counts.
const QStringList TSchedaDocumento::ChiaviSezioni = {u"conformita"_s, u"rispondenza"_s, u"materiali"_s,
                                                     u"quadri"_s,     u"relazioni"_s,   u"collegati"_s};

QString TSchedaDocumento::NomeSezione(const QString& chiave)
{
    static const QHash<QString, QString> nomi = {
        {u"conformita"_s, u"Dichiarazione di conformità"_s},
        {u"rispondenza"_s, u"Dichiarazione di rispondenza"_s},
        {u"materiali"_s, u"Nota dei materiali"_s},
        {u"quadri"_s, u"Quadri"_s},
        {u"relazioni"_s, u"Relazioni"_s},
        {u"collegati"_s, u"File collegati"_s},
    };
    // An unknown key comes back unchanged as its own name.
    return nomi.value(chiave, chiave);
}

QString TSchedaDocumento::Cartella() const
{
    return QFileInfo(file).path();
}

namespace {

// One table of a snapshot, read by field name.
class TLettore
{
public:
    // Keeps a pointer into the snapshot, which must outlive the reader. A table the snapshot lacks
    // reads as one with no rows.
    TLettore(const TIstantaneaDocumento& foto, int tabella)
        : m_t(tabella < foto.Tabelle.size() ? &foto.Tabelle[tabella] : nullptr)
    {
    }
    int Righe() const { return m_t ? int(m_t->Righe.size()) : 0; }
    // A missing table, an unknown field or a row too short for the field gives an invalid
    // QVariant, which reads as empty text, false or an invalid date. The row number is not
    // checked: keep it below Righe().
    QVariant Valore(int riga, const QString& campo) const
    {
        if (!m_t)
            return {};
        const int i = m_t->Campi.indexOf(campo);
        return i < 0 || i >= m_t->Righe[riga].size() ? QVariant() : m_t->Righe[riga][i];
    }
    QString Testo(int riga, const QString& campo) const { return TestoDi(Valore(riga, campo)); }
    bool Vero(int riga, const QString& campo) const { return Valore(riga, campo).toBool(); }

    static QString TestoDi(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QByteArray)
            return TestoDaAnsi(v.toByteArray()).trimmed();
        return v.isValid() ? v.toString().trimmed() : QString();
    }

private:
    const TIstantaneaDocumento::TTabellaFoto* m_t;
};

// Table positions in file order.
enum { kFrontespizio, kAttesta, kRispondenza, kMateriale, kArticoli, kRelazione, kQuadri, kLink };

// The words of a switchboard's RTF standards text, without its control words.
QString TestoRtf(const QString& rtf)
{
    // Matches a control word with its number and one following space, a hex escape such as \'e0,
    // or a brace. Each becomes a space so that neighbouring words do not run together: "{\b
    // Norma}" leaves "Norma" with spaces around it.
    static const QRegularExpression controllo(u"\\\\[a-z]+-?\\d* ?|\\\\'[0-9a-f]{2}|[{}]"_s);
    return QString(rtf).replace(controllo, u" "_s);
}

// Keeps first-seen order and drops empty and repeated texts, so callers can pass every row's value
// unfiltered.
void Aggiungi(QStringList& elenco, const QString& testo)
{
    if (!testo.isEmpty() && !elenco.contains(testo))
        elenco << testo;
}

// Called for both declaration tables with the same three lists, so a kind of work ticked in both
// appears once. The single-valued fields keep the first non-empty text found, in row order, and
// leave alone what the front page has already given.
void Dichiarazioni(TSchedaDocumento& s, const TLettore& t, QStringList& tipi, QStringList& usi, QStringList& norme)
{
    static const QList<std::pair<QString, QString>> kTipi = {{u"NuovoImpianto"_s, u"Nuovo impianto"_s},
                                                             {u"Trasformazione"_s, u"Trasformazione"_s},
                                                             {u"Ampliamento"_s, u"Ampliamento"_s},
                                                             {u"Manutenzione"_s, u"Manutenzione"_s}};
    static const QList<std::pair<QString, QString>> kUsi = {{u"Industriale"_s, u"Industriale"_s},
                                                            {u"Civile"_s, u"Civile"_s},
                                                            {u"Commercio"_s, u"Commercio"_s}};
    for (int r = 0; r < t.Righe(); ++r) {
        for (const auto& [campo, nome] : kTipi)
            if (t.Vero(r, campo))
                Aggiungi(tipi, nome);
        if (t.Vero(r, u"Altro"_s))
            Aggiungi(tipi, u"Altro"_s);
        for (const auto& [campo, nome] : kUsi)
            if (t.Vero(r, campo))
                Aggiungi(usi, nome);
        if (t.Vero(r, u"AltriUsi"_s))
            Aggiungi(usi, u"Altri usi"_s);
        Aggiungi(norme, t.Testo(r, u"DescrNorme"_s));
        const QDate d = t.Valore(r, u"Data"_s).toDate();
        if (d.isValid()) {
            s.date << d;
            // s.date keeps every valid date, repeats included, while s.data moves only forward:
            // 10/05/2021 followed by 01/03/2020 leaves 10/05/2021.
            if (!s.data.isValid() || d > s.data)
                s.data = d;
        }
        if (s.ditta.isEmpty())
            s.ditta = t.Testo(r, u"RagioneSociale"_s);
        if (s.partitaIva.isEmpty())
            s.partitaIva = t.Testo(r, u"PartitaIVA"_s);
        if (s.committente.isEmpty())
            s.committente = t.Testo(r, u"Committente"_s);
        if (s.indirizzo.isEmpty()) {
            const QString numero = t.Testo(r, u"Numero"_s);
            s.indirizzo = t.Testo(r, u"Indirizzo"_s);
            // "Via Roma" with number "12" becomes "Via Roma, 12"; "Via Roma 12" already holds it
            // and stays as it is.
            if (!numero.isEmpty() && !s.indirizzo.contains(numero))
                s.indirizzo += u", "_s + numero;
        }
        if (s.comune.isEmpty())
            s.comune = t.Testo(r, u"Comune"_s);
        if (s.provincia.isEmpty())
            s.provincia = t.Testo(r, u"Provincia"_s);
    }
}

// Collects the text fields of all tables, leaving out the report rows whose group letter is in
// gruppiEsclusi. With no letters given, no row is left out.
QStringList Parti(const TIstantaneaDocumento& foto, const QString& gruppiEsclusi = {})
{
    QStringList parti;
    // These fields are passed over by name because they too could arrive as byte arrays, and would
    // then be taken for text below.
    static const QStringList kBlob = {u"Logo"_s, u"Contenuto"_s, u"Image"_s};
    for (int n = 0; n < foto.Tabelle.size(); ++n) {
        const auto& t = foto.Tabelle[n];
        QList<int> campi;
        for (int i = 0; i < t.Campi.size(); ++i)
            if (!kBlob.contains(t.Campi[i], Qt::CaseInsensitive))
                campi << i;
        // Stays -1 for every other table, when nothing is excluded, or when the field is missing;
        // the row test below is then skipped.
        const int gruppo =
            n == kRelazione && !gruppiEsclusi.isEmpty() ? int(t.Campi.indexOf(u"Gruppo"_s)) : -1;
        for (const QVariantList& riga : t.Righe) {
            if (gruppo >= 0 && gruppo < riga.size()) {
                const QString g = TLettore::TestoDi(riga[gruppo]);
                // The length test is needed because contains() looks for a substring: an empty
                // group, or "DE" in "DEH", would match as well.
                if (g.size() == 1 && gruppiEsclusi.contains(g, Qt::CaseInsensitive))
                    continue;
            }
            for (int i : campi) {
                // Text fields hold Windows-1252 bytes; flags and dates are not words.
                if (i >= riga.size() || riga[i].typeId() != QMetaType::QByteArray)
                    continue;
                const QString v = TestoDaAnsi(riga[i].toByteArray());
                parti << (v.startsWith(u"{\\rtf"_s) ? TestoRtf(v) : v);
            }
        }
    }
    return parti;
}

// Needs s.date and s.file already filled in.
QString Testo(const TIstantaneaDocumento& foto, const TSchedaDocumento& s)
{
    QStringList parti = Parti(foto);
    // Dates as people say them: the year, and day/month/year.
    for (const QDate& d : s.date)
        parti << QString::number(d.year()) << d.toString(u"dd/MM/yyyy"_s);
    parti << QFileInfo(s.file).completeBaseName();
    return TestoDiRicerca(parti.join(u' '));
}

} // namespace

// Expects a fresh card: the declaration dates are added to s.date without clearing it, and the
// declarations fill only fields that are still empty.
void RiempiScheda(TSchedaDocumento& s, const TIstantaneaDocumento& foto)
{
    const TLettore f(foto, kFrontespizio);
    if (f.Righe() > 0) {
        s.riferimento = f.Testo(0, u"Riferimento"_s);
        s.committente = f.Testo(0, u"Committente"_s);
        s.indirizzo = f.Testo(0, u"Indirizzo"_s);
        s.comune = f.Testo(0, u"Comune"_s);
        // "Firenze (FI)": the province between brackets.
        static const QRegularExpression sigla(u"\\(([A-Za-z]{2})\\)"_s);
        // Taken before the declarations are read, so a province found here wins over their own
        // field.
        const auto m = sigla.match(f.Testo(0, u"Citta"_s));
        if (m.hasMatch())
            s.provincia = m.captured(1).toUpper();
    }
    QStringList tipi, usi, norme;
    const TLettore attesta(foto, kAttesta), rispondenza(foto, kRispondenza);
    // This table goes first, so where both kinds of declaration give a firm or a client, its value
    // is the one kept.
    Dichiarazioni(s, attesta, tipi, usi, norme);
    Dichiarazioni(s, rispondenza, tipi, usi, norme);
    s.tipo = tipi.join(u", "_s);
    s.uso = usi.join(u", "_s);

    const TLettore articoli(foto, kArticoli), relazione(foto, kRelazione), quadri(foto, kQuadri),
        link(foto, kLink);
    for (int r = 0; r < articoli.Righe(); ++r)
        for (const QString& n : articoli.Testo(r, u"Norme"_s).split(u';', Qt::SkipEmptyParts))
            Aggiungi(norme, n.trimmed());
    s.norme = norme.join(u"; "_s);
    QStringList gruppi;
    for (int r = 0; r < relazione.Righe(); ++r)
        Aggiungi(gruppi, relazione.Testo(r, u"Gruppo"_s));
    s.gruppiRelazione = int(gruppi.size());
    s.gruppi = gruppi;
    s.quadri = quadri.Righe();
    s.fileCollegati = link.Righe();
    s.sezioni.clear();
    // Same order as ChiaviSezioni. The third entry, "materiali", counts the rows of kArticoli, not
    // of kMateriale.
    const int presenti[] = {attesta.Righe(), rispondenza.Righe(), articoli.Righe(),
                            s.quadri,        relazione.Righe(),   s.fileCollegati};
    for (int i = 0; i < int(std::size(presenti)); ++i)
        if (presenti[i] > 0)
            s.sezioni << TSchedaDocumento::ChiaviSezioni[i];
    s.testo = Testo(foto, s);
    s.testoImpianto = TestoDiRicerca(Parti(foto, u"DEH"_s).join(u' '));
}

namespace {

class TRaccolta : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { elenco << testo; }
    QStringList elenco;
};

} // namespace

TSchedaDocumento LeggiScheda(const QString& percorso)
{
    TSchedaDocumento s;
    s.file = QFileInfo(percorso).absoluteFilePath();
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        s.stato = TSchedaDocumento::Danneggiato;
        s.messaggi << u"Impossibile leggere %1: %2."_s.arg(percorso, f.errorString());
        return s;
    }
    const QFileInfo fi(f);
    // Size and time as the scan compares them, without QFileInfo's
    // time-zone work.
    const TImprontaFile metadati = TImprontaFile::Metadati(percorso);
    s.dimensione = metadati.Dimensione();
    s.modificato = metadati.ModificatoMs();
    QByteArray testo = f.readAll();
    f.close();
    TSha256 sha;
    // The hash must be taken here, because ApriDati below receives the bytes by move.
    sha.Aggiungi(testo);
    s.sha256 = QString::fromLatin1(sha.Risultato().toHex());

    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(std::move(opzioni));
    doc.Dati().SetDefaultSoloLettura(true);
    TRaccolta messaggi;
    doc.Messaggi = &messaggi;
    TDocumento::TEsito esito;
    // An exception while opening counts as an invalid document, and its text joins the messages
    // already collected.
    try {
        esito = doc.ApriDati(std::move(testo), s.file);
    } catch (const std::exception& e) {
        esito = TDocumento::TEsito::NonValido;
        messaggi.elenco << QString::fromUtf8(e.what());
    }
    // messaggi is declared after doc and so destroyed before it; the pointer must not outlast it.
    doc.Messaggi = nullptr;
    s.messaggi = messaggi.elenco;
    if (esito == TDocumento::TEsito::NonValido) {
        s.stato = TSchedaDocumento::Danneggiato;
        // The file name is the only text here, so a damaged document can still be found by it.
        s.testo = TestoDiRicerca(fi.completeBaseName());
        return s;
    }
    s.stato = esito == TDocumento::TEsito::CaricatoInParte ? TSchedaDocumento::InParte : TSchedaDocumento::Leggibile;
    RiempiScheda(s, FotografaDocumento(doc));
    return s;
}
