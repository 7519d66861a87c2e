// attesta-cli archivio: the firm's archive on the same core as the program.
// Exit 0 when done (cerca: something found), 1 when cerca finds nothing,
// 2 on any error.
#include "archivio/TArchivio.h"
#include "archivio/UNuovaDaQuesta.h"
#include "cli/UComandi.h"
#include "docfile/TDocumento.h"
#include "platform/EErrore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kUso = u"archivio indicizza CARTELLA... | cerca TESTO [--dal AAAA-MM-GG] [--al AAAA-MM-GG] "
                     u"[--comune C] [--tipo T] [--sezione S] | pulisci | nuova-da FILE -o OUT  "
                     u"[--db FILE|postgresql://...] [--radice CARTELLA]"_s;

int Uso()
{
    ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(kUso));
    return 2;
}

// Options with a value taken out of the arguments; what is left are the
// positional ones. Unknown options are errors.
struct TOpzioni
{
    // Keyed by the option with its dashes, as in "--comune"; an option given twice keeps the last
    // value.
    QMap<QString, QString> valori;
    QStringList posizionali;

    // Returns false for an option that is not in ammesse or has no value after it; the fields may
    // then be half filled and the caller must stop. The argument after an option is its value even
    // if it begins with a dash, while a lone "-" counts as positional.
    bool Leggi(const QStringList& a, const QStringList& ammesse)
    {
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].startsWith(u"-"_s) && a[i].size() > 1) {
                if (!ammesse.contains(a[i]) || i + 1 >= a.size())
                    return false;
                valori[a[i]] = a[i + 1];
                ++i;
            } else {
                posizionali << a[i];
            }
        }
        return true;
    }
};

// Takes an array or an object; any other kind of value would print as an empty object, because
// toObject gives one for it.
void Json(const QJsonValue& v)
{
    const QByteArray b = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented)
                                     : QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented);
    ScriviOut(QString::fromUtf8(b));
}

// Three results: a null date when the option was not given, the date when it reads well, and
// nullopt when it was given but is no date. "2024-02-30" gives nullopt, so the caller can tell a
// mistyped date from an absent one.
std::optional<QDate> DataOpzione(const TOpzioni& o, const QString& nome)
{
    if (!o.valori.contains(nome))
        return QDate();
    const QDate d = QDate::fromString(o.valori[nome], u"yyyy-MM-dd"_s);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Needs at least one folder. Damaged or missing files are only counted in the summary: they do not
// change the exit code, which stays 0 unless something throws.
int Indicizza(TArchivio& archivio, const TOpzioni& o)
{
    if (o.posizionali.isEmpty())
        return Uso();
    const TRiepilogoIndice r = archivio.Indicizza(o.posizionali);
    Json(QJsonObject{{u"letti"_s, r.letti},
                     {u"nuovi"_s, r.nuovi},
                     {u"aggiornati"_s, r.aggiornati},
                     {u"invariati"_s, r.invariati},
                     {u"danneggiati"_s, r.danneggiati},
                     {u"non_trovati"_s, r.nonTrovati},
                     {u"millisecondi"_s, r.millisecondi}});
    return 0;
}

int Cerca(TArchivio& archivio, const TOpzioni& o)
{
    // The text is one argument: "via tigli" must be quoted, since two separate words are refused.
    // With no text at all value(0) gives an empty string and the search runs on the other options
    // alone.
    if (o.posizionali.size() > 1)
        return Uso();
    TRicerca r;
    r.testo = o.posizionali.value(0);
    const auto dal = DataOpzione(o, u"--dal"_s), al = DataOpzione(o, u"--al"_s);
    // This tests whether the optional holds something, not whether the date is valid: a null date
    // from an option not given passes.
    if (!dal || !al) {
        ScriviErr(u"Data non valida: usare AAAA-MM-GG.\n"_s);
        return 2;
    }
    r.dal = *dal;
    r.al = *al;
    r.comune = o.valori.value(u"--comune"_s);
    r.tipo = o.valori.value(u"--tipo"_s);
    r.sezione = o.valori.value(u"--sezione"_s);
    r.limite = 100000;
    // A record without a valid date gets null under "data", not an empty string.
    QJsonArray elenco;
    for (const TSchedaDocumento& s : archivio.Cerca(r))
        elenco.append(QJsonObject{{u"file"_s, s.file},
                                  {u"riferimento"_s, s.riferimento},
                                  {u"committente"_s, s.committente},
                                  {u"indirizzo"_s, s.indirizzo},
                                  {u"comune"_s, s.comune},
                                  {u"data"_s, s.data.isValid() ? QJsonValue(s.data.toString(Qt::ISODate))
                                                               : QJsonValue()},
                                  {u"tipo"_s, s.tipo},
                                  {u"stato"_s, s.stato}});
    Json(elenco);
    // The list is printed even when empty, so a reader of the output gets valid JSON with exit
    // code 1 too.
    return elenco.isEmpty() ? 1 : 0;
}

// Works on files only and never touches the archive. A failed save is not caught here: the
// exception reaches Archivio, which prints it and returns 2.
int NuovaDa(const TOpzioni& o)
{
    const QString uscita = o.valori.value(u"-o"_s);
    if (o.posizionali.size() != 1 || uscita.isEmpty())
        return Uso();
    const QString sorgente = o.posizionali[0];
    // Compared as absolute paths, so that a relative and a full name of one file match: from
    // /pratiche, "a.dtp" and "/pratiche/a.dtp" are equal.
    if (QFileInfo(sorgente).absoluteFilePath() == QFileInfo(uscita).absoluteFilePath()) {
        ScriviErr(u"Il documento nuovo non può prendere il posto di %1.\n"_s.arg(sorgente));
        return 2;
    }
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(std::move(opzioni));
    doc.Dati().SetDefaultSoloLettura(true);
    const TDocumento::TEsito esito = doc.Apri(sorgente);
    // Stricter than a plain readability check: a document loaded only in part is refused as well,
    // with a message of its own.
    if (esito != TDocumento::TEsito::Caricato) {
        ScriviErr(esito == TDocumento::TEsito::NonValido
                      ? u"%1 non è un documento leggibile.\n"_s.arg(sorgente)
                      : u"%1 si apre solo in parte: un documento nuovo ne perderebbe una parte.\n"_s.arg(sorgente));
        return 2;
    }
    auto nuovo = NuovaDaQuesta(doc);
    nuovo->Salva(uscita, true);
    return 0;
}

// Takes the arguments from the subcommand on, works out which options that subcommand accepts,
// reads them and passes them to its function. The one try block turns any standard exception from
// below into a message and exit code 2.
int Archivio(const QStringList& a)
{
    if (a.isEmpty())
        return Uso();
    const QString sotto = a[0];
    TOpzioni o;
    const QStringList comuni = {u"--db"_s, u"--radice"_s};
    QStringList ammesse = comuni;
    // cerca adds its filters to the common options, while nuova-da replaces them: --db and
    // --radice are errors there, since it opens no archive.
    if (sotto == u"cerca"_s)
        ammesse << u"--dal"_s << u"--al"_s << u"--comune"_s << u"--tipo"_s << u"--sezione"_s;
    else if (sotto == u"nuova-da"_s)
        ammesse = {u"-o"_s};
    if (!o.Leggi(a.mid(1), ammesse))
        return Uso();
    try {
        // Dispatched before the database object is built, so a new document can be made without an
        // archive.
        if (sotto == u"nuova-da"_s)
            return NuovaDa(o);
        // An unknown subcommand stops here, again before the database is involved.
        if (sotto != u"indicizza"_s && sotto != u"cerca"_s && sotto != u"pulisci"_s)
            return Uso();
        // db is declared before archivio, which is built on it, and is therefore destroyed after
        // it.
        TDatabaseArchivio db(o.valori.value(u"--db"_s, TArchivio::DatabaseLocale()));
        TArchivio archivio(db, o.valori.value(u"--radice"_s));
        if (sotto == u"indicizza"_s)
            return Indicizza(archivio, o);
        if (sotto == u"cerca"_s)
            return Cerca(archivio, o);
        // Only pulisci is left at this point, and it takes no positional arguments.
        if (!o.posizionali.isEmpty())
            return Uso();
        Json(QJsonObject{{u"rimossi"_s, archivio.Pulisci()}});
        return 0;
    } catch (const std::exception& e) {
        ScriviErr(QString::fromUtf8(e.what()) + u"\n"_s);
        return 2;
    }
}

TRegistraComando reg(u"archivio"_s,
                     {kUso,
                      u"archivio delle pratiche: indicizza le cartelle (riepilogo JSON), cerca (elenco JSON, "
                      u"uscita 1 se non trova nulla), pulisci toglie i file non trovati, nuova-da scrive un "
                      u"documento nuovo a partire da FILE; uscita 2 per ogni errore"_s,
                      Archivio});

} // namespace
