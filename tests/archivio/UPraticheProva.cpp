/*
 * Makes repeatable sample documents in two steps: PraticaNumero turns an index into a TPratica by
 * arithmetic over the lists below, and ScriviPratica fills the tables of a new TDocumento from it
 * and saves the file. Nothing random is used, so a test can rebuild what a file holds from its
 * index alone. Callers may change fields of the TPratica between the two steps.
 */
#include "UPraticheProva.h"

#include "docfile/TDocumento.h"
#include "model/UDati.h"

using namespace Qt::StringLiterals;

namespace {

const char* const kNomi[] = {"Giulia", "Marco", "Niccolò", "Lucia", "Andrea", "Chiara", "Paolo", "Elena",
                             "Giovanni", "Francesca", "Luca", "Sara", "Matteo", "Anna", "Davide", "Marta"};
const char* const kCognomi[] = {"Bianchi", "Bertè", "Rossi", "Verdi", "Esposito", "Colombo", "Ricci", "Mancini",
                                "Galli", "Conti", "De Luca", "Fabbri", "Cantù", "Marino", "Greco", "Lombardi",
                                "Barbieri", "Moretti", "Fontana", "Santoro", "Mariani", "Rinaldi", "Caruso"};
const char* const kVie[] = {"Via dei Pini", "Via Roma", "Corso Italia", "Via Garibaldi", "Piazza della Libertà",
                            "Via dei Mille", "Viale Europa", "Via San Niccolò", "Via delle Querce",
                            "Via Aurelio Saffi", "Via dei Castagni", "Largo Fiume", "Via Cavour"};
struct TComune
{
    const char *nome, *provincia, *cap;
};
const TComune kComuni[] = {{"Firenze", "FI", "50136"}, {"Prato", "PO", "59100"}, {"Pistoia", "PT", "51100"},
                           {"Empoli", "FI", "50053"},  {"Forlì", "FC", "47121"}, {"Cantù", "CO", "22063"},
                           {"Lucca", "LU", "55100"},   {"Sesto Fiorentino", "FI", "50019"}};
const char* const kTipi[] = {"NuovoImpianto", "Trasformazione", "Ampliamento", "Manutenzione"};
const char* const kUsi[] = {"Civile", "Commercio", "Industriale"};
const char* const kArticoli[] = {"Interruttore magnetotermico differenziale 1P+N C16 30mA tipo A",
                                 "Centralino da parete 36 moduli IP40", "Cavo unipolare FS17 450/750 V 2,5 mmq",
                                 "Presa bipasso 2P+T 10/16 A", "Lampada di emergenza autonoma LED 1 h",
                                 "Tubo corrugato flessibile autoestinguente D. 25 mm"};
const char* const kRighe[] = {"Sistema di distribuzione TT, tensione nominale 230 V, potenza impegnata 6 kW.",
                              "Impianto di terra con dispersore a picchetto e collettore nel locale contatori.",
                              "Illuminazione di sicurezza del vano scala con apparecchi autonomi.",
                              "Verifica della continuità dei conduttori di protezione eseguita con esito positivo."};

// Indexes a list cyclically, with N taken from the array, so a list can grow without touching the
// callers: i = 18 in the 16 first names gives entry 2. A negative i turns into a large unsigned
// value before the modulo and still lands inside the array.
template <typename T, std::size_t N> const T& Di(const T (&a)[N], int i)
{
    return a[std::size_t(i) % N];
}

void Scrivi(TTabella& t, const QString& campo, const QString& valore)
{
    t.FieldByName(campo).SetAsString(valore);
}

} // namespace

TPratica PraticaNumero(int n)
{
    TPratica p;
    const TComune& c = Di(kComuni, n * 3 + n / 8);
    // The added n / 23 moves each new round of 23 surnames on by one: n = 10 gives 70 % 23 = entry
    // 1, n = 33 gives 232 % 23 = entry 2.
    p.committente = QString::fromUtf8(Di(kNomi, n)) + u' ' + QString::fromUtf8(Di(kCognomi, n * 7 + n / 23));
    p.indirizzo = QString::fromUtf8(Di(kVie, n * 5 + n / 13));
    // 37 and 120 share no factor, so 120 documents in a row get 120 different numbers, from 1 to
    // 120: n = 3 gives 112, n = 4 wraps to 29.
    p.numero = QString::number(1 + (n * 37) % 120);
    p.comune = QString::fromUtf8(c.nome);
    p.provincia = QString::fromUtf8(c.provincia);
    p.cap = QString::fromUtf8(c.cap);
    // The largest offset, 4299 days, still falls in October 2026.
    p.data = QDate(2015, 1, 10).addDays((n * 97) % 4300);
    p.riferimento = u"Commessa %1/%2"_s.arg(p.data.year()).arg(n + 1, 3, 10, QChar(u'0'));
    p.tipo = QString::fromUtf8(Di(kTipi, n));
    // The use changes every fourth document and the kind of work with each one, so twelve in a row
    // cover all pairs of the two.
    p.uso = QString::fromUtf8(Di(kUsi, n / 4));
    // One document in nine, starting at n = 4. The others get a dataRispondenza too, which
    // ScriviPratica leaves unused.
    p.rispondenza = n % 9 == 4;
    p.dataRispondenza = p.data.addDays(3);
    // Three to eight materials from six descriptions, so a list of seven or eight repeats its
    // first ones.
    for (int i = 0; i < 3 + n % 6; ++i)
        p.articoli << QString::fromUtf8(Di(kArticoli, n + i));
    for (int i = 0; i < n % 4; ++i)
        p.righeRelazione << QString::fromUtf8(Di(kRighe, n + i));
    p.quadri = n % 3;
    p.fileCollegati = n % 5 == 2 ? 1 : 0;
    return p;
}

void ScriviPratica(const QString& percorso, const TPratica& p)
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(std::move(opzioni));
    TDati& d = doc.Dati();
    d.SetDefaultSoloLettura(true);
    TTabella& f = d.TFrontespizio;
    if (!f.Modificabile())
        f.Edit();
    Scrivi(f, u"Riferimento"_s, p.riferimento);
    Scrivi(f, u"Committente"_s, p.committente);
    // Street and number share one field here, while the declarations below keep them in two.
    Scrivi(f, u"Indirizzo"_s, p.indirizzo + u' ' + p.numero);
    Scrivi(f, u"Comune"_s, p.comune);
    Scrivi(f, u"CAP"_s, p.cap);
    Scrivi(f, u"Citta"_s, u"%1 (%2)"_s.arg(p.comune, p.provincia));
    Scrivi(f, u"Riferimento1"_s, p.ditta.toUpper());
    f.FieldByName(u"DichiarazioneDiConformita"_s).SetAsBoolean(true);
    f.Post();

    // The two declaration tables take the same field names, so one lambda fills a row in either;
    // just the table and the date differ.
    auto dichiarazione = [&](TTabella& t, const QDate& data) {
        t.Append();
        Scrivi(t, u"RagioneSociale"_s, p.ditta);
        Scrivi(t, u"PartitaIVA"_s, p.partitaIva);
        Scrivi(t, u"Sottoscritto"_s, u"Marco Rossi"_s);
        t.FieldByName(u"CIAA"_s).SetAsBoolean(true);
        Scrivi(t, u"CittaCIAA"_s, u"Firenze"_s);
        Scrivi(t, u"NumeroCIAA"_s, u"FI-548203"_s);
        Scrivi(t, u"Committente"_s, p.committente);
        Scrivi(t, u"Indirizzo"_s, p.indirizzo);
        Scrivi(t, u"Numero"_s, p.numero);
        Scrivi(t, u"Comune"_s, p.comune);
        Scrivi(t, u"Provincia"_s, p.provincia);
        // tipo and uso are used as field names: "NuovoImpianto" sets the boolean field of that
        // name. Any other value given to a TPratica must also name a boolean field of the table.
        t.FieldByName(p.tipo).SetAsBoolean(true);
        t.FieldByName(p.uso).SetAsBoolean(true);
        Scrivi(t, u"DescrNorme"_s, u"CEI 64-8; CEI 0-21"_s);
        Scrivi(t, u"Responsabile"_s, u"Marco Rossi"_s);
        Scrivi(t, u"Dichiarante"_s, u"Marco Rossi"_s);
        t.FieldByName(u"Data"_s).SetAsDate(data);
        t.Post();
    };
    dichiarazione(d.TAttesta, p.data);
    if (p.rispondenza)
        dichiarazione(d.TRispondenza, p.dataRispondenza);
    for (const QString& a : p.articoli) {
        d.TArticoliNota.Append();
        Scrivi(d.TArticoliNota, u"Descrizione"_s, a);
        Scrivi(d.TArticoliNota, u"Norme"_s, u"CEI EN 61009-1"_s);
        d.TArticoliNota.Post();
    }
    int riga = 0;
    for (const QString& r : p.righeRelazione) {
        d.TRelazione.Append();
        Scrivi(d.TRelazione, u"Gruppo"_s, u"A"_s);
        d.TRelazione.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(++riga);
        d.TRelazione.FieldByName(u"Tipo"_s).SetAsInteger(0);
        Scrivi(d.TRelazione, u"Testo"_s, r);
        d.TRelazione.Post();
    }
    for (int q = 0; q < p.quadri; ++q) {
        d.TQuadri.Append();
        Scrivi(d.TQuadri, u"NumeroIdentificazione"_s, u"QG-%1"_s.arg(q + 1));
        Scrivi(d.TQuadri, u"Descrizione"_s, u"Quadro generale"_s);
        d.TQuadri.FieldByName(u"Data"_s).SetAsDate(p.data);
        d.TQuadri.Post();
    }
    for (int l = 0; l < p.fileCollegati; ++l) {
        d.Link.Append();
        Scrivi(d.Link, u"Link"_s, u"SCHEMA%1.PDF"_s.arg(l + 1));
        // Just a short PDF marker as content, not a complete PDF.
        d.Link.FieldByName(u"Contenuto"_s).SetAsBytes("%PDF-1.4 schema");
        d.Link.Post();
    }
    doc.Salva(percorso, false);
}
