/*
 * Reads a table from comma-separated text and writes one back. The text may open with a version
 * line and blocks of field and index definitions; a header line and one line per record follow.
 * Reading splits the bytes into numbered lines, cuts these into values, builds the definitions,
 * matches header columns to fields and then fills the records, with one line index moving forward
 * through all these stages. Definitions, header and size limits are settled before the table is
 * changed, while values are converted as each record is filled. The writer produces the quoting,
 * escapes and order of items that the reader expects.
 */
#include "model/UCSVFormat.h"

#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <optional>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <QStringDecoder>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The markers are matched exactly, case included, against the first value of a line as Primo
// returns it.
const QString kVersione = u"@@FILE VERSION@@"_s;
const QString kDefInizio = u"@@TABLEDEF START@@"_s, kDefFine = u"@@TABLEDEF END@@"_s;
const QString kIndInizio = u"@@INDEXDEF START@@"_s, kIndFine = u"@@INDEXDEF END@@"_s;
// Size given to a text field whose definition has no usable size.
constexpr int kDimensioneTesto = 255;

// One value with its quotes already removed. The flag is what still tells an empty text from a
// null afterwards.
struct TValore
{
    QString testo;
    bool virgolette = false; // "" is an empty text, nothing at all is null
};

// Blank lines are kept and numbered too, so the number in a message is the one a text editor
// shows.
struct TRiga
{
    int numero = 0; // 1-based, for messages
    QString testo;
};

// 1.000, 100.000: numbers in messages as an Italian reader writes them.
QString Cifre(qint64 n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

EErrore ErroreRiga(int riga, const QString& cosa)
{
    return EErrore(u"%1 alla riga %2 del testo della tabella."_s.arg(cosa).arg(riga));
}

// Splits on CR, LF or CR LF before any decoding, so each line is tested for its encoding on its
// own. UTF-8 never uses these two bytes inside a longer character. Quotes are not looked at here:
// a line break inside a value would cut it in two, which is why Blocca escapes them. "a\n\nb\n"
// gives three lines, the second one blank; the final break adds none.
std::vector<TRiga> Righe(const QByteArray& csv)
{
    std::vector<TRiga> righe;
    qsizetype inizio = 0;
    int numero = 1;
    auto aggiungi = [&](qsizetype fine) {
        const QByteArray b = csv.mid(inizio, fine - inizio);
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString s = utf8.decode(b);
        // Text that is not UTF-8 comes from an older host: Windows-1252.
        if (utf8.hasError())
            s = TestoDaAnsi(b);
        righe.push_back({numero++, s});
    };
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (c != '\r' && c != '\n')
            continue;
        aggiungi(i);
        // CR LF is one break; without this step it would add a blank line and shift the numbers.
        if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n')
            ++i;
        inizio = i + 1;
    }
    // The last line when the text does not end with a break.
    if (inizio < csv.size())
        aggiungi(csv.size());
    return righe;
}

// Values separated by commas; a trailing comma closes the line and adds no
// value. At most `massimo` values are read: the rest of the line is surplus.
std::vector<TValore> Valori(const QString& riga, int numero, size_t massimo = SIZE_MAX)
{
    // Example: a,,"", gives three values: the text a, an unquoted empty one (null) and a quoted
    // empty one. The last comma moves the position to the end of the line, which stops the loop.
    std::vector<TValore> out;
    const qsizetype n = riga.size();
    qsizetype i = 0;
    while (i < n && out.size() < massimo) {
        TValore v;
        if (riga[i] == u'"') {
            v.virgolette = true;
            ++i;
            bool chiuso = false;
            while (i < n) {
                if (riga[i] == u'"') {
                    // A doubled quote stands for one quote inside the value: "a""b" is read as
                    // a"b.
                    if (i + 1 < n && riga[i + 1] == u'"') {
                        v.testo += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    chiuso = true;
                    break;
                }
                v.testo += riga[i++];
            }
            if (!chiuso)
                throw ErroreRiga(numero, u"Virgolette non chiuse"_s);
            // Anything between the closing quote and the comma stays with the value.
            while (i < n && riga[i] != u',')
                v.testo += riga[i++];
        } else {
            // Just the first character decides whether a value is quoted: with a blank before the
            // quote, the value is taken as it stands, quotes and blank included.
            const qsizetype virgola = riga.indexOf(u',', i);
            const qsizetype fine = virgola < 0 ? n : virgola;
            v.testo = riga.mid(i, fine - i);
            i = fine;
        }
        out.push_back(std::move(v));
        if (i < n) // at a comma
            ++i;
    }
    return out;
}

// Reads one value and stops, so a marker line matches whatever follows its first comma, and errors
// further along the line do not matter. An unclosed quote in the first value still raises.
QString Primo(const TRiga& r)
{
    const auto v = Valori(r.testo, r.numero, 1);
    return v.empty() ? QString() : v.front().testo.trimmed();
}

// Undoes Blocca in a single pass from left to right. Separate replacements would go wrong: "%%n"
// must become "%n", not a percent sign and a line break.
QString Sblocca(const QString& s)
{
    if (!s.contains(u'%'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A percent sign at the very end has nothing to escape and stays.
        if (s[i] != u'%' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const QChar c = s[i + 1];
        if (c == u'0')
            out += QChar(0);
        else if (c == u'c')
            out += u'\r';
        else if (c == u'n')
            out += u'\n';
        else if (c == u'%')
            out += u'%';
        else {
            out += u'%'; // not an escape: both characters stay
            out += c;
        }
        ++i;
    }
    return out;
}

// The percent sign is doubled so that Sblocca can tell a real one from an escape. CR and LF must
// go because Righe cuts lines without regard to quotes.
QString Blocca(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'%': out += u"%%"_s; break;
        case 0: out += u"%0"_s; break;
        case u'\r': out += u"%c"_s; break;
        case u'\n': out += u"%n"_s; break;
        default: out += c;
        }
    }
    return out;
}

QString Virgolette(const QString& s)
{
    QString t = s;
    t.replace(u'"', u"\"\""_s);
    return u'"' + t + u'"';
}

// An item of a definition: quoted when it holds blanks, commas or quotes.
QString Voce(const QString& s)
{
    if (s.contains(u' ') || s.contains(u',') || s.contains(u'"'))
        return Virgolette(s);
    return s;
}

// What becomes of a type name in the text: a field of the matching type, a text field that keeps
// the value as written, or a refusal of the whole text.
enum class TEsito { Campo, Testo, NonGestito };

struct TTipoTesto
{
    const char* nome;
    TEsito esito;
    TTipoCampo tipo;
};

// The field types of the table library whose names the text carries.
// Numbers, times and the like are kept as their text.
const TTipoTesto kTipi[] = {
    {"String", TEsito::Campo, TTipoCampo::String},        {"FixedChar", TEsito::Campo, TTipoCampo::String},
    {"WideString", TEsito::Campo, TTipoCampo::String},    {"FixedWideChar", TEsito::Campo, TTipoCampo::String},
    {"Guid", TEsito::Campo, TTipoCampo::String},          {"Memo", TEsito::Campo, TTipoCampo::Memo},
    {"FmtMemo", TEsito::Campo, TTipoCampo::Memo},         {"WideMemo", TEsito::Campo, TTipoCampo::Memo},
    {"OraClob", TEsito::Campo, TTipoCampo::Memo},         {"Blob", TEsito::Campo, TTipoCampo::Blob},
    {"Graphic", TEsito::Campo, TTipoCampo::Blob},         {"Bytes", TEsito::Campo, TTipoCampo::Blob},
    {"VarBytes", TEsito::Campo, TTipoCampo::Blob},        {"TypedBinary", TEsito::Campo, TTipoCampo::Blob},
    {"OraBlob", TEsito::Campo, TTipoCampo::Blob},         {"ParadoxOle", TEsito::Campo, TTipoCampo::Blob},
    {"DBaseOle", TEsito::Campo, TTipoCampo::Blob},        {"Boolean", TEsito::Campo, TTipoCampo::Boolean},
    {"Date", TEsito::Campo, TTipoCampo::Date},            {"SmallInt", TEsito::Campo, TTipoCampo::Integer},
    {"Integer", TEsito::Campo, TTipoCampo::Integer},      {"Word", TEsito::Campo, TTipoCampo::Integer},
    {"ShortInt", TEsito::Campo, TTipoCampo::Integer},     {"Byte", TEsito::Campo, TTipoCampo::Integer},
    {"LongWord", TEsito::Campo, TTipoCampo::LargeInt},    {"LargeInt", TEsito::Campo, TTipoCampo::LargeInt},
    {"AutoInc", TEsito::Campo, TTipoCampo::AutoInc},      {"Float", TEsito::Testo, TTipoCampo::String},
    {"Currency", TEsito::Testo, TTipoCampo::String},      {"BCD", TEsito::Testo, TTipoCampo::String},
    {"FMTBcd", TEsito::Testo, TTipoCampo::String},        {"Extended", TEsito::Testo, TTipoCampo::String},
    {"Single", TEsito::Testo, TTipoCampo::String},        {"Time", TEsito::Testo, TTipoCampo::String},
    {"DateTime", TEsito::Testo, TTipoCampo::String},      {"TimeStamp", TEsito::Testo, TTipoCampo::String},
    {"OraTimeStamp", TEsito::Testo, TTipoCampo::String},  {"OraInterval", TEsito::Testo, TTipoCampo::String},
    {"TimeStampOffset", TEsito::Testo, TTipoCampo::String}, {"Variant", TEsito::Testo, TTipoCampo::String},
    {"Unknown", TEsito::NonGestito, TTipoCampo::String},  {"Cursor", TEsito::NonGestito, TTipoCampo::String},
    {"ADT", TEsito::NonGestito, TTipoCampo::String},      {"Array", TEsito::NonGestito, TTipoCampo::String},
    {"Reference", TEsito::NonGestito, TTipoCampo::String}, {"DataSet", TEsito::NonGestito, TTipoCampo::String},
    {"Interface", TEsito::NonGestito, TTipoCampo::String}, {"IDispatch", TEsito::NonGestito, TTipoCampo::String},
    {"Connection", TEsito::NonGestito, TTipoCampo::String}, {"Params", TEsito::NonGestito, TTipoCampo::String},
    {"Stream", TEsito::NonGestito, TTipoCampo::String},   {"Object", TEsito::NonGestito, TTipoCampo::String},
};

// Each name returned is in kTipi with the same type beside it, so a written definition reads back
// to the type it came from.
const char* NomeTipoTesto(TTipoCampo t)
{
    switch (t) {
    case TTipoCampo::String: return "String";
    case TTipoCampo::Memo: return "Memo";
    case TTipoCampo::Blob: return "Blob";
    case TTipoCampo::Boolean: return "Boolean";
    case TTipoCampo::Date: return "Date";
    case TTipoCampo::Integer: return "Integer";
    case TTipoCampo::LargeInt: return "LargeInt";
    case TTipoCampo::AutoInc: return "AutoInc";
    }
    return "String";
}

// The label serves to match header columns and is not passed on to the table.
struct TDefTesto
{
    TDefCampo def;
    QString etichetta;
};

// The whole definition is one quoted value, cut a second time after the equals sign.
// "Nota=String,40,Etichetta,,40,RO,Data," gives a text field Nota of size 40, labelled Etichetta
// and read-only.
TDefTesto LeggiDefinizione(const TRiga& r)
{
    const QString def = Primo(r);
    const qsizetype uguale = def.indexOf(u'=');
    if (uguale <= 0)
        throw ErroreRiga(r.numero, u"Definizione di campo non valida"_s);
    TDefTesto d;
    d.def.Nome = def.left(uguale).trimmed();
    if (d.def.Nome.isEmpty())
        throw ErroreRiga(r.numero, u"Definizione di campo senza nome"_s);
    const auto voci = Valori(def.mid(uguale + 1), r.numero);
    const QString tipo = voci.empty() ? QString() : voci[0].testo.trimmed();
    const TTipoTesto* trovato = nullptr;
    for (const TTipoTesto& t : kTipi)
        if (tipo.compare(QLatin1String(t.nome), Qt::CaseInsensitive) == 0)
            trovato = &t;
    if (!trovato)
        throw EErrore(u"Tipo di campo sconosciuto (%1) nel file CSV. (%2)"_s.arg(tipo, def));
    if (trovato->esito == TEsito::NonGestito)
        throw EErrore(u"Tipo di campo non gestito (%1) nel file CSV. (%2)"_s.arg(tipo, def));
    d.def.Tipo = trovato->tipo;
    // Only text fields take a size. One outside 0 to 1048576 is refused; a missing, zero or
    // non-numeric one becomes 255. Types kept as text also get 255, since their declared size does
    // not describe the length of the written value: a Float with size 8 becomes a text of 255.
    if (d.def.Tipo == TTipoCampo::String) {
        bool ok = false;
        const int dim = voci.size() > 1 ? voci[1].testo.trimmed().toInt(&ok) : 0;
        if (ok && (dim < 0 || dim > (1 << 20)))
            throw ErroreRiga(r.numero, u"Dimensione del campo %1 non valida"_s.arg(d.def.Nome));
        d.def.Dimensione = (ok && dim > 0 && trovato->esito == TEsito::Campo) ? dim : kDimensioneTesto;
    }
    if (voci.size() > 2)
        d.etichetta = voci[2].testo.trimmed();
    // After label, edit mask and display width: flags, then the field kind.
    for (size_t i = 5; i < voci.size(); ++i) {
        // RO lets the scan go on, while a field kind ends it. INTERNALCALC counts as stored data;
        // the other calculated kinds get no values from the text.
        const QString v = voci[i].testo.trimmed().toUpper();
        if (v == u"RO"_s) {
            d.def.SoloLettura = true;
        } else if (v == u"CALCULATED"_s || v == u"LOOKUP"_s || v == u"AGGREGATE"_s) {
            d.def.Calcolato = true;
            break;
        } else if (v == u"DATA"_s || v == u"INTERNALCALC"_s) {
            break;
        }
    }
    return d;
}

// An index definition, or the reason why it cannot be used.
std::optional<TDefIndice> LeggiIndice(const TRiga& r, const QSet<QString>& campi, QString& motivo)
{
    // Does not let an EErrore out: each refusal returns nullopt with `motivo` filled in. `campi`
    // must hold lower-case names.
    QString def;
    std::vector<TValore> voci;
    try {
        def = Primo(r);
        const qsizetype uguale = def.indexOf(u'=');
        if (uguale <= 0) {
            motivo = u"definizione di indice non valida"_s;
            return std::nullopt;
        }
        TDefIndice d;
        d.Nome = def.left(uguale).trimmed();
        voci = Valori(def.mid(uguale + 1), r.numero);
        d.Campi = voci.empty() ? QString() : voci[0].testo.trimmed();
        // An empty list splits into one empty name, which is not among the fields, so it is
        // refused as well.
        for (const QString& c : d.Campi.split(u';')) {
            if (!campi.contains(c.trimmed().toLower())) {
                motivo = u"l'indice %1 usa un campo che non esiste (%2)"_s.arg(d.Nome, c.trimmed());
                return std::nullopt;
            }
        }
        for (size_t i = 1; i < voci.size(); ++i) {
            QString o = voci[i].testo.trimmed().toUpper();
            // The prefix is optional: ixDescending and Descending mean the same. Unknown options
            // are passed over.
            if (o.startsWith(u"IX"_s))
                o = o.mid(2);
            d.Discendente |= o == u"DESCENDING"_s;
            d.SenzaMaiuscole |= o == u"CASEINSENSITIVE"_s;
        }
        return d;
    } catch (const EErrore&) {
        motivo = u"riga non leggibile"_s;
        return std::nullopt;
    }
}

// Fills one field of the record being added. `riga` serves only for the message when the text does
// not suit the field's type.
void AssegnaValore(TTabella& t, int campo, const TValore& v, int riga)
{
    if (!v.virgolette && v.testo.isEmpty())
        return; // null: a new record's fields already are
    TCampo f = t.Field(campo);
    auto nonValido = [&]() {
        return ErroreRiga(riga, u"Valore non valido (%1) per il campo %2"_s.arg(v.testo, f.Nome()));
    };
    switch (f.Tipo()) {
    case TTipoCampo::String:
    case TTipoCampo::Memo:
        f.SetAsString(Sblocca(v.testo));
        break;
    case TTipoCampo::Blob: {
        // Checked here although ByteDaSeiBit checks too: this message can name the line and the
        // field. It also has to come before toLatin1, which cannot represent characters beyond
        // Latin-1.
        for (const QChar c : v.testo)
            if (c.unicode() < 32 || c.unicode() > 95)
                throw nonValido();
        f.SetAsBytes(ByteDaSeiBit(v.testo.toLatin1()));
        break;
    }
    case TTipoCampo::Boolean:
        // Exactly True is true; any other text counts as false.
        f.SetAsBoolean(v.testo == u"True"_s);
        break;
    case TTipoCampo::Date: {
        const QString s = v.testo.trimmed();
        // The year-first form is tried first, then the Italian one, so 03/04/2020 is 3 April.
        QDate d = QDate::fromString(s, u"yyyy-MM-dd"_s);
        if (!d.isValid())
            d = QDate::fromString(s, u"dd/MM/yyyy"_s);
        if (!d.isValid())
            throw nonValido();
        f.SetAsDate(d);
        break;
    }
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc:
    case TTipoCampo::LargeInt: {
        bool ok = false;
        const qint64 n = v.testo.trimmed().toLongLong(&ok);
        // Integer and AutoInc must fit in 32 bits: 2147483648 is refused for them and accepted for
        // LargeInt. A quoted empty value is not a number and is refused too.
        if (!ok || (f.Tipo() != TTipoCampo::LargeInt && (n < INT_MIN || n > INT_MAX)))
            throw nonValido();
        f.SetValue(QVariant::fromValue(n));
        break;
    }
    }
}

} // namespace

// Packs bytes into characters of six bits each, low bits first, shifted up by 32 to be printable.
// The byte 65 gives 65 & 63 = 1, character 33, then the remaining 1, again character 33: "!!".
QByteArray SeiBitDaByte(const QByteArray& dati)
{
    QByteArray out;
    // Bits divided by six, rounded up.
    out.reserve((dati.size() * 8 + 5) / 6);
    quint32 accumulo = 0;
    int bit = 0;
    for (const char c : dati) {
        // Fewer than six bits are waiting here, so with eight more the accumulator is far from
        // full.
        accumulo |= quint32(quint8(c)) << bit;
        bit += 8;
        while (bit >= 6) {
            out += char(32 + (accumulo & 0x3F));
            accumulo >>= 6;
            bit -= 6;
        }
    }
    // The last character is filled up with zero bits.
    if (bit > 0)
        out += char(32 + (accumulo & 0x3F));
    return out;
}

// Reverse of SeiBitDaByte. Bits that do not make up a whole byte at the end are padding and are
// dropped: "!!" holds 12 bits and gives the single byte 65.
QByteArray ByteDaSeiBit(const QByteArray& testo)
{
    QByteArray out;
    out.reserve(testo.size() * 6 / 8);
    quint32 accumulo = 0;
    int bit = 0;
    for (const char c : testo) {
        const int v = quint8(c) - 32;
        if (v < 0 || v > 63)
            throw EErrore(u"Carattere non valido in un valore binario del testo della tabella."_s);
        accumulo |= quint32(v) << bit;
        bit += 6;
        if (bit >= 8) {
            out += char(accumulo & 0xFF);
            accumulo >>= 8;
            bit -= 8;
        }
    }
    return out;
}

// With NewTable the text's definitions replace those of the table; otherwise the table keeps its
// own and the records are appended. Definitions in the text are parsed in both cases, so a bad one
// is an error even when it would not be used. `note` may be null and collects remarks that do not
// stop the import.
void ConvertCSVToDataSet(const QByteArray& CSV, TTabella& Table, bool NewTable, QStringList* note)
{
    const std::vector<TRiga> righe = Righe(CSV);
    size_t i = 0;
    // Does not check its index: callers must first make sure that it is below the number of lines.
    auto vuota = [&](size_t k) { return righe[k].testo.trimmed().isEmpty(); };
    auto salta = [&] {
        while (i < righe.size() && vuota(i))
            ++i;
    };
    salta();
    if (i == righe.size())
        throw EErrore(u"Couldnt determine field count for load."_s);

    // The version line is optional, and its number is not looked at.
    if (Primo(righe[i]) == kVersione) {
        ++i;
        salta();
    }
    QVector<TDefTesto> campi;
    QVector<TDefIndice> indici;
    bool definizioni = false;
    if (i < righe.size() && Primo(righe[i]) == kDefInizio) {
        definizioni = true;
        // Kept for the message: a missing closing line shows up at the end of the text, far from
        // its cause.
        const int inizio = righe[i].numero;
        QSet<QString> nomi;
        for (++i;; ++i) {
            if (i == righe.size())
                throw ErroreRiga(inizio, u"Blocco delle definizioni senza la riga di chiusura"_s);
            if (vuota(i))
                continue;
            if (Primo(righe[i]) == kDefFine)
                break;
            // Tested after the closing line has been ruled out, so exactly kMassimoCampi fields
            // still pass.
            if (campi.size() == kMassimoCampi)
                throw EErroreLimite(u"Il testo della tabella definisce più di %1 campi: non è stato importato."_s.arg(
                    Cifre(kMassimoCampi)));
            TDefTesto d = LeggiDefinizione(righe[i]);
            // Field names are unique regardless of case. The same lower-case set is what
            // LeggiIndice checks against.
            const QString chiave = d.def.Nome.toLower();
            if (nomi.contains(chiave))
                throw ErroreRiga(righe[i].numero, u"Il campo %1 è definito due volte"_s.arg(d.def.Nome));
            nomi.insert(chiave);
            campi.append(std::move(d));
        }
        ++i;
        salta();
        // The import does not need the indexes: one that cannot be used is
        // skipped, never the reason to refuse the data.
        if (i < righe.size() && Primo(righe[i]) == kIndInizio) {
            const int inizioIndici = righe[i].numero;
            QSet<QString> usati;
            for (++i;; ++i) {
                QString primo;
                // False at the end of the text and, below, for a line whose first value cannot be
                // read. Such a line does not end the block: it goes to LeggiIndice, which fails on
                // it again and supplies the reason for the note.
                bool leggibile = i < righe.size();
                if (leggibile && vuota(i))
                    continue;
                try {
                    if (leggibile)
                        primo = Primo(righe[i]);
                } catch (const EErrore&) {
                    leggibile = false;
                }
                if (leggibile && primo == kIndFine) {
                    ++i;
                    break;
                }
                if (i == righe.size() || (leggibile && !primo.contains(u'='))) {
                    // No closing line: the block ends where definitions do.
                    if (note)
                        *note << u"Il blocco degli indici che inizia alla riga %1 non ha la riga di chiusura: "
                                 u"letto fino alla riga %2."_s.arg(inizioIndici)
                                     .arg(i == righe.size() ? righe.back().numero : righe[i].numero - 1);
                    break;
                }
                QString motivo;
                std::optional<TDefIndice> d = LeggiIndice(righe[i], nomi, motivo);
                // The first index of a name wins. From here on a non-empty `motivo` means that the
                // index is skipped, even when `d` holds a definition.
                if (d && usati.contains(d->Nome.toLower()))
                    motivo = u"l'indice %1 è definito due volte"_s.arg(d->Nome);
                else if (d)
                    usati.insert(d->Nome.toLower());
                if (d && motivo.isEmpty())
                    indici.append(*d);
                else if (note)
                    *note << u"Indice della riga %1 ignorato: %2."_s.arg(righe[i].numero).arg(motivo);
            }
        }
    }

    if (NewTable) {
        if (!definizioni || campi.isEmpty())
            throw EErrore(u"Il testo della tabella non definisce nessun campo: non si possono leggere i suoi "
                          u"record."_s);
    } else {
        if (Table.FieldCount() == 0)
            throw EErrore(u"La tabella non ha campi: non si possono leggere i record del testo."_s);
        // The table's own fields take the place of the text's. They carry no labels, so columns
        // are matched by name alone.
        campi.clear();
        for (const TDefCampo& d : Table.FieldDefs())
            campi.append({d, QString()});
    }

    salta();
    // Header: each column names a field by its label, else by its name.
    std::vector<int> colonne;
    if (i < righe.size()) {
        QHash<QString, int> perEtichetta, perNome;
        // Goes backwards because insert overwrites: when two fields share a label, the first one
        // is left in the hash.
        for (int c = int(campi.size()) - 1; c >= 0; --c) {
            if (!campi[c].etichetta.isEmpty())
                perEtichetta.insert(campi[c].etichetta.toLower(), c);
            perNome.insert(campi[c].def.Nome.toLower(), c);
        }
        // Asks for one value more than the limit, enough to tell a full header from one that is
        // too long without reading the rest.
        const auto intestazione = Valori(righe[i].testo, righe[i].numero, kMassimoCampi + 1);
        if (intestazione.size() > size_t(kMassimoCampi))
            throw EErroreLimite(u"L'intestazione alla riga %1 del testo della tabella ha più di %2 colonne: "
                                u"non è stato importato."_s.arg(righe[i].numero)
                                    .arg(Cifre(kMassimoCampi)));
        for (const TValore& v : intestazione) {
            const QString h = v.testo.trimmed().toLower();
            // Labels come first: if one field's label equals another field's name, the column goes
            // to the field with the label.
            int trovato = perEtichetta.value(h, -1);
            if (trovato < 0)
                trovato = perNome.value(h, -1);
            // -1 marks a column whose values are read and dropped. It stays in the list so that
            // the columns after it keep their positions.
            if (trovato >= 0 && campi[trovato].def.Calcolato)
                trovato = -1;
            colonne.push_back(trovato);
        }
        ++i;
    }
    // Counted before the table is touched: a text too large changes nothing.
    qint64 dati = 0;
    for (size_t k = i; k < righe.size(); ++k)
        dati += vuota(k) ? 0 : 1;
    if (dati > kMassimoRighe)
        throw EErroreLimite(u"Il testo della tabella ha più di %1 righe: non è stato importato."_s.arg(
            Cifre(kMassimoRighe)));
    // Counts all the fields of the table, not just the columns in the header, since each record
    // has room for every field. The product is computed in 64 bits.
    if (dati * qMax<qint64>(campi.size(), 1) > kMassimoValori)
        throw EErroreLimite(u"Il testo della tabella ha troppi valori (%1 campi per %2 righe, al massimo %3 in tutto): "
                      u"non è stato importato."_s.arg(Cifre(campi.size()), Cifre(dati), Cifre(kMassimoValori)));

    // From here on the table changes. Fields go in before the indexes that name them.
    if (NewTable) {
        Table.Close();
        Table.ClearIndexDefs();
        Table.ClearFields();
        for (const TDefTesto& d : campi)
            Table.AddField(d.def);
        for (const TDefIndice& d : indici)
            Table.AddIndex(d);
    }
    Table.Open();
    // There was no header line: the table stays open with no records added. A header that is
    // present always gives at least one column.
    if (colonne.empty())
        return;

    Table.DisableControls();
    // This switch and the one above must be put back on both ways out, after the loop and in the
    // catch.
    Table.SetIgnoraSoloLettura(true);
    try {
        for (; i < righe.size(); ++i) {
            if (vuota(i))
                continue;
            // Reads no more values than there are columns, so anything beyond them, even an
            // unclosed quote, is ignored. A shorter line leaves the remaining fields unassigned.
            const auto valori = Valori(righe[i].testo, righe[i].numero, colonne.size());
            Table.Append();
            for (size_t c = 0; c < valori.size() && c < colonne.size(); ++c)
                if (colonne[c] >= 0)
                    AssegnaValore(Table, colonne[c], valori[c], righe[i].numero);
            Table.Post();
        }
    } catch (...) {
        // A line that cannot be parsed raises before Append, a bad value after it; only in the
        // second case is there a record to cancel.
        if (Table.Modificabile())
            Table.Cancel();
        Table.SetIgnoraSoloLettura(false);
        Table.EnableControls();
        throw;
    }
    Table.SetIgnoraSoloLettura(false);
    Table.First();
    Table.EnableControls();
}

// Writes the layout that ConvertCSVToDataSet reads, always with the definitions, so the result can
// be imported into a new table.
QByteArray TabellaInCSV(TTabella& Table)
{
    QString t;
    const QString fine = u"\r\n"_s;
    t += kVersione + u",251,"_s + fine;
    t += kDefInizio + fine;
    const QVector<TDefCampo> campi = Table.FieldDefs();
    for (const TDefCampo& d : campi) {
        // Items are found by position: type, size, label, edit mask, display width. Label and mask
        // stay empty but keep their places, since the reader looks for flags from the sixth item
        // on.
        QStringList voci = {QLatin1String(NomeTipoTesto(d.Tipo)), QString::number(d.Dimensione), QString(),
                            QString(), QString::number(d.Dimensione)};
        // Has to come before the field kind, where the reader stops looking for flags.
        if (d.SoloLettura)
            voci << u"RO"_s;
        voci << (d.Calcolato ? u"Calculated"_s : u"Data"_s) << QString();
        for (QString& v : voci)
            v = Voce(v);
        // Quoting happens twice: single items first, then the whole definition, which doubles the
        // inner quotes. The reader removes the outer layer with Primo and the inner one with
        // Valori.
        t += Virgolette(d.Nome + u'=' + voci.join(u',')) + fine;
    }
    t += kDefFine + fine;
    if (!Table.IndexDefs().isEmpty()) {
        t += kIndInizio + fine;
        for (const TDefIndice& d : Table.IndexDefs()) {
            QStringList voci = {Voce(d.Campi)};
            if (d.Discendente)
                voci << u"ixDescending"_s;
            if (d.SenzaMaiuscole)
                voci << u"ixCaseInsensitive"_s;
            t += Virgolette(d.Nome + u'=' + voci.join(u',')) + fine;
        }
        t += kIndFine + fine;
    }
    // The header leaves out calculated fields, and so does the row loop below; the two must agree
    // or values would land in the wrong columns.
    for (const TDefCampo& d : campi)
        if (!d.Calcolato)
            t += Virgolette(d.Nome) + u',';
    t += fine;

    const int n = Table.Active() ? Table.RecordCount() : 0;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < campi.size(); ++c) {
            if (campi[c].Calcolato)
                continue;
            const QVariant v = Table.ValoreRiga(r, c);
            // A null writes nothing between its commas, while an empty text writes two quotes.
            // Null, empty text and true give: ,"",True,
            if (v.isValid()) {
                switch (campi[c].Tipo) {
                case TTipoCampo::String:
                case TTipoCampo::Memo:
                    // The stored bytes become Unicode first, since the whole text is encoded as
                    // UTF-8 at the end.
                    t += Virgolette(Blocca(TestoDaAnsi(v.toByteArray())));
                    break;
                case TTipoCampo::Blob:
                    // Quotes are needed because the six-bit characters include the comma and the
                    // quote itself. They also include the percent sign, left unescaped here
                    // because the reader does not call Sblocca on blobs.
                    t += Virgolette(QString::fromLatin1(SeiBitDaByte(v.toByteArray())));
                    break;
                case TTipoCampo::Boolean:
                    t += v.toBool() ? u"True"_s : u"False"_s;
                    break;
                case TTipoCampo::Date:
                    t += v.toDate().toString(u"yyyy-MM-dd"_s);
                    break;
                default:
                    t += QString::number(v.toLongLong());
                }
            }
            // Every value is followed by a comma, the last one too. A null in the last column thus
            // keeps its place, and a record with a single null field gives a line with one comma
            // instead of a blank line, which the reader would skip.
            t += u',';
        }
        t += fine;
    }
    return t.toUtf8();
}
