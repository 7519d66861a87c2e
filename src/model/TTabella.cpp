/*
 * Holds an in-memory dataset with a cursor, in which one TMagazzino of records is shared by a root
 * table and the views attached to it. Each TTabella has its own list of pointers to those records,
 * with its own order, filter, cursor and edit buffer. ScriviValore writes to the buffer, Post
 * stores it in the shared records, and NotificaAltri then lets the open instances adjust their
 * rows. The root's rules run before those of a view, with the view as argument. Fields are added
 * while the table is closed.
 */
#include "TTabella.h"

#include "platform/UAnsi.h"

#include <QLocale>
#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

// One value for each field, at the field's index in `campi`. An invalid QVariant is null; string,
// memo and blob fields hold a QByteArray of ANSI bytes, as Converti makes them.
struct TRecord
{
    QVector<QVariant> v;
};

// Rows, fields and counter shared by a table and the views attached to it.
struct TMagazzino
{
    QVector<TDefCampo> campi;
    QVector<TDefIndice> indici;
    // Held through unique_ptr so that a record keeps its address when the vector grows or shifts:
    // the m_righe lists of the instances are plain pointers to these records.
    std::vector<std::unique_ptr<TRecord>> righe; // insertion order
    // Highest AutoInc value stored so far. Starting from -1, the first record gets 0.
    qint64 contatore = -1;
    bool aperta = false;
    std::vector<TTabella*> istanze;
    // The record the last Delete removed and where it stood, for an undo.
    std::unique_ptr<TRecord> eliminato;
    std::size_t posizioneEliminato = 0;
};

namespace {
enum { Inserito, Modificato, Eliminato };

// Indexed by the number of a TTipoCampo and searched the other way by TipoCampoDaNome, so the
// order must stay that of the enumeration.
const char* const kNomiTipo[] = {"string", "memo", "blob", "boolean", "date", "integer", "largeint", "autoinc"};

EErrore ErroreValore(const QString& testo, const char* tipo)
{
    return EErrore(u"'%1' is not a valid %2 value"_s.arg(testo, QLatin1String(tipo)));
}

QDate LeggiData(const QString& testo)
{
    // The formats are tried in turn and the first valid reading wins: "1/2/2024" is 1 February,
    // and "2024-02-01" the same day. Text that fits none gives an invalid date; Converti then
    // raises, while AsDate passes it on.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd-MM-yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(testo, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Converts `v` to what a field of type `def` stores; raises on text that
// does not fit the type, so the record stays as it was.
QVariant Converti(const TDefCampo& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int tid = v.typeId();
    switch (def.Tipo) {
    case TTipoCampo::String:
    case TTipoCampo::Memo: {
        QByteArray b;
        if (tid == QMetaType::QByteArray)
            b = v.toByteArray();
        else if (tid == QMetaType::QDate)
            b = v.toDate().toString(u"dd/MM/yyyy"_s).toLatin1();
        else if (tid == QMetaType::Bool)
            b = v.toBool() ? "True" : "False";
        else
            b = AnsiDaTesto(v.toString());
        // Overlong text is cut without an error, counted in stored bytes: with Dimensione 5,
        // "ABCDEFG" is kept as "ABCDE". A memo has no limit.
        if (def.Tipo == TTipoCampo::String && def.Dimensione > 0 && b.size() > def.Dimensione)
            b.truncate(def.Dimensione);
        return b;
    }
    case TTipoCampo::Blob:
        return tid == QMetaType::QByteArray ? v.toByteArray() : AnsiDaTesto(v.toString());
    case TTipoCampo::Boolean: {
        if (tid == QMetaType::Bool)
            return v.toBool();
        if (tid == QMetaType::Int || tid == QMetaType::LongLong)
            return v.toLongLong() != 0;
        const QString s = (tid == QMetaType::QByteArray ? TestoDaAnsi(v.toByteArray()) : v.toString()).trimmed();
        if (s.isEmpty())
            return {};
        const QString u = s.toUpper();
        if (u == u"TRUE"_s || u == u"T"_s || u == u"1"_s)
            return true;
        if (u == u"FALSE"_s || u == u"F"_s || u == u"0"_s)
            return false;
        throw ErroreValore(s, "boolean");
    }
    case TTipoCampo::Date: {
        if (tid == QMetaType::QDate)
            return v.toDate().isValid() ? QVariant(v.toDate()) : QVariant();
        if (tid == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QString s = (tid == QMetaType::QByteArray ? TestoDaAnsi(v.toByteArray()) : v.toString()).trimmed();
        if (s.isEmpty())
            return {};
        const QDate d = LeggiData(s);
        if (!d.isValid())
            throw EErrore(u"'%1' is not a valid date"_s.arg(s));
        return d;
    }
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc:
    case TTipoCampo::LargeInt: {
        const bool largo = def.Tipo == TTipoCampo::LargeInt;
        qint64 n = 0;
        // Fractions are rounded, so the number 2.6 becomes 3; text must be a whole number, so
        // "2.6" raises.
        if (tid == QMetaType::Double || tid == QMetaType::Float) {
            n = qRound64(v.toDouble());
        } else if (tid == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else if (tid == QMetaType::QString || tid == QMetaType::QByteArray) {
            const QString s = (tid == QMetaType::QByteArray ? TestoDaAnsi(v.toByteArray()) : v.toString()).trimmed();
            if (s.isEmpty())
                return {};
            bool ok = false;
            n = s.toLongLong(&ok);
            if (!ok)
                throw ErroreValore(s, "integer");
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok)
                throw ErroreValore(v.toString(), "integer");
        }
        if (largo)
            return n;
        if (n < INT_MIN || n > INT_MAX)
            throw EErrore(u"%1 is not a valid integer value"_s.arg(n));
        return int(n);
    }
    }
    return {};
}

int Confronta(const QVariant& a, const QVariant& b, TTipoCampo tipo, bool senzaMaiuscole)
{
    // Null comes before every value and equals another null, so rows without a value lead an
    // ascending order and close a descending one.
    const bool na = !a.isValid(), nb = !b.isValid();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (tipo) {
    case TTipoCampo::String:
    case TTipoCampo::Memo:
    case TTipoCampo::Blob: {
        // Ignoring case requires decoding the bytes first; otherwise the order is that of the raw
        // bytes, where "Z" comes before "a".
        if (senzaMaiuscole)
            return TestoDaAnsi(a.toByteArray()).compare(TestoDaAnsi(b.toByteArray()), Qt::CaseInsensitive);
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case TTipoCampo::Boolean:
        return int(a.toBool()) - int(b.toBool());
    case TTipoCampo::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}
} // namespace

QString NomeTipoCampo(TTipoCampo tipo)
{
    return QLatin1String(kNomiTipo[int(tipo)]);
}

std::optional<TTipoCampo> TipoCampoDaNome(const QString& nome)
{
    for (int i = 0; i < 8; ++i)
        if (nome.compare(QLatin1String(kNomiTipo[i]), Qt::CaseInsensitive) == 0)
            return TTipoCampo(i);
    return std::nullopt;
}

// ---------------------------------------------------------------- TCampo

const TDefCampo& TCampo::Def() const { return m_t->M().campi[m_i]; }
bool TCampo::IsNull() const { return !m_t->LeggiValore(m_i).isValid(); }
QVariant TCampo::Value() const { return m_t->LeggiValore(m_i); }

QString TCampo::AsString() const
{
    const QVariant v = m_t->LeggiValore(m_i);
    if (!v.isValid())
        return {};
    switch (Tipo()) {
    case TTipoCampo::String:
    case TTipoCampo::Memo:
    case TTipoCampo::Blob:
        return TestoDaAnsi(v.toByteArray());
    case TTipoCampo::Boolean:
        return v.toBool() ? u"True"_s : u"False"_s;
    case TTipoCampo::Date:
        return v.toDate().toString(u"dd/MM/yyyy"_s);
    default:
        return QString::number(v.toLongLong());
    }
}

QByteArray TCampo::AsAnsi() const
{
    const QVariant v = m_t->LeggiValore(m_i);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AnsiDaTesto(AsString());
}

QByteArray TCampo::AsBytes() const { return AsAnsi(); }
bool TCampo::AsBoolean() const
{
    const QVariant v = m_t->LeggiValore(m_i);
    // Null reads as false. In a field of another type only the texts TRUE, T and 1 count, so an
    // integer 2 reads as false here.
    if (Tipo() == TTipoCampo::Boolean || !v.isValid())
        return v.toBool();
    const QString s = AsString().trimmed().toUpper();
    return s == u"TRUE"_s || s == u"T"_s || s == u"1"_s;
}
int TCampo::AsInteger() const { return int(AsLargeInt()); }
qint64 TCampo::AsLargeInt() const
{
    const QVariant v = m_t->LeggiValore(m_i);
    if (v.typeId() == QMetaType::QByteArray)
        return TestoDaAnsi(v.toByteArray()).trimmed().toLongLong();
    return v.toLongLong();
}
QDate TCampo::AsDate() const
{
    const QVariant v = m_t->LeggiValore(m_i);
    if (v.typeId() == QMetaType::QByteArray)
        return LeggiData(TestoDaAnsi(v.toByteArray()).trimmed());
    return v.toDate();
}
double TCampo::AsFloat() const
{
    const QVariant v = m_t->LeggiValore(m_i);
    if (v.typeId() == QMetaType::QByteArray)
        return TestoDaAnsi(v.toByteArray()).trimmed().toDouble();
    return v.toDouble();
}

void TCampo::SetValue(const QVariant& v) { m_t->ScriviValore(m_i, v); }
void TCampo::SetAsString(const QString& s) { m_t->ScriviValore(m_i, s); }
void TCampo::SetAsAnsi(const QByteArray& s) { m_t->ScriviValore(m_i, s); }
void TCampo::SetAsBytes(const QByteArray& b) { m_t->ScriviValore(m_i, b); }
void TCampo::SetAsBoolean(bool b) { m_t->ScriviValore(m_i, b); }
void TCampo::SetAsInteger(int n) { m_t->ScriviValore(m_i, n); }
void TCampo::SetAsLargeInt(qint64 n) { m_t->ScriviValore(m_i, n); }
void TCampo::SetAsDate(const QDate& d) { m_t->ScriviValore(m_i, d.isValid() ? QVariant(d) : QVariant()); }
void TCampo::Clear() { m_t->ScriviValore(m_i, QVariant()); }

// ---------------------------------------------------------------- TTabella: structure

TTabella::TTabella(const QString& nome, QObject* parent)
    : QObject(parent), m_nome(nome), m_mag(std::make_shared<TMagazzino>())
{
    m_mag->istanze.push_back(this);
}

TTabella::~TTabella()
{
    // The records outlive a root destroyed before its views, since each view shares m_mag. The
    // views only lose their master and from then on act as roots themselves.
    auto& ist = m_mag->istanze;
    ist.erase(std::remove(ist.begin(), ist.end(), this), ist.end());
    for (TTabella* t : ist)
        if (t->m_master == this)
            t->m_master = nullptr;
}

TMagazzino& TTabella::M() const { return *m_mag; }

TTabella& TTabella::Radice()
{
    // A view can be attached to another view, so the chain is followed up to the table without a
    // master, whose rules and signals serve for all.
    TTabella* t = this;
    while (t->m_master)
        t = t->m_master;
    return *t;
}

static EErrore ErroreAperta(const QString& nome)
{
    return EErrore(u"%1: Cannot perform this operation on an open dataset"_s.arg(nome));
}

void TTabella::AddField(const TDefCampo& def)
{
    if (M().aperta)
        throw ErroreAperta(m_nome);
    if (FindFieldIndex(def.Nome) >= 0)
        throw EErrore(u"Duplicate field name '%1'"_s.arg(def.Nome));
    M().campi.append(def);
    // Only this instance's rule list grows. Views may hold a shorter one, which is why
    // ScriviValore checks the index and SetOnChange resizes before it assigns.
    m_onChange.resize(M().campi.size());
}

void TTabella::AddField(const QString& nome, TTipoCampo tipo, int dimensione, bool calcolato)
{
    TDefCampo d;
    d.Nome = nome;
    d.Tipo = tipo;
    d.Dimensione = tipo == TTipoCampo::String ? dimensione : 0;
    d.Calcolato = calcolato;
    AddField(d);
}

void TTabella::ClearFields()
{
    if (M().aperta)
        throw ErroreAperta(m_nome);
    M().campi.clear();
    for (TTabella* t : M().istanze)
        t->m_onChange.clear();
}

const QVector<TDefCampo>& TTabella::FieldDefs() const { return M().campi; }
int TTabella::FieldCount() const { return int(M().campi.size()); }

int TTabella::FindFieldIndex(const QString& nome) const
{
    const auto& c = M().campi;
    for (int i = 0; i < c.size(); ++i)
        if (c[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TCampo TTabella::FieldByName(const QString& nome)
{
    const int i = FindFieldIndex(nome);
    if (i < 0)
        throw EErrore(u"Field '%1' not found"_s.arg(nome));
    return TCampo(this, i);
}

TCampo TTabella::Field(int indice)
{
    if (indice < 0 || indice >= FieldCount())
        throw EErrore(u"%1: Field index out of range"_s.arg(m_nome));
    return TCampo(this, indice);
}

void TTabella::SetFieldReadOnly(const QString& nome, bool soloLettura)
{
    M().campi[FieldByName(nome).Indice()].SoloLettura = soloLettura;
}

void TTabella::CopyStructure(const TTabella& da)
{
    if (M().aperta)
        throw ErroreAperta(m_nome);
    M().campi = da.M().campi;
    M().indici = da.M().indici;
    // Rules set before the copy are lost in every instance, so SetOnChange has to come after
    // CopyStructure.
    for (TTabella* t : M().istanze)
        t->m_onChange = QVector<TEvento>(M().campi.size());
}

void TTabella::AddIndex(const TDefIndice& def)
{
    M().indici.append(def);
}

void TTabella::AddIndex(const QString& nome, const QString& campi)
{
    TDefIndice d;
    d.Nome = nome;
    d.Campi = campi;
    AddIndex(d);
}

const QVector<TDefIndice>& TTabella::IndexDefs() const { return M().indici; }
void TTabella::ClearIndexDefs()
{
    M().indici.clear();
    m_indice.clear();
}

void TTabella::SetIndexName(const QString& nome)
{
    // The name is checked before any member changes, so an unknown index leaves the present order
    // in force. An empty name goes back to insertion order.
    if (!nome.isEmpty()) {
        const auto& ix = M().indici;
        auto it = std::find_if(ix.begin(), ix.end(),
                               [&](const TDefIndice& d) { return d.Nome.compare(nome, Qt::CaseInsensitive) == 0; });
        if (it == ix.end())
            throw EErrore(u"%1: Index '%2' not found"_s.arg(m_nome, nome));
        m_discendente = it->Discendente;
        m_senzaMaiuscole = it->SenzaMaiuscole;
    }
    m_indice = nome;
    m_campiOrdine.clear();
    RiaggiornaOrdine();
}

void TTabella::SetIndexFieldNames(const QString& campi, bool discendente)
{
    m_campiOrdine = campi;
    m_indice.clear();
    m_discendente = discendente;
    m_senzaMaiuscole = false;
    RiaggiornaOrdine();
}

QVector<int> TTabella::CampiOrdine() const
{
    // A named index is looked up again at each call and wins over the field list. For the list "A;
    // B" the result is the position of A, then that of B, in order of priority.
    QString lista = m_campiOrdine;
    if (!m_indice.isEmpty())
        for (const TDefIndice& d : M().indici)
            if (d.Nome.compare(m_indice, Qt::CaseInsensitive) == 0)
                lista = d.Campi;
    QVector<int> out;
    for (const QString& n : lista.split(u';', Qt::SkipEmptyParts)) {
        const int i = FindFieldIndex(n.trimmed());
        if (i < 0)
            throw EErrore(u"Field '%1' not found"_s.arg(n.trimmed()));
        out.append(i);
    }
    return out;
}

void TTabella::RiaggiornaOrdine()
{
    if (m_stato == TStato::Inattiva)
        return;
    // A pending edit is posted before the rows move. The current record is then handed to
    // Ricostruisci, so that the cursor follows it to its new place.
    CheckBrowseMode();
    Ricostruisci(m_cursore >= 0 && m_cursore < int(m_righe.size()) ? m_righe[m_cursore] : nullptr);
    Emetti(TCambio::Dati);
}

// ---------------------------------------------------------------- life

bool TTabella::Active() const { return m_stato != TStato::Inattiva; }

void TTabella::Open()
{
    if (Active())
        return;
    // Opening a view only builds its row list on the records already there, whereas opening a root
    // empties the store, restarts the counter and opens the views with it.
    if (m_master) {
        if (!M().aperta)
            throw EErrore(u"%1: the table it shows is closed"_s.arg(m_nome));
        m_stato = TStato::Browse;
        Ricostruisci(nullptr);
        Emetti(TCambio::Struttura);
        return;
    }
    M().righe.clear();
    M().contatore = -1;
    M().aperta = true;
    for (TTabella* t : M().istanze) {
        t->m_stato = TStato::Browse;
        t->LasciaModifica();
        t->Ricostruisci(nullptr);
        t->Emetti(TCambio::Struttura);
    }
}

void TTabella::Close()
{
    if (!Active())
        return;
    auto spegni = [](TTabella* t) {
        t->m_stato = TStato::Inattiva;
        t->LasciaModifica();
        t->m_righe.clear();
        t->m_cursore = -1;
        t->m_eof = t->m_bof = true;
        t->Emetti(TCambio::Struttura);
    };
    if (m_master) {
        spegni(this);
        return;
    }
    M().aperta = false;
    // A copy, so that a slot attaching a view during Emetti does not disturb the loop. The records
    // are freed after it, when the row lists that pointed to them have been cleared.
    const auto istanze = M().istanze;
    for (TTabella* t : istanze)
        spegni(t);
    M().righe.clear();
}

void TTabella::AttachTo(TTabella& master)
{
    // Closed first, because its row pointers belong to the store it is about to leave. If it was a
    // root, the other instances of that store close with it.
    if (Active())
        Close();
    auto& vecchie = m_mag->istanze;
    vecchie.erase(std::remove(vecchie.begin(), vecchie.end(), this), vecchie.end());
    m_mag = master.m_mag;
    m_mag->istanze.push_back(this);
    m_master = &master;
    m_onChange = QVector<TEvento>(M().campi.size());
    if (M().aperta) {
        m_stato = TStato::Browse;
        Ricostruisci(nullptr);
    }
    Emetti(TCambio::Struttura);
}

void TTabella::SetFiltro(TFiltro filtro)
{
    m_filtro = std::move(filtro);
    if (m_filtrata)
        RiaggiornaOrdine();
}

void TTabella::SetFiltered(bool attivo)
{
    m_filtrata = attivo;
    RiaggiornaOrdine();
}

void TTabella::Refresh() { RiaggiornaOrdine(); }

// ---------------------------------------------------------------- rows of this instance

bool TTabella::Accetta(TRecord* r)
{
    if (!m_filtrata || !m_filtro)
        return true;
    // m_calcolo makes `r` the record that the field accessors read, so the filter can use
    // FieldByName as on the current row without moving the cursor. Both members are restored on an
    // exception too, else later reads would go on returning `r`.
    TRecord* prima = m_calcolo;
    const TStato statoPrima = m_stato;
    m_calcolo = r;
    m_stato = TStato::Browse; // the filter only reads
    bool ok = false;
    try {
        ok = m_filtro(*this);
    } catch (...) {
        m_calcolo = prima;
        m_stato = statoPrima;
        throw;
    }
    m_calcolo = prima;
    m_stato = statoPrima;
    return ok;
}

bool TTabella::Precede(const TRecord* a, const TRecord* b) const
{
    // The first field that differs decides, and the direction applies to the whole key. Equal
    // records answer false both ways round, as the standard sort and search algorithms require.
    for (int i : m_ordineCache) {
        const int c = Confronta(a->v[i], b->v[i], M().campi[i].Tipo, m_senzaMaiuscole);
        if (c != 0)
            return m_discendente ? c > 0 : c < 0;
    }
    return false;
}

void TTabella::Ricostruisci(TRecord* tieni)
{
    m_ordineCache = CampiOrdine();
    m_righe.clear();
    m_righe.reserve(M().righe.size());
    for (const auto& r : M().righe)
        if (Accetta(r.get()))
            m_righe.push_back(r.get());
    // The stable sort leaves records with equal keys in insertion order.
    if (!m_ordineCache.isEmpty())
        std::stable_sort(m_righe.begin(), m_righe.end(),
                         [this](const TRecord* a, const TRecord* b) { return Precede(a, b); });
    int c = -1;
    if (tieni) {
        auto it = std::find(m_righe.begin(), m_righe.end(), tieni);
        if (it != m_righe.end())
            c = int(it - m_righe.begin());
    }
    // Without a record to follow, the cursor keeps its row number where it can: 7 with five rows
    // left becomes 4, and -1 becomes 0 as soon as there are rows.
    if (c < 0)
        c = m_righe.empty() ? -1 : std::clamp(m_cursore, 0, int(m_righe.size()) - 1);
    m_cursore = c;
    AggiornaEofBof();
}

int TTabella::PosizioneOrdinata(TRecord* r) const
{
    // The row goes behind its equals: for keys 1, 2, 2, 5 a further 2 gets position 3. `r` must
    // not be in m_righe at this point, which is why RilevaRecord removes it first.
    auto it = std::upper_bound(m_righe.begin(), m_righe.end(), r,
                               [this](const TRecord* a, const TRecord* b) { return Precede(a, b); });
    return int(it - m_righe.begin());
}

void TTabella::AggiornaEofBof()
{
    m_eof = m_righe.empty();
    m_bof = m_righe.empty();
}

// Keeps this instance's rows in step after another instance (or this one)
// stored, changed or removed record `r`; returns where `r` now stands here
// (-1 when it does not). Positions are worked out without searching where
// possible, so appending stays cheap on large tables.
int TTabella::RilevaRecord(int tipo, TRecord* r)
{
    if (m_stato == TStato::Inattiva)
        return -1;
    const int n = int(m_righe.size());
    const bool haCorrente = m_cursore >= 0 && m_cursore < n;
    TRecord* corrente = haCorrente ? m_righe[m_cursore] : nullptr;
    // A cursor standing on `r` travels with it; otherwise it must stay on `corrente`, whose index
    // shifts as rows before it come and go.
    const bool seguiR = corrente == r;
    int pos = -1;
    if (tipo != Inserito) {
        if (seguiR) {
            pos = m_cursore;
        } else {
            auto it = std::find(m_righe.begin(), m_righe.end(), r);
            pos = it != m_righe.end() ? int(it - m_righe.begin()) : -1;
        }
    }
    int nuova = -1;
    if (tipo == Eliminato && r == m_inModifica && m_stato == TStato::Edit) {
        // The pending edit has nothing left to post onto; Post reports it.
        m_inModifica = nullptr;
        m_modificaPersa = true;
    }
    if (tipo == Eliminato) {
        if (pos >= 0) {
            m_righe.erase(m_righe.begin() + pos);
            // The cursor passes to the row that takes the place of the deleted one, or to the new
            // last row: deleting row 4 of rows 0 to 4 leaves it on 3, and deleting the only row
            // gives -1.
            if (seguiR)
                m_cursore = std::min(pos, int(m_righe.size()) - 1);
            else if (pos < m_cursore)
                --m_cursore;
        }
    } else {
        const bool entra = Accetta(r);
        const bool ordinata = !m_ordineCache.isEmpty();
        // Without an order a changed record keeps its place, and the erase and insert below are
        // spared.
        if (pos >= 0 && entra && !ordinata) {
            nuova = pos; // unchanged position
        } else {
            if (pos >= 0) {
                m_righe.erase(m_righe.begin() + pos);
                if (!seguiR && pos < m_cursore)
                    --m_cursore;
            }
            if (entra) {
                if (ordinata) {
                    nuova = PosizioneOrdinata(r);
                } else if (tipo == Inserito && !M().righe.empty() && M().righe.back().get() == r) {
                    nuova = int(m_righe.size());
                } else {
                    // inserted in the middle of the insertion order
                    Ricostruisci(seguiR ? r : corrente);
                    Emetti(TCambio::Dati);
                    auto it = std::find(m_righe.begin(), m_righe.end(), r);
                    return it != m_righe.end() ? int(it - m_righe.begin()) : -1;
                }
                m_righe.insert(m_righe.begin() + nuova, r);
                // A row put at or above the cursor pushes the current record down by one: cursor 2
                // with an insertion at 2 becomes 3.
                if (seguiR)
                    m_cursore = nuova;
                else if (haCorrente && nuova <= m_cursore)
                    ++m_cursore;
            } else if (seguiR) {
                // The filter no longer takes the current record, so the cursor goes to the row
                // that followed it, or to the last.
                m_cursore = std::min(pos, int(m_righe.size()) - 1);
            }
        }
    }
    if (m_righe.empty()) {
        m_cursore = -1;
        m_eof = m_bof = true;
    } else {
        m_cursore = std::clamp(m_cursore, 0, int(m_righe.size()) - 1);
    }
    Emetti(TCambio::Dati);
    return nuova;
}

int TTabella::NotificaAltri(int tipo, TRecord* r)
{
    int qui = -1;
    // This instance is among those notified, and its own result is the position returned. The list
    // is copied because the slots run by Emetti may attach a view meanwhile.
    const auto istanze = M().istanze;
    for (TTabella* t : istanze) {
        const int p = t->RilevaRecord(tipo, r);
        if (t == this)
            qui = p;
    }
    return qui;
}

// ---------------------------------------------------------------- navigation

int TTabella::RecordCount() const { return int(m_righe.size()); }

void TTabella::MoveTo(int riga)
{
    // An edit in progress is posted before the cursor leaves its record; if a BeforePost rule
    // raises, the cursor has not moved.
    CheckBrowseMode();
    if (m_righe.empty()) {
        m_cursore = -1;
        m_eof = m_bof = true;
    } else {
        m_cursore = std::clamp(riga, 0, int(m_righe.size()) - 1);
        m_eof = m_bof = false;
    }
    Emetti(TCambio::Cursore);
}

void TTabella::First()
{
    MoveTo(0);
    m_bof = true;
    m_eof = m_righe.empty();
}

void TTabella::Last()
{
    MoveTo(int(m_righe.size()) - 1);
    m_eof = true;
    m_bof = m_righe.empty();
}

void TTabella::Next()
{
    CheckBrowseMode();
    if (m_cursore + 1 < int(m_righe.size())) {
        ++m_cursore;
        m_eof = m_bof = false;
        Emetti(TCambio::Cursore);
    } else {
        // Next sets m_eof only on trying to go past the last row, so a loop that calls it until
        // then also handles the last record.
        m_eof = true;
    }
}

void TTabella::Prior()
{
    CheckBrowseMode();
    if (m_cursore > 0) {
        --m_cursore;
        m_eof = m_bof = false;
        Emetti(TCambio::Cursore);
    } else {
        m_bof = true;
    }
}

bool TTabella::Locate(const QString& campo, const QVariant& valore)
{
    const int i = FieldByName(campo).Indice();
    // The sought value is brought to the stored form, so the text "01/02/2024" finds a date; a
    // value that does not fit the field raises. Only the rows this instance shows are searched,
    // case counts, and the cursor stays put when nothing matches.
    const QVariant cercato = Converti(M().campi[i], valore);
    for (int r = 0; r < int(m_righe.size()); ++r) {
        if (Confronta(m_righe[r]->v[i], cercato, M().campi[i].Tipo, false) == 0) {
            MoveTo(r);
            return true;
        }
    }
    return false;
}

QVariant TTabella::ValoreRiga(int riga, int campo)
{
    if (riga < 0 || riga >= int(m_righe.size()) || campo < 0 || campo >= FieldCount())
        return {};
    // The row being edited gives its buffer, so unposted changes are visible; a record being
    // inserted has no row here until it is posted.
    TRecord* r = (m_stato == TStato::Edit && m_buffer && m_righe[riga] == m_inModifica) ? m_buffer.get() : m_righe[riga];
    TRecord* prima = m_calcolo;
    m_calcolo = r;
    QVariant v;
    try {
        v = LeggiValore(campo);
    } catch (...) {
        m_calcolo = prima;
        throw;
    }
    m_calcolo = prima;
    return v;
}

// ---------------------------------------------------------------- values

TRecord* TTabella::RecordCorrente() const
{
    // A record lent by Accetta, ValoreRiga or LeggiValore comes first, then the edit buffer, then
    // the row at the cursor. With no rows and no edit the result is nullptr.
    if (m_calcolo)
        return m_calcolo;
    if (m_buffer && (m_stato == TStato::Edit || m_stato == TStato::Insert))
        return m_buffer.get();
    if (m_cursore >= 0 && m_cursore < int(m_righe.size()))
        return m_righe[m_cursore];
    return nullptr;
}

QVariant TTabella::LeggiValore(int campo) const
{
    TRecord* r = RecordCorrente();
    if (!r || campo >= r->v.size())
        return {};
    if (M().campi[campo].Calcolato && m_stato != TStato::CalcFields) {
        // Worked out afresh on every read, never stored.
        auto* self = const_cast<TTabella*>(this);
        TRecord* prima = self->m_calcolo;
        const TStato statoPrima = self->m_stato;
        // The rule runs with `r` as the current record and in the state CalcFields, in which
        // ScriviValore takes calculated fields only. The state also stops recursion: a calculated
        // field read inside the rule gives the value it holds at that moment, without starting the
        // rule again.
        self->m_calcolo = r;
        self->m_stato = TStato::CalcFields;
        try {
            TTabella& radice = self->Radice();
            if (radice.OnCalcFields)
                radice.OnCalcFields(*self);
            if (&radice != self && self->OnCalcFields)
                self->OnCalcFields(*self);
        } catch (...) {
            self->m_calcolo = prima;
            self->m_stato = statoPrima;
            throw;
        }
        self->m_calcolo = prima;
        self->m_stato = statoPrima;
    }
    return r->v[campo];
}

void TTabella::ScriviValore(int campo, QVariant v)
{
    const TDefCampo& def = M().campi[campo];
    // Values written by a calculation bypass the buffer, the OnChange rules and the signals, so a
    // mere read notifies nobody.
    if (m_stato == TStato::CalcFields) {
        if (!def.Calcolato)
            throw EErrore(u"%1: Dataset not in edit or insert mode"_s.arg(m_nome));
        RecordCorrente()->v[campo] = Converti(def, v);
        return;
    }
    if (!Modificabile())
        throw EErrore(u"%1: Dataset not in edit or insert mode"_s.arg(m_nome));
    if (def.Calcolato || (def.SoloLettura && !m_ignoraSoloLettura))
        throw EErrore(u"Field '%1' cannot be modified"_s.arg(def.Nome));
    const QVariant nuovo = Converti(def, v); // raises before anything changes
    m_buffer->v[campo] = nuovo;
    // Marks the field for StoreRecord. During an insert m_scritti is empty, as the whole buffer is
    // stored then.
    if (campo < int(m_scritti.size()))
        m_scritti[campo] = true;
    TTabella& radice = Radice();
    // The buffer already has the new value, so the rule reads it and may assign other fields. Each
    // such assignment comes back through this method; a rule that assigns its own field has to end
    // the recursion itself.
    if (campo < radice.m_onChange.size() && radice.m_onChange[campo])
        radice.m_onChange[campo](*this);
    if (&radice != this && campo < m_onChange.size() && m_onChange[campo])
        m_onChange[campo](*this);
    Emetti(TCambio::Record, campo);
}

void TTabella::SetOnChange(const QString& campo, TEvento regola)
{
    const int i = FieldByName(campo).Indice();
    if (m_onChange.size() < FieldCount())
        m_onChange.resize(FieldCount());
    m_onChange[i] = std::move(regola);
}

// ---------------------------------------------------------------- editing

qint64 TTabella::ContatoreAutoInc() const { return M().contatore; }

void TTabella::CheckBrowseMode()
{
    // Pending changes are stored, not dropped. When a BeforePost rule raises, the edit stays open
    // and the exception reaches the caller.
    if (Modificabile())
        Post();
}

void TTabella::PreparaNuovo(bool inCoda)
{
    if (!Active())
        throw EErrore(u"%1: Cannot perform this operation on a closed dataset"_s.arg(m_nome));
    CheckBrowseMode();
    m_buffer = std::make_unique<TRecord>();
    m_buffer->v.resize(FieldCount());
    // The number is only proposed: the counter moves on in StoreRecord, so a cancelled insert
    // leaves no gap.
    for (int i = 0; i < FieldCount(); ++i)
        if (M().campi[i].Tipo == TTipoCampo::AutoInc)
            m_buffer->v[i] = int(M().contatore + 1);
    m_bufferInCoda = inCoda;
    // Set before AfterInsert runs, so that the rule can assign fields of the new record.
    m_stato = TStato::Insert;
    Emetti(TCambio::Stato);
    TTabella& radice = Radice();
    if (radice.AfterInsert)
        radice.AfterInsert(*this);
    if (&radice != this && AfterInsert)
        AfterInsert(*this);
}

void TTabella::Append() { PreparaNuovo(true); }
void TTabella::Insert() { PreparaNuovo(false); }

void TTabella::Edit()
{
    if (Modificabile())
        return;
    if (!Active())
        throw EErrore(u"%1: Cannot perform this operation on a closed dataset"_s.arg(m_nome));
    if (m_righe.empty()) {
        Insert();
        return;
    }
    // The edit works on a copy, so Cancel has only to drop it; m_inModifica remembers the record
    // that StoreRecord will write to.
    m_inModifica = m_righe[m_cursore];
    m_buffer = std::make_unique<TRecord>(*m_inModifica);
    m_modificaPersa = false;
    m_scritti.assign(FieldCount(), false);
    m_stato = TStato::Edit;
    Emetti(TCambio::Stato);
}

void TTabella::StoreRecord()
{
    TMagazzino& m = M();
    // A value above the counter raises it: after a record with 10 the next one proposed is 11.
    // Lower values leave it alone.
    for (int i = 0; i < FieldCount(); ++i)
        if (m.campi[i].Tipo == TTipoCampo::AutoInc && m_buffer->v[i].isValid())
            m.contatore = std::max(m.contatore, m_buffer->v[i].toLongLong());
    for (int i = 0; i < FieldCount(); ++i)
        if (m.campi[i].Calcolato)
            m_buffer->v[i] = QVariant();
    TRecord* r = nullptr;
    int tipo = Modificato;
    if (m_stato == TStato::Insert) {
        auto nuovo = std::make_unique<TRecord>(std::move(*m_buffer));
        r = nuovo.get();
        auto pos = m.righe.end();
        // Insert places the record before the one at the cursor in the shared insertion order,
        // looked up there because this instance may be filtered or sorted. With no current row it
        // goes to the end.
        if (!m_bufferInCoda && m_cursore >= 0 && m_cursore < int(m_righe.size())) {
            TRecord* davanti = m_righe[m_cursore];
            pos = std::find_if(m.righe.begin(), m.righe.end(),
                               [&](const std::unique_ptr<TRecord>& x) { return x.get() == davanti; });
        }
        m.righe.insert(pos, std::move(nuovo));
        tipo = Inserito;
    } else {
        // Only the fields this edit assigned: another instance may have
        // posted other fields of the same record meanwhile.
        r = m_inModifica;
        for (int i = 0; i < FieldCount() && i < r->v.size(); ++i)
            if (m.campi[i].Calcolato)
                r->v[i] = QVariant();
            else if (i < int(m_scritti.size()) && m_scritti[i])
                r->v[i] = m_buffer->v[i];
    }
    // The edit is closed before the instances are told: slots then read the stored record, and a
    // CheckBrowseMode called by them finds nothing left to post.
    LasciaModifica();
    m_stato = TStato::Browse;
    const int qui = NotificaAltri(tipo, r);
    // The cursor goes to the stored record unless the filter hides it (-1); then it stays where
    // RilevaRecord left it.
    if (qui >= 0) {
        m_cursore = qui;
        m_eof = m_bof = false;
    }
}

void TTabella::Post()
{
    if (!Modificabile()) {
        if (!Active())
            throw EErrore(u"%1: Dataset not in edit or insert mode"_s.arg(m_nome));
        return;
    }
    if (m_stato == TStato::Edit && (m_modificaPersa || !m_inModifica)) {
        // Never redirect the edit onto another row: drop it and say why.
        Cancel();
        throw EErrore(u"%1: Record not found: it was deleted while being edited"_s.arg(m_nome));
    }
    TTabella& radice = Radice();
    // The buffer is still writable here, so BeforePost can correct fields, or raise and leave the
    // edit open.
    if (radice.BeforePost)
        radice.BeforePost(*this);
    if (&radice != this && BeforePost)
        BeforePost(*this);
    if (!Modificabile()) // a rule cancelled the edit
        return;
    StoreRecord();
    Emetti(TCambio::Stato);
    if (radice.AfterPost)
        radice.AfterPost(*this);
    if (&radice != this && AfterPost)
        AfterPost(*this);
}

void TTabella::Cancel()
{
    if (!Modificabile())
        return;
    LasciaModifica();
    m_stato = TStato::Browse;
    Emetti(TCambio::Stato);
    Emetti(TCambio::Dati);
}

void TTabella::LasciaModifica()
{
    m_buffer.reset();
    m_inModifica = nullptr;
    m_modificaPersa = false;
    m_scritti.clear();
}

void TTabella::Delete()
{
    // A record not yet posted exists only in the buffer, so dropping the edit is the whole
    // deletion, and RipristinaEliminato does not bring it back.
    if (m_stato == TStato::Insert) {
        Cancel();
        return;
    }
    if (m_stato == TStato::Edit)
        Cancel();
    if (!Active())
        throw EErrore(u"%1: Cannot perform this operation on a closed dataset"_s.arg(m_nome));
    if (m_righe.empty())
        throw EErrore(u"%1: Cannot perform this operation on an empty dataset"_s.arg(m_nome));
    TRecord* r = m_righe[m_cursore];
    auto& righe = M().righe;
    auto it = std::find_if(righe.begin(), righe.end(), [&](const std::unique_ptr<TRecord>& x) { return x.get() == r; });
    const std::size_t posizione = std::size_t(it - righe.begin());
    // Kept alive through the notification, because each instance searches its list for this
    // pointer. Assigning it to `eliminato` afterwards frees the record of the deletion before.
    std::unique_ptr<TRecord> tenuto = std::move(*it);
    righe.erase(it);
    NotificaAltri(Eliminato, r);
    // Kept whole (values, counter value, place) until the next deletion.
    M().eliminato = std::move(tenuto);
    M().posizioneEliminato = posizione;
    TTabella& radice = Radice();
    emit radice.RecordEliminato();
    if (radice.AfterDelete)
        radice.AfterDelete(*this);
    if (&radice != this && AfterDelete)
        AfterDelete(*this);
}

bool TTabella::HaEliminato() const
{
    return M().eliminato != nullptr;
}

void TTabella::DimenticaEliminato()
{
    M().eliminato.reset();
}

void TTabella::RipristinaEliminato()
{
    TMagazzino& m = M();
    if (!m.eliminato)
        return;
    if (!Active())
        throw EErrore(u"%1: Cannot perform this operation on a closed dataset"_s.arg(m_nome));
    CheckBrowseMode();
    TRecord* r = m.eliminato.get();
    // The store may have shrunk since the deletion: position 4 with three rows left becomes 3, the
    // end.
    const std::size_t pos = std::min(m.posizioneEliminato, m.righe.size());
    m.righe.insert(m.righe.begin() + std::ptrdiff_t(pos), std::move(m.eliminato));
    const int qui = NotificaAltri(Inserito, r);
    // A record hidden by the filter is restored all the same, but the cursor does not move to it.
    if (qui >= 0) {
        m_cursore = qui;
        m_eof = m_bof = false;
        Emetti(TCambio::Cursore);
    }
    // The document changed again, as after a post.
    TTabella& radice = Radice();
    if (radice.AfterPost)
        radice.AfterPost(*this);
    if (&radice != this && AfterPost)
        AfterPost(*this);
}

void TTabella::EmptyTable()
{
    if (!Active())
        return;
    // The undo of a deletion is lost as well. The counter is not reset, so numbering goes on from
    // the last value; opening a root restarts it.
    M().eliminato.reset();
    for (TTabella* t : M().istanze)
        t->LasciaModifica();
    M().righe.clear();
    for (TTabella* t : M().istanze) {
        if (t->m_stato == TStato::Inattiva)
            continue;
        t->m_stato = TStato::Browse;
        t->m_righe.clear();
        t->m_cursore = -1;
        t->m_eof = t->m_bof = true;
        t->Emetti(TCambio::Stato);
        t->Emetti(TCambio::Dati);
    }
}

// ---------------------------------------------------------------- notifications

void TTabella::DisableControls() { ++m_controlliDisabilitati; }

void TTabella::EnableControls()
{
    // Calls nest, and only the one that brings the count to zero emits. Whatever was held back
    // goes out as a single Dati with field -1; without a suppressed change nothing is emitted.
    if (m_controlliDisabilitati > 0 && --m_controlliDisabilitati == 0 && m_cambiPendenti) {
        m_cambiPendenti = false;
        emit Cambiato(TCambio::Dati, -1);
        if (m_master)
            emit Radice().VistaCambiata(this, TCambio::Dati);
    }
}

void TTabella::Emetti(TCambio tipo, int campo)
{
    // The count belongs to this instance: silencing the root does not silence its views. Views
    // also report to the root through VistaCambiata, so one connection there covers them all.
    if (m_controlliDisabilitati > 0) {
        m_cambiPendenti = true;
        return;
    }
    emit Cambiato(tipo, campo);
    if (m_master)
        emit Radice().VistaCambiata(this, tipo);
}
