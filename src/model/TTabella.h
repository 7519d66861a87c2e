#pragma once
// In-memory table: the single place that holds document data and orders its
// record events. Every table of the program is a TTabella; a view (a second
// TTabella attached to another with AttachTo) shares the rows of its master
// and has its own cursor, filter and order.
//
// Values are kept as QVariant: null is an invalid QVariant; string and memo
// hold Windows-1252 bytes (QByteArray), blob raw bytes (QByteArray), boolean
// bool, date QDate, integer and autoinc int, largeint qint64.
#include "platform/EErrore.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class TTipoCampo { String, Memo, Blob, Boolean, Date, Integer, LargeInt, AutoInc };

// The type words of the dataset XML and of the JSON dump: "string", "memo", ...
QString NomeTipoCampo(TTipoCampo tipo);
std::optional<TTipoCampo> TipoCampoDaNome(const QString& nome);

struct TDefCampo
{
    QString Nome;
    TTipoCampo Tipo = TTipoCampo::String;
    int Dimensione = 0;       // characters, string fields only
    bool Calcolato = false;   // worked out by OnCalcFields, never stored
    bool SoloLettura = false; // assignments fail unless protection is lifted
};

struct TDefIndice
{
    QString Nome;
    QString Campi;             // "Gruppo;NumeroRiga;ID", names without regard to case
    bool Discendente = false;
    bool SenzaMaiuscole = false; // compare text without regard to case
};

enum class TStato { Inattiva, Browse, Edit, Insert, CalcFields };

class TTabella;
struct TRecord;
struct TMagazzino;

// A handle on one field of a table's current record (or of the record being
// calculated inside OnCalcFields). Cheap to copy; valid while the table keeps
// its field definitions.
class TCampo
{
public:
    TCampo(TTabella* tabella, int indice) : m_t(tabella), m_i(indice) {}

    const TDefCampo& Def() const;
    QString Nome() const { return Def().Nome; }
    TTipoCampo Tipo() const { return Def().Tipo; }
    int Dimensione() const { return Def().Dimensione; }
    int Indice() const { return m_i; }

    bool IsNull() const;
    QVariant Value() const;          // raw value, invalid when null
    QString AsString() const;        // text form; "" when null
    QByteArray AsAnsi() const;       // Windows-1252 bytes of the text form
    QByteArray AsBytes() const;      // blob/memo/string bytes as stored
    bool AsBoolean() const;          // false when null
    int AsInteger() const;           // 0 when null
    qint64 AsLargeInt() const;       // 0 when null
    QDate AsDate() const;            // invalid when null
    double AsFloat() const;

    void SetValue(const QVariant& v); // converts to the field's type
    void SetAsString(const QString& s);
    void SetAsAnsi(const QByteArray& s);
    void SetAsBytes(const QByteArray& b);
    void SetAsBoolean(bool b);
    void SetAsInteger(int n);
    void SetAsLargeInt(qint64 n);
    void SetAsDate(const QDate& d);
    void Clear();                     // makes the field null

private:
    TTabella* m_t;
    int m_i;
};

// Kinds of change that bound controls and item models listen to.
enum class TCambio {
    Struttura, // fields or open/closed: rebuild everything
    Dati,      // rows added, removed, reordered or several values changed
    Record,    // values of the current record changed
    Cursore,   // the current record is another one
    Stato      // browse/edit/insert changed
};

class TTabella : public QObject
{
    Q_OBJECT
public:
    using TEvento = std::function<void(TTabella&)>;
    using TFiltro = std::function<bool(TTabella&)>; // reads the candidate through FieldByName

    explicit TTabella(const QString& nome = {}, QObject* parent = nullptr);
    ~TTabella() override;
    TTabella(const TTabella&) = delete;
    TTabella& operator=(const TTabella&) = delete;

    QString Nome() const { return m_nome; }
    void SetNome(const QString& n) { m_nome = n; }

    // --- structure (only while closed, except index definitions) ---
    void AddField(const TDefCampo& def);
    void AddField(const QString& nome, TTipoCampo tipo, int dimensione = 0, bool calcolato = false);
    void ClearFields();
    const QVector<TDefCampo>& FieldDefs() const;
    int FieldCount() const;
    int FindFieldIndex(const QString& nome) const; // -1 when missing; without regard to case
    TCampo FieldByName(const QString& nome);       // raises "Field '%s' not found"
    TCampo Field(int indice);
    void SetFieldReadOnly(const QString& nome, bool soloLettura);
    void SetIgnoraSoloLettura(bool si) { m_ignoraSoloLettura = si; } // lifted for copies
    void CopyStructure(const TTabella& da);                         // fields and index definitions

    void AddIndex(const TDefIndice& def);
    void AddIndex(const QString& nome, const QString& campi);
    const QVector<TDefIndice>& IndexDefs() const;
    void ClearIndexDefs();
    // The current index orders this instance's rows; empty = insertion order.
    void SetIndexName(const QString& nome);
    QString IndexName() const { return m_indice; }
    // Ordering by a field list without a named index ("A;B;C").
    void SetIndexFieldNames(const QString& campi, bool discendente = false);
    QString IndexFieldNames() const { return m_campiOrdine; }

    // --- life ---
    void Open();   // empty, auto-increment counter -1
    void Close();  // discards the records
    bool Active() const;
    TStato State() const { return m_stato; }
    bool Modificabile() const { return m_stato == TStato::Edit || m_stato == TStato::Insert; }

    // --- views ---
    // Shares the rows, fields and counter of `master`; this instance keeps its
    // own cursor, filter, order and events. Changes through either run the
    // master's record rules, then this instance's own.
    void AttachTo(TTabella& master);
    TTabella* Master() const { return m_master; }
    void SetFiltro(TFiltro filtro); // OnFilterRecord
    void SetFiltered(bool attivo);
    bool Filtered() const { return m_filtrata; }
    void Refresh(); // re-applies filter and order

    // --- navigation over this instance's rows ---
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const { return m_cursore; } // 0-based, -1 when empty
    void MoveTo(int riga);                 // posts a pending edit first
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // Reads a value of any row without moving the cursor (grids, writers).
    QVariant ValoreRiga(int riga, int campo);
    bool Locate(const QString& campo, const QVariant& valore); // moves to the first match

    // --- editing ---
    void Append();
    void Insert();
    void Edit();      // on an empty table: inserts
    void Post();      // before-post may raise: the record stays in edit
    void Cancel();
    void Delete();    // current record
    void EmptyTable(); // removes every record, keeps the counter, runs no rule
    // The last record Delete removed, shared by every instance of the table:
    // put back where it stood with all its values (the cursor on it), until
    // the next Delete or EmptyTable. Runs the after-post rules.
    bool HaEliminato() const;
    void RipristinaEliminato();
    void DimenticaEliminato();
    void CheckBrowseMode(); // posts a pending edit
    qint64 ContatoreAutoInc() const;

    // --- events (record rules) ---
    TEvento AfterInsert, BeforePost, AfterPost, AfterDelete, OnCalcFields;
    void SetOnChange(const QString& campo, TEvento regola); // runs on every assignment

    // --- notifications for bound controls ---
    void DisableControls();
    void EnableControls(); // the last call sends one TCambio::Struttura/Dati
    bool ControlsDisabled() const { return m_controlliDisabilitati > 0; }

signals:
    void Cambiato(TCambio tipo, int campo); // campo = field index for Record, -1 otherwise
    // Sent by the table that owns the rows (not a view) after any instance
    // deleted a record.
    void RecordEliminato();
    // Sent by the table that owns the rows for every change that one of its
    // views tells its own listeners: whoever follows a table's edits sees
    // those made through a view too.
    void VistaCambiata(TTabella* vista, TCambio tipo);

private:
    friend class TCampo;
    friend struct TMagazzino;

    TMagazzino& M() const;
    TRecord* RecordCorrente() const;   // record being read: calc, edit buffer or current row
    QVariant LeggiValore(int campo) const;
    void ScriviValore(int campo, QVariant v);
    void RicalcolaCorrente();
    int NotificaAltri(int tipo, TRecord* r);
    void Ricostruisci(TRecord* tieni);
    bool Accetta(TRecord* r);
    bool Precede(const TRecord* a, const TRecord* b) const;
    int PosizioneOrdinata(TRecord* r) const;
    void AggiornaEofBof();
    void Emetti(TCambio tipo, int campo = -1);
    void PreparaNuovo(bool inCoda);
    void StoreRecord();
    void LasciaModifica();
    int RilevaRecord(int tipo, TRecord* r);
    QVector<int> CampiOrdine() const;
    void RiaggiornaOrdine();
    TTabella& Radice();

    QString m_nome;
    std::shared_ptr<TMagazzino> m_mag;
    TTabella* m_master = nullptr;
    std::vector<TRecord*> m_righe; // this instance's rows, filtered and ordered
    int m_cursore = -1;
    bool m_eof = true, m_bof = true;
    TStato m_stato = TStato::Inattiva;
    std::unique_ptr<TRecord> m_buffer; // record being edited or inserted
    TRecord* m_inModifica = nullptr;   // stored record that an edit will post onto
    bool m_modificaPersa = false;      // that record was deleted meanwhile
    std::vector<bool> m_scritti;       // fields assigned since Edit
    bool m_bufferInCoda = true;        // append (true) or insert before the cursor
    TRecord* m_calcolo = nullptr;      // record being calculated
    QString m_indice, m_campiOrdine;
    bool m_discendente = false, m_senzaMaiuscole = false;
    bool m_filtrata = false;
    TFiltro m_filtro;
    bool m_ignoraSoloLettura = false;
    int m_controlliDisabilitati = 0;
    bool m_cambiPendenti = false;
    QVector<TEvento> m_onChange;
    QVector<int> m_ordineCache; // field indexes of the current order
};
