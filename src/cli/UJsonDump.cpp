/*
 * Renders tables as JSON in two forms: a QJsonObject, and text whose keys keep their order. Both
 * read each field through ValoreCampo and walk the records through PerOgniRecord, so their values
 * agree. Reading moves the table's cursor, which is why the tables are taken by non-const
 * reference and the position is put back afterwards.
 */
#include "cli/UJsonDump.h"

#include "model/TTabella.h"
#include "platform/UAnsi.h"

#include <QCryptographicHash>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Returns the complete literal, quotes included, so callers can join the pieces directly.
QByteArray StringaJson(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() + 2);
    out += '"';
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            if (u < 0x20)
                out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
            else
                out += QString(c).toUtf8();
        }
    }
    out += '"';
    return out;
}

// The value of one field of the current record, in the order-preserving text
// form and as a QJsonValue; both come from the same reading.
struct TValore
{
    // A finished JSON token, already quoted and escaped where it needs to be.
    QByteArray testo;
    QJsonValue json;
};

TValore ValoreCampo(TCampo c)
{
    // Tested before the type, so that a missing value reads as null and not as a zero or an empty
    // text.
    if (c.IsNull())
        return {"null", QJsonValue::Null};
    switch (c.Tipo()) {
    case TTipoCampo::Boolean: {
        const bool b = c.AsBoolean();
        return {b ? "true" : "false", b};
    }
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc: {
        const int n = c.AsInteger();
        return {QByteArray::number(n), n};
    }
    case TTipoCampo::LargeInt: {
        const qint64 n = c.AsLargeInt();
        return {QByteArray::number(n), n};
    }
    case TTipoCampo::Date: {
        const QDate d = c.AsDate();
        // An invalid date would format as an empty string; null says plainly that there is no
        // date.
        if (!d.isValid())
            return {"null", QJsonValue::Null};
        const QString s = d.toString(u"yyyy-MM-dd"_s);
        return {StringaJson(s), s};
    }
    case TTipoCampo::Blob: {
        // The content is not printed: its size and SHA-256 are enough to tell whether two blobs
        // are the same.
        const QByteArray b = c.AsBytes();
        const QString h = QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
        QByteArray t = "{\"size\": " + QByteArray::number(b.size()) + ", \"sha256\": " + StringaJson(h) + "}";
        return {t, QJsonObject{{u"size"_s, b.size()}, {u"sha256"_s, h}}};
    }
    case TTipoCampo::String:
    case TTipoCampo::Memo:
        // Both text types leave the switch and share the conversion from the stored bytes below.
        break;
    }
    const QString s = TestoDaAnsi(c.AsBytes());
    return {StringaJson(s), s};
}

// Must stay in step with CampoInJson, the same description as an object. "calculated" appears only
// when true, so readers take its absence as false.
QByteArray CampoInTesto(const TDefCampo& d)
{
    QByteArray t = "{\"name\": " + StringaJson(d.Nome) + ", \"type\": " + StringaJson(NomeTipoCampo(d.Tipo)) +
                   ", \"size\": " + QByteArray::number(d.Dimensione);
    if (d.Calcolato)
        t += ", \"calculated\": true";
    return t + "}";
}

QJsonObject CampoInJson(const TDefCampo& d)
{
    QJsonObject o{{u"name"_s, d.Nome}, {u"type"_s, NomeTipoCampo(d.Tipo)}, {u"size"_s, d.Dimensione}};
    if (d.Calcolato)
        o.insert(u"calculated"_s, true);
    return o;
}

// Visits every record of `t` and puts the cursor back where it was.
template <typename F> void PerOgniRecord(TTabella& t, F&& f)
{
    // A table that is not active yields no records, but its fields are still listed by the
    // callers.
    if (!t.Active())
        return;
    const int prima = t.RecNo();
    t.DisableControls();
    for (t.First(); !t.Eof(); t.Next())
        f();
    // The old position is used only if it is a valid index from 0 to RecordCount() - 1, which
    // rules out an empty table. It is restored before the controls are enabled again.
    if (prima >= 0 && prima < t.RecordCount())
        t.MoveTo(prima);
    t.EnableControls();
}

} // namespace

QJsonObject TabellaInJson(TTabella& t)
{
    QJsonArray campi, record;
    for (const TDefCampo& d : t.FieldDefs())
        campi.append(CampoInJson(d));
    PerOgniRecord(t, [&] {
        QJsonObject r;
        // Insertion is by name, and QJsonObject sorts its keys; TabellaInTestoJson keeps the field
        // order instead.
        for (int i = 0; i < t.FieldCount(); ++i)
            r.insert(t.FieldDefs()[i].Nome, ValoreCampo(t.Field(i)).json);
        record.append(r);
    });
    return QJsonObject{{u"name"_s, t.Nome()}, {u"fields"_s, campi}, {u"records"_s, record}};
}

QByteArray TabellaInTestoJson(TTabella& t)
{
    QByteArray out = "{\"name\": " + StringaJson(t.Nome()) + ",\n  \"fields\": [";
    const auto& defs = t.FieldDefs();
    for (int i = 0; i < defs.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + CampoInTesto(defs[i]);
    // With no fields the bracket closes on the same line, giving "fields": [] instead of an empty
    // indented block.
    out += defs.isEmpty() ? "],\n  \"records\": [" : "\n  ],\n  \"records\": [";
    // Chooses the separator in front of each record and, still true after the walk, tells that
    // there were none.
    bool primo = true;
    PerOgniRecord(t, [&] {
        out += primo ? "\n    {" : ",\n    {";
        primo = false;
        for (int i = 0; i < defs.size(); ++i)
            out += (i ? ", " : "") + StringaJson(defs[i].Nome) + ": " + ValoreCampo(t.Field(i)).testo;
        out += "}";
    });
    out += primo ? "]}" : "\n  ]}";
    return out;
}

// Separators go before each item but the first, so none trails. Without messages or tables the
// arrays are written as [] and the text is still complete JSON.
QByteArray DocumentoInJson(const QString& file, const QStringList& messaggi, const QList<TTabella*>& tabelle)
{
    QByteArray out = "{\"file\": " + StringaJson(file) + ",\n\"messages\": [";
    for (int i = 0; i < messaggi.size(); ++i)
        out += (i ? ", " : "") + StringaJson(messaggi[i]);
    out += "],\n\"tables\": [";
    for (int i = 0; i < tabelle.size(); ++i)
        out += (i ? ",\n " : "\n ") + TabellaInTestoJson(*tabelle[i]);
    out += tabelle.isEmpty() ? "]}\n" : "\n]}\n";
    return out;
}
