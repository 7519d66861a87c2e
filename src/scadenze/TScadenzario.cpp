/*
 * Works out when the periodic checks of archived installations fall due, and records the checks
 * done and the intervals chosen. ScriviFatti stores the facts the rules need when the archive
 * writes an entry, and Completa fills in entries that lack them. Impianti joins these facts with
 * the entry, its last checks and its chosen intervals; CalcolaScadenze turns the result into
 * sorted rows without touching the database. RegistraEseguita and ImpostaIntervallo validate their
 * input, get the key from ChiaveNota and then write. Due dates are not stored, so the next call to
 * Scadenze reflects such changes.
 */
#include "scadenze/TScadenzario.h"

#include "platform/EErrore.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

const QString TScadenza::Scaduta = u"scaduta"_s;
const QString TScadenza::InScadenza = u"in scadenza"_s;
const QString TScadenza::Prevista = u"prevista"_s;

namespace {

void CreaV1(TDatabaseArchivio& db)
{
    // Keyed like "documenti" by the path; no foreign key, so that the
    // archive's own clean-up never has to know of this module.
    db.Esegui(u"CREATE TABLE scadenze_schede (percorso TEXT PRIMARY KEY, gruppi TEXT,"
              u" luoghi TEXT)"_s);
    // The date is part of the key, so one check can have many dates but each date only once per
    // installation.
    db.Esegui(u"CREATE TABLE scadenze_eseguite (percorso TEXT NOT NULL, verifica TEXT NOT NULL,"
              u" data TEXT NOT NULL, registrata TEXT NOT NULL, PRIMARY KEY (percorso, verifica, data))"_s);
    // One row for each installation and check: a new choice replaces the old one.
    db.Esegui(u"CREATE TABLE scadenze_intervalli (percorso TEXT NOT NULL, verifica TEXT NOT NULL,"
              u" mesi INTEGER NOT NULL, PRIMARY KEY (percorso, verifica))"_s);
}

void ScriviFatti(TDatabaseArchivio& db, const QString& chiave, const TSchedaDocumento& s)
{
    // An entry written again replaces its facts instead of failing on the key. Both lists are
    // stored separated by spaces and split on spaces by Impianti, so no element may contain one.
    db.EseguiRipetuta(u"INSERT INTO scadenze_schede (percorso, gruppi, luoghi) VALUES (?, ?, ?)"
              u" ON CONFLICT (percorso) DO UPDATE SET gruppi = excluded.gruppi, luoghi = excluded.luoghi"_s,
              {chiave, s.gruppi.join(u' '), LuoghiNominati(s.testoImpianto).join(u' ')});
}

// Registered once the library is linked in: every archive made by the
// program, its background indexer and attesta-cli then keeps the facts.
[[maybe_unused]] const bool kRegistrato = (TScadenzario::Registra(), true);

QString Data(const QDate& d)
{
    return d.toString(u"dd/MM/yyyy"_s);
}

} // namespace

const TDatabaseArchivio::TModulo& TScadenzario::Schema()
{
    // A static inside the function is built at the first call, so Schema also works during static
    // initialisation, when kRegistrato calls Registra.
    static const TDatabaseArchivio::TModulo modulo{u"scadenze"_s, {CreaV1}};
    return modulo;
}

void TScadenzario::Registra()
{
    // Without this flag a second call would add the extension to the archive again.
    static bool fatto = false;
    if (fatto)
        return;
    fatto = true;
    TArchivio::AggiungiEstensione({Schema(), ScriviFatti});
}

QList<TScadenza> CalcolaScadenze(const QList<TImpianto>& impianti, const QDate& oggi, int finestra)
{
    QList<TScadenza> elenco;
    elenco.reserve(impianti.size() * 2);
    // The last day of the window counts: with `finestra` 60, a check due in 60 days is "in
    // scadenza" and one due in 61 is "prevista".
    const QDate limite = oggi.addDays(finestra);
    for (const TImpianto& i : impianti) {
        if (!i.dichiarazione.isValid())
            continue; // nothing to count from
        for (const TRegolaScadenza* r : RegoleApplicabili(i.fatti)) {
            TScadenza s;
            s.chiave = i.chiave;
            s.riferimento = i.riferimento;
            s.committente = i.committente;
            s.indirizzo = i.indirizzo;
            s.comune = i.comune;
            s.provincia = i.provincia;
            s.regola = r;
            // A chosen interval counts only where the rule allows a choice; without one, the
            // rule's own months apply.
            s.mesi = r->intervalloScelto ? i.intervalli.value(r->verifica, r->mesi) : r->mesi;
            s.dichiarazione = i.dichiarazione;
            s.ultimaVerifica = i.eseguite.value(r->verifica);
            // Base is the later of declaration and last check. With no check recorded the invalid
            // date compares as earlier, so the declaration is used. addMonths stays within the
            // month: 31 January plus one month gives the last day of February.
            s.scadenza = s.Base().addMonths(s.mesi);
            // A check due today is not yet overdue, because the comparison is strict.
            s.stato = s.scadenza < oggi      ? TScadenza::Scaduta
                      : s.scadenza <= limite ? TScadenza::InScadenza
                                             : TScadenza::Prevista;
            elenco << std::move(s);
        }
    }
    // std::sort does not keep the order of equal elements, so ties on the date are settled by key
    // and then by check, which keeps lists the same from run to run.
    std::sort(elenco.begin(), elenco.end(), [](const TScadenza& a, const TScadenza& b) {
        if (a.scadenza != b.scadenza)
            return a.scadenza < b.scadenza;
        if (a.chiave != b.chiave)
            return a.chiave < b.chiave;
        return a.Verifica() < b.Verifica();
    });
    return elenco;
}

TScadenzario::TScadenzario(TArchivio& archivio) : m_archivio(archivio)
{
    // The archive made before this library registered (never in the
    // program, but a caller may hold one) still gets the tables.
    m_archivio.Database().PreparaModulo(Schema());
}

int TScadenzario::Completa()
{
    // Facts of entries the archive dropped (the user's clean-up). The checks
    // recorded stay: they are the user's own records.
    m_archivio.Database().Esegui(
        u"DELETE FROM scadenze_schede WHERE percorso NOT IN (SELECT percorso FROM documenti)"_s);
    QStringList mancanti;
    {
        // The block ends the query before the loop below starts writing to the same database.
        QSqlQuery q = m_archivio.Database().Esegui(
            u"SELECT d.percorso FROM documenti d LEFT JOIN scadenze_schede s ON s.percorso = d.percorso"
            u" WHERE s.percorso IS NULL AND d.stato IN (?, ?) ORDER BY d.percorso"_s,
            {TSchedaDocumento::Leggibile, TSchedaDocumento::InParte});
        while (q.next())
            mancanti << q.value(0).toString();
    }
    int n = 0;
    for (const QString& k : mancanti) {
        const QString file = m_archivio.Assoluto(k);
        // A file that cannot be found now is not counted and stays without facts, so the next call
        // tries it again.
        if (!QFileInfo::exists(file))
            continue;
        // Registering the entry again also runs ScriviFatti, which adds the missing facts.
        m_archivio.Registra(LeggiScheda(file));
        ++n;
    }
    return n;
}

QList<TImpianto> TScadenzario::Impianti()
{
    // Checks and intervals are loaded whole into maps first, so the loop over the installations
    // needs no further queries.
    TDatabaseArchivio& db = m_archivio.Database();
    QHash<QString, QHash<QString, QDate>> eseguite;
    {
        // MAX works on text here because ISO dates sort alphabetically in date order.
        QSqlQuery q = db.Esegui(
            u"SELECT percorso, verifica, MAX(data) FROM scadenze_eseguite GROUP BY percorso, verifica"_s);
        while (q.next())
            eseguite[q.value(0).toString()][q.value(1).toString()] =
                QDate::fromString(q.value(2).toString(), Qt::ISODate);
    }
    QHash<QString, QHash<QString, int>> intervalli;
    {
        QSqlQuery q = db.Esegui(u"SELECT percorso, verifica, mesi FROM scadenze_intervalli"_s);
        while (q.next())
            intervalli[q.value(0).toString()][q.value(1).toString()] = q.value(2).toInt();
    }
    QList<TImpianto> elenco;
    // The inner join leaves out entries without facts; they appear once Completa has filled them
    // in.
    QSqlQuery q =
        db.Esegui(u"SELECT d.percorso, d.riferimento, d.committente, d.indirizzo, d.comune, d.provincia,"
                  u" d.data, d.uso, s.gruppi, s.luoghi FROM documenti d"
                  u" JOIN scadenze_schede s ON s.percorso = d.percorso"
                  u" WHERE d.stato IN (?, ?)"_s,
                  {TSchedaDocumento::Leggibile, TSchedaDocumento::InParte});
    q.setForwardOnly(true);
    while (q.next()) {
        TImpianto i;
        i.chiave = q.value(0).toString();
        i.riferimento = q.value(1).toString();
        i.committente = q.value(2).toString();
        i.indirizzo = q.value(3).toString();
        i.comune = q.value(4).toString();
        i.provincia = q.value(5).toString();
        // Text that is not an ISO date gives an invalid date, and CalcolaScadenze then skips the
        // installation.
        i.dichiarazione = QDate::fromString(q.value(6).toString(), Qt::ISODate);
        i.fatti.uso = q.value(7).toString();
        // Skipping empty parts turns an empty column into an empty list, not a list holding one
        // empty string.
        i.fatti.gruppi = q.value(8).toString().split(u' ', Qt::SkipEmptyParts);
        i.fatti.luoghi = q.value(9).toString().split(u' ', Qt::SkipEmptyParts);
        i.eseguite = eseguite.value(i.chiave);
        i.intervalli = intervalli.value(i.chiave);
        elenco << std::move(i);
    }
    return elenco;
}

QList<TScadenza> TScadenzario::Scadenze(const QDate& oggi, int finestra)
{
    QList<TScadenza> elenco = CalcolaScadenze(Impianti(), oggi, finestra);
    // CalcolaScadenze knows only keys; the path of the file needs the archive and is added here.
    for (TScadenza& s : elenco)
        s.file = m_archivio.Assoluto(s.chiave);
    return elenco;
}

QList<TScadenza> TScadenzario::Entro(const QList<TScadenza>& tutte, const QDate& oggi, int giorni)
{
    QList<TScadenza> elenco;
    // The limit is worked out from `giorni` alone, so it may differ from the window that set
    // `stato`.
    const QDate limite = oggi.addDays(giorni);
    for (const TScadenza& s : tutte)
        if (s.scadenza <= limite)
            elenco << s;
    return elenco; // already by date: the overdue ones come first
}

// Returns the archive key of a file whose entry is readable, indexing the file first if needed,
// and throws EErrore otherwise.
QString TScadenzario::ChiaveNota(const QString& file)
{
    const QString chiave = m_archivio.Chiave(file);
    // The join gives no value also for an entry that exists without facts, so such a file is
    // indexed again and gets them.
    const QVariant stato =
        m_archivio.Database().Valore(u"SELECT d.stato FROM documenti d JOIN scadenze_schede s"
                                     u" ON s.percorso = d.percorso WHERE d.percorso = ?"_s,
                                     {chiave});
    if (!stato.isValid() || stato.toString() == TSchedaDocumento::NonTrovato) {
        if (!QFileInfo::exists(file))
            throw EErrore(u"Il file %1 non esiste."_s.arg(file));
        m_archivio.IndicizzaFile(file);
    }
    // The state is read afresh because indexing may have just changed it.
    const QString ora = m_archivio.Database()
                            .Valore(u"SELECT stato FROM documenti WHERE percorso = ?"_s, {chiave})
                            .toString();
    if (ora != TSchedaDocumento::Leggibile && ora != TSchedaDocumento::InParte)
        throw EErrore(u"Il file %1 non è un documento leggibile: non ha scadenze."_s.arg(file));
    return chiave;
}

TScadenza TScadenzario::Scadenza(const QString& chiave, const QString& verifica, const QDate& oggi)
{
    // Goes through the full computation to find one row. When none matches, the result has no rule
    // and its Verifica() is empty, which is what RegistraEseguita tests.
    for (const TScadenza& s : Scadenze(oggi))
        if (s.chiave == chiave && s.Verifica() == verifica)
            return s;
    return {};
}

namespace {

// Throws for an unknown name and lists the valid ones, so callers can use the rule without a null
// test.
const TRegolaScadenza& RegolaNota(const QString& verifica)
{
    const TRegolaScadenza* r = PrimaRegola(verifica);
    if (!r)
        throw EErrore(u"Verifica sconosciuta: «%1» (sono: %2)."_s.arg(verifica, Verifiche().join(u", "_s)));
    return *r;
}

} // namespace

TScadenza TScadenzario::RegistraEseguita(const QString& file, const QString& verifica, const QDate& data,
                                         const QDate& oggi)
{
    // Check name and date are tested before ChiaveNota, which may index the file: a wrong argument
    // leaves the archive untouched.
    const TRegolaScadenza& regola = RegolaNota(verifica);
    if (!data.isValid())
        throw EErrore(u"Data della verifica non valida."_s);
    if (data > oggi)
        throw EErrore(u"La verifica non può essere eseguita il %1: la data è nel futuro."_s.arg(Data(data)));
    const QString chiave = ChiaveNota(file);
    if (Scadenza(chiave, verifica, oggi).Verifica().isEmpty())
        throw EErrore(
            u"%1 non ha la scadenza «%2»: la verifica non viene registrata."_s.arg(file, regola.nome));
    // Recording the same check for the same day twice keeps the first row with its original time.
    m_archivio.Database().Esegui(u"INSERT INTO scadenze_eseguite (percorso, verifica, data, registrata)"
                                 u" VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"_s,
                                 {chiave, verifica, data.toString(Qt::ISODate),
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    // Computed again after the insert. A date older than the last recorded one leaves the due date
    // as it was, since Impianti takes the latest.
    return Scadenza(chiave, verifica, oggi);
}

void TScadenzario::ImpostaIntervallo(const QString& file, const QString& verifica, int mesi)
{
    const TRegolaScadenza& regola = RegolaNota(verifica);
    if (!regola.intervalloScelto)
        throw EErrore(
            u"L'intervallo di «%1» è fissato da %2 e non si sceglie."_s.arg(regola.nome, regola.riferimento));
    // Both ends are allowed: 1 and 120 pass, 0 and 121 are refused before anything is written.
    if (mesi < 1 || mesi > 120)
        throw EErrore(u"Intervallo non valido: %1 mesi (da 1 a 120)."_s.arg(mesi));
    const QString chiave = ChiaveNota(file);
    m_archivio.Database().Esegui(
        u"INSERT INTO scadenze_intervalli (percorso, verifica, mesi) VALUES (?, ?, ?)"
        u" ON CONFLICT (percorso, verifica) DO UPDATE SET mesi = excluded.mesi"_s,
        {chiave, verifica, mesi});
}
