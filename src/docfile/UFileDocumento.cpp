/*
 * Saves the document's tables to one XML file and loads them back. Both directions walk the list
 * in Elementi, one XML element per table under the root. Salva posts pending edits, streams the
 * tables into a QSaveFile and puts it in place at the end, so a failure before that leaves the
 * earlier file alone. Apri and ApriDati differ in where the bytes come from and share Carica,
 * which reports a failing table and goes on with the rest.
 */
#include "docfile/UFileDocumento.h"
#include "platform/USalvataggio.h"

#include "docfile/IAvanzamento.h"
#include "docfile/TDocumentoXml.h"
#include "docfile/UXML2DataSet.h"
#include "docfile/XMLDataset.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/TFileInMemoria.h"

#include <QSaveFile>
#include <cstring>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;

const QString TFileDocumento::SenzaNome = u"Senza Nome"_s;
const QString TFileDocumento::FormatoNonValido = u"Formato documento non valido."_s;

// The order here is the order of writing and of loading, and code that pairs tables by position
// depends on it as well. An entry holds the XML element, the member of TDati and the message for a
// failed load.
const QList<TElementoDocumento>& TFileDocumento::Elementi()
{
    static const QList<TElementoDocumento> elementi = {
        {"Frontespizio", &TDati::TFrontespizio, u"Impossibile caricare il frontespizio del documento"},
        {"Attesta", &TDati::TAttesta, u"Impossibile caricare la dichiarazione del documento"},
        {"Rispondenza", &TDati::TRispondenza, u"Impossibile caricare la rispondenza del documento"},
        {"Materiale", &TDati::TMateriale, u"Impossibile caricare la nota materiale del documento"},
        {"ArticoliNota", &TDati::TArticoliNota, u"Impossibile caricare la nota materiale del documento"},
        {"Relazione", &TDati::TRelazione, u"Impossibile caricare le relazioni del documento"},
        {"Quadri", &TDati::TQuadri, u"Impossibile caricare i quadri del documento"},
        {"Link", &TDati::Link, u"Impossibile caricare i link del documento"},
    };
    return elementi;
}

constexpr int kPassi = 9;

// Shows the progress for the life of one save or open, and takes it down
// also when the operation fails.
class TProgresso
{
public:
    // A null `a` is allowed: the operation then runs without showing progress.
    TProgresso(IAvanzamento* a, const QString& titolo, const QString& messaggio) : m_a(a)
    {
        if (m_a)
            m_a->Mostra(titolo, messaggio, kPassi);
    }
    ~TProgresso()
    {
        if (m_a)
            m_a->Nascondi();
    }
    void Avanza()
    {
        if (m_a)
            m_a->Avanza();
    }

private:
    IAvanzamento* m_a;
};

namespace {

void Scrivi(QSaveFile& f, const QByteArray& testo)
{
    // A short write counts as a failure too, not just the -1 of an error.
    if (f.write(testo) != testo.size())
        throw EErrore(f.errorString());
}

} // namespace

QList<TTabella*> TFileDocumento::Tabelle() const
{
    QList<TTabella*> t;
    for (const TElementoDocumento& e : Elementi())
        t.append(&(m_dati.*e.tabella));
    return t;
}

void TFileDocumento::SetNomeFile(const QString& nome)
{
    if (nome == m_nomeFile)
        return;
    // Stored before the callback runs, so a handler that asks for the name gets the new one.
    m_nomeFile = nome;
    if (NomeFileCambiato)
        NomeFileCambiato(nome);
}

bool TFileDocumento::Modificato() const
{
    return m_dati.Modificato();
}

void TFileDocumento::SetModificato(bool si)
{
    m_dati.SetModificato(si);
}

void TFileDocumento::Segnala(const QString& testo)
{
    if (Messaggi)
        Messaggi->Messaggio(testo);
}

void TFileDocumento::Svuota(TTabella& t)
{
    if (!t.Active())
        t.Open();
    // A record still being typed is dropped, not posted, before the table is emptied.
    if (t.Modificabile())
        t.Cancel();
    t.EmptyTable();
}

void TFileDocumento::Salva(const QString& percorso, bool aggiornaStato)
{
    TProgresso progresso(Avanzamento, u"Salvataggio..."_s, u"Salvataggio del file "_s + percorso);
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly))
        throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, f.errorString()));
    try {
        Scrivi(f, R"(<?xml version="1.0" encoding="UTF-8"?>)" "<Quarvo_Attesta>");
        for (const TElementoDocumento& e : Elementi()) {
            TTabella& t = m_dati.*e.tabella;
            // Saving acts on the live tables: a record being typed is posted, which may raise an
            // error, and the cursor goes to the first row.
            if (t.Modificabile())
                t.Post();
            if (t.Active())
                t.First();
            Scrivi(f, QByteArray("<") + e.elemento + ">");
            TXMLDataset w;
            w.DataSet = &t;
            // The XML declaration may stand only at the start of a document, and it has been
            // written above.
            w.WantXMLHeader = false;
            w.Utf8 = true;
            w.SaveToStream(&f);
            Scrivi(f, QByteArray("</") + e.elemento + ">");
            progresso.Avanza();
        }
        Scrivi(f, "</Quarvo_Attesta>");
    } catch (const EErrore&) {
        // Error and text are read before cancelWriting, which sets an error of its own on the
        // file. If the file reports none, the exception came from a table, for instance from Post,
        // and goes on unchanged.
        const bool scrittura = f.error() != QFileDevice::NoError;
        const QString motivo = f.errorString();
        f.cancelWriting();
        if (scrittura)
            throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, motivo));
        throw;
    }
    if (!ConfermaSalvataggio(f))
        throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, f.errorString()));
    // Without `aggiornaStato` the document keeps its name and its modified mark, as suits writing
    // a copy elsewhere.
    if (aggiornaStato) {
        SetNomeFile(percorso);
        SetModificato(false);
    }
}

TFileDocumento::TEsito TFileDocumento::Apri(const QString& percorso)
{
    TProgresso progresso(Avanzamento, u"Caricamento..."_s, u"Apertura file "_s + percorso);
    TFileInMemoria file;
    // A file that can't be read takes the same way as broken XML: zero bytes lead Carica to
    // NonValido. `file` must live until Carica returns, since the parsing works inside its buffer.
    if (!file.Leggi(percorso))
        return Carica(nullptr, 0, percorso, progresso);
    return Carica(file.Dati(), file.Dimensione(), percorso, progresso);
}

TFileDocumento::TEsito TFileDocumento::ApriDati(QByteArray testo, const QString& percorso)
{
    TProgresso progresso(Avanzamento, u"Caricamento..."_s, u"Apertura file "_s + percorso);
    // The non-const data() detaches the array, so parsing in place doesn't alter bytes the caller
    // still shares.
    return Carica(testo.data(), std::size_t(testo.size()), percorso, progresso);
}

TFileDocumento::TEsito TFileDocumento::Carica(char* testo, std::size_t n, const QString& percorso,
                                              TProgresso& progresso)
{
    // Parsed in place; the big linked files are decoded apart, not parsed.
    TDocumentoXml doc;
    bool leggibile = n > 0;
    if (leggibile) {
        // The UTF-8 byte order mark is stepped over; the length is tested first so that memcmp
        // stays within the text.
        const std::size_t bom = n >= 3 && std::memcmp(testo, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        leggibile = doc.Carica(testo + bom, n - bom) && doc.Radice();
    }
    if (!leggibile) {
        Segnala(FormatoNonValido);
        // A failed open doesn't keep the previous document: its tables are emptied and the name
        // goes back to SenzaNome.
        for (TTabella* t : Tabelle())
            Svuota(*t);
        SetNomeFile(SenzaNome);
        SetModificato(false);
        return TEsito::NonValido;
    }
    const pugi::xml_node radice = doc.Radice();
    bool tutte = true;
    for (const TElementoDocumento& e : Elementi()) {
        TTabella& t = m_dati.*e.tabella;
        try {
            const pugi::xml_node sezione = CercaElemento(radice, e.elemento, false);
            if (sezione)
                XmlToDataSet(sezione, QString::fromLatin1(e.elemento), false, t, &doc.Separati());
            // The callbacks run right after their own table, before later ones load, and even if
            // its section is absent. Being inside the try, an exception from them counts as a
            // failure of that table, which is then emptied.
            if (e.tabella == &TDati::TFrontespizio && DopoFrontespizio)
                DopoFrontespizio();
            if (e.tabella == &TDati::TMateriale && DopoMateriale)
                DopoMateriale();
        } catch (const std::exception&) {
            // The reader's own message is not shown: the table's replaces it.
            tutte = false;
            Segnala(QString::fromUtf16(e.messaggio));
            Svuota(t);
        }
        progresso.Avanza();
    }
    SetNomeFile(percorso);
    // Comes after the loop, so that changes made while loading or by the callbacks don't leave a
    // freshly opened document marked as modified.
    SetModificato(false);
    return tutte ? TEsito::Caricato : TEsito::CaricatoInParte;
}
