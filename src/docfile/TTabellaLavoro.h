#pragma once
// The working table of the block reader: the fields a block defines, with
// the types of the Windows field classes (wider than the document tables
// use), and the records read so far. Values are null (invalid QVariant),
// QByteArray (Windows-1252 text or bytes), bool, qint64, double, QDate,
// QTime or QDateTime.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class TTabella;

enum class TTipoLavoro { Testo, Memo, Blob, Booleano, Intero, Intero64, Virgola, Data, Ora, DataOra };

struct TCampoLavoro
{
    QString Nome;
    TTipoLavoro Tipo = TTipoLavoro::Testo;
    int Dimensione = 0;
    qint64 Minimo = 0, Massimo = 0; // range of integer types
    bool AutoInc = false;
    bool SoloLettura = false;
};

class TTabellaLavoro
{
public:
    // Adds the field of a "fielddef"; returns false for the types that get no
    // field (unknown, object and cursor types). Raises on a duplicate name.
    bool AggiungiCampo(const QString& nome, const QString& tipo, int dimensione);
    // -1 when the block defined no field of that name.
    int IndiceCampo(const QString& nome) const;
    TCampoLavoro& Campo(int i) { return m_campi[i]; }
    const QVector<TCampoLavoro>& Campi() const { return m_campi; }

    void Accoda() { m_record.append(QVector<QVariant>(m_campi.size())); }
    // Stores text of an attribute value through the field's text conversion.
    void ImpostaTesto(int campo, const QString& testo);
    // Stores decoded CDATA bytes (Windows-1252).
    void ImpostaAnsi(int campo, const QByteArray& ansi);
    void ImpostaNullo(int campo);

    int NumeroRecord() const { return int(m_record.size()); }
    const QVariant& Valore(int record, int campo) const { return m_record[record][campo]; }

    // Gives `t` (closed and reopened) the fields of this table.
    void CopiaStruttura(TTabella& t) const;

private:
    void Scrivi(int campo, QVariant v);

    QVector<TCampoLavoro> m_campi;
    QHash<QString, int> m_indici; // lower-case names
    QHash<QString, int> m_esatti; // names as defined: records spell them so, no folding needed
    QVector<QVector<QVariant>> m_record;
};
