/*
 * Derives the levels of the catalog tree and a word search from the rows of one flat table,
 * without keeping a tree. Each row carries its path in five columns: Radici gives the distinct
 * values of the first, and Figli gives what lies below a node, either further groups or texts. The
 * rows are read again on each call, in CID order, so a result follows the table as it is then. The
 * Id in a text node leads back to the full text through Testo.
 */
#include "reports/UCatalogoRelazioni.h"

#include "model/TTabella.h"
#include "platform/UAnsi.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const char* const kCampiPercorso[TCatalogoRelazioni::kColonne] = {"Argomento", "Tipo", "Categoria", "Oggetto",
                                                                  "Specifica"};

QString Riga(QString s)
{
    // Captions show a text on one line.
    s.replace(u"\r\n"_s, u" "_s);
    s.replace(u'\n', u' ');
    s.replace(u'\r', u' ');
    return s;
}
} // namespace

QString TNodoCatalogo::Percorso(int colonna) const
{
    switch (colonna) {
    case 0:
        return Argomento;
    case 1:
        return Tipo;
    case 2:
        return Categoria;
    case 3:
        return Oggetto;
    case 4:
        return Specifica;
    default:
        return {};
    }
}

void TNodoCatalogo::SetPercorso(int colonna, const QString& valore)
{
    switch (colonna) {
    case 0:
        Argomento = valore;
        break;
    case 1:
        Tipo = valore;
        break;
    case 2:
        Categoria = valore;
        break;
    case 3:
        Oggetto = valore;
        break;
    case 4:
        Specifica = valore;
        break;
    default:
        break;
    }
}

// Decomposition splits "é" into "e" and a combining accent, which is dropped, so "Perché" and
// "PERCHE" both become "perche".
QString TCatalogoRelazioni::Normalizza(const QString& s)
{
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

QString TCatalogoRelazioni::Valore(int riga, const char* campo) const
{
    // A column that the table lacks reads as empty, just like a field without a value.
    const int i = m_t.FindFieldIndex(QLatin1String(campo));
    if (i < 0)
        return {};
    const QVariant v = m_t.ValoreRiga(riga, i);
    return v.typeId() == QMetaType::QByteArray ? TestoDaAnsi(v.toByteArray()) : v.toString();
}

QString TCatalogoRelazioni::Colonna(int riga, int colonna) const
{
    return Valore(riga, kCampiPercorso[colonna]);
}

QVector<int> TCatalogoRelazioni::RigheInOrdine() const
{
    QVector<int> righe;
    if (!m_t.Active())
        return righe;
    const int n = m_t.RecordCount();
    QVector<QString> cid(n);
    for (int r = 0; r < n; ++r) {
        righe << r;
        cid[r] = Valore(r, "CID");
    }
    // CIDs compare as text, so "10" comes before "9"; rows with equal CIDs keep their table order.
    // Only row numbers are sorted, the table itself stays as it is.
    std::stable_sort(righe.begin(), righe.end(), [&](int a, int b) { return cid[a] < cid[b]; });
    return righe;
}

// A missing path value counts as empty, and values match without regard to
// case, as the top nodes and the child keys do.
bool TCatalogoRelazioni::StessoPercorso(int riga, const TNodoCatalogo& nodo, int fino) const
{
    for (int c = 0; c <= fino && c < kColonne; ++c)
        if (Colonna(riga, c).compare(nodo.Percorso(c), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QVector<TCatalogoRelazioni::TVoce> TCatalogoRelazioni::Radici() const
{
    QVector<TVoce> out;
    QSet<QString> visti;
    for (int r : RigheInOrdine()) {
        const QString a = Colonna(r, 0);
        // "Tetti" and "TETTI" give a single root, titled as the first row in CID order spells it.
        if (visti.contains(a.toCaseFolded()))
            continue;
        visti.insert(a.toCaseFolded());
        TVoce v;
        v.Titolo = a;
        // Figli tests only for Testo and Testi, so a root in this state is opened as a group.
        v.Nodo.Stato = TNodoCatalogo::NonClassificato;
        v.Nodo.Argomento = a;
        out << v;
    }
    return out;
}

TCatalogoRelazioni::TVoce TCatalogoRelazioni::VoceTesto(int riga, const QString& titolo) const
{
    TVoce v;
    v.Titolo = titolo;
    v.Nodo.Stato = TNodoCatalogo::Testo;
    for (int c = 0; c < kColonne; ++c)
        v.Nodo.SetPercorso(c, Colonna(riga, c));
    const int id = m_t.FindFieldIndex(u"Id"_s);
    v.Nodo.Id = id >= 0 ? m_t.ValoreRiga(riga, id).toInt() : -1;
    return v;
}

// `livello` is the depth of `nodo`, 0 for a root, and also the last path column that its rows must
// share with it. A text, or a level outside the columns, has no children.
QVector<TCatalogoRelazioni::TVoce> TCatalogoRelazioni::Figli(const TNodoCatalogo& nodo, int livello) const
{
    QVector<TVoce> out;
    if (nodo.Stato == TNodoCatalogo::Testo || livello < 0 || livello >= kColonne)
        return out;
    if (nodo.Stato == TNodoCatalogo::Testi) {
        // Only the rows that stop at this level.
        for (int r : RigheInOrdine()) {
            if (!StessoPercorso(r, nodo, livello))
                continue;
            // A row stops here if all its deeper columns are empty: at level 1, one with a
            // Categoria is left out.
            bool ferma = true;
            for (int c = livello + 1; c < kColonne && ferma; ++c)
                ferma = Colonna(r, c).isEmpty();
            if (ferma)
                out << VoceTesto(r, Riga(Valore(r, "Testo").left(kTitoloTesto)));
        }
        return out;
    }
    if (livello + 1 >= kColonne)
        return out;
    // The first row of each child, in CID order, decides what the child holds.
    QSet<QString> chiavi;
    for (int r : RigheInOrdine()) {
        if (!StessoPercorso(r, nodo, livello))
            continue;
        QString chiave;
        // The brackets keep the values apart: "ab" and "c" give "[ab][c]", "a" and "bc" give
        // "[a][bc]", where plain joining would make them equal.
        for (int c = 0; c <= livello + 1; ++c)
            chiave += u'[' + Colonna(r, c) + u']';
        chiave = chiave.toCaseFolded();
        if (chiavi.contains(chiave))
            continue;
        chiavi.insert(chiave);
        TVoce v;
        // A row that ends at the node's own level gives a child with an empty title, under which
        // its text is found.
        v.Titolo = Colonna(r, livello + 1);
        for (int c = 0; c <= livello + 1; ++c)
            v.Nodo.SetPercorso(c, Colonna(r, c));
        // Below a root, the child is at level 1 and column 2 decides: filled makes it Gruppi,
        // empty makes it Testi. At level 3 there is no column 5 to look at, so the child always
        // holds texts.
        const bool profondo = livello + 2 < kColonne && !Colonna(r, livello + 2).isEmpty();
        v.Nodo.Stato = profondo ? TNodoCatalogo::Gruppi : TNodoCatalogo::Testi;
        out << v;
    }
    return out;
}

QVector<TCatalogoRelazioni::TVoce> TCatalogoRelazioni::Cerca(const QString& testo) const
{
    QVector<TVoce> out;
    const QStringList parole = Normalizza(testo).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    if (parole.isEmpty())
        return out;
    for (int r : RigheInOrdine()) {
        const QString t = Valore(r, "Testo");
        const QString n = Normalizza(t);
        // Every word must occur, in whatever order and also inside longer words. The title is the
        // whole text, not cut as in the tree.
        if (std::all_of(parole.begin(), parole.end(), [&](const QString& p) { return n.contains(p); }))
            out << VoceTesto(r, Riga(t));
    }
    return out;
}

std::optional<TCatalogoRelazioni::TTesto> TCatalogoRelazioni::Testo(int id) const
{
    const int campo = m_t.FindFieldIndex(u"Id"_s);
    if (campo < 0 || !m_t.Active())
        return std::nullopt;
    for (int r = 0; r < m_t.RecordCount(); ++r) {
        const QVariant v = m_t.ValoreRiga(r, campo);
        // A missing Id is skipped first, since toInt would turn it into 0 and match a search for
        // 0.
        if (!v.isValid() || v.toInt() != id)
            continue;
        TTesto t;
        bool ok = false;
        t.Tipo = Valore(r, "Titoli").trimmed().toInt(&ok);
        if (!ok)
            t.Tipo = 0;
        t.Testo = Valore(r, "Testo");
        return t;
    }
    return std::nullopt;
}
