/*
 * Turns a report model and its tables into numbered pages of drawing primitives plus an outline.
 * Esegui walks the section tree; a section with bands starts a page and prints its header, rows
 * and footer through Banda, which has the elements built relative to the band and then places them
 * at m_y. An element that can grow becomes a TCrescente, a list of heights where it may be cut and
 * a function that emits a slice, so Banda can spread it over pages. The open page, the current
 * pipeline and the outline stack are shared by these steps, and a page must be open before a band
 * prints.
 */
#include "print/TImpaginatore.h"

#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "print/TReport.h"
#include "print/ULettoreRtf.h"
#include "print/UMisura.h"
#include "print/myChkBox.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Slack for comparing heights, so that rounding in sums does not push out a line that just fits.
constexpr double Eps = 0.01;

bool HaBande(const TSezione& s)
{
    return s.TestataPagina.Presente || s.PiedePagina.Presente || s.Testata.Presente || s.Dettaglio.Presente
           || s.Piede.Presente || s.Gruppo.Presente;
}
} // namespace

// The total is printed as given and never compared with the pages made, so the caller must know it
// beforehand.
TImpaginatore::TImpaginatore(TReport& report, int totalePagine) : m_report(report), m_totale(totalePagine) {}

TImpaginato TImpaginatore::Esegui()
{
    m_out = {};
    m_out.Outline.Didascalia = Didascalia(m_report.m_modello->Nome);
    // The root stays at the bottom of the stack for the whole run; ChiudiNodo never pops it.
    m_nodi = {&m_out.Outline};
    for (const TSezione& s : m_report.m_modello->Sezioni)
        Sezione(s, nullptr, nullptr);
    // Prints the last page's footer and hands the page over; no later section would do it.
    ChiudiPagina();
    return std::move(m_out);
}

// ---- data -------------------------------------------------------------

TTabella* TImpaginatore::Tabella(const QString& sorgente) const
{
    // An empty source means the pipeline of the section being printed, so the result changes as
    // sections set m_pipeline.
    auto it = m_report.m_pipeline.constFind(sorgente.isEmpty() ? m_pipeline : sorgente);
    return it == m_report.m_pipeline.cend() ? nullptr : it->Tabella;
}

// Reads a field of the current row. `presente` says that there is a row to read, not that the
// field has a value: a null field gives true and an empty result. A missing table or row gives an
// empty value, but an unknown field name in a table that has columns raises EErrore.
QVariant TImpaginatore::Valore(const TElemento& e, bool* presente) const
{
    if (presente)
        *presente = false;
    TTabella* t = Tabella(e.Sorgente);
    if (!t || e.Campo.isEmpty())
        return {};
    int i = t->FindFieldIndex(e.Campo);
    if (i < 0) {
        if (t->FieldCount() == 0)
            return {};
        throw EErrore(u"Il campo \"%1\" non esiste nella sorgente %2."_s.arg(
            e.Campo, e.Sorgente.isEmpty() ? m_pipeline : e.Sorgente));
    }
    if (!t->Active() || t->IsEmpty())
        return {};
    if (presente)
        *presente = true;
    // While one copy is being laid out, its own value takes the place of the table's. This comes
    // after the row test, so an empty table prints nothing for the copies either.
    if (m_copie && m_copia >= 0 && m_copia < m_copie->size()) {
        const QHash<QString, QString>& valori = m_copie->at(m_copia);
        if (auto it = valori.constFind(ChiaveCampo(e)); it != valori.cend())
            return *it;
    }
    TCampo campo = t->Field(i);
    if (campo.IsNull())
        return {};
    // Blobs stay bytes, so that callers can tell them from text by the type of the result.
    switch (campo.Tipo()) {
    case TTipoCampo::Boolean:
        return campo.AsBoolean() ? u"True"_s : u"False"_s;
    case TTipoCampo::Date:
        return campo.AsDate().toString(u"dd/MM/yyyy"_s);
    case TTipoCampo::Blob:
        return campo.AsBytes();
    default:
        return campo.AsString();
    }
}

QString TImpaginatore::ChiaveCampo(const TElemento& e) const
{
    return (e.Sorgente.isEmpty() ? m_pipeline : e.Sorgente) + u'.' + e.Campo;
}

// One copy with a value of its own is enough to lay the element out once per copy; otherwise a
// single primitive serves them all.
bool TImpaginatore::PerCopia(const TElemento& e) const
{
    if (!m_copie || e.Campo.isEmpty())
        return false;
    const QString chiave = ChiaveCampo(e);
    return std::any_of(m_copie->cbegin(), m_copie->cend(),
                       [&](const QHash<QString, QString>& v) { return v.contains(chiave); });
}

QString TImpaginatore::TestoDi(const TElemento& e) const
{
    switch (e.Tipo) {
    case TTipoElemento::Testo:
        return e.Testo;
    case TTipoElemento::NumeroPagina:
        // The open page is already in the list, so the count is its number.
        return QString::number(m_out.Pagine.size());
    case TTipoElemento::TotalePagine:
        return QString::number(m_totale);
    default:
        break;
    }
    // A variable wins over a field when an element names both.
    if (!e.Variabile.isEmpty())
        return m_report.m_variabili.value(e.Variabile);
    QVariant v = Valore(e);
    return v.typeId() == QMetaType::QByteArray ? QString() : v.toString();
}

// ---- outline ----------------------------------------------------------

QString TImpaginatore::Didascalia(QString testo) const
{
    if (m_report.OnOutlineNodeCreate)
        m_report.OnOutlineNodeCreate(testo);
    return testo;
}

void TImpaginatore::ApriNodo(const QString& didascalia)
{
    TNodoOutline nodo;
    nodo.Didascalia = Didascalia(didascalia);
    // With no page open the node points to the page about to open: after three closed pages it
    // gets 4, while with the third still open it gets 3.
    nodo.Pagina = m_out.Pagine.size() + (m_paginaAperta ? 0 : 1);
    // The stack holds pointers into these child lists. They stay valid because nodes are added
    // only under the top of the stack, whose children are not on the stack yet; adding to a lower
    // node could move the ones above it.
    m_nodi.back()->Figli.append(nodo);
    m_nodi.push_back(&m_nodi.back()->Figli.last());
}

void TImpaginatore::ChiudiNodo()
{
    if (m_nodi.size() > 1)
        m_nodi.pop_back();
}

// ---- sections and pages -----------------------------------------------

void TImpaginatore::Sezione(const TSezione& s, const TBanda* testataPagina, const TBanda* piedePagina)
{
    if (!s.Visibile)
        return;
    // Children inherit the page header and footer unless they bring their own. These are pointers
    // into the model, which must stay unchanged during the run.
    if (s.TestataPagina.Presente)
        testataPagina = &s.TestataPagina;
    if (s.PiedePagina.Presente)
        piedePagina = &s.PiedePagina;
    const QString pipelinePrima = m_pipeline;
    if (!s.Pipeline.isEmpty())
        m_pipeline = s.Pipeline;
    if (HaBande(s)) {
        TTabella* t = s.Pipeline.isEmpty() ? nullptr : Tabella(s.Pipeline);
        const bool vuota = !s.Pipeline.isEmpty() && (!t || !t->Active() || t->IsEmpty());
        // Leaves before the children are visited and before a node is opened, so the whole branch
        // disappears from pages and outline.
        if (vuota && s.SaltaSeVuota) {
            m_pipeline = pipelinePrima;
            return;
        }
        // The previous page must close before the members below change, because its footer still
        // needs the band and the pipeline of the section that made it.
        ChiudiPagina();
        m_pipelinePagina = m_pipeline;
        m_testataPagina = testataPagina;
        m_piedePagina = piedePagina;
        m_testataGruppo = nullptr;
        m_sezione = s.Nome;
        // The node comes before the page, so that the page's own node is nested under it.
        ApriNodo(s.Outline);
        ApriPagina();
        Banda(s.Testata);
        Dettagli(s);
        Banda(s.Piede);
    } else {
        ApriNodo(s.Outline);
    }
    for (const TSezione& figlia : s.Figli)
        Sezione(figlia, testataPagina, piedePagina);
    ChiudiNodo();
    m_pipeline = pipelinePrima;
}

void TImpaginatore::Dettagli(const TSezione& s)
{
    TTabella* t = s.Pipeline.isEmpty() ? nullptr : Tabella(s.Pipeline);
    if (!t) {
        Banda(s.Dettaglio);
        return;
    }
    if (!t->Active() || t->IsEmpty()) {
        // Missing data never stops a run: the bands print with empty fields.
        Banda(s.Dettaglio);
        return;
    }
    // Only this reading mode walks the table from its first row; otherwise the loop body runs
    // once, on the row where the cursor stands.
    const bool tutti = m_report.m_pipeline.value(s.Pipeline).Lettura == TLettura::Tutti;
    const int prima = t->RecNo();
    if (tutti)
        t->First();
    // The section's first page was opened before the cursor reached its first row.
    if (m_paginaAperta && m_out.Pagine.last().Sezione == s.Nome)
        m_out.Pagine.last().Record = t->RecNo();
    bool inGruppo = false;
    QString gruppo;
    TElemento campoGruppo;
    campoGruppo.Campo = s.Gruppo.Campo;
    do {
        if (s.Gruppo.Presente) {
            QString valore = Valore(campoGruppo).toString();
            // A group is a run of equal neighbouring values: rows A, A, B give two groups, but A,
            // B, A give three, so the table must come sorted by this field to get one group per
            // value.
            if (!inGruppo || valore != gruppo) {
                // The first group never breaks the page, as it starts on the one the section just
                // opened.
                const bool nuovaPagina = inGruppo && s.Gruppo.NuovaPagina;
                if (inGruppo) {
                    Banda(s.Gruppo.Piede);
                    // Cleared before a new page can open, or the old group's header would be
                    // repeated above the new group.
                    m_testataGruppo = nullptr;
                    if (s.Gruppo.Outline)
                        ChiudiNodo();
                    if (nuovaPagina)
                        ChiudiPagina();
                }
                // Between closing and opening the page: the node then gets the new page's number
                // and takes that page as its child.
                if (s.Gruppo.Outline)
                    ApriNodo(valore);
                if (nuovaPagina)
                    ApriPagina();
                Banda(s.Gruppo.Testata);
                // Set only after the header has printed; earlier, a page opened for the new group
                // would show it twice.
                if (s.Gruppo.Testata.Ripeti)
                    m_testataGruppo = &s.Gruppo.Testata;
                inGruppo = true;
                gruppo = valore;
            }
        }
        Banda(s.Dettaglio);
        if (tutti)
            t->Next();
    } while (tutti && !t->Eof());
    if (inGruppo) {
        Banda(s.Gruppo.Piede);
        m_testataGruppo = nullptr;
        if (s.Gruppo.Outline)
            ChiudiNodo();
    }
    // The cursor goes back to where it was, since other sections may read the same table.
    if (tutti && prima >= 0)
        t->MoveTo(prima);
}

// Does nothing when no page is open, so callers need not check first.
void TImpaginatore::ChiudiPagina()
{
    if (!m_paginaAperta)
        return;
    if (m_piedePagina) {
        // The footer reads the sources of the section that made the page.
        const QString pipeline = std::exchange(m_pipeline, m_pipelinePagina);
        QVector<TPrimitiva> fisse;
        std::optional<TCrescente> cresce;
        Prepara(*m_piedePagina, fisse, cresce);
        // The footer hangs from the bottom edge: its top is exactly where m_limite stops the other
        // bands.
        Emetti(fisse, AltezzaUtile - m_piedePagina->Altezza);
        m_pipeline = pipeline;
    }
    m_paginaAperta = false;
    if (m_pronta)
        m_pronta(m_out.Pagine.last());
    // Once delivered, or when only counting, the drawing data is dropped to save memory; the page
    // entry stays because numbering and outline rely on the size of the list.
    if (m_pronta || m_soloConteggio)
        m_out.Pagine.last().Primitive = {};
}

void TImpaginatore::ApriPagina()
{
    TPagina p;
    p.Numero = m_out.Pagine.size() + 1;
    p.Sezione = m_sezione;
    if (const TTabella* t = m_pipelinePagina.isEmpty() ? nullptr : Tabella(m_pipelinePagina); t && t->Active())
        p.Record = t->RecNo();
    // Added before the bands print, because they write to the last page of the list.
    m_out.Pagine.append(p);
    m_paginaAperta = true;
    TNodoOutline nodo;
    nodo.Didascalia = Didascalia(u"Pagina %1"_s.arg(p.Numero));
    nodo.Pagina = p.Numero;
    m_nodi.back()->Figli.append(nodo);
    m_y = 0;
    // The footer's space is set aside now, although it prints only when the page closes.
    m_limite = AltezzaUtile - (m_piedePagina ? m_piedePagina->Altezza : 0);
    if (m_testataPagina)
        Banda(*m_testataPagina);
    if (m_testataGruppo)
        Banda(*m_testataGruppo);
    // Comes after the headers, whose printing clears the flag: headers do not count as content. If
    // they did, a band too tall for any page would find each new page used and ask for another
    // without end.
    m_paginaVuota = true;
}

void TImpaginatore::NuovaPagina()
{
    ChiudiPagina();
    ApriPagina();
}

// ---- bands ------------------------------------------------------------

void TImpaginatore::Emetti(const QVector<TPrimitiva>& relative, double y, double taglio)
{
    TPagina& pagina = m_out.Pagine.last();
    for (TPrimitiva p : relative) {
        // Decided by the top edge alone: with a cut at 50, an element starting at 49 prints whole
        // and one starting at 50 is left out.
        if (p.Box.top() >= taglio - Eps)
            continue;
        p.Box.translate(0, y);
        // The page number is known only here, when the element lands on a page.
        if (p.Taglio) {
            m_out.Tagli.append(*p.Taglio);
            m_out.Tagli.last().Pagina = pagina.Numero;
        }
        pagina.Primitive.append(std::move(p));
    }
}

// The furthest cut that fits in `spazio` beyond `da`, or `da` itself when none does. With cuts 5,
// 10 and 15, `da` 5 and space 7, the limit is 12 and the result 10. The last match wins, so the
// cuts must be ascending.
double TImpaginatore::TaglioMassimo(const TCrescente& c, double da, double spazio) const
{
    double migliore = da;
    for (double t : c.Tagli)
        if (t > da + Eps && t <= da + spazio + Eps)
            migliore = t;
    return migliore;
}

void TImpaginatore::Banda(const TBanda& b)
{
    if (!b.Presente)
        return;
    QVector<TPrimitiva> fisse;
    std::optional<TCrescente> cresce;
    Prepara(b, fisse, cresce);
    double altezza = b.Altezza;
    // Growing text can make a band taller but never shorter than its design height.
    if (cresce)
        altezza = std::max(altezza, cresce->Elemento->Y + cresce->Altezza);
    double spazio = m_limite - m_y;
    if (altezza <= spazio + Eps) {
        Emetti(fisse, m_y);
        if (cresce)
            cresce->Emetti(0, cresce->Altezza, m_y + cresce->Elemento->Y, m_out.Pagine.last().Primitive);
        m_y += altezza;
        m_paginaVuota = false;
        return;
    }
    if (!m_paginaVuota) {
        // A band that does not fit is split here only if at least one line of its growing text
        // fits; otherwise it moves whole to a new page.
        const bool primaRigaQui =
            cresce && TaglioMassimo(*cresce, 0, spazio - cresce->Elemento->Y) > Eps;
        if (!primaRigaQui) {
            NuovaPagina();
            // Calls itself once at most: the new page is marked empty, so the second pass skips
            // this branch and prints what fits.
            Banda(b);
            return;
        }
    }
    // On this page as much as fits; a growing element continues on the next.
    spazio = m_limite - m_y;
    Emetti(fisse, m_y, spazio);
    m_paginaVuota = false;
    if (!cresce) {
        m_y = m_limite;
        return;
    }
    const double y0 = cresce->Elemento->Y;
    double da = TaglioMassimo(*cresce, 0, spazio - y0);
    if (da <= Eps && !cresce->Tagli.empty())
        da = cresce->Tagli.front(); // not even one line fits an empty page: print it cut
    cresce->Emetti(0, da, m_y + y0, m_out.Pagine.last().Primitive);
    // If text remains, the page counts as full; otherwise the next band follows right after the
    // last line.
    m_y = da < cresce->Altezza - Eps ? m_limite : std::min(m_limite, m_y + y0 + da);
    // For ten lines of height 5 with 22 left, the first slice ends at 20. The next page, with 100
    // free, takes 20 to 50 and m_y moves down by 30.
    while (da < cresce->Altezza - Eps) {
        NuovaPagina();
        spazio = m_limite - m_y;
        double a = TaglioMassimo(*cresce, da, spazio);
        // Not even one line fits a fresh page: the next cut is taken anyway, so that `da` always
        // moves on and the loop ends.
        if (a <= da + Eps) {
            auto it = std::upper_bound(cresce->Tagli.begin(), cresce->Tagli.end(), da + Eps);
            a = it == cresce->Tagli.end() ? cresce->Altezza : *it;
        }
        cresce->Emetti(da, a, m_y, m_out.Pagine.last().Primitive);
        m_y += a - da;
        m_paginaVuota = false;
        da = a;
    }
    if (m_y > m_limite)
        m_y = m_limite;
}

void TImpaginatore::Prepara(const TBanda& b, QVector<TPrimitiva>& fisse, std::optional<TCrescente>& cresce)
{
    for (const TElemento& e : b.Elementi)
        Elemento(e, fisse, cresce);
}

void TImpaginatore::Elemento(const TElemento& e, QVector<TPrimitiva>& out, std::optional<TCrescente>& cresce)
{
    // Fixed elements cannot change where pages break, because a band's height comes from its
    // design height and its growing text.
    if (m_soloConteggio && !e.Cresce)
        return;
    // Lays the element out once per copy by calling itself with m_copia set, which makes Valore
    // prefer that copy's values. The test for a negative m_copia stops the inner calls from
    // looping again.
    if (m_copia < 0 && PerCopia(e)) {
        for (m_copia = 0; m_copia < m_copie->size(); ++m_copia) {
            const qsizetype primo = out.size();
            Elemento(e, out, cresce);
            // Marks only what this copy just added; primitives from earlier elements keep their
            // own mark.
            for (qsizetype i = primo; i < out.size(); ++i)
                out[i].Copia = m_copia;
        }
        m_copia = -1;
        return;
    }
    TPrimitiva p;
    p.Nome = e.Nome;
    p.Colore = e.Colore;
    p.Spessore = e.Spessore;
    switch (e.Tipo) {
    case TTipoElemento::Testo:
    case TTipoElemento::Dato:
    case TTipoElemento::Memo:
    case TTipoElemento::NumeroPagina:
    case TTipoElemento::TotalePagine:
        Testo(e, TestoDi(e), out, cresce);
        return;
    case TTipoElemento::Ricco:
        Ricco(e, out, cresce);
        return;
    case TTipoElemento::Casella: {
        TmyDBCheckBox casella;
        casella.BooleanTrue = e.BooleanTrue;
        casella.BooleanFalse = e.BooleanFalse;
        casella.Style = e.Stile;
        casella.CheckBoxColor = e.Colore;
        // Without a field or a table no reader is set, and the box decides its state by itself.
        // The lambda holds references, which is fine because Checked() is called within this
        // block.
        if (!e.Campo.isEmpty() && Tabella(e.Sorgente))
            casella.LeggiCampo = [&]() -> std::optional<QString> { return Valore(e).toString(); };
        p.Tipo = TTipoPrimitiva::Casella;
        p.Box = QRectF(e.X, e.Y, e.W, e.H);
        p.Spuntata = casella.Checked();
        p.Stile = e.Stile;
        out.append(p);
        return;
    }
    case TTipoElemento::Linea:
        p.Tipo = TTipoPrimitiva::Linea;
        // One side is zero: an element with a width gives a horizontal line, otherwise a vertical
        // one.
        p.Box = QRectF(e.X, e.Y, e.HaW ? e.W : 0, e.HaW ? 0 : e.H);
        out.append(p);
        return;
    case TTipoElemento::Rettangolo:
    case TTipoElemento::Cornice:
        p.Tipo = TTipoPrimitiva::Rettangolo;
        p.Box = QRectF(e.X, e.Y, e.W, e.H);
        p.Riempimento = e.Riempimento;
        // Frames are drawn in the border colour, replacing the element colour set above.
        p.Colore = e.Bordo;
        out.append(p);
        return;
    case TTipoElemento::Immagine: {
        p.Tipo = TTipoPrimitiva::Immagine;
        p.Box = QRectF(e.X, e.Y, e.W, e.H);
        p.Adatta = e.Adatta;
        // A picture stored in the model wins over the one in the field.
        if (!e.Immagine.isNull()) {
            p.Immagine = e.Immagine;
        } else if (!e.Campo.isEmpty()) {
            QVariant v = Valore(e);
            if (v.typeId() == QMetaType::QByteArray)
                p.Immagine = m_report.Immagine(v.toByteArray()); // not a picture: the box stays empty
        }
        if (!p.Immagine.isNull())
            out.append(p);
        return;
    }
    }
}

void TImpaginatore::Testo(const TElemento& e, const QString& testo, QVector<TPrimitiva>& out,
                          std::optional<TCrescente>& cresce)
{
    const double riga = AltezzaRiga(e.Carattere);
    QString t = testo;
    // The pair is replaced first, so that a Windows line end becomes one blank and not two.
    if (!e.ACapo)
        t.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    const double w = e.HaW ? e.W : LarghezzaTesto(t, e.Carattere);
    const double h = e.HaH ? e.H : riga;
    // Comes before the test for empty text, so a blank field still gets its line.
    if (e.Sottolinea) {
        TPrimitiva u;
        u.Tipo = TTipoPrimitiva::Linea;
        u.Box = QRectF(e.X, e.Y + h, w, 0);
        out.append(u);
    }
    if (t.isEmpty())
        return;
    TPrimitiva base;
    base.Nome = e.Nome;
    base.Carattere = e.Carattere;
    base.Allinea = e.Allinea;
    base.Colore = e.Colore;
    if (!e.ACapo) {
        base.Testo = t;
        base.Box = QRectF(e.X, e.Y, w, h);
        if (e.HaW)
            Adatta(e, base);
        out.append(base);
        return;
    }
    if (!e.Cresce && e.HaW && e.HaH) {
        AdattaRighe(e, t, base, out);
        return;
    }
    QStringList righe = SpezzaRighe(t, e.Carattere, w);
    // Empty lines at the end would only add height; those in the middle keep their place.
    while (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    if (e.Cresce) {
        TCrescente c;
        c.Elemento = &e;
        // A cut is allowed after each line: three lines of height 5 give 5, 10 and 15.
        for (int i = 1; i <= righe.size(); ++i)
            c.Tagli.push_back(i * riga);
        c.Altezza = righe.size() * riga;
        // Captures copies, because Banda calls it after this function has returned, possibly for
        // several pages.
        c.Emetti = [righe, base, riga, x = e.X, w](double da, double a, double y, QVector<TPrimitiva>& o) {
            const int primo = int(std::lround(da / riga)), ultimo = int(std::lround(a / riga));
            for (int i = primo; i < ultimo && i < righe.size(); ++i) {
                if (righe[i].isEmpty())
                    continue;
                TPrimitiva p = base;
                p.Testo = righe[i];
                p.Box = QRectF(x, y + (i - primo) * riga, w, riga);
                o.append(p);
            }
        };
        // With no lines left `cresce` stays unset, and the band keeps its design height.
        if (!righe.isEmpty())
            cresce = std::move(c);
        return;
    }
    // A fixed height shows whole lines only, but at least one: a height of 12 with lines of 5
    // shows two.
    const int massimo = e.HaH ? std::max(1, int(std::floor((h + Eps) / riga))) : int(righe.size());
    for (int i = 0; i < righe.size() && i < massimo; ++i) {
        if (righe[i].isEmpty())
            continue;
        TPrimitiva p = base;
        p.Testo = righe[i];
        p.Box = QRectF(e.X, e.Y + i * riga, w, riga);
        out.append(p);
    }
}

void TImpaginatore::Ricco(const TElemento& e, QVector<TPrimitiva>& out, std::optional<TCrescente>& cresce)
{
    QByteArray rtf = e.Rtf;
    if (rtf.isEmpty() && !e.Campo.isEmpty()) {
        bool presente = false;
        // Called for the row test and for the error on an unknown field. The value is not used,
        // since Valore would turn fields other than blobs into text; the bytes are read from the
        // field itself.
        Valore(e, &presente);
        if (presente)
            rtf = Tabella(e.Sorgente)->FieldByName(e.Campo).AsBytes();
    }
    if (rtf.trimmed().isEmpty())
        return;
    // Shared, because every primitive cut from this text keeps the document alive after this
    // function ends.
    auto doc = std::make_shared<QTextDocument>();
    // Device, font and margin are set before the text is read and measured, as line heights and
    // therefore the cuts depend on them.
    doc->documentLayout()->setPaintDevice(DispositivoMisura());
    QFont base(FamigliaSostituta(e.Carattere.Famiglia));
    base.setPointSizeF(e.Carattere.Punti);
    base.setHintingPreference(QFont::PreferNoHinting);
    doc->setDefaultFont(base);
    doc->setDocumentMargin(0);
    // A damaged text prints what can be read; nothing here stops a run.
    LeggiRtfQuantoPossibile(rtf, *doc, CentPerMm);
    doc->setTextWidth(e.W * CentPerMm);

    std::vector<double> tagli;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        QTextLayout* l = b.layout();
        // Line bottoms are relative to their block, so the block's top is added; the division
        // brings them back to the unit of the bands.
        for (int i = 0; i < l->lineCount(); ++i)
            tagli.push_back((r.top() + l->lineAt(i).rect().bottom()) / CentPerMm);
    }
    // Blocks can lie side by side, as in table cells, so their bottoms may come out of order,
    // while the search for a cut needs them ascending.
    std::sort(tagli.begin(), tagli.end());
    if (tagli.empty())
        return;
    const double altezza = tagli.back();
    auto emetti = [doc, x = e.X, w = e.W, nome = e.Nome](double da, double a, double y, QVector<TPrimitiva>& o) {
        TPrimitiva p;
        p.Tipo = TTipoPrimitiva::TestoRicco;
        p.Nome = nome;
        // The box is as tall as the slice, while Da and A say which part of the shared document it
        // shows.
        p.Box = QRectF(x, y, w, a - da);
        p.Documento = doc;
        p.Da = da;
        p.A = a;
        o.append(p);
    };
    if (e.Cresce) {
        TCrescente c;
        c.Elemento = &e;
        c.Tagli = tagli;
        c.Altezza = altezza;
        c.Emetti = emetti;
        cresce = std::move(c);
        return;
    }
    // A fixed box ends after the last whole line that fits: with line bottoms 4, 8 and 12 and a
    // height of 10, at 8.
    double a = 0;
    for (double t : tagli)
        if (t <= e.H + Eps)
            a = t;
    // When even the first line is too tall, it prints cut at the height of the box.
    if (a <= 0)
        a = std::min(tagli.front(), e.H);
    emetti(0, a, e.Y, out);
}
