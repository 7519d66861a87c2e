/*
 * Splits one condition, four blank letterhead lines, into two record tests according to whether a
 * page that carries the letterhead would print. For a given record at most one of them returns a
 * value, so the same gap is not reported twice.
 */
#include "verifica/UVerificaIntestazione.h"

#include "model/UDati.h"

using namespace Qt::StringLiterals;

namespace {

bool Vuota(const TRecordLetto& r)
{
    for (const auto campo : {u"Riferimento1", u"Riferimento2", u"Riferimento3", u"Riferimento4"})
        if (!r.Vuoto(QString::fromUtf16(campo)))
            return false;
    return true;
}

// A table in Insert state counts even when RecordCount is 0, so a first record still being typed
// is not missed.
bool HaRecord(const TTabella& t)
{
    return t.RecordCount() > 0 || t.State() == TStato::Insert;
}

// The pages printed that carry the letterhead as the firm's name, as the
// print command chooses them: every switchboard certificate, and the
// material note whenever the declaration of conformity prints.
QString PagineCheLaStampano(const TRecordLetto& r, TDati& d)
{
    const bool quadri = HaRecord(d.TQuadri);
    const bool nota = r.Vero(u"DichiarazioneDiConformita"_s) && HaRecord(d.TAttesta);
    if (quadri && nota)
        return u"il certificato del quadro la stampa sotto «Il costruttore» e la relazione con tipologie dei "
               u"materiali a piè di pagina"_s;
    if (quadri)
        return u"il certificato del quadro la stampa sotto «Il costruttore»"_s;
    if (nota)
        return u"la relazione con tipologie dei materiali la stampa a piè di pagina"_s;
    return {};
}

} // namespace

std::optional<QString> IntestazioneVuotaStampata(const TRecordLetto& r, const TContesto& c, const QString&)
{
    if (!Vuota(r))
        return std::nullopt;
    const QString pagine = PagineCheLaStampano(r, c.dati);
    // The value returned is the text that names the pages; nullopt means there is nothing to
    // report.
    return pagine.isEmpty() ? std::nullopt : std::optional<QString>(pagine);
}

std::optional<QString> IntestazioneVuota(const TRecordLetto& r, const TContesto& c, const QString&)
{
    if (!Vuota(r) || !PagineCheLaStampano(r, c.dati).isEmpty())
        return std::nullopt;
    // An empty string, unlike nullopt, still reports the problem: there are just no pages to name.
    return QString();
}
