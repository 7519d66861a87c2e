#include "model/UClienteFrontespizio.h"

#include "model/TTabella.h"

#include <QRegularExpression>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TCopia = std::vector<std::pair<QString, QString>>; // declaration field, value

// What the declaration's client fields get from the cover's values.
TCopia Copia(const QHash<QString, QString>& f)
{
    const QString committente = f.value(u"Committente"_s);
    const QString comune =
        f.value(u"Comune"_s).trimmed().isEmpty() ? f.value(u"Citta"_s) : f.value(u"Comune"_s);
    const TComuneProvincia separato = SeparaComuneProvincia(comune);
    return {{u"Committente"_s, committente},
            {u"Proprietario"_s, committente},
            {u"Comune"_s, separato.sigla.isEmpty() ? comune : separato.comune},
            {u"Provincia"_s, separato.sigla},
            {u"Indirizzo"_s, f.value(u"Indirizzo"_s)}};
}

QHash<QString, QString> ValoriFrontespizio(TTabella& frontespizio)
{
    QHash<QString, QString> v;
    for (const QString& campo : TClienteFrontespizio::CampiFrontespizio())
        v.insert(campo, frontespizio.FieldByName(campo).AsString());
    return v;
}

// The text as the field stores it: a copy is cut to the field's size.
QString ComeSalvato(const TCampo& campo, const QString& testo)
{
    return campo.Tipo() == TTipoCampo::String && campo.Dimensione() > 0 ? testo.left(campo.Dimensione())
                                                                        : testo;
}

bool HaRecord(const TTabella& t)
{
    return t.Active() && (!t.IsEmpty() || t.Modificabile());
}

} // namespace

TComuneProvincia SeparaComuneProvincia(const QString& testo)
{
    static const QRegularExpression traParentesi(uR"(^(.*\S)\s*\(\s*([A-Za-z]{2})\s*\)\s*$)"_s);
    static const QRegularExpression senza(uR"(^(.*?\S)(?:\s*[,\-–]\s*|\s+)([A-Z]{2})\s*$)"_s);
    for (const QRegularExpression* re : {&traParentesi, &senza}) {
        const QRegularExpressionMatch m = re->match(testo);
        if (!m.hasMatch())
            continue;
        const QString comune = m.captured(1).trimmed();
        // "Napoli - - NA" is no town and a code: the separator must sit
        // between the town's last word and the code.
        if (comune.isEmpty() || (!comune.back().isLetterOrNumber() && comune.back() != u'.'))
            continue;
        return {comune, m.captured(2).toUpper()};
    }
    return {testo, {}};
}

const QStringList& TClienteFrontespizio::CampiFrontespizio()
{
    static const QStringList campi = {u"Committente"_s, u"Indirizzo"_s, u"Comune"_s, u"Citta"_s};
    return campi;
}

void TClienteFrontespizio::CopiaInNuova(TTabella& frontespizio, TTabella& t) const
{
    // The client was usually typed on the cover first: a new declaration
    // starts with it, for the user only to check. A stored record read from
    // a file assigns every field afterwards, so this never alters a document.
    if (!HaRecord(frontespizio))
        return;
    for (const auto& [campo, valore] : Copia(ValoriFrontespizio(frontespizio))) {
        TCampo c = t.FieldByName(campo);
        if (c.AsString().isEmpty() && !valore.isEmpty())
            c.SetAsString(valore);
    }
}

void TClienteFrontespizio::CampoCambiato(TTabella& frontespizio, const QString& campo,
                                         std::initializer_list<TTabella*> dichiarazioni)
{
    const QHash<QString, QString> dopo = ValoriFrontespizio(frontespizio);
    QHash<QString, QString> prima = dopo;
    prima.insert(campo, m_precedente.value(campo));
    m_precedente.insert(campo, dopo.value(campo));
    if (frontespizio.ControlsDisabled())
        return;
    const TCopia vecchia = Copia(prima), nuova = Copia(dopo);
    for (TTabella* t : dichiarazioni) {
        if (!HaRecord(*t))
            continue;
        for (std::size_t i = 0; i < nuova.size(); ++i) {
            if (vecchia[i].second == nuova[i].second)
                continue;
            TCampo c = t->FieldByName(nuova[i].first);
            if (c.AsString() != ComeSalvato(c, vecchia[i].second))
                continue; // typed on the declaration: no longer the cover's
            if (!t->Modificabile())
                t->Edit();
            t->FieldByName(nuova[i].first).SetAsString(nuova[i].second);
        }
    }
}
