/*
 * Turns a material list file, CSV text or .xls workbook, into rows of text plus a description of
 * each column and the article field it feeds. LeggiListaMateriali picks the format from the file's
 * first bytes; both routes produce a TRighe, checked by TLimiti, and meet in Leggi, which finds
 * the heading row and maps columns through CampoPerIntestazione. Headings are compared only in the
 * form TestoNormalizzato gives them. Nothing is written to a table here: the result is a
 * TListaMateriali, or an exception that names the file.
 */
#include "model/UListaMateriali.h"

#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "model/UDati.h"
#include "model/UImportExcel.h"
#include "model/USchemi.h"
#include "platform/EErrore.h"
#include "platform/UAiuto.h"
#include "platform/UAnsi.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A list larger than this is not a material list.
constexpr qint64 DimensioneMassima = 32 * 1024 * 1024;

QString Nome(const QString& f)
{
    return QDir::toNativeSeparators(f);
}

QString Numero(qint64 n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

} // namespace

// Reduces text to lower-case letters and digits with single spaces between words, so spelling
// variants compare equal. "Q.tà" gives "q ta" and " Cod. Art. " gives "cod art".
QString TestoNormalizzato(const QString& testo)
{
    // Compatibility decomposition splits an accented letter into base letter and mark; the loop
    // then drops the mark.
    const QString d = testo.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(d.size());
    // Starting as if a space had just been written suppresses a leading one. Runs of other
    // characters add at most one space, so a single chop at the end is enough.
    bool spazio = true;
    for (const QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            out += c.toLower();
            spazio = false;
        } else if (!spazio) {
            out += u' ';
            spazio = true;
        }
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

namespace {

QString Normalizza(const QString& testo)
{
    return TestoNormalizzato(testo);
}

// Byte order marks decide first. Without a UTF-16 mark the text is tried as UTF-8, and one invalid
// sequence makes the whole text be read again as ANSI. The order matters: accented ANSI text
// rarely forms valid UTF-8, while the ANSI reading would garble accents in real UTF-8 instead of
// failing.
QString Decodifica(QByteArray testo)
{
    if (testo.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(testo.mid(2));
    if (testo.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(testo.mid(2));
    if (testo.startsWith("\xEF\xBB\xBF"))
        testo.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(testo);
    if (!utf8.hasError())
        return s;
    // Spreadsheets on Windows save CSV in the ANSI code page.
    return TestoDaAnsi(testo);
}

// The separator of the header line: the one of semicolon, comma and tab
// that occurs most often outside quotes there.
QChar Separatore(const QString& testo)
{
    int conta[3] = {};
    const QChar segni[3] = {u';', u',', u'\t'};
    bool virgolette = false;
    for (const QChar c : testo) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == u'"') {
            virgolette = !virgolette;
        } else if (!virgolette && (c == u'\n' || c == u'\r')) {
            // A line break ends the count only once a separator has been seen, so blank lines
            // above the heading are passed over.
            if (conta[0] + conta[1] + conta[2] > 0)
                break;
        } else if (!virgolette) {
            for (int k = 0; k < 3; ++k)
                conta[k] += c == segni[k] ? 1 : 0;
        }
    }
    // On a tie the first maximum wins, in the order semicolon, comma, tab. "Descrizione;Marca,
    // casa;Modello" counts 2, 1 and 0, so the semicolon is used. With no separator at all the
    // comma stands in, and each line is one value.
    const int k = int(std::max_element(conta, conta + 3) - conta);
    return conta[k] > 0 ? segni[k] : u',';
}

// Raises when the rows read so far pass the bounds; checked as the rows
// come, so an enormous file is refused after a bounded amount of work.
class TLimiti
{
public:
    explicit TLimiti(const QString& nome) : m_nome(nome) {}
    // Called once per finished row, blank ones included. `numero` is the row's position in the
    // file and serves only the message; the row count is kept here.
    void Riga(qsizetype valori, int numero)
    {
        if (valori > kMassimoCampi)
            throw EErroreLimite(u"Il file \"%1\" ha più di %2 colonne (riga %3): una lista di materiali ne ha al "
                          u"massimo %2. Non è stato importato nulla."_s.arg(Nome(m_nome), Numero(kMassimoCampi))
                              .arg(numero));
        if (++m_righe > kMassimoRighe + 1) // the heading row too
            throw EErroreLimite(u"Il file \"%1\" ha più di %2 righe: una lista di materiali ne ha al massimo %2. "
                          u"Non è stato importato nulla."_s.arg(Nome(m_nome), Numero(kMassimoRighe)));
        m_valori += valori;
        if (m_valori > kMassimoValori)
            throw EErroreLimite(u"Il file \"%1\" ha troppi valori (più di %2 tra tutte le righe e colonne). "
                          u"Non è stato importato nulla."_s.arg(Nome(m_nome), Numero(kMassimoValori)));
    }

private:
    QString m_nome;
    int m_righe = 0;
    qint64 m_valori = 0;
};

// Two parallel lists: numeri[i] is the 1-based number in the source file of righe[i], so later
// messages can point at the file even after blank rows are dropped.
struct TRighe
{
    QVector<QStringList> righe;
    QVector<int> numeri;
};

// Records of RFC 4180 text: quoted values may hold separators, doubled
// quotes and line breaks. Linear in the text.
TRighe RigheCsv(const QString& testo, const QString& nome)
{
    const QChar sep = Separatore(testo);
    TLimiti limiti(nome);
    TRighe out;
    QStringList riga;
    QString valore;
    bool virgolette = false;
    int linea = 1, inizioRiga = 1, inizioVirgolette = 0;
    auto chiudiRiga = [&] {
        riga << valore;
        limiti.Riga(riga.size(), inizioRiga);
        out.righe << riga;
        out.numeri << inizioRiga;
        riga.clear();
        valore.clear();
    };
    const qsizetype n = testo.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = testo[i];
        if (virgolette) {
            if (c == u'"') {
                if (i + 1 < n && testo[i + 1] == u'"') {
                    valore += u'"';
                    ++i;
                } else {
                    virgolette = false;
                }
            } else {
                // Only the line feed counts here, so a CR LF pair inside quotes adds one line;
                // both characters stay in the value.
                if (c == u'\n')
                    ++linea;
                valore += c;
            }
        } else if (c == u'"') {
            virgolette = true;
            inizioVirgolette = linea;
        } else if (c == sep) {
            riga << valore;
            valore.clear();
            // A row already too wide is refused at once, not at its end, which may be the end of
            // the whole text. The extra 1 is the value that follows this separator.
            if (riga.size() > kMassimoCampi)
                limiti.Riga(riga.size() + 1, inizioRiga);
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line break; without the skip each such line would be followed by an
            // empty record.
            if (c == u'\r' && i + 1 < n && testo[i + 1] == u'\n')
                ++i;
            ++linea;
            chiudiRiga();
            inizioRiga = linea;
        } else {
            valore += c;
        }
    }
    if (virgolette)
        throw EErrore(
            u"Il file \"%1\" non è un CSV valido: le virgolette aperte alla riga %2 non si chiudono."_s
                .arg(Nome(nome))
                .arg(inizioVirgolette));
    // Closes a last line that has no line break. After a final line break both are empty, and no
    // extra row is added.
    if (!valore.isEmpty() || !riga.isEmpty())
        chiudiRiga();
    return out;
}

bool Vuota(const QStringList& riga)
{
    for (const QString& v : riga)
        if (!v.trimmed().isEmpty())
            return false;
    return true;
}

// The first row that is not blank is the heading, wherever it stands; the blank rows after it are
// skipped, and the others keep their file numbers. Columns keep their original index, so values
// are looked up by `indice` and not by position in `colonne`.
TListaMateriali Leggi(const TRighe& file, const QString& nome)
{
    const auto& righe = file.righe;
    qsizetype primaRiga = 0;
    while (primaRiga < righe.size() && Vuota(righe[primaRiga]))
        ++primaRiga;
    if (primaRiga == righe.size())
        throw EErrore(u"Il file \"%1\" è vuoto: nessuna riga di intestazione con i nomi delle colonne."_s.arg(
            Nome(nome)));
    const QStringList& intestazione = righe[primaRiga];

    TListaMateriali lista;
    lista.file = nome;
    for (qsizetype r = primaRiga + 1; r < righe.size(); ++r) {
        if (Vuota(righe[r]))
            continue;
        lista.righe << righe[r];
        lista.numeri << file.numeri[r];
    }

    // One pass over the rows: which columns hold data (linear, whatever the
    // number of columns without a heading).
    qsizetype larghezza = intestazione.size();
    // Data rows may be wider than the heading. The extra columns count too, so their data shows up
    // under a made-up name such as "colonna 5" instead of vanishing.
    for (const QStringList& r : lista.righe)
        larghezza = std::max(larghezza, r.size());
    larghezza = std::min<qsizetype>(larghezza, kMassimoCampi);
    QVector<bool> conDati(larghezza, false);
    for (const QStringList& r : lista.righe)
        for (qsizetype c = 0; c < r.size() && c < larghezza; ++c)
            if (!conDati[c] && !r[c].trimmed().isEmpty())
                conDati[c] = true;

    QSet<QString> usati;
    bool haModello = false;
    // The whole heading is searched before any column is assigned, because "Codice" may stand to
    // the left of "Modello" and must still give way to it.
    for (const QString& h : intestazione)
        haModello = haModello || Normalizza(h) == u"modello"_s;
    for (qsizetype c = 0; c < larghezza; ++c) {
        const QString testo = intestazione.value(c).simplified();
        if (testo.isEmpty() && !conDati[c])
            continue; // a column with nothing in it is no column
        TListaMateriali::TColonna col;
        col.indice = int(c);
        col.intestazione = testo.isEmpty() ? u"colonna %1"_s.arg(c + 1) : testo;
        QString campo = testo.isEmpty() ? QString() : CampoPerIntestazione(testo, &col.riconosciuta);
        // The seller's article code stands for the model only where the
        // file has no model of its own.
        if (campo == u"Modello"_s && haModello && Normalizza(testo) != u"modello"_s)
            campo.clear();
        // A field filled by two columns: the first one counts.
        if (!campo.isEmpty() && usati.contains(campo))
            campo.clear();
        // "Marchi" fills both marks: it cannot share them with another column.
        const bool marchi = campo == kCampoMarchi;
        // Works in both directions: whichever comes first, the combined column or a single mark,
        // keeps its field and the later one loses it. "Marchio1" and "Marchio2" can stand side by
        // side.
        if ((marchi && (usati.contains(u"Marchio1"_s) || usati.contains(u"Marchio2"_s))) ||
            ((campo == u"Marchio1"_s || campo == u"Marchio2"_s) && usati.contains(kCampoMarchi)))
            campo.clear();
        if (!campo.isEmpty())
            usati.insert(campo);
        // A column that lost its field stays in the list with an empty `campo`, while
        // `riconosciuta` still says that its heading was known.
        col.campo = campo;
        lista.colonne.append(col);
    }
    return lista;
}

} // namespace

// Goes by the assigned field and not by the `riconosciuta` flag: a known heading that feeds no
// field, such as "Prezzo", is listed by Ignorate.
QStringList TListaMateriali::Riconosciute() const
{
    QStringList r;
    for (const TColonna& c : colonne)
        if (!c.campo.isEmpty())
            r << c.intestazione;
    return r;
}

QStringList TListaMateriali::Ignorate() const
{
    QStringList r;
    for (const TColonna& c : colonne)
        if (c.campo.isEmpty())
            r << c.intestazione;
    return r;
}

// There are three outcomes: a field name with the flag true; an empty name with the flag true, for
// a known heading that is not imported; an empty name with the flag false, for an unknown heading.
// `riconosciuta` may be null.
QString CampoPerIntestazione(const QString& intestazione, bool* riconosciuta)
{
    // Built once, at the first call. Keys must be written as TestoNormalizzato returns them, lower
    // case, without accents or punctuation, or the lookup can never match: "q ta" is the entry for
    // "Q.tà".
    static const QHash<QString, QString> noti = [] {
        QHash<QString, QString> h;
        auto metti = [&h](std::initializer_list<const char16_t*> nomi, const QString& campo) {
            for (const char16_t* n : nomi)
                h.insert(QString::fromUtf16(n), campo);
        };
        for (const QString& f : {u"Descrizione"_s, u"Genere"_s, u"Marca"_s, u"Modello"_s, u"Caratteristica"_s,
                                 u"Caratteristica2"_s, u"Caratteristica3"_s, u"Varie1"_s, u"Varie2"_s, u"Varie3"_s,
                                 u"Marchio1"_s, u"Marchio2"_s, u"Norme"_s, u"Altri"_s})
            h.insert(f.toLower(), f);
        metti({u"descrizione articolo", u"descrizione materiale", u"descrizione prodotto", u"tipologia materiale",
               u"desc", u"descr"},
              u"Descrizione"_s);
        metti({u"tipologia", u"tipo", u"tipo materiale", u"categoria", u"codice genere", u"genere materiale"},
              u"Genere"_s);
        metti({u"produttore", u"costruttore", u"casa costruttrice", u"fabbricante", u"marca prodotto"}, u"Marca"_s);
        metti({u"codice", u"cod", u"cod articolo", u"codice articolo", u"cod art", u"codice prodotto",
               u"cod prodotto", u"codice produttore", u"modello articolo"},
              u"Modello"_s);
        metti({u"marchio", u"marchio 1", u"marchio1"}, u"Marchio1"_s);
        metti({u"marchio 2"}, u"Marchio2"_s);
        metti({u"marchi", u"marchi di qualita", u"certificazioni"}, kCampoMarchi);
        metti({u"norma", u"norme di riferimento", u"normativa", u"riferimenti normativi"}, u"Norme"_s);
        metti({u"altri riferimenti", u"altro riferimento"}, u"Altri"_s);
        // Known, and not part of an article.
        metti({u"q ta", u"qta", u"qt", u"q", u"quantita", u"qty", u"pezzi", u"pz", u"n pezzi", u"um", u"u m",
               u"unita di misura", u"iva", u"ean", u"codice ean", u"note"},
              QString());
        return h;
    }();
    // Headings that start with one of these words are known and not imported. They are tried only
    // after the exact table has found nothing.
    static const QStringList prefissiIgnorati = {u"prezzo"_s, u"importo"_s, u"sconto"_s, u"totale"_s,
                                                 u"listino"_s, u"quantita"_s, u"valore"_s};
    const QString h = Normalizza(intestazione);
    if (riconosciuta)
        *riconosciuta = false;
    const auto it = noti.constFind(h);
    if (it != noti.constEnd()) {
        if (riconosciuta)
            *riconosciuta = true;
        return it.value();
    }
    // The prefix must be a whole word: "Prezzo unitario" matches "prezzo", "Prezzario" does not.
    for (const QString& p : prefissiIgnorati)
        if (h == p || h.startsWith(p + u' ')) {
            if (riconosciuta)
                *riconosciuta = true;
            return {};
        }
    return {};
}

QVector<QStringList> RigheXls(const QString& percorso)
{
    // A list from outside may be hostile: FreeXL reads it in the helper
    // process, within its time and memory limits.
    return LeggiFoglioXls(percorso);
}

// `nome` only labels the list and the messages; no file is opened here. At least one column must
// feed a field, so a heading of just "Prezzo;Q.tà" is refused although both names are known.
TListaMateriali LeggiListaMaterialiCsv(const QByteArray& testo, const QString& nome)
{
    const TListaMateriali lista = Leggi(RigheCsv(Decodifica(testo), nome), nome);
    if (lista.Riconosciute().isEmpty())
        throw EErrore(
            u"Nessuna colonna del file \"%1\" è riconosciuta. La prima riga deve nominare le colonne, "
            u"per esempio Descrizione, Marca, Modello."_s.arg(Nome(nome)));
    return lista;
}

TListaMateriali LeggiListaMateriali(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile aprire il file \"%1\": %2."_s.arg(Nome(percorso), f.errorString()));
    // The size is checked before the content is loaded into memory.
    if (f.size() > DimensioneMassima)
        throw EErrore(u"Il file \"%1\" è troppo grande per una lista di materiali."_s.arg(Nome(percorso)));
    // Peeking leaves the read position at the start, so readAll below still returns the whole
    // text.
    const QByteArray inizio = f.peek(8);
    // An .xls workbook is a compound file, whatever its name says.
    if (inizio.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // RigheXls takes the path and not this open file, so the handle is released first.
        f.close();
        TRighe righe;
        righe.righe = RigheXls(percorso);
        // The sheet arrives whole, so the same limits as for CSV are applied afterwards, row by
        // row. Numbers follow the position in the returned rows: index 0 is row 1.
        TLimiti limiti(percorso);
        for (int r = 0; r < righe.righe.size(); ++r) {
            limiti.Riga(righe.righe[r].size(), r + 1);
            righe.numeri << r + 1;
        }
        const TListaMateriali lista = Leggi(righe, percorso);
        if (lista.Riconosciute().isEmpty())
            throw EErrore(
                u"Nessuna colonna del file \"%1\" è riconosciuta. La prima riga deve nominare le colonne, "
                u"per esempio Descrizione, Marca, Modello."_s.arg(Nome(percorso)));
        return lista;
    }
    const QByteArray testo = f.readAll();
    // UTF-16 text normally contains zero bytes, one in each plain Latin character, so it is exempt
    // from the test. In other encodings a zero byte marks a binary file, which would otherwise be
    // decoded into meaningless columns.
    const bool utf16 = testo.startsWith("\xFF\xFE") || testo.startsWith("\xFE\xFF");
    if (!utf16 && testo.contains('\0'))
        throw EErrore(u"Il file \"%1\" non è un CSV né una cartella di lavoro di Excel 97-2003 (.xls)."_s.arg(
            Nome(percorso)));
    return LeggiListaMaterialiCsv(testo, percorso);
}
