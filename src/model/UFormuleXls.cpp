/*
 * Finds the first formula cell of one worksheet in an Excel workbook held in memory. A small
 * compound-file reader rebuilds the workbook stream from sectors chained through allocation
 * tables; a record walker then looks up where the wanted sheet starts and scans its records. A
 * broken bound or an unexpected layout throws TNonSeguibile, which the entry point working on
 * bytes turns into an empty result. An empty result therefore means either that no formula was
 * found or that the data could not be followed.
 */
#include "model/UFormuleXls.h"

#include <QFile>
#include <vector>

namespace {

// Raised where the file does not follow the layout the scanner expects.
struct TNonSeguibile
{
};

// Reads a little-endian number of 2 or 4 bytes, so bytes 09 08 give 0x0809. The bound check here
// is what turns a truncated file into TNonSeguibile.
quint32 Leggi(const QByteArray& b, qsizetype o, int byte)
{
    if (o < 0 || o + byte > b.size())
        throw TNonSeguibile{};
    quint32 v = 0;
    // The cast to quint8 matters where char is signed: a byte such as 0xE1 would otherwise extend
    // its sign over the higher bits.
    for (int i = 0; i < byte; ++i)
        v |= quint32(quint8(b[o + i])) << (8 * i);
    return v;
}
quint32 U16(const QByteArray& b, qsizetype o) { return Leggi(b, o, 2); }
quint32 U32(const QByteArray& b, qsizetype o) { return Leggi(b, o, 4); }

constexpr quint32 kFineCatena = 0xFFFFFFFE;

// Compound File Binary Format: just enough to read one stream.
class TFileComposto
{
public:
    // The order of the steps is fixed: the list of FAT sectors comes first, then the FAT built
    // from them, and only then the directory and the mini FAT, whose chains are followed through
    // the FAT.
    explicit TFileComposto(const QByteArray& d) : m_d(d)
    {
        static const char firma[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
        if (d.size() < 512 || !d.startsWith(QByteArray::fromRawData(firma, 8)))
            throw TNonSeguibile{};
        const quint32 shift = U16(d, 0x1E);
        if (shift != 9 && shift != 12)
            throw TNonSeguibile{};
        m_settore = qsizetype(1) << shift;
        // The exponent is capped at 12 because a damaged header can hold up to 65535, and a shift
        // wider than the type is undefined.
        m_mini = qsizetype(1) << std::min<quint32>(U16(d, 0x20), 12);
        m_taglio = U32(d, 0x38);

        std::vector<quint32> settoriFat;
        for (int i = 0; i < 109; ++i)
            settoriFat.push_back(U32(d, 0x4C + 4 * i));
        quint32 difat = U32(d, 0x44);
        // Sector numbers beyond the 109 in the header sit in a chain of their own, where the last
        // 4 bytes of a sector name the next: a 512-byte sector gives 127 numbers and one link. The
        // limit on rounds ends a chain that loops.
        for (int giri = 0; difat < kFineCatena - 1 && giri < 1 << 16; ++giri) {
            const QByteArray s = Settore(difat);
            for (qsizetype o = 0; o + 4 < s.size(); o += 4)
                settoriFat.push_back(U32(s, o));
            difat = U32(s, s.size() - 4);
        }
        const quint32 nFat = U32(d, 0x2C);
        // Only the declared count is followed, since unused slots hold marks that Settore would
        // refuse.
        for (quint32 i = 0; i < nFat && i < settoriFat.size(); ++i) {
            const QByteArray s = Settore(settoriFat[i]);
            for (qsizetype o = 0; o + 4 <= s.size(); o += 4)
                m_fat.push_back(U32(s, o));
        }
        // The -1 means that no length is known, so the chain is read up to its end mark.
        m_directory = Catena(m_fat, U32(d, 0x30), [this](quint32 id) { return Settore(id); }, -1);
        m_miniFat = ComeInteri(Catena(m_fat, U32(d, 0x3C), [this](quint32 id) { return Settore(id); }, -1));
    }

    // The stream named `nome` (ASCII, without regard to case), or throws.
    QByteArray Flusso(const QStringList& nomi)
    {
        const QByteArray radice = Voce(0);
        for (qsizetype o = 0; o + 128 <= m_directory.size(); o += 128) {
            const QByteArray v = m_directory.mid(o, 128);
            const int lunghezza = int(U16(v, 0x40));
            // Type 2 is a stream. The name length is in bytes and includes the closing zero, so
            // "Book" has 10 and yields 10 / 2 - 1 = 4 characters.
            if (v[0x42] != 2 || lunghezza < 2 || lunghezza > 64)
                continue;
            const QString nome =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(v.constData()), lunghezza / 2 - 1);
            if (!nomi.contains(nome, Qt::CaseInsensitive))
                continue;
            const quint32 inizio = U32(v, 0x74);
            const qsizetype dimensione = U32(v, 0x78);
            // Streams shorter than the cutoff live in small pieces inside the root entry's own
            // stream and are chained by the mini FAT. With pieces of 64 bytes, a stream of 1000
            // takes 16 pieces, 1024 bytes, and Catena cuts the excess.
            if (dimensione < qsizetype(m_taglio)) {
                const QByteArray miniFlusso = Catena(m_fat, U32(radice, 0x74), [this](quint32 id) {
                    return Settore(id);
                }, U32(radice, 0x78));
                return Catena(m_miniFat, inizio, [&](quint32 id) {
                    const qsizetype p = qsizetype(id) * m_mini;
                    if (p + m_mini > miniFlusso.size())
                        throw TNonSeguibile{};
                    return miniFlusso.mid(p, m_mini);
                }, dimensione);
            }
            return Catena(m_fat, inizio, [this](quint32 id) { return Settore(id); }, dimensione);
        }
        throw TNonSeguibile{};
    }

private:
    QByteArray Voce(int i) const
    {
        if ((i + 1) * 128 > m_directory.size())
            throw TNonSeguibile{};
        return m_directory.mid(i * 128, 128);
    }
    QByteArray Settore(quint32 id) const
    {
        // The header fills the place of one sector, hence the + 1: with 512-byte sectors, sector 0
        // starts at byte 512.
        const qsizetype p = (qsizetype(id) + 1) * m_settore;
        if (id >= kFineCatena - 1 || p >= m_d.size())
            throw TNonSeguibile{};
        return m_d.mid(p, m_settore);
    }
    template <typename F>
    static QByteArray Catena(const std::vector<quint32>& tabella, quint32 id, F leggi, qsizetype dimensione)
    {
        QByteArray out;
        // A chain without repeats cannot have more steps than the table has entries, so the step
        // count catches loops.
        for (size_t passi = 0; id != kFineCatena; ++passi) {
            if (id >= tabella.size() || passi > tabella.size())
                throw TNonSeguibile{};
            out += leggi(id);
            if (dimensione >= 0 && out.size() >= dimensione)
                break;
            id = tabella[id];
        }
        if (dimensione >= 0) {
            if (out.size() < dimensione)
                throw TNonSeguibile{};
            out.truncate(dimensione);
        }
        return out;
    }
    static std::vector<quint32> ComeInteri(const QByteArray& b)
    {
        std::vector<quint32> v;
        for (qsizetype o = 0; o + 4 <= b.size(); o += 4)
            v.push_back(U32(b, o));
        return v;
    }

    // Refers to the caller's bytes without copying them; they must outlive this object.
    const QByteArray& m_d;
    qsizetype m_settore = 512, m_mini = 64;
    quint32 m_taglio = 4096;
    std::vector<quint32> m_fat, m_miniFat;
    QByteArray m_directory;
};

std::optional<TCellaXls> CercaNelFoglio(const QByteArray& libro, int foglio)
{
    constexpr quint32 kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085;
    std::vector<quint32> inizi;
    qsizetype o = 0;
    while (o + 4 <= libro.size()) {
        const quint32 tipo = U16(libro, o), n = U16(libro, o + 2);
        // The record starts with the offset of the sheet within the stream, so the position in
        // this list is the sheet number less one.
        if (tipo == kBoundSheet)
            inizi.push_back(U32(libro, o + 4));
        o += 4 + n;
        if (tipo == kEof)
            break;
    }
    if (foglio < 1 || size_t(foglio) > inizi.size())
        throw TNonSeguibile{};
    o = inizi[size_t(foglio - 1)];
    if (U16(libro, o) != kBof)
        throw TNonSeguibile{};
    // Depth of nested BOF/EOF pairs: the sheet's own BOF makes it 1, an embedded substream 2. Only
    // formulas at depth 1 count, and the scan ends when the sheet's own EOF brings it back to 0.
    int livello = 0;
    while (o + 4 <= libro.size()) {
        const quint32 tipo = U16(libro, o), n = U16(libro, o + 2);
        if (tipo == kBof)
            ++livello;
        else if (tipo == kEof && --livello == 0)
            break;
        else if (livello == 1 && (tipo == 0x0006 || tipo == 0x0206 || tipo == 0x0406))
            return TCellaXls{U16(libro, o + 4), quint16(U16(libro, o + 6))};
        o += 4 + n;
    }
    return std::nullopt;
}

} // namespace

std::optional<TCellaXls> PrimaFormulaInDati(const QByteArray& dati, int foglio)
{
    try {
        TFileComposto file(dati);
        return CercaNelFoglio(file.Flusso({QStringLiteral("Workbook"), QStringLiteral("Book")}), foglio);
    } catch (const TNonSeguibile&) {
        return std::nullopt;
    }
}

std::optional<TCellaXls> PrimaFormula(const QString& file, int foglio)
{
    QFile f(file);
    // The size is checked before readAll takes the whole file into memory; above 1 GiB there is no
    // answer.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (qint64(1) << 30))
        return std::nullopt;
    return PrimaFormulaInDati(f.readAll(), foglio);
}
