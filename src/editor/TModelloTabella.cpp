/*
 * Presents the table's records as rows and turns cell edits into posted records. Reads go through
 * Valore, which picks the edit buffer or the stored row; writes go through setData, which moves
 * the cursor, edits and posts. Table changes come back through Notifica, which compares the
 * present row count with m_righe, the count the views were last told, and reports the difference.
 * m_vuota marks a new row that exists only in the model, and m_conNuova remembers whether the last
 * reported row was a new one.
 */
#include "editor/TModelloTabella.h"

#include "app/UMessaggi.h"
#include "platform/UAnsi.h"

#include <QLocale>

using namespace Qt::StringLiterals;

TModelloTabella::TModelloTabella(TDataSource* sorgente, TColonneDB colonne, QObject* parent)
    : QAbstractTableModel(parent), m_sorgente(sorgente), m_colonne(std::move(colonne))
{
    connect(sorgente, &TDataSource::Cambiato, this, &TModelloTabella::Notifica);
    m_righe = Righe();
    m_conNuova = RigaNuova() >= 0;
}

TTabella* TModelloTabella::Tabella() const
{
    return m_sorgente && m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
}

int TModelloTabella::Righe() const
{
    TTabella* t = Tabella();
    // Three stored records plus a new row, being inserted or only shown, give 4; the new row
    // counts once even if both hold.
    return t ? t->RecordCount() + (t->State() == TStato::Insert || m_vuota ? 1 : 0) : 0;
}

int TModelloTabella::RigaNuova() const
{
    TTabella* t = Tabella();
    return t && (t->State() == TStato::Insert || m_vuota) ? t->RecordCount() : -1;
}

int TModelloTabella::RigaCorrente() const
{
    TTabella* t = Tabella();
    if (!t)
        return -1;
    return RigaNuova() >= 0 ? RigaNuova() : t->RecNo();
}

// Answers from m_righe and not from the table, because a view must not see a count that has not
// been announced to it yet.
int TModelloTabella::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_righe;
}

int TModelloTabella::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_colonne.size());
}

QVariant TModelloTabella::Valore(int riga, int colonna) const
{
    TTabella* t = Tabella();
    if (!t || colonna < 0 || colonna >= m_colonne.size())
        return {};
    const int campo = t->FindFieldIndex(m_colonne[colonna].Campo);
    if (campo < 0)
        return {};
    // Tested before the range check below, since the new row's index equals RecordCount and would
    // be refused there.
    if (riga == RigaNuova())
        return t->State() == TStato::Insert ? t->Field(campo).Value() : QVariant();
    if (riga == t->RecNo() && t->State() == TStato::Edit)
        return t->Field(campo).Value();
    if (riga < 0 || riga >= t->RecordCount())
        return {};
    return t->ValoreRiga(riga, campo);
}

QVariant TModelloTabella::data(const QModelIndex& indice, int ruolo) const
{
    if (!indice.isValid())
        return {};
    const TColonnaDB& col = m_colonne[indice.column()];
    const QVariant v = Valore(indice.row(), indice.column());
    if (col.Modo == TColonnaDB::Casella) {
        if (ruolo == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole)
        return {};
    if (!v.isValid())
        return ruolo == Qt::EditRole ? QVariant(QString()) : QVariant();
    switch (col.Modo) {
    case TColonnaDB::Elenco: {
        const int n = v.toInt();
        if (ruolo == Qt::EditRole)
            return n;
        // A code outside the list shows as its number: with three entries, 1 gives the second
        // entry and 7 gives "7".
        return n >= 0 && n < col.Voci.size() ? col.Voci[n] : QString::number(n);
    }
    case TColonnaDB::Data:
        return ruolo == Qt::EditRole ? QVariant(v.toDate()) : QVariant(QLocale().toString(v.toDate(), QLocale::ShortFormat));
    default:
        break;
    }
    // Text fields hold Windows-1252 bytes.
    if (v.typeId() == QMetaType::QByteArray)
        return TestoDaAnsi(v.toByteArray());
    return v;
}

bool TModelloTabella::setData(const QModelIndex& indice, const QVariant& valore, int ruolo)
{
    TTabella* t = Tabella();
    if (!t || !indice.isValid() || indice.row() >= m_righe)
        return false;
    const TColonnaDB& col = m_colonne[indice.column()];
    const bool casella = col.Modo == TColonnaDB::Casella;
    if (ruolo != Qt::EditRole && !(ruolo == Qt::CheckStateRole && casella))
        return false;
    // Passing through a cell without changing it writes nothing: the
    // document stays unchanged, and an empty new row stays unstored.
    const QVariant prima = Valore(indice.row(), indice.column());
    bool uguale = false;
    // Each mode compares in the type it stores; text goes through data(), so that stored bytes are
    // decoded before they meet the typed string.
    if (casella)
        uguale = prima.toBool() == (ruolo == Qt::CheckStateRole ? valore.toInt() == Qt::Checked : valore.toBool());
    else if (col.Modo == TColonnaDB::Elenco)
        uguale = prima.isValid() && prima.toInt() == valore.toInt();
    else if (col.Modo == TColonnaDB::Data)
        uguale = prima.toDate() == valore.toDate();
    else
        uguale = data(indice, Qt::EditRole).toString() == valore.toString();
    if (uguale)
        return true;
    return EseguiProteggendo([&] {
        if (indice.row() != RigaNuova()) {
            // The new row is the last one, so dropping it leaves indice.row() pointing at the same
            // record.
            LasciaRigaNuova();
            if (t->RecNo() != indice.row())
                t->MoveTo(indice.row());
            if (!t->Modificabile())
                t->Edit();
        } else if (t->State() != TStato::Insert) {
            // The empty new row becomes a record: same place, at the end.
            m_vuota = false;
            // With 3 records m_righe is already 4 for the shown row. The record being inserted
            // also makes 4, so Notifica reports changed values and not another row; m_vuota left
            // set would add a fifth once the record is posted.
            t->Append();
        }
        TCampo c = t->FieldByName(col.Campo);
        if (casella)
            c.SetAsBoolean(ruolo == Qt::CheckStateRole ? valore.toInt() == Qt::Checked : valore.toBool());
        else if (col.Modo == TColonnaDB::Elenco)
            c.SetAsInteger(valore.toInt());
        else if (col.Modo == TColonnaDB::Data)
            valore.toDate().isValid() ? c.SetAsDate(valore.toDate()) : c.Clear();
        else
            c.SetAsString(valore.toString());
        t->Post();
    });
}

Qt::ItemFlags TModelloTabella::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TColonnaDB& col = m_colonne[indice.column()];
    if (col.SoloLettura || col.Modo == TColonnaDB::Immagine)
        return f;
    return col.Modo == TColonnaDB::Casella ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

QVariant TModelloTabella::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione >= 0 && sezione < m_colonne.size())
        return m_colonne[sezione].Titolo;
    if (orientamento == Qt::Vertical && ruolo == Qt::DisplayRole && sezione == RigaNuova())
        return u"*"_s;
    return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
}

bool TModelloTabella::RigaNuovaVuota() const
{
    const int riga = RigaNuova();
    for (int c = 0; c < m_colonne.size(); ++c) {
        const QVariant v = Valore(riga, c);
        if (!v.isValid())
            continue;
        // An unticked check box counts as empty: false turned into text would read "false" and
        // make the row look filled. A number 0, in contrast, counts as content.
        if (v.typeId() == QMetaType::Bool ? v.toBool() : !v.toString().isEmpty())
            return false;
    }
    return true;
}

int TModelloTabella::AggiungiRiga()
{
    TTabella* t = Tabella();
    if (!t)
        return -1;
    if (RigaNuova() >= 0)
        return RigaNuova();
    if (!EseguiProteggendo([&] { t->CheckBrowseMode(); }))
        return -1;
    // Nothing is inserted in the table yet, so no notification will report this row; it has to be
    // announced to the views here.
    beginInsertRows({}, m_righe, m_righe);
    m_vuota = true;
    ++m_righe;
    endInsertRows();
    m_conNuova = true;
    return RigaNuova();
}

void TModelloTabella::LasciaRigaNuova()
{
    TTabella* t = Tabella();
    if (!t || RigaNuova() < 0)
        return;
    if (m_vuota && t->State() != TStato::Insert) {
        // No new row any more before the views hear of it: they move their
        // current row off it, and that comes back here.
        m_vuota = false;
        beginRemoveRows({}, m_righe - 1, m_righe - 1);
        --m_righe;
        endRemoveRows();
        m_conNuova = false;
        return;
    }
    // m_righe is left alone here: Cancel and Post change the table, and Notifica adjusts the rows
    // when it hears of it.
    if (RigaNuovaVuota())
        t->Cancel();
    else
        t->Post();
}

void TModelloTabella::VaiA(int riga)
{
    TTabella* t = Tabella();
    if (!t || riga == RigaNuova())
        return;
    EseguiProteggendo([&] {
        LasciaRigaNuova();
        // The range is tested after the new row is left, since storing it raises RecordCount. If
        // storing throws, the move is skipped.
        if (riga >= 0 && riga < t->RecordCount() && riga != t->RecNo())
            t->MoveTo(riga);
    });
}

// The row count tells the cases apart. With m_righe at 4, a count of 4 means changed values, 5
// with the new row at index 4 means a record being inserted, and 3 with m_conNuova set and no new
// row left means that row was given up. Other differences, such as a stored record deleted, reset
// the model.
void TModelloTabella::Notifica(TCambio tipo, int)
{
    // A whole new content, or a table gone: no empty row is kept over it.
    if (m_vuota && (tipo == TCambio::Struttura || !Tabella()))
        m_vuota = false;
    const int righe = Righe();
    const int nuova = RigaNuova();
    if (tipo != TCambio::Struttura && righe == m_righe) {
        // Values changed, rows stayed: the views keep their place.
        if (m_righe > 0 && !m_colonne.isEmpty()) {
            const int corrente = RigaCorrente();
            // TCambio::Dati repaints all rows, as does a change with no current row; otherwise
            // only the cursor's row is repainted.
            if (tipo == TCambio::Dati || corrente < 0)
                emit dataChanged(index(0, 0), index(m_righe - 1, int(m_colonne.size()) - 1));
            else
                emit dataChanged(index(corrente, 0), index(corrente, int(m_colonne.size()) - 1));
        }
    } else if (tipo != TCambio::Struttura && righe == m_righe + 1 && nuova == m_righe) {
        // A record is being inserted: it shows as a new last row.
        beginInsertRows({}, m_righe, m_righe);
        m_righe = righe;
        endInsertRows();
    } else if (tipo != TCambio::Struttura && righe == m_righe - 1 && m_conNuova && nuova < 0) {
        // The record being inserted was given up.
        beginRemoveRows({}, righe, righe);
        m_righe = righe;
        endRemoveRows();
    } else {
        const bool caricato = m_righe == 0 && righe > 0;
        beginResetModel();
        m_righe = righe;
        endResetModel();
        if (caricato || (tipo == TCambio::Struttura && righe > 0))
            emit Caricato();
    }
    // Kept for the next call: by then RigaNuova() may already say -1, and this flag tells a
    // given-up new row from a deleted record.
    m_conNuova = nuova >= 0;
    // Comes last, so that a listener finds m_righe and m_conNuova already up to date.
    if (Tabella())
        emit CursoreCambiato(RigaCorrente());
}
