/*
 * Loads one worksheet of an Excel 97-2003 workbook into a table, matching columns to fields by
 * position. The workbook is opened, the sheet selected, and the size limits and the formula search
 * applied while the table is still untouched; only then are its fields rebuilt, if asked, and the
 * rows appended and posted one by one. Cells become text in Italian form before they reach a
 * field. Failures surface as exceptions with a message for the user; one in the middle of the rows
 * cancels the record in progress, but nothing here takes back the rows already posted.
 */
#include "model/UImportExcel.h"

#include "model/TTabella.h"
#include "model/UBinFormat.h"
#include "model/UCSVFormat.h"
#include "model/UFormuleXls.h"
#include "platform/EErrore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <freexl.h>

using namespace Qt::StringLiterals;

namespace {

QString Nome(const QString& f) { return QDir::toNativeSeparators(f); }

// Gives the fragment that Errore puts after the colon, so it starts in lower case and has no full
// stop. An unlisted code counts as a damaged file and shows its number.
QString MotivoFreeXL(int codice)
{
    switch (codice) {
    case FREEXL_FILE_NOT_FOUND:
        return u"il file non esiste o non si può aprire"_s;
    case FREEXL_INSUFFICIENT_MEMORY:
        return u"memoria insufficiente"_s;
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return u"non è una cartella di lavoro di Excel 97-2003"_s;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return u"il file non contiene una cartella di lavoro"_s;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return u"il testo usa una codifica che non si può leggere"_s;
    default:
        return u"il file è danneggiato (codice %1)"_s.arg(codice);
    }
}

// Owns the FreeXL handle, so that every way out closes the workbook.
class TCartella
{
public:
    explicit TCartella(const QString& file) : m_file(file)
    {
        if (!QFile::exists(file))
            throw EErrore(u"Impossibile trovare la cartella di lavoro \"%1\"."_s.arg(Nome(file)));
        const int r = freexl_open(QFile::encodeName(file).constData(), &m_h);
        if (r != FREEXL_OK) {
            // A constructor that throws never gets its destructor run, so a handle left by the
            // failed opening must be closed here.
            if (m_h)
                freexl_close(m_h);
            m_h = nullptr;
            throw Errore(MotivoFreeXL(r));
        }
    }
    ~TCartella()
    {
        if (m_h)
            freexl_close(m_h);
    }
    // A copy would close the same handle a second time.
    TCartella(const TCartella&) = delete;
    TCartella& operator=(const TCartella&) = delete;

    EErrore Errore(const QString& motivo) const
    {
        return EErrore(u"Impossibile leggere la cartella di lavoro \"%1\": %2."_s.arg(Nome(m_file), motivo));
    }

    // Must run before Righe, Colonne and Cella: until then the dimensions are 0 and every cell
    // reads as empty. Sheets count from 1 here and from 0 in FreeXL, so with 3 sheets number 3
    // selects index 2 and number 4 is refused.
    void Seleziona(int foglio)
    {
        unsigned int fogli = 0;
        if (freexl_get_info(m_h, FREEXL_BIFF_SHEET_COUNT, &fogli) != FREEXL_OK || fogli == 0)
            throw Errore(u"non contiene nessun foglio"_s);
        unsigned int protetto = 0;
        if (freexl_get_info(m_h, FREEXL_BIFF_PASSWORD, &protetto) == FREEXL_OK && protetto == FREEXL_BIFF_OBFUSCATED)
            throw Errore(u"è protetta da una password"_s);
        if (foglio < 1 || unsigned(foglio) > fogli)
            throw Errore(u"non ha il foglio %1 (ne ha %2)"_s.arg(foglio).arg(fogli));
        if (freexl_select_active_worksheet(m_h, quint16(foglio - 1)) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_h, &m_righe, &m_colonne) != FREEXL_OK)
            throw Errore(u"il foglio %1 non si può leggere"_s.arg(foglio));
    }

    unsigned int Righe() const { return m_righe; }
    unsigned short Colonne() const { return m_colonne; }

    // The cell as the text a field takes; a null QString for an empty cell.
    QString Cella(unsigned int riga, unsigned short colonna) const
    {
        // Outside the sheet a cell is simply empty, which lets a table have more fields than the
        // sheet has columns.
        if (riga >= m_righe || colonna >= m_colonne)
            return {};
        FreeXL_CellValue v{};
        const int r = freexl_get_cell_value(m_h, riga, colonna, &v);
        if (r != FREEXL_OK)
            throw Errore(u"la cella %1%2 non si può leggere"_s.arg(NomeColonna(colonna)).arg(riga + 1));
        switch (v.type) {
        case FREEXL_CELL_NULL:
            return {};
        case FREEXL_CELL_INT:
            return Numero(double(v.value.int_value));
        case FREEXL_CELL_DOUBLE:
            return Numero(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: {
            if (!v.value.text_value)
                throw Errore(u"la cella %1%2 non si può leggere"_s.arg(NomeColonna(colonna)).arg(riga + 1));
            QString s = QString::fromUtf8(v.value.text_value);
            // A text cell without characters stays an empty, non-null string, so Assegna still
            // writes it, unlike a truly empty cell.
            return s.isNull() ? u""_s : s;
        }
        case FREEXL_CELL_DATE:
            return Data(v.value.text_value, u"yyyy-MM-dd"_s, u"dd/MM/yyyy"_s);
        case FREEXL_CELL_DATETIME:
            return Data(v.value.text_value, u"yyyy-MM-dd HH:mm:ss"_s, u"dd/MM/yyyy HH:mm:ss"_s);
        case FREEXL_CELL_TIME:
            return Data(v.value.text_value, u"HH:mm:ss"_s, u"HH:mm:ss"_s);
        default:
            throw Errore(u"la cella %1%2 ha un tipo sconosciuto"_s.arg(NomeColonna(colonna)).arg(riga + 1));
        }
    }

private:
    // Decimal text as an Italian user sees it: decimal comma, no thousands
    // separator, up to 15 significant digits.
    static QString Numero(double d)
    {
        // Built once and reused for all cells. 1234.5 becomes "1234,5", and the 15 digits hide
        // binary residue, so 0.1 + 0.2 gives "0,3"; beyond 15 integer digits the 'g' format turns
        // to an exponent.
        static const QLocale it = [] {
            QLocale l(QLocale::Italian, QLocale::Italy);
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            return l;
        }();
        return it.toString(d, 'g', 15);
    }
    static QString Data(const char* testo, const QString& da, const QString& a)
    {
        const QString s = QString::fromUtf8(testo ? testo : "");
        // A pattern starting with the hour has no date part, so it is parsed as a QTime. In both
        // branches text that does not parse is passed on unchanged instead of stopping the import.
        if (da.startsWith(u'H')) {
            const QTime t = QTime::fromString(s, da);
            return t.isValid() ? t.toString(a) : s;
        }
        const QDateTime d = QDateTime::fromString(s, da);
        return d.isValid() ? d.toString(a) : s;
    }

    QString m_file;
    const void* m_h = nullptr;
    unsigned int m_righe = 0;
    unsigned short m_colonne = 0;
};

// A null value leaves the field as Append made it, while an empty string is assigned.
void Assegna(TTabella& t, int campo, const QString& valore)
{
    if (!valore.isNull())
        t.Field(campo).SetAsString(valore);
}

} // namespace

// Letters have no zero digit, hence the - 1 in both steps: column 25 is "Z" and 26 is "AA". For
// 27, n starts at 28 and gives B, then n = 27 / 26 = 1 gives A in front: "AB". A negative column
// gives an empty name.
QString NomeColonna(int colonna)
{
    QString nome;
    for (int n = colonna + 1; n > 0; n = (n - 1) / 26)
        nome.prepend(QChar(u'A' + (n - 1) % 26));
    return nome;
}

// Create has effect only when Append is false. A negative Skip counts as 0. IsId leaves the first
// field alone and sends column A to the second.
void ImportFromExcel(const QString& FileName, TTabella& Table, int Skip, bool Append, bool Create, int FieldLength,
                     int Sheet, bool IsId, const QString& SaveBin)
{
    TCartella cartella(FileName);
    cartella.Seleziona(Sheet);
    // The same bounds as every table read from outside, checked before any
    // cell is read or the table touched.
    if (cartella.Colonne() > kMassimoCampi)
        throw EErroreLimite(cartella.Errore(u"il foglio ha più di %1 colonne"_s.arg(kMassimoCampi)).Messaggio());
    // Skipped rows are not loaded, so they widen the limit: with Skip 2 the sheet may have
    // kMassimoRighe + 2 rows.
    if (qint64(cartella.Righe()) > qint64(kMassimoRighe) + std::max(Skip, 0))
        throw EErroreLimite(cartella.Errore(u"il foglio ha più di %1 righe"_s.arg(kMassimoRighe)).Messaggio());
    if (qint64(cartella.Righe()) * cartella.Colonne() > kMassimoValori)
        throw EErroreLimite(
            cartella.Errore(u"il foglio ha troppe celle (più di %1)"_s.arg(kMassimoValori)).Messaggio());
    // FreeXL reads a formula as an empty cell: refuse it rather than load
    // an empty value where the sheet shows one.
    if (const auto formula = PrimaFormula(FileName, Sheet))
        throw cartella.Errore(u"la cella %1%2 contiene una formula; sostituirla con il suo valore"_s
                                  .arg(NomeColonna(formula->colonna))
                                  .arg(formula->riga + 1));

    // Up to here the file has only been read, so a refused workbook leaves the table as it was.
    if (!Append) {
        if (Create) {
            Table.Close();
            Table.ClearIndexDefs();
            Table.ClearFields();
            for (int c = 0; c < cartella.Colonne(); ++c)
                Table.AddField(NomeColonna(c), TTipoCampo::String, FieldLength);
        }
        Table.Open();
    } else if (!Table.Active()) {
        Table.Open();
    }

    // Counted after any rebuild of the fields. The loops below run over fields, not columns: a
    // table of 3 fields takes A to C, or A and B with IsId, and further columns are ignored.
    const int campi = Table.FieldCount();
    Table.DisableControls();
    try {
        // Rows count from 0, so Skip 1 starts at the sheet's row 2. A row of empty cells still
        // becomes a record.
        for (unsigned int r = unsigned(std::max(Skip, 0)); r < cartella.Righe(); ++r) {
            Table.Append();
            if (IsId) {
                // The cap keeps the 16-bit cast from wrapping: index 65536 would become 0 and read
                // column A again, while 0xFFFF lies outside any sheet and reads as empty.
                for (int p = 1; p < campi; ++p)
                    Assegna(Table, p, cartella.Cella(r, quint16(std::min(p - 1, 0xFFFF))));
            } else {
                for (int p = 0; p < campi; ++p)
                    Assegna(Table, p, cartella.Cella(r, quint16(std::min(p, 0xFFFF))));
            }
            Table.Post();
        }
    } catch (...) {
        // Cella can throw between Append and Post, leaving a record open; the test covers errors
        // raised when none is. The controls are enabled again on this way out too, and the bare
        // throw keeps the exception's type.
        if (Table.Modificabile())
            Table.Cancel();
        Table.EnableControls();
        throw;
    }
    Table.EnableControls();

    // Reached only when every row was posted, so a failed import writes no file.
    if (!SaveBin.isEmpty())
        SalvaTabellaBin(Table, SaveBin);
}
