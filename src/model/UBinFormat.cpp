/*
 * Turns a whole table into one block of bytes and back, and moves that block to and from a file.
 * Saving gathers definitions and rows into a payload, then puts in front of it a header that can
 * be computed only once the payload is complete. Loading goes the other way in two stages: the
 * bytes are decoded and checked into a plain structure, and the table is changed after that has
 * succeeded. Writer and reader share no description of the layout, so a change to one side needs
 * the same change, in the same order, on the other.
 */
#include "model/UBinFormat.h"
#include "platform/USalvataggio.h"

#include "model/TTabella.h"
#include "platform/EErrore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

// Layout, all integers little-endian:
//   header:  magic "QATTBIN\x1A", u32 version, u64 payload length, u32 CRC-32 of the payload
//   payload: str table name
//            u32 field count, each: str name, u8 type, i32 size, u8 flags (1 calculated, 2 read-only)
//            u32 index count, each: str name, str fields, u8 flags (1 descending, 2 case-insensitive)
//            str current index, i64 auto-increment counter
//            u32 record count, each: u8 'R', then per stored field u8 present (0/1) and the value
//   values:  string/memo/blob u32 length + bytes; boolean u8; date i64 Julian day;
//            integer/autoinc i32; largeint i64
//   str:     u32 length + UTF-8 bytes
namespace {

constexpr char kMagia[8] = {'Q', 'A', 'T', 'T', 'B', 'I', 'N', '\x1A'};
constexpr quint32 kVersione = 1;
// Header size, 24 bytes; the payload starts at this offset.
constexpr int kTestata = 8 + 4 + 8 + 4;
// Largest file accepted for loading, 1 GiB, tested before the content is read into memory.
constexpr qint64 kMassimo = qint64(1) << 30;

// Table-driven CRC-32 in its reflected form, taking the low bit first. The table is built at the
// first call and kept. An empty input gives 0, because the two inversions cancel out.
quint32 Crc32(const char* p, qsizetype n)
{
    static const auto tabella = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < n; ++i)
        c = tabella[(c ^ quint8(p[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Append-only buffer for both payload and header. Callers take the finished bytes straight from
// `b`.
class TScrittore
{
public:
    QByteArray b;
    // Writes the low byte first whatever the host's byte order: 258 as u32 becomes 02 01 00 00.
    // The cast to unsigned keeps the bit pattern of negative values, so -1 as i64 becomes eight FF
    // bytes.
    template <typename T> void Intero(T v)
    {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        char buf[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            buf[i] = char((u >> (8 * i)) & 0xFF);
        b.append(buf, sizeof(T));
    }
    void Byte(quint8 v) { b.append(char(v)); }
    // Unlike the one-byte overload, this one puts a u32 length in front. A null array and an empty
    // one both come out as length 0, so null has to be recorded separately by the caller.
    void Byte(const QByteArray& dati)
    {
        Intero<quint32>(quint32(dati.size()));
        b.append(dati);
    }
    void Testo(const QString& s) { Byte(s.toUtf8()); }
};

// Reads the payload; any fault raises with a short reason that the caller
// puts into the message.
class TLettore
{
public:
    // Borrows the bytes without copying them: the buffer must outlive the reader.
    TLettore(const char* p, qsizetype n) : m_p(p), m_n(n) {}
    qsizetype Restanti() const { return m_n - m_pos; }
    bool Finito() const { return m_pos == m_n; }

    // Serve runs before any byte is touched, so a short buffer raises and leaves the position
    // where it was.
    template <typename T> T Intero()
    {
        Serve(sizeof(T));
        std::make_unsigned_t<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u |= std::make_unsigned_t<T>(quint8(m_p[m_pos + i])) << (8 * i);
        m_pos += sizeof(T);
        return static_cast<T>(u);
    }
    quint8 Byte() { return Intero<quint8>(); }
    QByteArray Byte(const char* cosa)
    {
        // The length is compared with what remains before anything is allocated, so a damaged
        // length cannot cause a huge allocation.
        const quint32 n = Intero<quint32>();
        if (qsizetype(n) > Restanti())
            throw Guasto(u"lunghezza di %1 oltre la fine del file"_s.arg(QLatin1String(cosa)));
        QByteArray out(m_p + m_pos, qsizetype(n));
        m_pos += n;
        return out;
    }
    QString Testo(const char* cosa)
    {
        const QByteArray u = Byte(cosa);
        QStringDecoder dec(QStringDecoder::Utf8);
        // The conversion to QString is what runs the decoder, so hasError has to be asked after
        // it.
        QString s = dec.decode(u);
        if (dec.hasError())
            throw Guasto(u"testo non valido in %1"_s.arg(QLatin1String(cosa)));
        return s;
    }
    // Refuses a count that the remaining bytes cannot hold, even with every element at its
    // smallest. With 95 bytes left and at least 10 per field, a count of 10 needs 100 and is
    // refused. This keeps later loops and reserve calls in proportion to the file.
    quint32 Conteggio(const char* cosa, qsizetype minimoPerElemento)
    {
        const quint32 n = Intero<quint32>();
        if (qint64(n) * minimoPerElemento > Restanti())
            throw Guasto(u"numero di %1 non plausibile"_s.arg(QLatin1String(cosa)));
        return n;
    }

    // Builds the exception without throwing it, and carries just the reason: the reader does not
    // know the file name, which Decodifica adds.
    static EErrore Guasto(const QString& motivo) { return EErrore(motivo); }

private:
    void Serve(size_t n)
    {
        if (qsizetype(n) > Restanti())
            throw Guasto(u"file troncato"_s);
    }
    const char* m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
};

// Everything decoded from the payload, held apart from the table until all of it has been checked.
struct TContenuto
{
    QVector<TDefCampo> campi;
    QVector<TDefIndice> indici;
    QString indiceCorrente;
    // Each row has one entry per field, calculated ones included, so positions match `campi`. An
    // invalid QVariant stands for null or for a calculated field.
    std::vector<QVector<QVariant>> righe;
};

QString Nome(const QString& nomeFile) { return QDir::toNativeSeparators(nomeFile); }

EErrore Danneggiato(const QString& nomeFile, const QString& motivo)
{
    return EErrore(u"Il file \"%1\" è danneggiato (%2). Eliminandolo, sarà ricreato alla prossima apertura "
                   u"di un documento."_s.arg(Nome(nomeFile), motivo));
}

// Reads a value whose presence byte was 1; null is handled by the caller and does not get here.
// Each case must consume exactly the bytes that ScriviValore produces for the same type.
QVariant LeggiValore(TLettore& l, TTipoCampo tipo)
{
    switch (tipo) {
    case TTipoCampo::String:
    case TTipoCampo::Memo:
    case TTipoCampo::Blob: {
        QByteArray b = l.Byte("un valore");
        if (b.isNull())
            b = QByteArray(""); // empty, not null
        return b;
    }
    case TTipoCampo::Boolean: {
        const quint8 v = l.Byte();
        if (v > 1)
            throw TLettore::Guasto(u"valore logico non valido"_s);
        return v == 1;
    }
    case TTipoCampo::Date: {
        const QDate d = QDate::fromJulianDay(l.Intero<qint64>());
        if (!d.isValid())
            throw TLettore::Guasto(u"data non valida"_s);
        return d;
    }
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc:
        return l.Intero<qint32>();
    case TTipoCampo::LargeInt:
        return QVariant::fromValue<qint64>(l.Intero<qint64>());
    }
    return {};
}

// Counterpart of LeggiValore. The caller has already written the presence byte and passes valid
// values only.
void ScriviValore(TScrittore& s, TTipoCampo tipo, const QVariant& v)
{
    switch (tipo) {
    case TTipoCampo::String:
    case TTipoCampo::Memo:
    case TTipoCampo::Blob:
        s.Byte(v.toByteArray());
        break;
    case TTipoCampo::Boolean:
        s.Byte(v.toBool() ? 1 : 0);
        break;
    case TTipoCampo::Date:
        s.Intero<qint64>(v.toDate().toJulianDay());
        break;
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc:
        s.Intero<qint32>(v.toInt());
        break;
    case TTipoCampo::LargeInt:
        s.Intero<qint64>(v.toLongLong());
        break;
    }
}

TContenuto LeggiContenuto(TLettore& l)
{
    TContenuto c;
    // The table name is not used, but it must be read to move on to the field count.
    l.Testo("nome della tabella");
    // Smallest field: an empty name (4 bytes of length), type, size and flags, 10 bytes in all.
    const quint32 nCampi = l.Conteggio("campi", 4 + 1 + 4 + 1);
    QSet<QString> nomi;
    for (quint32 i = 0; i < nCampi; ++i) {
        TDefCampo d;
        d.Nome = l.Testo("nome di un campo");
        const quint8 tipo = l.Byte();
        d.Dimensione = l.Intero<qint32>();
        const quint8 flag = l.Byte();
        if (d.Nome.isEmpty() || nomi.contains(d.Nome.toUpper()))
            throw TLettore::Guasto(u"nome di campo vuoto o ripetuto"_s);
        // Checked as a number before the cast to the enum below.
        if (tipo > quint8(TTipoCampo::AutoInc))
            throw TLettore::Guasto(u"tipo di campo sconosciuto"_s);
        // The shift binds tighter than the comparison: the limit is 1048576. Flags above 3 would
        // mean bits that this format does not define.
        if (d.Dimensione < 0 || d.Dimensione > 1 << 20 || flag > 3)
            throw TLettore::Guasto(u"definizione del campo %1 non valida"_s.arg(d.Nome));
        nomi.insert(d.Nome.toUpper());
        d.Tipo = TTipoCampo(tipo);
        d.Calcolato = flag & 1;
        d.SoloLettura = flag & 2;
        c.campi.append(d);
    }
    // Smallest index: two empty strings and the flags, 9 bytes.
    const quint32 nIndici = l.Conteggio("indici", 4 + 4 + 1);
    QSet<QString> nomiIndici;
    for (quint32 i = 0; i < nIndici; ++i) {
        TDefIndice d;
        d.Nome = l.Testo("nome di un indice");
        d.Campi = l.Testo("campi di un indice");
        const quint8 flag = l.Byte();
        if (d.Nome.isEmpty() || nomiIndici.contains(d.Nome.toUpper()) || flag > 3)
            throw TLettore::Guasto(u"definizione di indice non valida"_s);
        // Names are compared trimmed and in upper case. An empty list splits into one empty name,
        // which `nomi` cannot contain because empty field names were refused above, so it fails
        // too.
        for (const QString& campo : d.Campi.split(u';'))
            if (!nomi.contains(campo.trimmed().toUpper()))
                throw TLettore::Guasto(u"l'indice %1 usa un campo che non esiste"_s.arg(d.Nome));
        nomiIndici.insert(d.Nome.toUpper());
        d.Discendente = flag & 1;
        d.SenzaMaiuscole = flag & 2;
        c.indici.append(d);
    }
    c.indiceCorrente = l.Testo("indice corrente");
    // An empty name means that no index is current.
    if (!c.indiceCorrente.isEmpty() && !nomiIndici.contains(c.indiceCorrente.toUpper()))
        throw TLettore::Guasto(u"l'indice corrente non è definito"_s);
    l.Intero<qint64>(); // counter: the engine works it out again from the values

    // Calculated fields are not stored, so the smallest record is its marker plus one presence
    // byte per stored field: three fields, one of them calculated, make 3 bytes.
    int memorizzati = 0;
    for (const TDefCampo& d : c.campi)
        memorizzati += d.Calcolato ? 0 : 1;
    const quint32 nRighe = l.Conteggio("record", 1 + memorizzati);
    c.righe.reserve(nRighe);
    for (quint32 r = 0; r < nRighe; ++r) {
        // The marker catches a reader that has lost its place before it takes stray bytes for
        // values.
        if (l.Byte() != 'R')
            throw TLettore::Guasto(u"inizio del record %1 non valido"_s.arg(r + 1));
        QVector<QVariant> riga(c.campi.size());
        for (int i = 0; i < c.campi.size(); ++i) {
            if (c.campi[i].Calcolato)
                continue;
            const quint8 presente = l.Byte();
            if (presente > 1)
                throw TLettore::Guasto(u"record %1 non valido"_s.arg(r + 1));
            if (presente)
                riga[i] = LeggiValore(l, c.campi[i].Tipo);
        }
        c.righe.push_back(std::move(riga));
    }
    // The payload must be used up exactly; leftover bytes mean that counts and content disagree.
    if (!l.Finito())
        throw TLettore::Guasto(u"dati in eccesso dopo l'ultimo record"_s);
    return c;
}

// Checks go from the outside in: signature, header size, version, length, checksum, then content.
// A file without the signature is reported as foreign rather than damaged, since the advice to
// delete it would be wrong there.
TContenuto Decodifica(const QByteArray& dati, const QString& nomeFile)
{
    const EErrore estraneo(u"Il file \"%1\" non è una cache di Quarvo Attesta."_s.arg(Nome(nomeFile)));
    if (dati.size() < qsizetype(sizeof kMagia) || std::memcmp(dati.constData(), kMagia, sizeof kMagia) != 0)
        throw estraneo;
    if (dati.size() < kTestata)
        throw Danneggiato(nomeFile, u"file troncato"_s);
    TLettore t(dati.constData() + sizeof kMagia, kTestata - qsizetype(sizeof kMagia));
    const quint32 versione = t.Intero<quint32>();
    const quint64 lunghezza = t.Intero<quint64>();
    const quint32 crc = t.Intero<quint32>();
    // Tested before length and checksum, so a newer file gets this message whatever the rest of it
    // looks like.
    if (versione > kVersione)
        throw EErrore(u"Il file \"%1\" è stato scritto da una versione più recente di Quarvo Attesta "
                      u"(formato %2) e non si può leggere."_s.arg(Nome(nomeFile))
                          .arg(versione));
    if (versione == 0)
        throw Danneggiato(nomeFile, u"versione non valida"_s);
    // Cannot go below zero: the size was compared with the header size above.
    const quint64 presenti = quint64(dati.size() - kTestata);
    if (lunghezza > presenti)
        throw Danneggiato(nomeFile, u"file troncato"_s);
    if (lunghezza < presenti)
        throw Danneggiato(nomeFile, u"dati in eccesso in fondo al file"_s);
    const char* p = dati.constData() + kTestata;
    if (Crc32(p, qsizetype(lunghezza)) != crc)
        throw Danneggiato(nomeFile, u"somma di controllo errata"_s);
    // The reasons raised while reading the payload are caught here and given the file name and the
    // advice to the user.
    try {
        TLettore l(p, qsizetype(lunghezza));
        return LeggiContenuto(l);
    } catch (const EErrore& e) {
        throw Danneggiato(nomeFile, e.Messaggio());
    }
}

} // namespace

// The payload is built first because the header holds its length and checksum.
QByteArray BinFormatDaTabella(TTabella& tabella)
{
    TScrittore s;
    s.Testo(tabella.Nome());
    const QVector<TDefCampo> campi = tabella.FieldDefs();
    s.Intero<quint32>(quint32(campi.size()));
    for (const TDefCampo& d : campi) {
        s.Testo(d.Nome);
        s.Byte(quint8(d.Tipo));
        s.Intero<qint32>(d.Dimensione);
        s.Byte(quint8((d.Calcolato ? 1 : 0) | (d.SoloLettura ? 2 : 0)));
    }
    const QVector<TDefIndice> indici = tabella.IndexDefs();
    s.Intero<quint32>(quint32(indici.size()));
    for (const TDefIndice& d : indici) {
        s.Testo(d.Nome);
        s.Testo(d.Campi);
        s.Byte(quint8((d.Discendente ? 1 : 0) | (d.SenzaMaiuscole ? 2 : 0)));
    }
    s.Testo(tabella.IndexName());
    // A table that is not open has no counter to ask for, so -1 fills the place. The reader skips
    // this number but needs its eight bytes.
    s.Intero<qint64>(tabella.Active() ? tabella.ContatoreAutoInc() : -1);

    // A view of our own reads every row in insertion order, unfiltered,
    // and leaves the caller's cursor alone.
    TTabella vista;
    vista.AttachTo(tabella);
    // A closed table still gives a valid image, with its definitions and zero records.
    const int n = vista.Active() ? vista.RecordCount() : 0;
    s.Intero<quint32>(quint32(n));
    for (int r = 0; r < n; ++r) {
        s.Byte('R');
        for (int i = 0; i < campi.size(); ++i) {
            if (campi[i].Calcolato)
                continue;
            const QVariant v = vista.ValoreRiga(r, i);
            s.Byte(v.isValid() ? 1 : 0);
            if (v.isValid())
                ScriviValore(s, campi[i].Tipo, v);
        }
    }

    TScrittore testata;
    testata.b.append(kMagia, sizeof kMagia);
    testata.Intero<quint32>(kVersione);
    testata.Intero<quint64>(quint64(s.b.size()));
    testata.Intero<quint32>(Crc32(s.b.constData(), s.b.size()));
    return testata.b + s.b;
}

void TabellaDaBinFormat(TTabella& tabella, const QByteArray& dati, const QString& nomeFile)
{
    // Comes before any change to the table, so damaged data raises while the table is still as it
    // was.
    const TContenuto c = Decodifica(dati, nomeFile);

    tabella.Close();
    tabella.ClearIndexDefs();
    tabella.ClearFields();
    // Fields go in before the indexes that name them.
    for (const TDefCampo& d : c.campi)
        tabella.AddField(d);
    for (const TDefIndice& d : c.indici)
        tabella.AddIndex(d);
    tabella.Open();
    tabella.DisableControls();
    tabella.SetIgnoraSoloLettura(true);
    try {
        for (const auto& riga : c.righe) {
            tabella.Append();
            // Null and calculated fields are left as Append made them. The position in the row is
            // also the field number, since the fields were added in the same order.
            for (int i = 0; i < riga.size(); ++i)
                if (riga[i].isValid())
                    tabella.Field(i).SetValue(riga[i]);
            tabella.Post();
        }
        // Inside the try, so that a failure here also restores the two switches set above.
        tabella.SetIndexName(c.indiceCorrente);
    } catch (...) {
        // The error may come with a record half filled, or after Post when none is open; hence the
        // test.
        if (tabella.Modificabile())
            tabella.Cancel();
        tabella.SetIgnoraSoloLettura(false);
        tabella.EnableControls();
        throw;
    }
    tabella.SetIgnoraSoloLettura(false);
    tabella.First();
    tabella.EnableControls();
}

void SalvaTabellaBin(TTabella& tabella, const QString& percorso)
{
    // The bytes are complete before the file is opened, so an error while building them does not
    // touch the disk.
    const QByteArray dati = BinFormatDaTabella(tabella);
    QSaveFile f(percorso);
    // The tests stop at the first failure, so a short write does not reach the confirmation, and a
    // QSaveFile that is not committed leaves the existing file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !ConfermaSalvataggio(f))
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2."_s.arg(Nome(percorso), f.errorString()));
}

void CaricaTabellaBin(TTabella& tabella, const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file \"%1\": %2."_s.arg(Nome(percorso), f.errorString()));
    if (f.size() > kMassimo)
        throw Danneggiato(percorso, u"dimensione non plausibile"_s);
    const QByteArray dati = f.readAll();
    // readAll returns whatever it got and does not report a failure by itself; without this test a
    // read error would pass for a damaged file.
    if (f.error() != QFileDevice::NoError)
        throw EErrore(u"Impossibile leggere il file \"%1\": %2."_s.arg(Nome(percorso), f.errorString()));
    TabellaDaBinFormat(tabella, dati, percorso);
}
