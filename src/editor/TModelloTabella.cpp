#include "editor/TModelloTabella.h"

#include "app/UMessaggi.h"
#include "platform/UAnsi.h"

#include <QLocale>

TModelloTabella::TModelloTabella(TDataSource* sorgente, TColonneDB colonne, QObject* parent)
    : QAbstractTableModel(parent), m_sorgente(sorgente), m_colonne(std::move(colonne))
{
    connect(sorgente, &TDataSource::Cambiato, this, &TModelloTabella::Notifica);
    m_righe = Tabella() ? Tabella()->RecordCount() : 0;
}

TTabella* TModelloTabella::Tabella() const
{
    return m_sorgente && m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
}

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
    if (!t || riga < 0 || riga >= t->RecordCount() || colonna < 0 || colonna >= m_colonne.size())
        return {};
    const int campo = t->FindFieldIndex(m_colonne[colonna].Campo);
    if (campo < 0)
        return {};
    if (riga == t->RecNo() && t->Modificabile())
        return t->Field(campo).Value();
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
    if (!t || !indice.isValid() || indice.row() >= t->RecordCount())
        return false;
    const TColonnaDB& col = m_colonne[indice.column()];
    if (ruolo != Qt::EditRole && !(ruolo == Qt::CheckStateRole && col.Modo == TColonnaDB::Casella))
        return false;
    return EseguiProteggendo([&] {
        if (t->RecNo() != indice.row())
            t->MoveTo(indice.row());
        if (!t->Modificabile())
            t->Edit();
        TCampo c = t->FieldByName(col.Campo);
        if (col.Modo == TColonnaDB::Casella)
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
    return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
}

void TModelloTabella::Notifica(TCambio tipo, int)
{
    TTabella* t = Tabella();
    const int righe = t ? t->RecordCount() : 0;
    if (tipo == TCambio::Struttura || tipo == TCambio::Dati || righe != m_righe) {
        beginResetModel();
        m_righe = righe;
        endResetModel();
    } else if (t && t->RecNo() >= 0 && !m_colonne.isEmpty()) {
        emit dataChanged(index(t->RecNo(), 0), index(t->RecNo(), int(m_colonne.size()) - 1));
    }
    if (t)
        emit CursoreCambiato(t->RecNo());
}
