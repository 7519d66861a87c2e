// A material list read from a file becomes articles: the kind of each row
// is looked up in the Generi catalog, the matched rows are completed from
// it, and the articles are added to the document in one step.
#include "model/TTabella.h"
#include "model/UDati.h"
#include "model/UListaMateriali.h"
#include "model/URigaGenere.h"
#include "model/USchemi.h"
#include "platform/UAnsi.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TGenere
{
    QString codice;
    std::vector<TRigaGenere> righe;
};

// Words that say nothing about a kind ("Presa a spina per uso domestico").
bool Vuota(const QString& parola)
{
    static const QSet<QString> parole = {u"a"_s,    u"e"_s,     u"o"_s,     u"di"_s,   u"da"_s,    u"in"_s,
                                         u"con"_s,  u"per"_s,   u"il"_s,    u"lo"_s,   u"la"_s,    u"i"_s,
                                         u"gli"_s,  u"le"_s,    u"del"_s,   u"dello"_s, u"della"_s, u"dei"_s,
                                         u"degli"_s, u"delle"_s, u"al"_s,    u"allo"_s, u"alla"_s,  u"ai"_s,
                                         u"agli"_s, u"alle"_s,  u"ad"_s,    u"ed"_s,   u"od"_s,    u"su"_s,
                                         u"tra"_s,  u"fra"_s,   u"un"_s,    u"uno"_s,  u"una"_s};
    return parole.contains(parola);
}

QStringList Parole(const QString& normalizzato)
{
    QStringList out;
    for (const QString& p : normalizzato.split(u' ', Qt::SkipEmptyParts))
        if (!Vuota(p))
            out << p;
    return out;
}

// The catalog, indexed once: by exact and normalized code and description,
// and by the words of each description. Looking a text up costs the words
// of the text times the descriptions sharing them, never the whole catalog
// per row; the answers are remembered, as lists repeat their kinds.
class TRiconoscitore
{
public:
    explicit TRiconoscitore(TTabella& g)
    {
        int col[6];
        for (int k = 0; k < 6; ++k)
            col[k] = g.Active() ? g.FindFieldIndex(QString(QChar(u'A' + k))) : -1;
        if (col[0] < 0 || col[1] < 0)
            return;
        auto cella = [&](int r, int k) { return col[k] < 0 ? QByteArray() : g.ValoreRiga(r, col[k]).toByteArray(); };
        QHash<QString, int> perCodice;
        for (int r = 0; r < g.RecordCount(); ++r) {
            const QString codice = TestoDaAnsi(cella(r, 0)).trimmed();
            if (codice.isEmpty())
                continue;
            int k = perCodice.value(codice, -1);
            if (k < 0) {
                k = int(m_generi.size());
                perCodice.insert(codice, k);
                m_generi.push_back({codice, {}});
                Indicizza(codice, k);
            }
            const TRigaGenere riga{cella(r, 1), cella(r, 2), cella(r, 3), cella(r, 4), cella(r, 5)};
            m_generi[k].righe.push_back(riga);
            Indicizza(TestoDaAnsi(riga.b).trimmed(), k);
            const QStringList parole = Parole(TestoNormalizzato(TestoDaAnsi(riga.b)));
            if (parole.isEmpty())
                continue;
            const int voce = int(m_voci.size());
            m_voci.push_back({k, int(QSet<QString>(parole.begin(), parole.end()).size())});
            for (const QString& p : QSet<QString>(parole.begin(), parole.end()))
                m_parole[p].push_back(voce);
        }
    }

    // The kind `testo` names, or -1.
    int Trova(const QString& testo)
    {
        const QString t = testo.trimmed();
        if (t.isEmpty())
            return -1;
        if (const auto it = m_esatti.constFind(t); it != m_esatti.constEnd())
            return it.value();
        const QString n = TestoNormalizzato(t);
        if (const auto it = m_ricordati.constFind(n); it != m_ricordati.constEnd())
            return it.value();
        const int k = Cerca(n);
        m_ricordati.insert(n, k);
        return k;
    }

    const TGenere& Genere(int k) const { return m_generi[size_t(k)]; }

private:
    struct TVoce
    {
        int genere;
        int parole; // distinct words of the description
    };

    void Indicizza(const QString& testo, int k)
    {
        if (testo.isEmpty())
            return;
        if (!m_esatti.contains(testo))
            m_esatti.insert(testo, k);
        const QString n = TestoNormalizzato(testo);
        if (!n.isEmpty() && !m_normalizzati.contains(n))
            m_normalizzati.insert(n, k);
    }

    int Cerca(const QString& n) const
    {
        if (const auto it = m_normalizzati.constFind(n); it != m_normalizzati.constEnd())
            return it.value();
        const QStringList parole = Parole(n);
        if (parole.isEmpty())
            return -1;
        // A description all of whose words the text holds; the longest wins,
        // two kinds equally long leave the choice to the user.
        QHash<int, int> trovate;
        for (const QString& p : QSet<QString>(parole.begin(), parole.end()))
            for (int v : m_parole.value(p))
                ++trovate[v];
        int migliore = -1, lunghezza = 0;
        bool pari = false;
        for (auto it = trovate.cbegin(); it != trovate.cend(); ++it) {
            const TVoce& v = m_voci[size_t(it.key())];
            if (it.value() != v.parole)
                continue;
            if (v.parole > lunghezza) {
                migliore = v.genere, lunghezza = v.parole, pari = false;
            } else if (v.parole == lunghezza && v.genere != migliore) {
                pari = true;
            }
        }
        if (migliore >= 0 && !pari)
            return migliore;
        // The descriptions that hold the text's leading words, as many of
        // them as some description holds: a match only when one kind is left.
        QSet<int> voci;
        for (qsizetype i = 0; i < parole.size(); ++i) {
            const std::vector<int> conParola = m_parole.value(parole[i]);
            QSet<int> restano;
            for (int v : conParola)
                if (i == 0 || voci.contains(v))
                    restano.insert(v);
            if (restano.isEmpty())
                break;
            voci = std::move(restano);
        }
        int genere = -1;
        for (int v : voci) {
            if (genere >= 0 && m_voci[size_t(v)].genere != genere)
                return -1;
            genere = m_voci[size_t(v)].genere;
        }
        return genere;
    }

    std::vector<TGenere> m_generi;
    std::vector<TVoce> m_voci;
    QHash<QString, std::vector<int>> m_parole;
    QHash<QString, int> m_esatti, m_normalizzati, m_ricordati;
};

// "CE, IMQ", "CE/IMQ", "CE IMQ": the first mark and the others.
std::pair<QString, QString> DividiMarchi(const QString& testo)
{
    static const QRegularExpression separatori(u"[,;/|+]"_s);
    QStringList parti = testo.split(separatori, Qt::SkipEmptyParts);
    if (parti.size() < 2)
        parti = testo.split(u' ', Qt::SkipEmptyParts);
    for (QString& p : parti)
        p = p.trimmed();
    parti.removeAll(QString());
    if (parti.isEmpty())
        return {};
    const QString primo = parti.takeFirst();
    return {primo, parti.join(u' ')};
}

} // namespace

QString GenereDi(TTabella& generi, const QString& testo)
{
    TRiconoscitore r(generi);
    const int k = r.Trova(testo);
    return k < 0 ? QString() : r.Genere(k).codice;
}

TArticoliPreparati PreparaArticoli(const TListaMateriali& lista, TTabella& generi, TTabella& articoli)
{
    articoli.Close();
    DefinisciArticoliNota(articoli);
    articoli.Open();
    TRiconoscitore catalogo(generi);

    struct TDestinazione
    {
        int colonna;
        int campo; // -1: both marks
    };
    std::vector<TDestinazione> destinazioni;
    int colGenere = -1, colDescrizione = -1;
    for (const auto& c : lista.colonne) {
        if (c.campo.isEmpty())
            continue;
        destinazioni.push_back({c.indice, c.campo == kCampoMarchi ? -1 : articoli.FindFieldIndex(c.campo)});
        if (c.campo == u"Genere"_s)
            colGenere = c.indice;
        if (c.campo == u"Descrizione"_s)
            colDescrizione = c.indice;
    }
    const int fGenere = articoli.FindFieldIndex(u"Genere"_s);
    const int fDescrizione = articoli.FindFieldIndex(u"Descrizione"_s);
    const int fAltri = articoli.FindFieldIndex(u"Altri"_s);
    const int fMarchio1 = articoli.FindFieldIndex(u"Marchio1"_s);
    const int fMarchio2 = articoli.FindFieldIndex(u"Marchio2"_s);

    TArticoliPreparati esito;
    struct TCopia
    {
        QVector<QVariant> valori;
        const TRigaGenere* riga;
        int numero;
        QString testo;
    };
    std::vector<TCopia> copie;
    articoli.DisableControls();
    for (qsizetype r = 0; r < lista.righe.size(); ++r) {
        const QStringList& riga = lista.righe[r];
        const int numero = lista.numeri.value(r);
        articoli.Append();
        for (const TDestinazione& d : destinazioni) {
            const QString v = riga.value(d.colonna).trimmed();
            if (v.isEmpty() || d.campo >= 0) {
                if (!v.isEmpty())
                    articoli.Field(d.campo).SetAsString(v);
                continue;
            }
            const auto [primo, altri] = DividiMarchi(v);
            articoli.Field(fMarchio1).SetAsString(primo);
            if (!altri.isEmpty())
                articoli.Field(fMarchio2).SetAsString(altri);
        }
        const QString testoGenere = colGenere >= 0 ? riga.value(colGenere).trimmed() : QString();
        const QString testoDescrizione = colDescrizione >= 0 ? riga.value(colDescrizione).trimmed() : QString();
        int k = catalogo.Trova(testoGenere);
        if (k < 0)
            k = catalogo.Trova(testoDescrizione);
        const QString testoFile = testoGenere.isEmpty() ? testoDescrizione : testoGenere;
        if (k >= 0) {
            const TGenere& g = catalogo.Genere(k);
            articoli.Field(fGenere).SetAsString(g.codice);
            QVector<QVariant> valori;
            if (g.righe.size() > 1)
                for (int i = 0; i < articoli.FieldCount(); ++i)
                    valori << articoli.Field(i).Value();
            for (size_t n = 1; n < g.righe.size(); ++n)
                copie.push_back({valori, &g.righe[n], numero, testoFile});
            ApplicaRigaGenere(articoli, g.righe.front());
        } else {
            // Kept as the file says, for the user to choose its kind: the
            // file's words stay visible, never as a code it is not.
            articoli.Field(fGenere).Clear();
            TCampo descrizione = articoli.Field(fDescrizione);
            TCampo altri = articoli.Field(fAltri);
            if (descrizione.AsString().isEmpty())
                descrizione.SetAsString(testoFile);
            else if (!testoGenere.isEmpty() && testoGenere != descrizione.AsString())
                altri.SetAsString(altri.AsString().isEmpty() ? testoGenere
                                                             : testoGenere + u" - "_s + altri.AsString());
            esito.daScegliere << numero;
        }
        articoli.Post();
        esito.numeri << numero;
        esito.testiFile << testoFile;
    }
    // As the host import does: a kind with several catalog rows gives one
    // more article per further row, after all the rows of the file.
    for (const TCopia& c : copie) {
        articoli.Append();
        for (int i = 0; i < articoli.FieldCount(); ++i)
            articoli.Field(i).SetValue(c.valori.value(i));
        ApplicaRigaGenere(articoli, *c.riga);
        articoli.Post();
        esito.numeri << c.numero;
        esito.testiFile << c.testo;
    }
    articoli.First();
    articoli.EnableControls();
    esito.righe = int(lista.righe.size());
    return esito;
}

int AggiungiArticoli(TDati& documento, TTabella& articoli, bool sostituisci)
{
    TTabella& t = documento.TArticoliNota;
    t.CheckBrowseMode();
    const int prima = sostituisci ? 0 : t.RecordCount();
    const int n = articoli.RecordCount();
    std::vector<std::pair<int, int>> coppie; // (source, target)
    for (int i = 0; i < t.FieldCount(); ++i)
        if (const int j = articoli.FindFieldIndex(t.FieldDefs()[i].Nome); j >= 0 && !t.FieldDefs()[i].Calcolato)
            coppie.emplace_back(j, i);
    t.DisableControls();
    try {
        if (sostituisci)
            t.EmptyTable();
        for (int r = 0; r < n; ++r) {
            t.Append();
            for (const auto& [j, i] : coppie)
                t.Field(i).SetValue(articoli.ValoreRiga(r, j));
            t.Post();
        }
    } catch (...) {
        t.Cancel();
        t.EnableControls();
        throw;
    }
    // The deletion that came before cannot be put back among the new rows.
    t.DimenticaEliminato();
    if (n > 0)
        t.MoveTo(prima);
    t.EnableControls();
    return n;
}
