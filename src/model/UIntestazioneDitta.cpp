/*
 * Reads, composes and writes the firm's letterhead as one string per line, with 0-based line
 * numbers throughout the interface and 1-based names in the file and the record. LeggiIntestazione
 * lets HaIntestazione choose the source: the stored keys, or else the lines ComponiIntestazione
 * builds from the company data. Either way each line is cut to LunghezzaRiga, so
 * IntestazioneInFrontespizio can hand it straight to the cover field. ScriviIntestazione stores
 * lines as given, without cutting them.
 */
#include "model/UIntestazioneDitta.h"

#include "model/TTabella.h"
#include "model/UDefaultInstallatore.h"
#include "platform/TFileIni.h"

using namespace Qt::StringLiterals;

namespace DefaultInstallatore {
namespace {

QString Chiave(int riga)
{
    return u"Riga%1"_s.arg(riga + 1);
}

// Pieces joined by `tra`, the empty ones left out.
QString Unisci(const QStringList& pezzi, const QString& tra)
{
    QStringList pieni;
    for (const QString& p : pezzi)
        if (!p.trimmed().isEmpty())
            pieni << p.trimmed();
    return pieni.join(tra);
}

// One registration, or nothing when the box is unticked and there is no number; a number alone is
// enough. With "Albo", "Roma" and "12" it gives "Albo di Roma n. 12".
QString Iscrizione(const QString& casella, const QString& ente, const QString& citta, const QString& numero)
{
    if (!BooleanoDaTesto(casella) && numero.trimmed().isEmpty())
        return {};
    QString testo = ente;
    if (!citta.trimmed().isEmpty())
        testo += u" di "_s + citta.trimmed();
    if (!numero.trimmed().isEmpty())
        testo += u" n. "_s + numero.trimmed();
    return testo;
}

} // namespace

bool HaIntestazione(const QString& percorso)
{
    const TFileIni ini(percorso);
    // A default that no real value would hold tells a missing key from an empty one. A letterhead
    // saved with four blank lines therefore counts as present and is not composed again.
    const QString assente(1, QChar(0xFFFF));
    for (int i = 0; i < RigheIntestazione; ++i)
        if (ini.LeggiStringa(SezioneIntestazione.toString(), Chiave(i), assente) != assente)
            return true;
    return false;
}

QStringList ComponiIntestazione(const QHash<QString, QString>& a)
{
    const auto v = [&a](const char16_t* chiave) { return a.value(QString::fromUtf16(chiave)).trimmed(); };
    // Unisci drops empty pieces, so no separator is left hanging: "Via Po", "3", "Asti", "AT" give
    // "Via Po 3 - Asti (AT)", and without a street just "Asti (AT)".
    QString sede = Unisci({v(u"IndirizzoSede"), v(u"NumeroSede")}, u" "_s);
    QString comune = v(u"ComuneSede");
    if (!v(u"ProvinciaSede").isEmpty())
        comune = Unisci({comune, u"(%1)"_s.arg(v(u"ProvinciaSede"))}, u" "_s);
    const QString telefono = v(u"TelefonoSede").isEmpty() ? QString() : u"Tel. "_s + v(u"TelefonoSede");
    const QString iva = v(u"PartitaIVA").isEmpty() ? QString() : u"P. IVA "_s + v(u"PartitaIVA");
    return {
        v(u"RagioneSociale"), Unisci({sede, comune}, u" - "_s), Unisci({telefono, iva}, u" - "_s),
        Unisci({Iscrizione(v(u"CIAA"), u"C.C.I.A.A."_s, v(u"CittaCIAA"), v(u"NumeroCIAA")),
                Iscrizione(v(u"Albo"), u"Albo delle imprese artigiane"_s, v(u"CittaAlbo"), v(u"NumeroAlbo"))},
               u" - "_s)};
}

QStringList LeggiIntestazione(const QString& percorso)
{
    const TFileIni ini(percorso);
    QStringList righe;
    if (HaIntestazione(percorso)) {
        for (int i = 0; i < RigheIntestazione; ++i)
            righe << ini.LeggiStringa(SezioneIntestazione.toString(), Chiave(i), {}).left(LunghezzaRiga(i));
        return righe;
    }
    QHash<QString, QString> attesta;
    for (const TChiaveDitta& c : ChiaviSezione(SezioneAttesta.toString()))
        attesta.insert(c.chiave, ini.LeggiStringa(SezioneAttesta.toString(), c.chiave, c.predefinito));
    // The size before the append is the index of the line being added, which selects its own
    // limit.
    for (const QString& r : ComponiIntestazione(attesta))
        righe << r.left(LunghezzaRiga(int(righe.size())));
    return righe;
}

void ScriviIntestazione(const QString& percorso, const QStringList& righe)
{
    TFileIni ini(percorso);
    // A list shorter than four writes empty strings for the missing lines, so old text does not
    // survive.
    for (int i = 0; i < RigheIntestazione; ++i)
        ini.ScriviStringaOErrore(SezioneIntestazione.toString(), Chiave(i), righe.value(i));
}

QString CampoRiga(int riga)
{
    return u"Riferimento%1"_s.arg(riga + 1);
}

int LunghezzaRiga(int riga)
{
    return riga == RigheIntestazione - 1 ? 200 : 100;
}

void IntestazioneInFrontespizio(const QString& percorso, TTabella& frontespizio)
{
    const QStringList righe = LeggiIntestazione(percorso);
    if (!frontespizio.Modificabile())
        frontespizio.Edit();
    // An empty line leaves its field as it was. The record stays in edit state; posting is up to
    // the caller.
    for (int i = 0; i < RigheIntestazione; ++i)
        if (!righe.value(i).isEmpty())
            frontespizio.FieldByName(CampoRiga(i)).SetAsString(righe.value(i));
}

} // namespace DefaultInstallatore
