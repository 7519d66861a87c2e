/*
 * Loads one table from a parsed XML document in two stages: the block's field definitions and
 * records go into a TTabellaLavoro, and then the records are copied into the destination. Because
 * of this split, a bad definition, value or size throws before the destination is touched.
 * XmlToDataSet drives the steps, and they find their elements through CercaElemento. Definitions
 * must be read before records, since a value is interpreted by the type of the working field it
 * names.
 */
#include "docfile/UXML2DataSet.h"

#include "docfile/TDocumentoXml.h"
#include "docfile/TTabellaLavoro.h"
#include "docfile/UBase64.h"
#include "docfile/UConversioni.h"
#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <climits>
#include <cstring>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;

// Goes down to the first child where there is one, otherwise climbs until a node has a next
// sibling. Below a root holding b (with child c) and d, the order is b, c, d.
pugi::xml_node CercaElemento(const pugi::xml_node& inizio, const char* nome, bool compresoInizio)
{
    if (!inizio)
        return {};
    if (compresoInizio && inizio.type() == pugi::node_element && std::strcmp(inizio.name(), nome) == 0)
        return inizio;
    // Iterative walk: a hostile file may nest elements very deeply.
    pugi::xml_node n = inizio.first_child();
    while (n) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), nome) == 0)
            return n;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbing stops at inizio, so its own siblings are not searched and a match always lies
        // inside the starting element.
        while (n && n != inizio && !n.next_sibling())
            n = n.parent();
        if (!n || n == inizio)
            break;
        n = n.next_sibling();
    }
    return {};
}

namespace {

QString Attributo(const pugi::xml_node& n, const char* nome)
{
    // A missing attribute reads as empty text, the same as one written with an empty value.
    return QString::fromUtf8(n.attribute(nome).value());
}

int InteroAttributo(const pugi::xml_node& n, const char* nome)
{
    const QString t = Attributo(n, nome);
    return t.isEmpty() ? 0 : int(Conversioni::Intero(t, INT_MIN, INT_MAX).toLongLong());
}

// Steps 5 and 6: the fields the block defines.
void LeggiDefinizioni(const pugi::xml_node& sezione, TTabellaLavoro& lavoro)
{
    // Without "fielddefs" the working table keeps no fields; XmlToDataSet then skips the records
    // and CopiaRecord empties the destination and throws.
    const pugi::xml_node defs = CercaElemento(sezione, "fielddefs", false);
    if (!defs)
        return;
    for (pugi::xml_node d = defs.first_child(); d; d = d.next_sibling())
        if (d.type() == pugi::node_element)
            lavoro.AggiungiCampo(Attributo(d, "name"), Attributo(d, "datatype"), InteroAttributo(d, "fieldsize"));
    // Flags are set by name in a second pass, after the fields have been added. The comparison is
    // exact: "true" makes a field read-only, "True" or "1" does not.
    for (pugi::xml_node d = defs.first_child(); d; d = d.next_sibling()) {
        if (d.type() != pugi::node_element)
            continue;
        const QString nome = Attributo(d, "name");
        const int i = lavoro.IndiceCampo(nome);
        if (i < 0)
            throw EErrore(u"Field '%1' not found"_s.arg(nome));
        lavoro.Campo(i).SoloLettura = std::strcmp(d.attribute("readonly").value(), "true") == 0;
    }
}

QByteArray TestoCdata(const pugi::xml_node& campo, const TCdataSeparati* separati)
{
    QByteArray dati;
    for (pugi::xml_node c = campo.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_cdata) {
            // A section may be split over several CDATA nodes: each is decoded on its own and the
            // bytes are joined. White space between them is ignored.
            const QByteArray* pronto = separati ? separati->Decodificato(c) : nullptr;
            dati += pronto ? *pronto : DecodificaBase64Tollerante(c.value(), std::strlen(c.value()));
        }
    return dati;
}

// A non-empty "value" wins over "size". Otherwise size="-1" stores null, size="0" stores empty
// bytes, and size="10" expects CDATA that decodes to exactly ten bytes.
void LeggiValore(const pugi::xml_node& e, TTabellaLavoro& lavoro, const TCdataSeparati* separati)
{
    const QString nome = Attributo(e, "name");
    const char* valore = e.attribute("value").value();
    const char* dimensione = e.attribute("size").value();
    if (nome.isEmpty() || (!*valore && !*dimensione))
        throw EErrore(u"Parametri non corretti"_s);
    const int i = lavoro.IndiceCampo(nome);
    if (i < 0)
        throw EErrore(u"Field '%1' not found"_s.arg(nome));
    const TTipoLavoro tipo = lavoro.Campi()[i].Tipo;
    if (*valore) {
        QString testo = QString::fromUtf8(valore);
        if (tipo != TTipoLavoro::Virgola && tipo != TTipoLavoro::Data && tipo != TTipoLavoro::DataOra) {
            testo.replace(u"&quot;"_s, u"\""_s, Qt::CaseInsensitive);
        }
        lavoro.ImpostaTesto(i, testo);
        return;
    }
    const int l = int(Conversioni::Intero(QString::fromUtf8(dimensione), INT_MIN, INT_MAX).toLongLong());
    if (l < 0) {
        lavoro.ImpostaNullo(i);
    } else if (l == 0) {
        lavoro.ImpostaAnsi(i, {});
    } else {
        const QByteArray dati = TestoCdata(e, separati);
        // The declared size counts decoded bytes, not base64 characters, so a block cut short
        // fails here instead of being stored incomplete.
        if (dati.size() != l)
            throw EErrore(u"Dimensione CDATA non corretta (%1,%2) per la string :%3"_s.arg(dati.size()).arg(l).arg(
                TestoDaAnsi(dati)));
        lavoro.ImpostaAnsi(i, dati);
    }
}

// Step 7.
void LeggiRecord(const pugi::xml_node& sezione, TTabellaLavoro& lavoro, const TCdataSeparati* separati)
{
    const pugi::xml_node dati = CercaElemento(sezione, "recorddata", false);
    if (!dati)
        return;
    const QString conta = Attributo(dati, "count").trimmed();
    bool ok = false;
    // The count is a gate, not a limit: missing, unreadable, zero or negative means no records,
    // while count="5" above three row elements still gives three.
    if (conta.toLongLong(&ok) <= 0 || !ok)
        return;
    for (pugi::xml_node r = dati.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element)
            continue;
        lavoro.Accoda();
        for (pugi::xml_node e = r.first_child(); e; e = e.next_sibling())
            if (e.type() == pugi::node_element)
                LeggiValore(e, lavoro, separati);
    }
}

// Step 8: the destination's own record rules run for every copied record.
void CopiaRecord(const TTabellaLavoro& lavoro, TTabella& t)
{
    if (!t.Active())
        t.Open();
    if (t.Modificabile())
        t.Cancel();
    t.EmptyTable();
    // A block without field definitions cannot be opened: the table stays empty.
    if (lavoro.Campi().isEmpty())
        throw EErrore(u"Il blocco della tabella %1 non definisce alcun campo"_s.arg(t.Nome()));
    // Pairs are worked out once for all records. A destination with A, B (calculated) and C, and a
    // block with C and A, gives (0,1) and (2,0). Fields found on one side only are left alone.
    QVector<QPair<int, int>> coppie; // destination field, working field
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TDefCampo& d = t.FieldDefs()[i];
        const int j = lavoro.IndiceCampo(d.Nome);
        if (j >= 0 && !d.Calcolato)
            coppie.append({i, j});
    }
    // Both settings hold for the whole copy and must be undone on the normal and the failing path
    // alike, or the table would stay detached from its controls and open to writes in read-only
    // fields.
    t.DisableControls();
    t.SetIgnoraSoloLettura(true);
    try {
        for (int r = 0; r < lavoro.NumeroRecord(); ++r) {
            t.Append();
            for (const auto& [i, j] : coppie)
                Conversioni::Assegna(t.Field(i), lavoro.Valore(r, j));
            t.Post();
        }
    } catch (...) {
        if (t.Modificabile())
            t.Cancel();
        t.SetIgnoraSoloLettura(false);
        t.EnableControls();
        throw;
    }
    t.SetIgnoraSoloLettura(false);
    t.EnableControls();
}

} // namespace

bool XmlToDataSet(const pugi::xml_node& radice, const QString& sezione, bool copiaStruttura, TTabella& destinazione,
                  const TCdataSeparati* separati)
{
    const QByteArray nome = sezione.toUtf8();
    const pugi::xml_node s = CercaElemento(radice, nome.constData(), true);
    if (!s)
        return false;
    TTabellaLavoro lavoro;
    LeggiDefinizioni(s, lavoro);
    if (!lavoro.Campi().isEmpty())
        LeggiRecord(s, lavoro, separati);
    // Must come before CopiaRecord, which pairs fields using the destination's definitions as they
    // stand at that moment.
    if (copiaStruttura)
        lavoro.CopiaStruttura(destinazione);
    CopiaRecord(lavoro, destinazione);
    return true;
}
