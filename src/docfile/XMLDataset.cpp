/*
 * Writes one table as a dataset XML block: an optional header and enclosing element, a datapacket
 * stamped with the current time, the field definitions, then one row element per record.
 * SaveToStream sets this order and moves the table's own cursor through the records, while
 * TRipristinoCursore puts it back at the end. The text gathers in a TUscita, which passes it to
 * the device in pieces and converts names and text values when UTF-8 is wanted. Depending on its
 * type, a field becomes a value attribute or base64 inside CDATA.
 */
#include "docfile/XMLDataset.h"

#include "docfile/UBase64.h"
#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QDateTime>
#include <QIODevice>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

// Collects the text and hands it to the device in large pieces, so that a
// document with big linked files never sits in memory twice.
class TUscita
{
public:
    // The extra quarter leaves room for the line that crosses the threshold, as the size is tested
    // after appending: 1,048,576 bytes plus 262,144.
    TUscita(QIODevice* d, bool utf8) : m_d(d), m_utf8(utf8) { m_buf.reserve(kSoglia + kSoglia / 4); }

    void Riga(const QByteArray& ascii)
    {
        m_buf += ascii;
        m_buf += "\r\n";
        Svuota(false);
    }
    // Windows-1252 text: converted when the output is UTF-8.
    QByteArray Testo(const QByteArray& ansi) const
    {
        // ASCII bytes are the same in both encodings, so the text is converted when it holds a
        // byte of 0x80 or more: 0xE0 becomes C3 A0.
        if (!m_utf8)
            return ansi;
        for (const char c : ansi)
            if (static_cast<unsigned char>(c) >= 0x80)
                return TestoDaAnsi(ansi).toUtf8();
        return ansi;
    }
    // Lets the base64 writer append in place without a temporary copy. The threshold is not tested
    // until the next Riga.
    QByteArray& Buffer() { return m_buf; }
    void Svuota(bool tutto)
    {
        if (m_buf.size() < kSoglia && !tutto)
            return;
        // A short write counts as a failure, just like an error return, so a full disk cannot
        // leave a truncated block unnoticed.
        if (!m_buf.isEmpty() && m_d->write(m_buf) != m_buf.size())
            throw EErrore(m_d->errorString());
        m_buf.clear();
    }

private:
    static constexpr qsizetype kSoglia = 1 << 20;
    QIODevice* m_d;
    bool m_utf8;
    QByteArray m_buf;
};

// The leading space lets calls be chained after an element name. The value goes in as it is, so
// field text has to pass through ValoreTesto first.
QByteArray Attr(const char* nome, const QByteArray& valore)
{
    return QByteArray(" ") + nome + "=\"" + valore + "\"";
}

// A stored "&" that starts a character reference is written as "&amp;", so
// the parser gives back the characters the user typed; every other "&", and
// "<" and ">", stays as the Windows program writes it. XML cannot carry NUL.
QByteArray ValoreTesto(const QByteArray& ansi)
{
    static const char* const kRiferimenti[] = {"amp;", "lt;", "gt;", "apos;", "quot;"};
    QByteArray out;
    out.reserve(ansi.size() + 8);
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        const char c = ansi[i];
        // A bare quote would end the attribute that Attr opens.
        if (c == '"') {
            out += "&quot;";
        } else if (c == '&') {
            // A reference of any length counts: "&#x0000000041;" is one too.
            const QByteArrayView resto = QByteArrayView(ansi).sliced(i + 1);
            // "a & b" stays as it is, "&lt;" becomes "&amp;lt;" and "&#65;" becomes "&amp;#65;".
            // "&#65" without its semicolon and "&#x;" without digits are not references and keep
            // their "&".
            bool riferimento = false;
            for (const char* r : kRiferimenti)
                riferimento = riferimento || resto.startsWith(r);
            if (!riferimento && resto.startsWith('#')) {
                // XML accepts a lowercase x alone for hexadecimal references, so "&#X41;" is not
                // treated as one.
                const bool esadecimale = resto.size() > 1 && resto[1] == 'x';
                qsizetype j = esadecimale ? 2 : 1;
                const qsizetype cifre = j;
                while (j < resto.size() && (esadecimale ? std::isxdigit(static_cast<unsigned char>(resto[j]))
                                                        : std::isdigit(static_cast<unsigned char>(resto[j]))))
                    ++j;
                riferimento = j > cifre && j < resto.size() && resto[j] == ';';
            }
            out += riferimento ? "&amp;" : "&";
        } else if (c != '\0') {
            out += c;
        }
    }
    return out;
}

QByteArray Numero(qint64 n)
{
    return QByteArray::number(n);
}

void ScriviDefinizioni(TUscita& u, TTabella& t)
{
    const auto& defs = t.FieldDefs();
    u.Riga("<fielddefs" + Attr("count", Numero(defs.size())) + ">");
    for (int i = 0; i < defs.size(); ++i) {
        const TDefCampo& d = defs[i];
        const QByteArray nome = u.Testo(AnsiDaTesto(d.Nome));
        const bool testo = d.Tipo == TTipoCampo::String;
        // A String of 40 gets fieldsize 40 and displaywidth 40; a Boolean gets 0 and 5, a Date 0
        // and 10.
        const int larghezza = testo ? d.Dimensione : d.Tipo == TTipoCampo::Boolean ? 5 : 10;
        // LeggiDefinizioni takes back name, datatype, fieldsize and readonly; it does not look at
        // the other attributes.
        u.Riga("<fielddef" + Attr("name", nome) + Attr("fieldkind", d.Calcolato ? "calculated" : "data") +
               Attr("datatype", NomeTipoCampo(d.Tipo).toLatin1()) + Attr("fieldsize", Numero(testo ? d.Dimensione : 0)) +
               Attr("displaylabel", nome) + Attr("editmask", {}) + Attr("displaywidth", Numero(larghezza)) +
               Attr("fieldindex", Numero(i)) + Attr("required", "false") +
               Attr("readonly", d.SoloLettura ? "true" : "false") + "/>");
    }
    u.Riga("</fielddefs>");
}

// The size is the number of raw bytes before base64, which LeggiValore compares with what it
// decodes. Empty data is written as size="0" with no CDATA, and reads back as empty rather than
// null.
void ScriviCdata(TUscita& u, const QByteArray& nome, const QByteArray& dati)
{
    u.Riga("<field" + Attr("name", nome) + Attr("size", Numero(dati.size())) + ">");
    if (!dati.isEmpty()) {
        u.Riga("<![CDATA[");
        AccodaBase64InRighe(dati, u.Buffer());
        // The base64 went straight into the buffer, so this line end also gives the buffer its
        // first chance to be flushed after a large blob.
        u.Riga({});
        u.Riga("]]>");
    }
    u.Riga("</field>");
}

void ScriviCampo(TUscita& u, TCampo c, const QByteArray& nome)
{
    // LeggiValore turns a negative size back into null.
    if (c.IsNull()) {
        u.Riga("<field" + Attr("name", nome) + Attr("size", "-1") + "/>");
        return;
    }
    QByteArray valore;
    switch (c.Tipo()) {
    case TTipoCampo::Boolean: valore = c.AsBoolean() ? "True" : "False"; break;
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc: valore = Numero(c.AsInteger()); break;
    case TTipoCampo::LargeInt: valore = Numero(c.AsLargeInt()); break;
    case TTipoCampo::String: {
        // Escaping works on the single-byte text and conversion follows. A text made up of NULs
        // alone loses them here and is then written as null.
        valore = u.Testo(ValoreTesto(c.AsBytes()));
        // An empty text field is null to the Windows field classes; an
        // empty "value" would not read back.
        if (valore.isEmpty()) {
            u.Riga("<field" + Attr("name", nome) + Attr("size", "-1") + "/>");
            return;
        }
        break;
    }
    // A date travels as ten ASCII bytes in CDATA: 2026-12-14 is written with size="10".
    case TTipoCampo::Date: ScriviCdata(u, nome, c.AsDate().toString(u"yyyy-MM-dd"_s).toLatin1()); return;
    case TTipoCampo::Memo:
    // Memo and blob bytes are not converted even when Utf8 is set; base64 carries them unchanged.
    case TTipoCampo::Blob: ScriviCdata(u, nome, c.AsBytes()); return;
    }
    u.Riga("<field" + Attr("name", nome) + Attr("value", valore) + "/>");
}

// Puts the cursor and the bound controls back however the writing ends.
class TRipristinoCursore
{
public:
    // The row is noted before SaveToStream starts moving the cursor.
    explicit TRipristinoCursore(TTabella& t) : m_t(t), m_riga(t.RecNo()) { t.DisableControls(); }
    ~TRipristinoCursore()
    {
        // A destructor that throws while another exception unwinds ends the program, so a failed
        // move is swallowed and the controls are still enabled.
        try {
            if (m_riga >= 0 && m_riga < m_t.RecordCount())
                m_t.MoveTo(m_riga);
        } catch (...) {
        }
        m_t.EnableControls();
    }

private:
    TTabella& m_t;
    int m_riga;
};

} // namespace

void TXMLDataset::SaveToStream(QIODevice* stream)
{
    if (!DataSet || !stream)
        throw EErrore(u"Dataset not assigned"_s);
    TTabella& t = *DataSet;
    // The table has to be open before the guard below reads its row. A table opened here stays
    // open.
    if (!t.Active())
        t.Open();
    TRipristinoCursore ripristino(t);
    TUscita u(stream, Utf8);
    const QByteArray tabella = u.Testo(AnsiDaTesto(TableName.trimmed()));
    if (WantXMLHeader)
        u.Riga(R"(<?xml version="1.0" standalone="yes"?>)");
    if (!tabella.isEmpty())
        u.Riga("<" + tabella + ">");
    // One clock reading feeds all seven attributes, so they cannot fall on two sides of a change
    // of second or day.
    const QDateTime ora = QDateTime::currentDateTime();
    const QDate g = ora.date();
    const QTime h = ora.time();
    u.Riga("<datapacket" + Attr("version", "2.000") + Attr("destination", tabella) + Attr("day", Numero(g.day())) +
           Attr("month", Numero(g.month())) + Attr("year", Numero(g.year())) + Attr("hour", Numero(h.hour())) +
           Attr("min", Numero(h.minute())) + Attr("sec", Numero(h.second())) + Attr("msec", Numero(h.msec())) + ">");
    u.Riga(R"(<metadata fielddefs="yes" indexdefs="no" recorddata="yes" changes="yes">)");
    ScriviDefinizioni(u, t);
    u.Riga(R"(<indexdefs count="0">)");
    u.Riga("</indexdefs>");
    u.Riga("</metadata>");
    u.Riga("<recorddata" + Attr("count", Numero(t.RecordCount())) + ">");
    // Names are converted once and reused for every row, by the same index as the fields.
    QVector<QByteArray> nomi;
    for (const TDefCampo& d : t.FieldDefs())
        nomi.append(u.Testo(AnsiDaTesto(d.Nome)));
    for (t.First(); !t.Eof(); t.Next()) {
        u.Riga("<row>");
        for (int i = 0; i < t.FieldCount(); ++i)
            ScriviCampo(u, t.Field(i), nomi[i]);
        u.Riga("</row>");
    }
    u.Riga("</recorddata>");
    u.Riga("</datapacket>");
    if (!tabella.isEmpty())
        u.Riga("</" + tabella + ">");
    // TUscita does not flush when destroyed; without this call the last piece, under 1 MiB, would
    // be lost.
    u.Svuota(true);
}
