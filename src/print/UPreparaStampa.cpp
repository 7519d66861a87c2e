/*
 * Fills the tables the report prints from. CopiaPerStampa turns the current record of a
 * declaration into the single record of its print copy, and ConvertiRelazioni rebuilds the report
 * lines with full group titles and normalised line ends. The overloads taking TDati only choose
 * the tables.
 */
#include "print/UPreparaStampa.h"

#include "model/TTabella.h"
#include "model/UDati.h"

using namespace Qt::StringLiterals;

QString TitoloGruppo(const QString& codice)
{
    static const char* const titoli[] = {
        "A - Relazione tecnica",
        "B - Relazione di rispondenza",
        "C - Verifiche e prove funzionali d'idoneità",
        "D - Scadenziario delle verifiche e prove funzionali",
        "E - Manutenzione dell'impianto",
        "F - Relazione di progetto",
        "G - Specifiche tecniche",
        "H - Piano Operativo di Sicurezza",
    };
    // The length is tested before the character is read, and the range keeps the index below
    // within the eight titles: "C" gives index 2, while "c", "I" and "A " give an empty title.
    if (codice.size() != 1 || codice[0] < u'A' || codice[0] > u'H')
        return {};
    return QString::fromUtf8(titoli[codice[0].unicode() - u'A']);
}

void CopiaPerStampa(TTabella& origine, TTabella& stampa, const QString& copiaPer)
{
    if (stampa.Active())
        stampa.Close();
    stampa.Open();
    stampa.EmptyTable();
    stampa.Append();
    // An empty source leaves every field of the copy null.
    if (origine.Active() && !origine.IsEmpty()) {
        for (int i = 0; i < origine.FieldCount(); ++i) {
            TCampo da = origine.Field(i);
            // Calculated fields are not copied; the other fields are matched by name, so the order
            // of the fields in the two tables does not matter.
            if (da.Def().Calcolato)
                continue;
            TCampo a = stampa.FieldByName(da.Nome());
            if (da.IsNull())
                a.Clear();
            else
                a.SetValue(da.Value());
        }
    }
    // Set after the loop, so that it replaces a value copied from a source field of the same name.
    stampa.FieldByName(u"CopiaPer"_s).SetAsString(copiaPer);
    stampa.Post();
}

QString NormalizzaACapo(const QString& testo)
{
    QString risultato;
    risultato.reserve(testo.size() + testo.size() / 16);
    // Stays set across ordinary characters until the next line feed: "a\nb" becomes "a\r\nb", but
    // "a\rb\nc" is left as it is.
    bool ritornoVisto = false;
    for (const QChar c : testo) {
        if (c == u'\n') {
            if (!ritornoVisto)
                risultato += u'\r';
            risultato += c;
            ritornoVisto = false;
        } else {
            if (c == u'\r')
                ritornoVisto = true;
            risultato += c;
        }
    }
    return risultato;
}

namespace {

// Puts the table back on the order it had, also when the conversion fails.
class TRipristinaIndice
{
public:
    explicit TRipristinaIndice(TTabella& t) : m_t(t), m_nome(t.IndexName()), m_campi(t.IndexFieldNames()) {}
    ~TRipristinaIndice()
    {
        // A named index wins over a field list, and an empty name is set when the table had
        // neither. Nothing may escape from here, since an exception leaving a destructor ends the
        // program.
        try {
            if (!m_nome.isEmpty() || m_campi.isEmpty())
                m_t.SetIndexName(m_nome);
            else
                m_t.SetIndexFieldNames(m_campi);
        } catch (...) {
        }
    }

private:
    TTabella& m_t;
    QString m_nome, m_campi;
};

} // namespace

void ConvertiRelazioni(TTabella& relazione, TTabella& dettaglio, const TMostraMessaggio& messaggio)
{
    if (!dettaglio.Active())
        dettaglio.Open();
    dettaglio.EmptyTable();
    if (!relazione.Active())
        return;

    dettaglio.DisableControls();
    try {
        // Declared inside the try block, so that the index is put back before the handler below
        // runs as well as on normal completion.
        TRipristinaIndice ripristino(relazione);
        relazione.SetIndexName(u"TRelazioneIndex1"_s);
        TCampo gruppo = relazione.FieldByName(u"Gruppo"_s);
        TCampo numeroRiga = relazione.FieldByName(u"NumeroRiga"_s);
        TCampo id = relazione.FieldByName(u"Id"_s);
        TCampo tipo = relazione.FieldByName(u"Tipo"_s);
        TCampo testo = relazione.FieldByName(u"Testo"_s);
        for (relazione.First(); !relazione.Eof(); relazione.Next()) {
            const QString codice = gruppo.AsString();
            // Only a blank code drops the line. An unknown one is reported for each line that has
            // it, and the line is still added with Gruppo left unset.
            if (codice.trimmed().isEmpty())
                continue;
            dettaglio.Append();
            dettaglio.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(numeroRiga.AsLargeInt());
            dettaglio.FieldByName(u"Id"_s).SetAsInteger(id.AsInteger());
            const QString titolo = TitoloGruppo(codice);
            if (titolo.isEmpty()) {
                if (messaggio)
                    messaggio(codice);
            } else {
                dettaglio.FieldByName(u"Gruppo"_s).SetAsString(titolo);
            }
            const QString normalizzato = NormalizzaACapo(testo.AsString());
            // A line goes to one of two fields: Capitolo when Tipo is above zero, Testo otherwise.
            dettaglio.FieldByName(tipo.AsInteger() > 0 ? u"Capitolo"_s : u"Testo"_s).SetAsString(normalizzato);
            dettaglio.Post();
        }
    } catch (...) {
        // The failure may come between Append and Post, so the unfinished record is given up
        // before the error goes on to the caller.
        if (dettaglio.Modificabile())
            dettaglio.Cancel();
        dettaglio.EnableControls();
        throw;
    }
    dettaglio.SetIndexFieldNames(u"Gruppo;NumeroRiga;Id"_s);
    dettaglio.First();
    dettaglio.EnableControls();
}

void PreparaStampaAttesta(TDati& dati, const QString& copiaPer)
{
    CopiaPerStampa(dati.TAttesta, dati.PrintAttesta, copiaPer);
}

void PreparaStampaRispondenza(TDati& dati)
{
    CopiaPerStampa(dati.TRispondenza, dati.PrintRispondenza, QString());
}

void ConvertiRelazioni(TDati& dati, const TMostraMessaggio& messaggio)
{
    ConvertiRelazioni(dati.TRelazione, dati.DettaglioRelazioni, messaggio);
}
