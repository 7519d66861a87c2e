/*
 * Builds the report layout in memory from an XML template, and looks sections and elements up in
 * it by name. The reader parses the whole document, indexes the reusable blocks, then descends
 * through sections, groups, bands and elements. While a block is being expanded, a pointer to the
 * current use supplies the offsets and parameter values that the attribute readers apply. Blocks
 * do not appear in the result: their elements are copied into the band that uses them. The first
 * fault raises, so a partial layout is not returned.
 */
#include "print/TModelloReport.h"

#include "platform/EErrore.h"
#include "platform/UAnsi.h"
#include "print/myChkBox.h"

#include <QHash>
#include <QRegularExpression>
#include <functional>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace {

// Reads the template's DOM; every fault raises with the line it is on.
class TLettore
{
public:
    TLettore(const QByteArray& xml, const QString& nomeFile) : m_xml(xml), m_file(nomeFile) {}

    std::unique_ptr<TModelloReport> Leggi()
    {
        // The default parse flags drop comments and the XML declaration, so the loops that reject
        // unknown names do not meet them.
        pugi::xml_parse_result esito = m_doc.load_buffer(m_xml.constData(), size_t(m_xml.size()),
                                                         pugi::parse_default, pugi::encoding_utf8);
        if (!esito)
            Errore(esito.offset, QString::fromUtf8(esito.description()));
        pugi::xml_node radice = m_doc.child("report");
        if (!radice)
            Errore(0, u"manca l'elemento <report>"_s);
        // Done before any section is read, since a use looks its block up at once. Of two blocks
        // with the same name, the later one replaces the earlier.
        for (pugi::xml_node b : radice.child("blocks").children("block"))
            m_blocchi.insert(Attr(b, "name", {}), b);

        auto modello = std::make_unique<TModelloReport>();
        modello->Nome = Attr(radice, "name", u"ReportDocumento"_s);
        modello->Base.Famiglia = Attr(radice, "font", u"Verdana"_s);
        modello->Base.Punti = Numero(radice, "size", 8);
        // Elements copy their font from here, so it has to be set before the sections are read.
        m_base = modello->Base;
        for (pugi::xml_node n : radice.children()) {
            QString nome = QString::fromUtf8(n.name());
            if (nome == u"section")
                modello->Sezioni.push_back(Sezione(n));
            else if (nome != u"blocks")
                Errore(n.offset_debug(), u"elemento sconosciuto <%1>"_s.arg(nome));
        }
        return modello;
    }

private:
    // The expansion of one block. The offsets are totals over the enclosing uses, and the
    // parameters include those inherited from them.
    struct TUso
    {
        double Dx = 0, Dy = 0;
        QHash<QString, QString> Parametri;
    };

    [[noreturn]] void Errore(ptrdiff_t offset, const QString& cosa) const
    {
        int riga = 1 + int(m_xml.left(qMax<ptrdiff_t>(0, offset)).count('\n'));
        throw EErrore(u"Il modello di stampa \"%1\" non è valido (riga %2): %3."_s.arg(m_file).arg(riga).arg(cosa));
    }

    // Fills in ${name} from the block use being expanded. Outside a block the text comes back as
    // it is, and a name without a parameter stays in it literally.
    QString Sostituisci(QString testo) const
    {
        if (m_uso && testo.contains(u"${"_s)) {
            for (auto it = m_uso->Parametri.cbegin(); it != m_uso->Parametri.cend(); ++it)
                testo.replace(u"${"_s + it.key() + u'}', it.value());
        }
        return testo;
    }

    // The default stands in only for an absent attribute: one written as empty gives an empty
    // string.
    QString Attr(pugi::xml_node n, const char* nome, const QString& predefinito) const
    {
        pugi::xml_attribute a = n.attribute(nome);
        return a ? Sostituisci(QString::fromUtf8(a.value())) : predefinito;
    }

    double Numero(pugi::xml_node n, const char* nome, double predefinito) const
    {
        pugi::xml_attribute a = n.attribute(nome);
        if (!a)
            return predefinito;
        bool ok = false;
        // Substituted before the conversion, so that a block can take a position or a size as a
        // parameter.
        double v = Sostituisci(QString::fromUtf8(a.value())).toDouble(&ok);
        if (!ok || v < -1000 || v > 1000)
            Errore(n.offset_debug(), u"valore non valido per %1: \"%2\""_s.arg(QString::fromUtf8(nome),
                                                                              QString::fromUtf8(a.value())));
        return v;
    }

    // Only 1 and true, in upper or lower case, count as true; an attribute holding anything else,
    // even nothing, is false whatever the default.
    bool Vero(pugi::xml_node n, const char* nome, bool predefinito) const
    {
        QString v = Attr(n, nome, predefinito ? u"1"_s : u"0"_s);
        return v == u"1" || v.compare(u"true"_s, Qt::CaseInsensitive) == 0;
    }

    QColor Colore(pugi::xml_node n, const char* nome, const QColor& predefinito) const
    {
        QString v = Attr(n, nome, {});
        if (v.isEmpty())
            return predefinito;
        // An invalid QColor stands for no paint: the drawing code tests isValid before it fills or
        // borders a rectangle.
        if (v == u"none")
            return QColor();
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            Errore(n.offset_debug(), u"colore non valido: \"%1\""_s.arg(v));
        return c;
    }

    TSezione Sezione(pugi::xml_node n)
    {
        TSezione s;
        s.Nome = Attr(n, "name", {});
        if (s.Nome.isEmpty())
            Errore(n.offset_debug(), u"sezione senza nome"_s);
        // Relies on the name read above, which serves as the caption when the attribute is absent.
        s.Outline = Attr(n, "outline", s.Nome);
        s.Pipeline = Attr(n, "pipeline", {});
        s.Visibile = Vero(n, "visible", true);
        s.SaltaSeVuota = Attr(n, "empty", u"once"_s) == u"skip";
        // A band or group given twice keeps the last one, while nested sections accumulate in
        // document order.
        for (pugi::xml_node c : n.children()) {
            QString nome = QString::fromUtf8(c.name());
            if (nome == u"pageheader")
                s.TestataPagina = Banda(c);
            else if (nome == u"pagefooter")
                s.PiedePagina = Banda(c);
            else if (nome == u"header")
                s.Testata = Banda(c);
            else if (nome == u"detail")
                s.Dettaglio = Banda(c);
            else if (nome == u"footer")
                s.Piede = Banda(c);
            else if (nome == u"group")
                s.Gruppo = Gruppo(c);
            else if (nome == u"section")
                s.Figli.push_back(Sezione(c));
            else
                Errore(c.offset_debug(), u"elemento sconosciuto <%1> nella sezione %2"_s.arg(nome, s.Nome));
        }
        return s;
    }

    TGruppo Gruppo(pugi::xml_node n)
    {
        TGruppo g;
        g.Presente = true;
        g.Campo = Attr(n, "field", {});
        if (g.Campo.isEmpty())
            Errore(n.offset_debug(), u"gruppo senza campo"_s);
        g.NuovaPagina = Vero(n, "newpage", true);
        g.Outline = Vero(n, "outline", false);
        for (pugi::xml_node c : n.children()) {
            if (std::string_view(c.name()) == "groupheader")
                g.Testata = Banda(c);
            else if (std::string_view(c.name()) == "groupfooter")
                g.Piede = Banda(c);
            else
                Errore(c.offset_debug(), u"elemento sconosciuto <%1> nel gruppo"_s.arg(QString::fromUtf8(c.name())));
        }
        return g;
    }

    TBanda Banda(pugi::xml_node n)
    {
        TBanda b;
        // Set even when the band is empty, to tell it from one the template does not have.
        b.Presente = true;
        b.Altezza = Numero(n, "height", 0);
        b.Ripeti = Vero(n, "repeat", false);
        Elementi(n, b.Elementi, 0);
        return b;
    }

    // Appends in document order. A use pours its block's elements into the same vector at the
    // point where it stands, so the order survives the expansion.
    void Elementi(pugi::xml_node n, std::vector<TElemento>& out, int profondita)
    {
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (std::string_view(c.name()) == "use")
                Usa(c, out, profondita);
            else
                out.push_back(Elemento(c));
        }
    }

    void Usa(pugi::xml_node n, std::vector<TElemento>& out, int profondita)
    {
        QString nome = Attr(n, "block", {});
        auto it = m_blocchi.constFind(nome);
        if (it == m_blocchi.cend())
            Errore(n.offset_debug(), u"blocco sconosciuto \"%1\""_s.arg(nome));
        // Also stops a block that uses itself, directly or through others. A band's own content is
        // at depth 0 and depth 8 still passes, so nine nested uses are accepted and the tenth
        // raises.
        if (profondita > 8)
            Errore(n.offset_debug(), u"blocchi annidati troppo a fondo"_s);
        TUso uso;
        // m_uso is still the outer use here, so its parameters apply to these attributes. Offsets
        // add up: a use at x 10 containing a use at x 5 puts an element at x 2 of the inner block
        // at 17.
        uso.Dx = Numero(n, "x", 0) + (m_uso ? m_uso->Dx : 0);
        uso.Dy = Numero(n, "y", 0) + (m_uso ? m_uso->Dy : 0);
        if (m_uso)
            uso.Parametri = m_uso->Parametri;
        // The remaining attributes are parameters. Each replaces an inherited one of the same
        // name, and its value is resolved against the outer use, so a parameter can be handed on
        // to an inner block.
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view k = a.name();
            if (k != "block" && k != "x" && k != "y")
                uso.Parametri.insert(QString::fromUtf8(a.name()), Sostituisci(QString::fromUtf8(a.value())));
        }
        // uso lives in this stack frame, so the outer pointer must be back before returning;
        // otherwise the elements after this use would read a dead object.
        const TUso* prima = m_uso;
        m_uso = &uso;
        Elementi(it.value(), out, profondita + 1);
        m_uso = prima;
    }

    // Gives nothing for an unknown tag and leaves the error to Elemento, which has the node and so
    // the line.
    static std::optional<TTipoElemento> Tipo(std::string_view nome)
    {
        static const std::pair<std::string_view, TTipoElemento> tipi[] = {
            {"text", TTipoElemento::Testo},         {"data", TTipoElemento::Dato},
            {"memo", TTipoElemento::Memo},          {"rich", TTipoElemento::Ricco},
            {"checkbox", TTipoElemento::Casella},   {"line", TTipoElemento::Linea},
            {"rect", TTipoElemento::Rettangolo},    {"frame", TTipoElemento::Cornice},
            {"image", TTipoElemento::Immagine},     {"pagenumber", TTipoElemento::NumeroPagina},
            {"pagecount", TTipoElemento::TotalePagine}};
        for (const auto& [n, t] : tipi)
            if (n == nome)
                return t;
        return std::nullopt;
    }

    TElemento Elemento(pugi::xml_node n)
    {
        auto tipo = Tipo(n.name());
        if (!tipo)
            Errore(n.offset_debug(), u"elemento sconosciuto <%1>"_s.arg(QString::fromUtf8(n.name())));
        TElemento e;
        e.Tipo = *tipo;
        e.Nome = Attr(n, "name", {});
        // The block shifts the position only; width and height are taken as written.
        e.X = Numero(n, "x", 0) + (m_uso ? m_uso->Dx : 0);
        e.Y = Numero(n, "y", 0) + (m_uso ? m_uso->Dy : 0);
        // Records that a size was written at all, which a value of 0 could not show.
        e.HaW = bool(n.attribute("w"));
        e.HaH = bool(n.attribute("h"));
        e.W = Numero(n, "w", 0);
        e.H = Numero(n, "h", 0);
        if (e.W < 0 || e.H < 0)
            Errore(n.offset_debug(), u"dimensioni negative"_s);
        e.Carattere = m_base;
        e.Carattere.Famiglia = Attr(n, "font", m_base.Famiglia);
        e.Carattere.Punti = Numero(n, "size", m_base.Punti);
        if (e.Carattere.Punti <= 0)
            Errore(n.offset_debug(), u"corpo del carattere non valido"_s);
        QString stile = Attr(n, "style", {});
        // The letters are case-sensitive: "bU" is bold and underlined, "u" has no effect.
        e.Carattere.Grassetto = stile.contains(u'b');
        e.Carattere.Corsivo = stile.contains(u'i');
        e.Carattere.Sottolineato = stile.contains(u'U');
        QString allinea = Attr(n, "align", u"left"_s);
        if (allinea == u"center")
            e.Allinea = TAllineamento::Centro;
        else if (allinea == u"right")
            e.Allinea = TAllineamento::Destra;
        else if (allinea != u"left")
            Errore(n.offset_debug(), u"allineamento sconosciuto \"%1\""_s.arg(allinea));
        e.ACapo = Vero(n, "wrap", e.Tipo == TTipoElemento::Memo);
        e.Sottolinea = Vero(n, "underline", false);
        QString modo = Attr(n, "mode", u"cut"_s);
        if (modo != u"cut" && modo != u"grow")
            Errore(n.offset_debug(), u"modo sconosciuto \"%1\""_s.arg(modo));
        e.Cresce = modo == u"grow";
        e.Colore = Colore(n, "color", Qt::black);
        e.Spessore = Numero(n, "width", 0.75);
        e.Sorgente = Attr(n, "source", {});
        e.Campo = Attr(n, "field", {});
        e.Variabile = Attr(n, "var", {});
        e.BooleanTrue = Attr(n, "booleantrue", u"True"_s);
        e.BooleanFalse = Attr(n, "booleanfalse", u"False"_s);
        e.Adatta = Vero(n, "stretch", true);
        if (e.Tipo == TTipoElemento::Testo)
            e.Testo = Sostituisci(QString::fromUtf8(n.child_value()));
        // Parameters go in while the RTF is still text; only then is it turned into the bytes that
        // TElemento stores.
        if (e.Tipo == TTipoElemento::Ricco && n.child("rtf"))
            e.Rtf = AnsiDaTesto(Sostituisci(QString::fromUtf8(n.child("rtf").child_value())));
        if ((e.Tipo == TTipoElemento::Dato || e.Tipo == TTipoElemento::Memo) && e.Campo.isEmpty()
            && e.Variabile.isEmpty())
            Errore(n.offset_debug(), u"elemento <%1> senza campo"_s.arg(QString::fromUtf8(n.name())));
        // A checkbox uses the style attribute for the name of its mark, so the font flags read
        // from its letters above are cleared. A side not given becomes 6.35 mm, a quarter of an
        // inch, and from then on counts as given.
        if (e.Tipo == TTipoElemento::Casella) {
            if (!e.HaW)
                e.W = 6.35;
            if (!e.HaH)
                e.H = 6.35;
            e.HaW = e.HaH = true;
            QString s = Attr(n, "style", u"Checkmark and Box"_s);
            e.Carattere.Grassetto = e.Carattere.Corsivo = e.Carattere.Sottolineato = false;
            const auto stile = TmyCustomCheckBox::StileDaNome(s);
            if (!stile)
                Errore(n.offset_debug(), u"stile di casella sconosciuto \"%1\""_s.arg(s));
            e.Stile = *stile;
        }
        if (e.Tipo == TTipoElemento::Rettangolo) {
            e.Riempimento = Colore(n, "fill", Qt::white);
            // With a fill attribute the border is left out unless asked for; a bare rect is white
            // with a black border.
            e.Bordo = Colore(n, "border", n.attribute("fill") ? QColor() : QColor(Qt::black));
        }
        if (e.Tipo == TTipoElemento::Cornice)
            e.Bordo = Colore(n, "border", QColor(0x80, 0x80, 0x80));
        return e;
    }

    // Kept after parsing because Errore counts the lines in it.
    QByteArray m_xml;
    QString m_file;
    pugi::xml_document m_doc;
    // Handles into m_doc, usable only while it lives.
    QHash<QString, pugi::xml_node> m_blocchi;
    // Null outside a block; otherwise points at a local of the running Usa.
    const TUso* m_uso = nullptr;
    TCarattere m_base;
};

// Visits a section before its children, and those before its next sibling.
template <typename F> void PerOgniSezione(std::vector<TSezione>& sezioni, const F& f)
{
    for (TSezione& s : sezioni) {
        f(s);
        PerOgniSezione(s.Figli, f);
    }
}

} // namespace

std::unique_ptr<TModelloReport> TModelloReport::Leggi(const QByteArray& xml, const QString& nomeFile)
{
    return TLettore(xml, nomeFile).Leggi();
}

// The first match in that order wins, ignoring case; null when there is none. The pointer goes
// into the section vectors, so adding or removing sections can invalidate it.
TSezione* TModelloReport::TrovaSezione(const QString& nome)
{
    TSezione* trovata = nullptr;
    PerOgniSezione(Sezioni, [&](TSezione& s) {
        if (!trovata && s.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            trovata = &s;
    });
    return trovata;
}

std::vector<TElemento*> TModelloReport::TrovaElementi(const QString& nome)
{
    std::vector<TElemento*> trovati;
    auto cerca = [&](TBanda& b) {
        // Unnamed elements are passed over, so an empty name finds nothing. A named element of a
        // block used twice is found twice, once per copy.
        for (TElemento& e : b.Elementi)
            if (!e.Nome.isEmpty() && e.Nome.compare(nome, Qt::CaseInsensitive) == 0)
                trovati.push_back(&e);
    };
    PerOgniSezione(Sezioni, [&](TSezione& s) {
        for (TBanda* b : {&s.TestataPagina, &s.PiedePagina, &s.Testata, &s.Dettaglio, &s.Piede,
                          &s.Gruppo.Testata, &s.Gruppo.Piede})
            cerca(*b);
    });
    return trovati;
}
