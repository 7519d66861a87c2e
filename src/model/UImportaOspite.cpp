#include "model/UImportaOspite.h"

#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "model/UDati.h"
#include "model/URigaGenere.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QSet>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The grid is redrawn once, after the whole material loop, also when an
// error ends it.
class TControlliSospesi
{
public:
    explicit TControlliSospesi(TTabella& t) : m_t(t) { m_t.DisableControls(); }
    ~TControlliSospesi() { m_t.EnableControls(); }
    TControlliSospesi(const TControlliSospesi&) = delete;
    TControlliSospesi& operator=(const TControlliSospesi&) = delete;

private:
    TTabella& m_t;
};

void InModifica(TTabella& t)
{
    if (!t.Modificabile())
        t.Edit();
}

// Appends every row of `da` to `a`, field by field by name.
void AccodaRighe(TTabella& da, TTabella& a)
{
    std::vector<std::pair<int, int>> coppie; // (source, target)
    for (int i = 0; i < a.FieldCount(); ++i) {
        const int j = da.FindFieldIndex(a.FieldDefs()[i].Nome);
        if (j >= 0 && !a.FieldDefs()[i].Calcolato)
            coppie.emplace_back(j, i);
    }
    for (int r = 0; r < da.RecordCount(); ++r) {
        a.Append();
        for (const auto& [j, i] : coppie)
            a.Field(i).SetValue(da.ValoreRiga(r, j));
        a.Post();
    }
}

// One row of the Generi catalog: A kind, B description, C and D marks, E
// standards, F other references.
class TCatalogoGeneri
{
public:
    explicit TCatalogoGeneri(TTabella& g) : m_g(g)
    {
        // Without the catalog every article would count as a kind without
        // standards and be dropped: refuse before the list is touched.
        for (int k = 0; k < 6; ++k) {
            m_col[k] = g.FindFieldIndex(QString(QChar(u'A' + k)));
            if (!g.Active() || m_col[k] < 0)
                throw EErrore(u"Il catalogo dei generi di materiale (Generi) non è caricato: la lista dei "
                              u"materiali non è stata cambiata."_s);
        }
    }

    // The rows whose column A equals `genere`, in catalog order.
    std::vector<TRigaGenere> Righe(const QByteArray& genere)
    {
        std::vector<TRigaGenere> r;
        for (int i = 0; i < m_g.RecordCount(); ++i) {
            if (Cella(i, 0) != genere)
                continue;
            r.push_back({Cella(i, 1), Cella(i, 2), Cella(i, 3), Cella(i, 4), Cella(i, 5)});
        }
        return r;
    }

private:
    QByteArray Cella(int riga, int k) { return m_g.ValoreRiga(riga, m_col[k]).toByteArray(); }

    TTabella& m_g;
    int m_col[6] = {};
};

// Copies the current record of `da` into a new record of `a`.
void CopiaCorrente(TTabella& da, TTabella& a)
{
    a.Append();
    for (int i = 0; i < a.FieldCount(); ++i)
        a.Field(i).SetValue(da.Field(i).Value());
    a.Post();
}

// Rows equal in every column count once; an empty text and a null are the
// same to the user, so they are the same here.
void TogliDoppioni(TTabella& t)
{
    QVector<QVector<QVariant>> righe;
    QSet<QByteArray> viste;
    for (int r = 0; r < t.RecordCount(); ++r) {
        QVector<QVariant> riga;
        QByteArray chiave;
        for (int i = 0; i < t.FieldCount(); ++i) {
            const QVariant v = t.ValoreRiga(r, i);
            riga << v;
            const QByteArray testo = v.toByteArray();
            chiave += QByteArray::number(testo.size()) + ':' + testo;
        }
        if (viste.contains(chiave))
            continue;
        viste.insert(chiave);
        righe << riga;
    }
    if (righe.size() == t.RecordCount())
        return;
    t.EmptyTable();
    for (const auto& riga : righe) {
        t.Append();
        for (int i = 0; i < t.FieldCount(); ++i)
            t.Field(i).SetValue(riga[i]);
        t.Post();
    }
}

void AggiungiSenzaNormativa(TTabella& materiale, const QByteArray& genere)
{
    InModifica(materiale);
    TCampo f = materiale.FieldByName(u"SenzaNormativa"_s);
    f.SetAsAnsi(f.AsAnsi() + genere + ' ');
    materiale.Post();
}

} // namespace

bool ImportaRisposta(TDati& documento, quint64 tipo, const QByteArray& dati, QStringList* scartati)
{
    if (tipo < 1 || tipo > 3)
        return false;
    QByteArray testo = dati;
    if (const qsizetype zero = testo.indexOf('\0'); zero >= 0)
        testo.truncate(zero);
    TTabella risposta(u"Risposta"_s);
    ConvertCSVToDataSet(testo, risposta, true);
    if (!risposta.Active())
        risposta.Open();
    risposta.First();
    switch (TTipoOspite(tipo)) {
    case TTipoOspite::Frontespizio:
        ImportaFrontespizio(documento, risposta);
        break;
    case TTipoOspite::Materiali: {
        const QStringList s = ImportaMateriali(documento, risposta);
        if (scartati)
            *scartati = s;
        break;
    }
    case TTipoOspite::Dichiarazione:
        ImportaDichiarazione(documento, risposta);
        break;
    }
    return true;
}

void ImportaFrontespizio(TDati& documento, TTabella& risposta)
{
    TTabella& f = documento.TFrontespizio;
    InModifica(f);
    if (risposta.IsEmpty())
        return;
    for (int j = 0; j < risposta.FieldCount(); ++j) {
        const int i = f.FindFieldIndex(risposta.FieldDefs()[j].Nome);
        // A calculated field is worked out again from the others.
        if (i < 0 || f.FieldDefs()[i].Calcolato)
            continue;
        f.Field(i).SetValue(risposta.ValoreRiga(risposta.RecNo(), j));
    }
}

QStringList ImportaMateriali(TDati& documento, TTabella& articoli)
{
    documento.AssicuraCataloghi();
    TCatalogoGeneri generi(documento.Generi);
    TTabella& t = documento.TArticoliNota;
    TTabella& tmp = documento.TArticoliNotaTmp;
    TTabella& app = documento.TArticoliNotaApp;
    TTabella& materiale = documento.TMateriale;

    // The grid is redrawn once, after the whole import.
    TControlliSospesi sospesi(t);
    // 1-2. The received list replaces the present one.
    t.EmptyTable();
    AccodaRighe(articoli, t);
    InModifica(materiale);
    materiale.FieldByName(u"SenzaNormativa"_s).SetAsString(QString());
    materiale.Post();

    // 3-4. Each article completed from its kind's catalog rows.
    t.First();
    app.Open();
    app.EmptyTable();
    QStringList scartati;
    // Each turn handles the next received article: kept, or dropped.
    auto scarta = [&](int ricevuto, const QString& motivo) {
        QString nome = t.FieldByName(u"Descrizione"_s).AsString().simplified();
        const QString modello = t.FieldByName(u"Modello"_s).AsString().simplified();
        if (nome.isEmpty())
            nome = modello;
        else if (!modello.isEmpty())
            nome += u", "_s + modello;
        scartati << (nome.isEmpty() ? u"articolo %1: %3"_s.arg(ricevuto).arg(motivo)
                                    : u"articolo %1 (%2): %3"_s.arg(ricevuto).arg(nome, motivo));
        t.Delete();
    };
    int riga = 0;
    for (int ricevuto = 1; riga < t.RecordCount(); ++ricevuto) {
        t.MoveTo(riga);
        if (t.FieldByName(u"Marca"_s).AsAnsi().isEmpty()) {
            scarta(ricevuto, u"senza Marca"_s);
            continue;
        }
        const QByteArray genere = t.FieldByName(u"Genere"_s).AsAnsi();
        const std::vector<TRigaGenere> righe = generi.Righe(genere);
        if (righe.empty()) {
            AggiungiSenzaNormativa(materiale, genere);
            scarta(ricevuto, genere.isEmpty() ? u"senza genere"_s
                                              : u"il genere \"%1\" non è nel catalogo"_s.arg(TestoDaAnsi(genere)));
            continue;
        }
        tmp.Open();
        tmp.EmptyTable();
        for (size_t n = 1; n < righe.size(); ++n)
            CopiaCorrente(t, tmp);
        t.Edit();
        ApplicaRigaGenere(t, righe[0]);
        t.Post();
        for (size_t n = 1; n < righe.size(); ++n) {
            tmp.MoveTo(int(n - 1));
            tmp.Edit();
            ApplicaRigaGenere(tmp, righe[n]);
            tmp.Post();
        }
        AccodaRighe(tmp, app);
        tmp.Close();
        ++riga;
    }

    // 5. The copies after all the received articles.
    AccodaRighe(app, t);
    app.Close();
    // 6-7.
    TogliDoppioni(t);
    // A dropped article stays dropped: the undo of a deletion is not a way
    // around the catalog.
    t.DimenticaEliminato();
    t.First();
    return scartati;
}

void ImportaDichiarazione(TDati& documento, TTabella& risposta)
{
    TTabella& a = documento.TAttesta;
    a.Cancel();
    a.EmptyTable();
    a.Append();
    const int riga = risposta.RecNo();
    auto valore = [&](const QString& nome) {
        return risposta.ValoreRiga(riga, risposta.FieldByName(nome).Indice());
    };
    for (const QString& nome : {u"Committente"_s, u"Comune"_s, u"Indirizzo"_s})
        a.FieldByName(nome).SetValue(valore(nome));
    const QString tipo = TestoDaAnsi(valore(u"TipoImpianto"_s).toByteArray());
    if (tipo == u"Civile"_s)
        a.FieldByName(u"Civile"_s).SetAsBoolean(true);
    else if (tipo == u"Industriale"_s)
        a.FieldByName(u"Industriale"_s).SetAsBoolean(true);
    else if (tipo == u"Commercio"_s)
        a.FieldByName(u"Commercio"_s).SetAsBoolean(true);
    else
        a.FieldByName(u"AltriUsi"_s).SetAsBoolean(true);
    a.FieldByName(u"Impianto1"_s).SetValue(valore(u"DescrLavori"_s));
    a.Post();
}
