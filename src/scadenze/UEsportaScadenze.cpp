/*
 * Turns a list of due checks into the bytes of a CSV table or of an iCalendar file, and saves such
 * bytes to disk. Both formatters take the same TScadenza list and touch no file, so
 * ScriviEsportazione can store the result of either. The table gets a row for every element, even
 * one without a rule, while the calendar leaves out those without a rule or a valid due date. No
 * state is kept between calls.
 */
#include "scadenze/UEsportaScadenze.h"

#include "platform/EErrore.h"
#include "platform/USalvataggio.h"

#include <QCryptographicHash>
#include <QFileDevice>
#include <QSaveFile>
#include <libical/ical.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Data(const QDate& d)
{
    return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : QString();
}

QString Campo(QString v)
{
    // A text a spreadsheet would take for a formula stays a text.
    if (!v.isEmpty() && QStringView(u"=+-@").contains(v.front()))
        v.prepend(u'\'');
    // Runs after the apostrophe is added, so that it falls inside the quotes: =A;"B" becomes
    // '=A;"B" and then "'=A;""B""". Without the doubling, the first inner quote would end the
    // field.
    if (v.contains(u';') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
        v = u'"' + v.replace(u"\""_s, u"\"\""_s) + u'"';
    return v;
}

// A missing part takes its punctuation with it: "Via Roma 1", "Pisa" and "PI" give "Via Roma 1,
// Pisa (PI)", and without the address "Pisa (PI)".
QString Luogo(const TScadenza& s)
{
    QString l = s.indirizzo;
    if (!s.comune.isEmpty())
        l += (l.isEmpty() ? QString() : u", "_s) + s.comune;
    if (!s.provincia.isEmpty())
        l += u" ("_s + s.provincia + u')';
    return l;
}

// Freeing a component also frees the ones added to it, so the calendar is the single owner of its
// events and alarms.
struct TLiberaCalendario
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// Starts from the null date because that value is already marked as a date without time; this is
// what makes the event last all day.
icaltimetype Giorno(const QDate& d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

// An empty text adds no property at all. The temporary UTF-8 buffer lives until the full
// expression ends, long enough for `nuova` to read it.
void Testo(icalcomponent* c, icalproperty* (*nuova)(const char*), const QString& v)
{
    if (!v.isEmpty())
        icalcomponent_add_property(c, nuova(v.toUtf8().constData()));
}

} // namespace

QByteArray ScadenzeInCsv(const QList<TScadenza>& scadenze)
{
    QStringList righe;
    righe << u"Committente;Indirizzo;Comune;Provincia;Riferimento;Verifica;Descrizione;Riferimento normativo;"
             u"Dichiarazione;Ultima verifica;Scadenza;Stato;File"_s;
    for (const TScadenza& s : scadenze) {
        // Same order as the 13 headings above: a column added or moved here must change there too.
        const QStringList campi = {s.committente,
                                   s.indirizzo,
                                   s.comune,
                                   s.provincia,
                                   s.riferimento,
                                   s.regola ? s.regola->nome : QString(),
                                   s.regola ? s.regola->testo : QString(),
                                   s.regola ? s.regola->riferimento : QString(),
                                   Data(s.dichiarazione),
                                   Data(s.ultimaVerifica),
                                   Data(s.scadenza),
                                   s.stato,
                                   s.file};
        QStringList riga;
        for (const QString& c : campi)
            riga << Campo(c);
        righe << riga.join(u';');
    }
    return "\xEF\xBB\xBF" + (righe.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

// The line break keeps the two parts apart: without it "a" + "bc" and "ab" + "c" would hash alike.
// Changing the key, the hash or the suffix gives new UIDs, and calendars that hold earlier exports
// would get duplicates.
QString UidScadenza(const TScadenza& s)
{
    const QByteArray chiave = (s.chiave + u'\n' + s.Verifica()).toUtf8();
    return QString::fromLatin1(
               QCryptographicHash::hash(chiave, QCryptographicHash::Sha256).toHex().left(32)) +
           u"@scadenze.quarvo-attesta"_s;
}

QByteArray ScadenzeInIcs(const QList<TScadenza>& scadenze, const QDateTime& adesso)
{
    std::unique_ptr<icalcomponent, TLiberaCalendario> calendario(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent* cal = calendario.get();
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//Quarvo//Quarvo Attesta//IT"));
    icalcomponent_add_property(cal, icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype timbro =
        icaltime_from_timet_with_zone(adesso.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    for (const TScadenza& s : scadenze) {
        if (!s.regola || !s.scadenza.isValid())
            continue;
        icalcomponent* e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(e, icalproperty_new_uid(UidScadenza(s).toUtf8().constData()));
        icalcomponent_add_property(e, icalproperty_new_dtstamp(timbro));
        icalcomponent_add_property(e, icalproperty_new_dtstart(Giorno(s.scadenza)));
        // DTEND is exclusive in iCalendar: a check due on 31/12/2025 ends on 01/01/2026 and fills
        // one day.
        icalcomponent_add_property(e, icalproperty_new_dtend(Giorno(s.scadenza.addDays(1))));
        const QString chi = s.committente.isEmpty() ? Luogo(s) : s.committente;
        Testo(e, icalproperty_new_summary, chi.isEmpty() ? s.regola->nome : s.regola->nome + u" - "_s + chi);
        Testo(e, icalproperty_new_location, Luogo(s));
        QStringList descrizione = {s.regola->testo + u'.', s.regola->riferimento + u'.'};
        // An invalid QDate sorts before any valid one, so an installation never checked falls to
        // the declaration sentence, as does a check made on the same day.
        descrizione << (s.ultimaVerifica > s.dichiarazione
                            ? u"Ultima verifica eseguita il %1."_s.arg(Data(s.ultimaVerifica))
                            : u"Dichiarazione del %1."_s.arg(Data(s.dichiarazione)));
        if (!s.riferimento.isEmpty())
            descrizione << u"Riferimento: %1."_s.arg(s.riferimento);
        descrizione << u"Documento: %1"_s.arg(s.file);
        Testo(e, icalproperty_new_description, descrizione.join(u'\n'));
        Testo(e, icalproperty_new_categories, u"Scadenze impianti"_s);
        icalcomponent_add_property(e, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));

        icalcomponent* a = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(a, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        // A trigger holds either a time or a duration. The time stays null here, so libical writes
        // the negative duration, counted from the start of the event: due on 31/01/2026, alarm on
        // 01/01/2026.
        icaltriggertype avviso = icaltriggertype_from_int(0);
        avviso.duration = icaldurationtype_null_duration();
        avviso.duration.is_neg = 1;
        avviso.duration.days = 30;
        icalcomponent_add_property(a, icalproperty_new_trigger(avviso));
        Testo(a, icalproperty_new_description, u"Fra 30 giorni: %1"_s.arg(s.regola->nome + u" - "_s + chi));
        icalcomponent_add_component(e, a);
        icalcomponent_add_component(cal, e);
    }
    // The _r variant hands over a buffer that the caller must free, hence the copy before free().
    char* testo = icalcomponent_as_ical_string_r(cal);
    const QByteArray ics(testo);
    free(testo);
    return ics;
}

// The conditions run left to right and stop at the first failure. Permissions are set before
// ConfermaSalvataggio, so the file is already private when it takes its final name. On a throw the
// QSaveFile is destroyed uncommitted.
void ScriviEsportazione(const QString& percorso, const QByteArray& dati)
{
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !ConfermaSalvataggio(f))
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2"_s.arg(percorso, f.errorString()));
}
