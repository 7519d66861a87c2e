/*
 * Fills the tables of a data module with a complete example document, from cover and declarations
 * to articles, report lines, switchboards and attached drawings. RiempiDocumentoEsempio drives the
 * work: it calls one helper per table, then draws the attachments itself. Tables of a single
 * record get fixed text, while the longer ones repeat small constant arrays until the requested
 * size is reached. One drawing routine serves both the PDF of an attachment and its preview
 * picture. Text is painted with fonts, so a QGuiApplication must exist before any of this runs.
 */
#include "UDocumentoEsempio.h"

#include "model/UDati.h"

#include <QBuffer>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {

// Sets one text field of the current record. The record must already be open for changes; posting
// is left to the caller.
void Scrivi(TTabella& t, const QString& campo, const QString& valore)
{
    t.FieldByName(campo).SetAsString(valore);
}

// Sets a group of yes/no fields to the same value, true unless the caller says otherwise.
void Vero(TTabella& t, const QStringList& campi, bool valore = true)
{
    for (const QString& c : campi)
        t.FieldByName(c).SetAsBoolean(valore);
}

// Works on the record that is already current and appends none. It ends with Post, so the record
// is closed for changes on return.
void RiempiFrontespizio(TTabella& f)
{
    // Edit is called just when the record is not already open for changes.
    if (!f.Modificabile())
        f.Edit();
    f.FieldByName(u"Logo"_s).SetAsBytes(LogoEsempio());
    f.FieldByName(u"Adatta"_s).SetAsBoolean(false);
    Scrivi(f, u"Riferimento"_s, u"Commessa 2026/041 - Appartamento Bianchi"_s);
    Scrivi(f, u"Committente"_s, u"Giulia Bianchi"_s);
    Scrivi(f, u"Indirizzo"_s, u"Via dei Tigli 12, scala B, interno 7"_s);
    Scrivi(f, u"Comune"_s, u"Firenze"_s);
    Scrivi(f, u"CAP"_s, u"50136"_s);
    Scrivi(f, u"Citta"_s, u"Firenze (FI)"_s);
    Scrivi(f, u"Oggetto"_s, u"Rifacimento completo dell'impianto elettrico di un'unità abitativa"_s);
    Scrivi(f, u"Oggetto1"_s, u"e adeguamento dei quadri dei servizi condominiali"_s);
    Scrivi(f, u"DescrLavori"_s, u"Nuove linee di distribuzione, quadro d'appartamento, impianto di terra e illuminazione di sicurezza"_s);
    Scrivi(f, u"ZonaLavori"_s, u"Appartamento al secondo piano, locale contatori e autorimessa condominiale"_s);
    Scrivi(f, u"TipoDocumento"_s, u"Dichiarazione di conformità"_s);
    // These five flags match the five lines of DocumentiAllegati written below. The text is not
    // derived from the flags, so a change to one needs the same change to the other.
    Vero(f, {u"DichiarazioneDiConformita"_s, u"DichiarazioneDiRispondenzaIng"_s, u"RelazioneTecnica"_s,
             u"VerificheEProve"_s, u"ManutenzioneImpianto"_s});
    // Set to false explicitly, so the outcome does not depend on what the record held before.
    Vero(f, {u"DichiarazioneDiRispondenzaPerito"_s, u"RelazioneDiRispondenza"_s, u"ScadenziarioVerifiche"_s,
             u"RelazioneProgetto"_s, u"DocumentazioneTecnica"_s, u"SpecificheTecniche"_s,
             u"DocumentazioneImpianto"_s, u"PlanimetrieElettriche"_s, u"SchemiElettrici"_s, u"PianoOperativo"_s},
         false);
    // The lines are separated by carriage return and line feed, and the last one is terminated
    // too.
    Scrivi(f, u"DocumentiAllegati"_s,
           u"- Dichiarazione di conformità\r\n- Dichiarazione di rispondenza\r\n- Relazione tecnica\r\n"
           u"- Verifiche e prove funzionali d'idoneità\r\n- Manutenzione dell'impianto\r\n"_s);
    Scrivi(f, u"Altro"_s, u"- Schema unifilare del quadro generale QG-01\r\n- Planimetria con la posizione dei punti luce e delle prese"_s);
    Scrivi(f, u"Riferimento1"_s, u"ELETTRICA ROSSI S.R.L."_s);
    Scrivi(f, u"Riferimento2"_s, u"Via Pistoiese 214/A - 50145 Firenze (FI)"_s);
    Scrivi(f, u"Riferimento3"_s, u"Tel. 055 318 2740 - P. IVA 05512340489"_s);
    Scrivi(f, u"Riferimento4"_s, u"Impresa abilitata ai sensi del DM 37/08, art. 1 comma 2 lettere a) b) - info@elettricarossi.example"_s);
    f.Post();
}

// The company data that both declarations share. It neither appends nor posts: the caller appends
// a record first, adds its own fields and then posts, so the whole record is stored at once.
void RiempiSede(TTabella& t)
{
    Scrivi(t, u"RagioneSociale"_s, u"Elettrica Rossi S.r.l."_s);
    Scrivi(t, u"IndirizzoSede"_s, u"Via Pistoiese"_s);
    Scrivi(t, u"NumeroSede"_s, u"214/A"_s);
    Scrivi(t, u"ComuneSede"_s, u"Firenze"_s);
    Scrivi(t, u"ProvinciaSede"_s, u"FI"_s);
    Scrivi(t, u"TelefonoSede"_s, u"055 3182740"_s);
    Scrivi(t, u"PartitaIVA"_s, u"05512340489"_s);
    Scrivi(t, u"CittaCIAA"_s, u"Firenze"_s);
    Scrivi(t, u"NumeroCIAA"_s, u"FI-548213"_s);
    Scrivi(t, u"CittaAlbo"_s, u"Firenze"_s);
    Scrivi(t, u"NumeroAlbo"_s, u"112907"_s);
    Scrivi(t, u"Comune"_s, u"Firenze"_s);
    Scrivi(t, u"Provincia"_s, u"FI"_s);
    // Written as a date, not as text, so no date format is involved.
    t.FieldByName(u"Data"_s).SetAsDate(QDate(2026, 11, 20));
}

// Adds one record to the declaration table; calling it again would add a second one. The flags and
// the descriptions that go with them are set separately and have to be kept in step by hand.
void RiempiAttesta(TTabella& a)
{
    a.Append();
    RiempiSede(a);
    Scrivi(a, u"Sottoscritto"_s, u"Marco Rossi"_s);
    Scrivi(a, u"Settore"_s, u"Elettrico"_s);
    Vero(a, {u"CIAA"_s, u"Albo"_s});
    Scrivi(a, u"DescrCIAA"_s, u"Iscritta nel registro delle ditte (DPR 07/12/95 n.581) della"_s);
    Scrivi(a, u"DescrCIAA2"_s, u"Camera C.I.A.A. di"_s);
    Scrivi(a, u"DescrAlbo"_s, u"Iscritta nell'albo provinciale delle imprese artigiane"_s);
    Scrivi(a, u"DescrAlbo2"_s, u"(Legge 08/08/1985, n. 443)"_s);
    Scrivi(a, u"Impianto1"_s, u"Impianto elettrico di unità abitativa in sistema TT, potenza impegnata 6 kW,"_s);
    Scrivi(a, u"Impianto2"_s, u"con quadro d'appartamento, impianto di terra e illuminazione di sicurezza"_s);
    // Altro goes with the text in DescrAltro, set just below.
    Vero(a, {u"Trasformazione"_s, u"Altro"_s});
    Scrivi(a, u"DescrAltro"_s, u"PkW <= 6kW"_s);
    Scrivi(a, u"Committente"_s, u"Giulia Bianchi, Via dei Tigli 12, Firenze"_s);
    Scrivi(a, u"Indirizzo"_s, u"Via dei Tigli 12, scala B, interno 7"_s);
    Scrivi(a, u"Numero"_s, u"12"_s);
    Scrivi(a, u"Proprietario"_s, u"Giulia Bianchi, Via dei Tigli 12, 50136 Firenze"_s);
    Vero(a, {u"Civile"_s});
    // Six of these flags have their text below in the field of the same name with Descr in front,
    // such as Art5 and DescrArt5. Controllo and Copia are set without one.
    Vero(a, {u"Art5"_s, u"Norme"_s, u"Art6"_s, u"Controllo"_s, u"Art7"_s, u"Relazione"_s, u"Schema"_s, u"Copia"_s});
    Scrivi(a, u"DescrArt5"_s, u"Per. Ind. Luca Verdi, iscritto al Collegio dei Periti Industriali di Firenze n. 2231"_s);
    Scrivi(a, u"DescrNorme"_s, u"CEI 64-8; CEI 64-12; CEI 0-21; CEI EN 61439-3; UNI EN 1838"_s);
    Scrivi(a, u"DescrArt6"_s, u"come da relazione allegata"_s);
    Scrivi(a, u"DescrArt7"_s, u"Progetto n. 118/2026 del 02/09/2026"_s);
    Scrivi(a, u"DescrRelazione"_s, u"allegata"_s);
    Scrivi(a, u"DescrSchema"_s, u"schema unifilare QG-01 allegato"_s);
    Scrivi(a, u"Allegato1"_s, u"Rapporto di verifica strumentale del 19/11/2026"_s);
    Scrivi(a, u"Allegato2"_s, u"Planimetria dei punti luce e delle prese"_s);
    Scrivi(a, u"Responsabile"_s, u"Marco Rossi"_s);
    Scrivi(a, u"Dichiarante"_s, u"Marco Rossi"_s);
    a.Post();
}

// A shorter record than the one in RiempiAttesta: descriptions and attachments are not written, so
// those fields keep whatever Append gives them. This shows how a partly filled form prints.
void RiempiRispondenza(TTabella& r)
{
    r.Append();
    RiempiSede(r);
    Scrivi(r, u"Sottoscritto"_s, u"Andrea Rossi"_s);
    Vero(r, {u"CIAA"_s, u"Ampliamento"_s, u"Civile"_s, u"Attestazione"_s, u"Relazione"_s});
    // RiempiSede has already written the city and number for this register; they stay in the
    // record while the flag is off.
    Vero(r, {u"Albo"_s}, false);
    Scrivi(r, u"Committente"_s, u"Condominio Via dei Tigli 12, amministratore Studio Neri, Piazza Beccaria 3, 50121 Firenze"_s);
    Scrivi(r, u"Proprietario"_s, u"Studio Neri, amministrazione condominiale"_s);
    Scrivi(r, u"Responsabile"_s, u"Andrea Rossi"_s);
    r.Post();
}

// Like the cover, this changes the current record instead of appending one, and posts it at the
// end.
void RiempiMateriale(TTabella& m)
{
    if (!m.Modificabile())
        m.Edit();
    Vero(m, {u"Compatibile"_s, u"Idoneo"_s, u"CE"_s, u"IMQ"_s, u"Altra"_s, u"Informazioni"_s});
    m.FieldByName(u"Semplificata"_s).SetAsBoolean(false);
    Scrivi(m, u"Documentazione"_s,
           u"Dispersore a picchetto in acciaio zincato Cofi PZ150 (dichiarazione di conformità del costruttore allegata);\r\n"
           u"morsettiera di terra condominiale esistente, verificata e riutilizzata."_s);
    m.Post();
}

// One row of the article list. The members point to string literals, which live as long as the
// program, so nothing has to be freed. Their order is the order of the initialisers in the array
// below.
struct TArticolo
{
    const char *descrizione, *genere, *marca, *modello, *marchio1, *marchio2, *norme;
};

// Sixteen different articles. A mark may be empty, as in the row of kind TER, which gives the
// print a blank cell to deal with.
const TArticolo kArticoli[] = {
    {"Magnetotermico differenziale 1P+N C16 30mA", "IMD", "ABB", "DS201 C16 A30", "IMQ", "CE", "CEI EN 61009-1"},
    {"Interruttore magnetotermico 1P+N C10", "IMT", "BTicino", "FN81CE10", "IMQ", "CE", "CEI EN 60898-1"},
    {"Interruttore magnetotermico 1P+N C16", "IMT", "BTicino", "FN81CE16", "IMQ", "CE", "CEI EN 60898-1"},
    {"Differenziale puro 4P 40A 300mA tipo A", "ID", "Hager", "CDA440D", "IMQ", "CE", "CEI EN 61008-1"},
    {"Centralino da parete 36 moduli IP40", "CEN", "Gewiss", "GW40608", "IMQ", "CE", "CEI EN 60670-24"},
    {"Cavo unipolare FS17 450/750 V 2,5 mmq", "CAV", "Prysmian", "FS17 1x2,5", "IMQ", "CE", "CEI UNEL 35716"},
    {"Cavo unipolare FS17 450/750 V 6 mmq", "CAV", "Prysmian", "FS17 1x6", "IMQ", "CE", "CEI UNEL 35716"},
    {"Cavo multipolare FG16OR16 0,6/1 kV 3G10", "CAV", "Prysmian", "FG16OR16 3G10", "IMQ", "CE", "CEI 20-13"},
    {"Tubo corrugato autoestinguente D. 25 mm", "TUB", "Dielectrix", "DX15325", "IMQ", "CE", "CEI EN 61386-22"},
    {"Presa bipasso 2P+T 10/16 A", "PRE", "BTicino", "Living Now K4180", "IMQ", "CE", "CEI 23-50"},
    {"Presa Schuko 2P+T 16 A", "PRE", "Vimar", "Plana 14209", "IMQ", "CE", "CEI 23-50"},
    {"Interruttore unipolare 16 AX", "COM", "Vimar", "Plana 14001", "IMQ", "CE", "CEI EN 60669-1"},
    {"Dispersore a picchetto in acciaio zincato 1,5 m", "TER", "Cofi", "PZ150", "", "CE", "CEI EN 62561-2"},
    {"Lampada di emergenza autonoma LED 1 h", "EME", "Beghelli", "Formula 65 LED", "IMQ", "CE", "CEI EN 60598-2-22"},
    {"Plafoniera LED stagna IP65 36 W", "ILL", "Disano", "Echo 920", "ENEC", "CE", "CEI EN 60598-1"},
    {"Scatola da incasso 3 moduli", "SCA", "Gewiss", "GW24403", "IMQ", "CE", "CEI EN 60670-1"},
};

// Adds the requested number of articles by going round the array; zero adds none.
void RiempiArticoli(TTabella& t, int quanti)
{
    const int n = int(std::size(kArticoli));
    for (int i = 0; i < quanti; ++i) {
        const TArticolo& a = kArticoli[i % n];
        t.Append();
        Scrivi(t, u"Descrizione"_s, QString::fromUtf8(a.descrizione));
        Scrivi(t, u"Genere"_s, QString::fromUtf8(a.genere));
        Scrivi(t, u"Marca"_s, QString::fromUtf8(a.marca));
        // From the second pass on, the model gets the number of the pass, so repeated articles
        // stay distinct. With 16 rows, i = 3 gives "CDA440D" and i = 35 takes the same row, as 35
        // % 16 = 3, and gives "CDA440D (3)", as 35 / 16 + 1 = 3.
        Scrivi(t, u"Modello"_s, QString::fromUtf8(a.modello) + (i < n ? QString() : u" (%1)"_s.arg(i / n + 1)));
        Scrivi(t, u"Marchio1"_s, QString::fromUtf8(a.marchio1));
        Scrivi(t, u"Marchio2"_s, QString::fromUtf8(a.marchio2));
        Scrivi(t, u"Norme"_s, QString::fromUtf8(a.norme));
        t.Post();
    }
}

// One report line: the letter of its group, its type and its text. In the rows below, 1 marks a
// heading, 2 a heading of the second level and 0 a plain paragraph.
struct TLinea
{
    const char* gruppo;
    int tipo;
    const char* testo;
};

// Paragraphs keep the bare line feeds of text typed on another system: print
// turns them into proper line breaks.
const TLinea kRelazione[] = {
    {"A", 1, "1. Premessa"},
    {"A", 0, "La presente relazione descrive l'impianto elettrico dell'unità abitativa di Via dei Tigli 12, "
             "interamente rifatto, e l'adeguamento dei quadri dei servizi comuni del condominio. L'impianto è "
             "stato realizzato a regola d'arte secondo la norma CEI 64-8 e la guida CEI 64-50."},
    {"A", 1, "2. Dati generali"},
    {"A", 0, "Sistema di distribuzione: TT\nTensione nominale: 230 V - 50 Hz\nPotenza impegnata: 6 kW\n"
             "Corrente di cortocircuito presunta al punto di consegna: 6 kA"},
    {"A", 2, "2.1 Livello prestazionale"},
    {"A", 0, "L'impianto dell'appartamento soddisfa il livello 1 della norma CEI 64-8/3, allegato A, per "
             "numero di punti presa, punti luce, circuiti e dispositivi di protezione."},
    {"A", 1, "3. Protezione contro i contatti indiretti"},
    {"A", 0, "La protezione è ottenuta con interruttori differenziali da 30 mA coordinati con l'impianto di "
             "terra, la cui resistenza misurata è di 18 ohm, ampiamente entro il limite di 50 V / 0,03 A."},
    {"C", 1, "1. Esame a vista"},
    {"C", 0, "Verificati: scelta dei componenti, sezioni dei conduttori, colori distintivi, gradi di "
             "protezione, accessibilità dei dispositivi di comando e protezione."},
    {"C", 1, "2. Prove strumentali"},
    {"C", 0, "Continuità dei conduttori di protezione: esito positivo su tutti i punti presa.\r\n"
             "Resistenza di isolamento (500 V c.c.): superiore a 250 Mohm su tutti i circuiti.\r\n"
             "Intervento dei differenziali: 18 ms a IΔn, esito positivo."},
    {"C", 0, "Strumento impiegato: multifunzione HT Italia, matricola 22071934, certificato di taratura del 03/2026."},
    {"E", 1, "Manutenzione ordinaria"},
    {"E", 0, "Premere il tasto di prova dei differenziali ogni mese.\nVerificare ogni anno l'efficienza "
             "delle lampade di emergenza.\nFar controllare l'impianto di terra ogni due anni da un tecnico abilitato."},
    {"E", 1, "Avvertenze"},
    {"E", 0, "Non manomettere i quadri e non sostituire i dispositivi di protezione con altri di "
             "caratteristiche diverse: ogni modifica deve essere eseguita da un'impresa abilitata."},
};

// Stores the 17 fixed lines, then as many extra ones as asked, so the table grows by 17 + extra.
// With extra at zero the report is the readable one.
void RiempiRelazione(TTabella& t, int extra)
{
    // Adds one complete line, from Append to Post. It captures the table by reference and is used
    // just within this function.
    auto linea = [&](const QString& gruppo, int tipo, const QString& testo) {
        t.Append();
        Scrivi(t, u"Gruppo"_s, gruppo);
        // Id is read between Append and Post, so it must already have its value by then. Id 0
        // gives line number 100 and Id 7 gives 800: the numbers rise in the order of insertion,
        // across the groups, and the steps of 100 leave room to insert lines between them.
        t.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((t.FieldByName(u"Id"_s).AsInteger() + 1) * 100);
        t.FieldByName(u"Tipo"_s).SetAsInteger(tipo);
        Scrivi(t, u"Testo"_s, testo);
        t.Post();
    };
    for (const TLinea& l : kRelazione)
        linea(QString::fromLatin1(l.gruppo), l.tipo, QString::fromUtf8(l.testo));
    static const char* const gruppi[] = {"A", "C", "E"};
    // Extra lines borrow just the text of a fixed line; group and type come from i. For i = 5 the
    // text is the paragraph on the performance level, but it goes to group E as a heading, since 5
    // % 3 = 2 and 5 % 5 = 0. The three groups therefore grow evenly, whatever group the text came
    // from.
    for (int i = 0; i < extra; ++i) {
        const TLinea& l = kRelazione[i % int(std::size(kRelazione))];
        linea(QString::fromLatin1(gruppi[i % 3]), i % 5 == 0 ? 1 : 0, QString::fromUtf8(l.testo));
    }
}

// One switchboard, with the texts as they are to be printed, units included. The last member
// decides a pair of flags in RiempiQuadri.
struct TQuadro
{
    int tipo;
    const char *numero, *descrizione, *tensione, *corrente, *circuito, *protezione;
    bool elettronici;
};

const TQuadro kQuadri[] = {
    {0, "QG-01", "Quadro generale dell'appartamento", "230V", "32A", "monofase", "IP40", false},
    {1, "QC-02", "Quadro dei servizi comuni condominiali", "400V", "63A", "trifase", "IP55", true},
    {4, "QD-03", "Quadro di distribuzione dell'autorimessa", "400V", "40A", "trifase", "IP65", false},
};

// Goes round the three switchboards. Unlike the articles, repeated ones get no suffix, so i = 3
// stores "QG-01" once more.
void RiempiQuadri(TTabella& t, int quanti)
{
    for (int i = 0; i < quanti; ++i) {
        const TQuadro& q = kQuadri[i % int(std::size(kQuadri))];
        t.Append();
        t.FieldByName(u"TipoQuadro"_s).SetAsInteger(q.tipo);
        Scrivi(t, u"NumeroIdentificazione"_s, QString::fromUtf8(q.numero));
        Scrivi(t, u"Descrizione"_s, QString::fromUtf8(q.descrizione));
        Scrivi(t, u"TensioneNominale"_s, QString::fromUtf8(q.tensione));
        Scrivi(t, u"CorrenteNominale"_s, QString::fromUtf8(q.corrente));
        // Kind of current and frequency are the same for all the switchboards, so they are written
        // here and not kept in the array.
        Scrivi(t, u"NaturaDellaCorrente"_s, u"a.c."_s);
        Scrivi(t, u"Frequenza"_s, u"50Hz"_s);
        Scrivi(t, u"CircuitoIngresso"_s, QString::fromUtf8(q.circuito));
        Scrivi(t, u"GradoDiProtezione"_s, QString::fromUtf8(q.protezione));
        // The two flags are opposites taken from one value, so exactly one of them is set.
        t.FieldByName(u"NoDispEle"_s).SetAsBoolean(!q.elettronici);
        t.FieldByName(u"DispEleEMC"_s).SetAsBoolean(q.elettronici);
        t.FieldByName(u"Data"_s).SetAsDate(QDate(2026, 11, 20));
        t.Post();
    }
}

// Draws the diagram into `r` (in the painter's units).
void DisegnaSchema(QPainter& p, const QRectF& r, const QString& titolo)
{
    // All measures are in hundredths of the width, so one routine suits both a PDF page and a
    // small picture. A preview 420 pixels wide gives u = 4.2; an A4 page on its side at 300 dots
    // per inch gives about 35.
    const qreal u = r.width() / 100.0;
    p.fillRect(r, Qt::white);
    p.setPen(QPen(Qt::black, 0.25 * u));
    p.drawRect(r.adjusted(2 * u, 2 * u, -2 * u, -2 * u));
    QFont f(u"DejaVu Sans"_s);
    // The size is cut to a whole number: at u = 4.2 the title gets 10 pixels and, further down,
    // the labels get 6. A rectangle narrower than about 67 units would bring the labels to 0,
    // which Qt does not accept.
    f.setPixelSize(int(2.4 * u));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(r.left(), r.top() + 4 * u, r.width(), 4 * u), Qt::AlignCenter, titolo);
    f.setBold(false);
    f.setPixelSize(int(1.5 * u));
    p.setFont(f);
    // The busbar's left end and its height. The parts around it are placed relative to these two,
    // so moving the bar moves the switch and the circuits with it.
    const qreal x0 = r.left() + 12 * u, yBarra = r.top() + 22 * u;
    // Supply, meter and main switch.
    p.drawLine(QPointF(r.center().x(), r.top() + 10 * u), QPointF(r.center().x(), yBarra - 6 * u));
    // The supply line ends at the top of this box, 6 u above the bar. The box is 4 u high, and a
    // short line covers the last 2 u down to the bar.
    p.drawRect(QRectF(r.center().x() - 2 * u, yBarra - 6 * u, 4 * u, 4 * u));
    p.drawText(QPointF(r.center().x() + 3 * u, yBarra - 3.5 * u), u"Generale 2P C32 Id 0,3 A"_s);
    p.drawLine(QPointF(r.center().x(), yBarra - 2 * u), QPointF(r.center().x(), yBarra));
    // The thicker pen is for the busbar; the thin one is set again straight after it, since the
    // circuits below use the current pen.
    p.setPen(QPen(Qt::black, 0.6 * u));
    p.drawLine(QPointF(x0, yBarra), QPointF(r.right() - 12 * u, yBarra));
    p.setPen(QPen(Qt::black, 0.25 * u));
    const QStringList circuiti = {u"Luce zona giorno\n1P+N C10 30mA\nFS17 1,5 mmq"_s,
                                  u"Prese zona giorno\n1P+N C16 30mA\nFS17 2,5 mmq"_s,
                                  u"Luce zona notte\n1P+N C10 30mA\nFS17 1,5 mmq"_s,
                                  u"Prese cucina\n1P+N C16 30mA\nFS17 2,5 mmq"_s,
                                  u"Bagni\n1P+N C16 30mA\nFS17 2,5 mmq"_s,
                                  u"Emergenza\n1P+N C6\nFS17 1,5 mmq"_s};
    // Six circuits have five gaps: (100 u - 24 u) / 5 = 15.2 u. The last one lands at x0 + 76 u,
    // exactly the right end of the bar. The list needs at least two entries, or this divides by
    // zero.
    const qreal passo = (r.width() - 24 * u) / (circuiti.size() - 1);
    for (int i = 0; i < circuiti.size(); ++i) {
        const qreal x = x0 + i * passo;
        p.drawLine(QPointF(x, yBarra), QPointF(x, yBarra + 6 * u));
        p.drawRect(QRectF(x - 1.5 * u, yBarra + 6 * u, 3 * u, 3 * u));
        p.drawLine(QPointF(x, yBarra + 9 * u), QPointF(x, yBarra + 16 * u));
        // The label is one step wide and centred under its circuit, so neighbouring label areas
        // touch without overlapping. The line feeds in the text give its three lines.
        p.drawText(QRectF(x - passo / 2, yBarra + 17 * u, passo, 8 * u), Qt::AlignHCenter | Qt::AlignTop, circuiti[i]);
    }
    // Placed from the bottom edge, not from the bar, so it stays at the foot of the sheet whatever
    // the height.
    p.drawText(QRectF(r.left() + 4 * u, r.bottom() - 8 * u, r.width() - 8 * u, 4 * u), Qt::AlignRight,
               u"Elettrica Rossi S.r.l. - Commessa 2026/041 - Tavola E.01"_s);
}

} // namespace

// Draws the diagram on one A4 page and returns the bytes of the PDF, built in memory without a
// file.
QByteArray PdfSchemaUnifilare(const QString& titolo)
{
    QBuffer buffer;
    // The block ends the painter first and the writer after it, in reverse order of declaration.
    // The PDF is completed when painting ends, so the buffer may be read just after the closing
    // brace.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        // With no margins, width and height cover the whole sheet, and the frame drawn 2 u from
        // the edge is the visible margin.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        pdf.setResolution(300);
        pdf.setTitle(titolo);
        pdf.setCreator(u"Elettrica Rossi S.r.l."_s);
        QPainter p(&pdf);
        DisegnaSchema(p, QRectF(0, 0, pdf.width(), pdf.height()), titolo);
    }
    return buffer.data();
}

// Draws the company logo and returns it as PNG bytes. Sizes are fixed in pixels, so this picture
// does not scale as the diagram does.
QByteArray LogoEsempio()
{
    QImage logo(372, 90, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before drawing.
    logo.fill(Qt::white);
    {
        // The painter lives in its own block so that it has let go of the image before it is
        // saved.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1f, 0x4e, 0x9c));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(6, 8, 74, 74), 10, 10);
        p.setBrush(QColor(0xf2, 0xb7, 0x05));
        // The seven corners of the lightning bolt. They stay inside the blue square, which spans 6
        // to 80 across and 8 to 82 down; drawPolygon joins the last corner to the first.
        const QPointF fulmine[] = {{46, 14}, {26, 50}, {40, 50}, {32, 76}, {58, 38}, {44, 38}, {54, 14}};
        p.drawPolygon(fulmine, int(std::size(fulmine)));
        // The shapes were drawn with no outline; text is drawn with the pen, so without a new one
        // the name would not appear.
        p.setPen(QColor(0x1f, 0x4e, 0x9c));
        QFont f(u"DejaVu Sans"_s);
        f.setPixelSize(26);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(92, 10, 276, 40), Qt::AlignLeft | Qt::AlignVCenter, u"ELETTRICA ROSSI"_s);
        f.setPixelSize(15);
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawText(QRectF(92, 50, 276, 30), Qt::AlignLeft | Qt::AlignVCenter, u"impianti elettrici civili e industriali"_s);
    }
    QByteArray png;
    // The buffer writes straight into the byte array, which therefore holds the picture once save
    // returns.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    return png;
}

// Fills the whole document, with the sizes of the repeated tables taken from n. Most tables are
// appended to, not emptied first, so it is meant for a new module: a second call would add a
// second set of articles, lines and attachments.
void RiempiDocumentoEsempio(TDati& dati, const TDimensioniEsempio& n)
{
    // Filling an example must not change the installer's own defaults.
    const bool soloLettura = dati.DefaultSoloLettura();
    // The value found on entry was kept above and is put back as the last step, after all the
    // posts.
    dati.SetDefaultSoloLettura(true);
    RiempiFrontespizio(dati.TFrontespizio);
    RiempiAttesta(dati.TAttesta);
    RiempiRispondenza(dati.TRispondenza);
    RiempiMateriale(dati.TMateriale);
    RiempiArticoli(dati.TArticoliNota, n.articoli);
    RiempiRelazione(dati.TRelazione, n.righeRelazione);
    RiempiQuadri(dati.TQuadri, n.quadri);
    // Each attachment gets a name, a PDF and a preview. The first has a name and title of its own;
    // the others are numbered from 2, so i = 1 gives "SCHEMA_UNIFILARE_2.PDF" with the title
    // "tavola 2".
    for (int i = 0; i < n.fileCollegati; ++i) {
        const QString titolo = i == 0 ? u"Schema unifilare del quadro generale QG-01"_s
                                      : u"Schema unifilare - tavola %1"_s.arg(i + 1);
        dati.Link.Append();
        dati.Link.FieldByName(u"Link"_s).SetAsString(i == 0 ? u"SCHEMA_UNIFILARE_QG01.PDF"_s
                                                            : u"SCHEMA_UNIFILARE_%1.PDF"_s.arg(i + 1));
        dati.Link.FieldByName(u"Contenuto"_s).SetAsBytes(PdfSchemaUnifilare(titolo));
        // 420 by 297 has the proportions of an A4 sheet on its side, so the preview shows the same
        // layout as the PDF. It needs no fill here, because DisegnaSchema paints the whole
        // rectangle white first.
        QImage anteprima(420, 297, QImage::Format_RGB32);
        {
            QPainter p(&anteprima);
            DisegnaSchema(p, QRectF(anteprima.rect()), titolo);
        }
        // The preview is compressed in memory as JPEG at quality 85. The painter's block has ended
        // by now, so the picture is finished before it is saved.
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        anteprima.save(&b, "JPG", 85);
        dati.Link.FieldByName(u"Image"_s).SetAsBytes(jpeg);
        dati.Link.Post();
    }
    // Gives the module back the setting it had on entry, so later edits of the document behave as
    // they did before the example was filled in.
    dati.SetDefaultSoloLettura(soloLettura);
}
