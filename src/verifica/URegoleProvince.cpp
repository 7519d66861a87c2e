/*
 * Sorts a typed province into four problem cases, each function returning the text for its message
 * or nothing. A value missing from the list is either unknown or a Sardinian case, and one that is
 * found may be suppressed or lack an abbreviation, so at most one function answers. Blank input
 * and an empty list give no result.
 */
#include "verifica/URegoleProvince.h"

using namespace Qt::StringLiterals;

namespace {

bool NonInElenco(const QString& v, const TElencoProvince& p)
{
    return !v.trimmed().isEmpty() && !p.Vuoto() && !p.Cerca(v);
}

// The town's name may also have been typed in the province field, so both values are tried.
bool CasoSardo(const QString& v, const TElencoProvince& p, const QString& comune)
{
    return p.ComuneSardo(comune) || p.ComuneSardo(v);
}

QString Giorno(QDate d)
{
    return d.toString(u"dd/MM/yyyy"_s);
}

} // namespace

std::optional<QString> ProvinciaSconosciuta(const QString& v, const TElencoProvince& p, const QString& comune)
{
    if (!NonInElenco(v, p) || CasoSardo(v, p, comune))
        return std::nullopt;
    return v.trimmed();
}

std::optional<QString> ProvinciaSoppressa(const QString& v, const TElencoProvince& p, const QString&)
{
    const auto t = v.trimmed().isEmpty() ? std::nullopt : p.Cerca(v);
    if (!t || t->Attuale)
        return std::nullopt;
    const QString quando = t->Dal.isValid() ? u" dal "_s + Giorno(t->Dal) : QString();
    // The date part brings its own leading blank, so without a date the sentence closes up around
    // it.
    return u"%1 (%2) è soppressa%3: ora %4"_s.arg(t->Sigla, t->Nome, quando, p.Successori(*t));
}

std::optional<QString> ProvinciaSenzaSigla(const QString& v, const TElencoProvince& p, const QString&)
{
    const auto t = v.trimmed().isEmpty() ? std::nullopt : p.Cerca(v);
    if (!t || !t->Attuale || !t->Sigla.isEmpty())
        return std::nullopt;
    return t->Dal.isValid() ? u"%1, in vigore dal %2,"_s.arg(t->Nome, Giorno(t->Dal)) : t->Nome;
}

std::optional<QString> SiglaSardaNonInElenco(const QString& v, const TElencoProvince& p,
                                             const QString& comune)
{
    if (!NonInElenco(v, p) || !CasoSardo(v, p, comune))
        return std::nullopt;
    return v.trimmed();
}
