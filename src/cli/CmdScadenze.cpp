// attesta-cli scadenze: the due checks of the archive's installations, and
// a check done recorded. Exit 0 when done (a list: something due), 1 when
// nothing is due, 2 on any error.
#include "cli/UComandi.h"
#include "platform/EErrore.h"
#include "scadenze/UEsportaScadenze.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString kUso =
    u"scadenze [--entro GIORNI] [--ics FILE] [--csv FILE] | eseguita FILE --verifica V "
    u"--data AAAA-MM-GG | intervallo FILE --verifica V --mesi N  [--db FILE|postgresql://...] "
    u"[--radice CARTELLA]"_s;

int Uso()
{
    ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(kUso));
    return 2;
}

// For arrays and objects only: another kind of value would come out as an empty object.
void Json(const QJsonValue& v)
{
    const QByteArray b = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented)
                                     : QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented);
    ScriviOut(QString::fromUtf8(b));
}

// A date that is not set becomes JSON null, so a reader need not tell an empty string from a date.
QJsonValue Data(const QDate& d)
{
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
}

// s.regola is followed without a test, so the deadline passed in must point to its rule.
QJsonObject Oggetto(const TScadenza& s)
{
    return {{u"file"_s, s.file},
            {u"committente"_s, s.committente},
            {u"indirizzo"_s, s.indirizzo},
            {u"comune"_s, s.comune},
            {u"verifica"_s, s.Verifica()},
            {u"descrizione"_s, s.regola->testo},
            {u"riferimento_normativo"_s, s.regola->riferimento},
            {u"mesi"_s, s.mesi},
            {u"dichiarazione"_s, Data(s.dichiarazione)},
            {u"ultima_verifica"_s, Data(s.ultimaVerifica)},
            {u"scadenza"_s, Data(s.scadenza)},
            {u"stato"_s, s.stato}};
}

// One function for three modes: the list, eseguita and intervallo. The mode decides which options
// are accepted and whether a file is expected; these checks come before the archive is opened,
// while the values of dates and numbers are checked after it.
int Scadenze(const QStringList& a)
{
    QMap<QString, QString> v;
    QStringList posizionali;
    QStringList ammesse = {u"--db"_s, u"--radice"_s};
    // With no arguments value(0) gives an empty string, which selects the list.
    const QString sotto = a.value(0);
    const bool eseguita = sotto == u"eseguita"_s, intervallo = sotto == u"intervallo"_s;
    if (eseguita)
        ammesse << u"--verifica"_s << u"--data"_s;
    else if (intervallo)
        ammesse << u"--verifica"_s << u"--mesi"_s;
    else
        ammesse << u"--entro"_s << u"--ics"_s << u"--csv"_s;
    // The two named modes skip their own name; the list has none and starts from 0, so in "--entro
    // 30" the first argument is already read as an option.
    for (int i = eseguita || intervallo ? 1 : 0; i < a.size(); ++i) {
        if (a[i].startsWith(u'-') && a[i].size() > 1) {
            // An option of another mode is an error too: --csv after eseguita prints the usage.
            if (!ammesse.contains(a[i]) || i + 1 >= a.size())
                return Uso();
            v[a[i]] = a[i + 1];
            ++i;
        } else {
            posizionali << a[i];
        }
    }
    // The named modes need exactly one file and --verifica; the list takes no positional argument,
    // so a mistyped mode name ends here and not in a full list. A missing --data or --mesi is
    // found later, when its empty value fails to convert.
    if ((eseguita || intervallo) ? posizionali.size() != 1 || !v.contains(u"--verifica"_s)
                                 : !posizionali.isEmpty())
        return Uso();
    try {
        TDatabaseArchivio db(v.value(u"--db"_s, TArchivio::DatabaseLocale()));
        TArchivio archivio(db, v.value(u"--radice"_s));
        TScadenzario scadenzario(archivio);
        scadenzario.Completa();
        if (eseguita) {
            const QDate data = QDate::fromString(v.value(u"--data"_s), u"yyyy-MM-dd"_s);
            if (!data.isValid()) {
                ScriviErr(u"Data non valida: usare AAAA-MM-GG.\n"_s);
                return 2;
            }
            // The deadline that comes back supplies both the JSON fields and the next date in the
            // message, so the two agree.
            const TScadenza s = scadenzario.RegistraEseguita(posizionali[0], v[u"--verifica"_s], data);
            QJsonObject o = Oggetto(s);
            o[u"messaggio"_s] = u"Verifica eseguita il %1; prossima scadenza il %2."_s.arg(
                data.toString(u"dd/MM/yyyy"_s), s.scadenza.toString(u"dd/MM/yyyy"_s));
            Json(o);
            return 0;
        }
        if (intervallo) {
            bool ok = false;
            // A missing --mesi reads as an empty string, for which toInt sets ok to false, so it
            // gets the usage just as a word would.
            const int mesi = v.value(u"--mesi"_s).toInt(&ok);
            if (!ok)
                return Uso();
            scadenzario.ImpostaIntervallo(posizionali[0], v[u"--verifica"_s], mesi);
            Json(QJsonObject{
                {u"file"_s, posizionali[0]}, {u"verifica"_s, v[u"--verifica"_s]}, {u"mesi"_s, mesi}});
            return 0;
        }
        // Read once, so that the list and its filter count from the same day even if midnight
        // passes between them.
        const QDate oggi = QDate::currentDate();
        bool ok = true;
        // Without --entro, 60 is still passed to Scadenze but nothing is filtered out; with
        // --entro 30, Scadenze gets 30 and the list is then cut down by Entro. Zero is accepted, a
        // negative number is not.
        const int entro = v.value(u"--entro"_s, u"60"_s).toInt(&ok);
        if (!ok || entro < 0) {
            ScriviErr(u"--entro vuole un numero di giorni.\n"_s);
            return 2;
        }
        QList<TScadenza> elenco = scadenzario.Scadenze(oggi, entro);
        if (v.contains(u"--entro"_s))
            elenco = TScadenzario::Entro(elenco, oggi, entro);
        // Both files are made from the list as filtered above, so they hold the same deadlines as
        // the JSON. They are written even when the list is empty, and before the JSON is printed:
        // if one fails, the command returns 2 with no list on standard output.
        if (v.contains(u"--ics"_s))
            ScriviEsportazione(v[u"--ics"_s], ScadenzeInIcs(elenco));
        if (v.contains(u"--csv"_s))
            ScriviEsportazione(v[u"--csv"_s], ScadenzeInCsv(elenco));
        QJsonArray json;
        for (const TScadenza& s : elenco)
            json.append(Oggetto(s));
        Json(json);
        // The empty array has been printed by now; 1 only tells the caller that it holds nothing.
        return json.isEmpty() ? 1 : 0;
    } catch (const std::exception& e) {
        ScriviErr(QString::fromUtf8(e.what()) + u"\n"_s);
        return 2;
    }
}

// Must stay below kUso, which it reads while the objects of this file are built in order.
TRegistraComando
    reg(u"scadenze"_s,
        {kUso,
         u"scadenze delle verifiche periodiche e delle manutenzioni degli impianti dell'archivio "
         u"(elenco JSON; senza --entro tutte, con --entro le scadute e quelle entro GIORNI; uscita 1 "
         u"se non ce ne sono), --ics e --csv le scrivono anche come calendario e come elenco clienti; "
         u"eseguita registra una verifica fatta, intervallo sceglie i mesi di una manutenzione; "
         u"uscita 2 per ogni errore"_s,
         Scadenze});

} // namespace
