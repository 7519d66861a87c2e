/*
 * Keeps the fields a block defines and converts each incoming value to its field's type before
 * storing it in the last record. The fields come first, then Accoda opens a record as wide as the
 * field list at that moment, then the Imposta methods fill it. Their values reach the record
 * through Scrivi, which enforces the read-only flag. CopiaStruttura hands the layout, without the
 * records, to a document table.
 */
#include "docfile/TTabellaLavoro.h"
#include "platform/UUtilita.h"

#include "docfile/UConversioni.h"
#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The range matters for the two integer types only; the other types carry 0, 0.
struct TTipoNoto
{
    const char16_t* nome;
    TTipoLavoro tipo;
    qint64 minimo, massimo;
};

constexpr qint64 kMinInt = std::numeric_limits<int>::min(), kMaxInt = std::numeric_limits<int>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min(), kMax64 = std::numeric_limits<qint64>::max();

// Type names are compared exactly, as the Windows reader does.
std::optional<TTipoNoto> TipoDaNome(const QString& nome)
{
    // Several names share one working type, so the original name is lost after the lookup. Only
    // "autoinc" leaves a trace, in the AutoInc flag set by AggiungiCampo.
    static const TTipoNoto tipi[] = {
        {u"string", TTipoLavoro::Testo, 0, 0},         {u"widestring", TTipoLavoro::Testo, 0, 0},
        {u"fixedchar", TTipoLavoro::Testo, 0, 0},      {u"smallint", TTipoLavoro::Intero, -32768, 32767},
        {u"integer", TTipoLavoro::Intero, kMinInt, kMaxInt}, {u"word", TTipoLavoro::Intero, 0, 65535},
        {u"autoinc", TTipoLavoro::Intero, kMinInt, kMaxInt}, {u"largeint", TTipoLavoro::Intero64, kMin64, kMax64},
        {u"boolean", TTipoLavoro::Booleano, 0, 0},     {u"float", TTipoLavoro::Virgola, 0, 0},
        {u"currency", TTipoLavoro::Virgola, 0, 0},     {u"bcd", TTipoLavoro::Virgola, 0, 0},
        {u"date", TTipoLavoro::Data, 0, 0},            {u"time", TTipoLavoro::Ora, 0, 0},
        {u"datetime", TTipoLavoro::DataOra, 0, 0},     {u"memo", TTipoLavoro::Memo, 0, 0},
        {u"fmtmemo", TTipoLavoro::Memo, 0, 0},         {u"blob", TTipoLavoro::Blob, 0, 0},
        {u"graphic", TTipoLavoro::Blob, 0, 0},         {u"paradoxole", TTipoLavoro::Blob, 0, 0},
        {u"dbaseole", TTipoLavoro::Blob, 0, 0},        {u"typedbinary", TTipoLavoro::Blob, 0, 0},
        {u"bytes", TTipoLavoro::Blob, 0, 0},           {u"varbytes", TTipoLavoro::Blob, 0, 0},
    };
    for (const auto& t : tipi)
        if (nome == QStringView(t.nome))
            return t;
    return std::nullopt;
}

} // namespace

// The type is looked up before the name, so a field of an unknown type returns false even if its
// name is already taken.
bool TTabellaLavoro::AggiungiCampo(const QString& nome, const QString& tipo, int dimensione)
{
    const auto t = TipoDaNome(tipo);
    if (!t)
        return false;
    const QString minuscolo = nome.toLower();
    // Names that differ only in case collide: "Nome" after "NOME" raises.
    if (m_indici.contains(minuscolo))
        throw EErrore(u"Duplicate field name '%1'"_s.arg(nome));
    TCampoLavoro c;
    c.Nome = nome;
    c.Tipo = t->tipo;
    c.Dimensione = dimensione;
    c.Minimo = t->minimo;
    c.Massimo = t->massimo;
    c.AutoInc = tipo == u"autoinc"_s;
    // Both maps store the position the field is about to get, so they must be filled before the
    // append.
    m_indici.insert(minuscolo, int(m_campi.size()));
    m_esatti.insert(nome, int(m_campi.size()));
    m_campi.append(c);
    return true;
}

// Tries the spelling of the definition first and lowers the case only when that fails.
int TTabellaLavoro::IndiceCampo(const QString& nome) const
{
    const auto esatto = m_esatti.constFind(nome);
    return esatto != m_esatti.cend() ? *esatto : m_indici.value(nome.toLower(), -1);
}

// Writes into the newest record, so Accoda must have run before. A field added after that has no
// slot in the record.
void TTabellaLavoro::Scrivi(int campo, QVariant v)
{
    const TCampoLavoro& c = m_campi[campo];
    if (c.SoloLettura)
        throw EErrore(u"Field '%1' cannot be modified"_s.arg(c.Nome));
    m_record.last()[campo] = std::move(v);
}

// A null is an invalid QVariant, and a read-only field refuses it like any other value.
void TTabellaLavoro::ImpostaNullo(int campo)
{
    Scrivi(campo, QVariant());
}

// Works as a pair with ImpostaAnsi: text, memo and blob fields are passed there as bytes, and it
// sends the remaining types back here as text. A new type must be stored by one of the two, or
// they would call each other without end.
void TTabellaLavoro::ImpostaTesto(int campo, const QString& testo)
{
    const TCampoLavoro& c = m_campi[campo];
    switch (c.Tipo) {
    case TTipoLavoro::Testo:
    case TTipoLavoro::Memo:
    case TTipoLavoro::Blob: ImpostaAnsi(campo, AnsiDaTesto(testo)); return;
    case TTipoLavoro::Booleano: Scrivi(campo, Conversioni::Booleano(testo)); return;
    case TTipoLavoro::Intero:
    // The limits come from the type name: a "word" field passes 0 and 65535, a "smallint" field
    // -32768 and 32767.
    case TTipoLavoro::Intero64: Scrivi(campo, Conversioni::Intero(testo, c.Minimo, c.Massimo)); return;
    case TTipoLavoro::Virgola: Scrivi(campo, ConvertiNumero(testo)); return;
    case TTipoLavoro::Data: {
        const QVariant d = Conversioni::DataOra(testo);
        // Only the date is kept. An invalid conversion is stored as null, not as an invalid date.
        Scrivi(campo, d.isValid() ? QVariant(d.toDateTime().date()) : QVariant());
        return;
    }
    case TTipoLavoro::DataOra: Scrivi(campo, Conversioni::DataOra(testo)); return;
    case TTipoLavoro::Ora: Scrivi(campo, Conversioni::Ora(testo)); return;
    }
}

void TTabellaLavoro::ImpostaAnsi(int campo, const QByteArray& ansi)
{
    const TCampoLavoro& c = m_campi[campo];
    switch (c.Tipo) {
    case TTipoLavoro::Testo:
        // The size counts bytes, which are characters in Windows-1252, so the cut splits none:
        // with size 10, 14 bytes keep their first 10. Size 0 means no limit.
        Scrivi(campo, c.Dimensione > 0 ? ansi.left(c.Dimensione) : ansi);
        return;
    case TTipoLavoro::Memo:
    case TTipoLavoro::Blob: Scrivi(campo, ansi); return;
    default: ImpostaTesto(campo, TestoDaAnsi(ansi)); return;
    }
}

// Replaces the fields of `t` while it is closed, in the same order as here, so field positions
// agree in both tables.
void TTabellaLavoro::CopiaStruttura(TTabella& t) const
{
    t.Close();
    t.ClearFields();
    for (const TCampoLavoro& c : m_campi) {
        TDefCampo d;
        d.Nome = c.Nome;
        switch (c.Tipo) {
        case TTipoLavoro::Testo: d.Tipo = TTipoCampo::String; d.Dimensione = c.Dimensione; break;
        case TTipoLavoro::Memo: d.Tipo = TTipoCampo::Memo; break;
        case TTipoLavoro::Blob: d.Tipo = TTipoCampo::Blob; break;
        case TTipoLavoro::Booleano: d.Tipo = TTipoCampo::Boolean; break;
        // The narrower ranges of "smallint" and "word" are not carried over; both become plain
        // integers.
        case TTipoLavoro::Intero: d.Tipo = c.AutoInc ? TTipoCampo::AutoInc : TTipoCampo::Integer; break;
        case TTipoLavoro::Intero64: d.Tipo = TTipoCampo::LargeInt; break;
        case TTipoLavoro::Data:
        // A date with time becomes a plain date field; the working value still holds its time of
        // day.
        case TTipoLavoro::DataOra: d.Tipo = TTipoCampo::Date; break;
        // The table engine has no floating point or time of day: kept as text.
        case TTipoLavoro::Virgola:
        case TTipoLavoro::Ora: d.Tipo = TTipoCampo::String; d.Dimensione = 40; break;
        }
        t.AddField(d);
    }
    t.Open();
}
