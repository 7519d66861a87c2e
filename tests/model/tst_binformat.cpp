// The cache format: exact round trip, and damaged files refused whole.
#include "model/TTabella.h"
#include "model/UBinFormat.h"
#include "platform/EErrore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Bitwise CRC-32 in its reflected form: register preset to all ones, low bit first, result
// inverted. It is written out here so that the checksums the tests forge do not depend on the code
// under test. The text "123456789" gives 0xCBF43926.
quint32 Crc32(const QByteArray& b)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : b) {
        // The cast matters where char is signed: a byte such as 0xE8 would widen to 0xFFFFFFE8 and
        // disturb the upper 24 bits of the register.
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Rewrites the payload length and checksum, so that only the inner checks
// can catch a lie.
QByteArray Rifirma(QByteArray file)
{
    // The header takes 24 bytes: payload length in bytes 12 to 19, checksum in 20 to 23, both low
    // byte first, so a payload of 300 bytes is written as 2C 01 and six zeros. The checksum covers
    // only the payload. The argument must hold a whole header, because the bytes are overwritten
    // in place.
    const QByteArray corpo = file.mid(24);
    const quint64 n = quint64(corpo.size());
    for (int i = 0; i < 8; ++i)
        file[12 + i] = char((n >> (8 * i)) & 0xFF);
    const quint32 crc = Crc32(corpo);
    for (int i = 0; i < 4; ++i)
        file[20 + i] = char((crc >> (8 * i)) & 0xFF);
    return file;
}

// Fills a closed, empty table with the sample data: a field of each kind used here, two indexes
// and four rows. Definitions come before Open, rows after it. Callers rely on the row count of 4
// and on the automatic identities 0 to 3.
void Riempi(TTabella& t)
{
    t.AddField(u"Id"_s, TTipoCampo::AutoInc);
    t.AddField(u"Nome"_s, TTipoCampo::String, 10);
    t.AddField(u"Note"_s, TTipoCampo::Memo);
    t.AddField(u"Foto"_s, TTipoCampo::Blob);
    t.AddField(u"Attivo"_s, TTipoCampo::Boolean);
    t.AddField(u"Data"_s, TTipoCampo::Date);
    t.AddField(u"Numero"_s, TTipoCampo::Integer);
    t.AddField(u"Grande"_s, TTipoCampo::LargeInt);
    t.AddField(u"Calcolo"_s, TTipoCampo::String, 20, true);
    t.AddField(u"Fisso"_s, TTipoCampo::String, 5);
    t.SetFieldReadOnly(u"Fisso"_s, true);
    t.AddIndex(TDefIndice{u"PerNome"_s, u"Nome;Numero"_s, true, true});
    t.AddIndex(u"PerData"_s, u"Data"_s);
    t.Open();
    // "Fisso" is read-only, yet the rows must store a value in it, so the protection is lifted
    // while they are posted and put back afterwards.
    t.SetIgnoraSoloLettura(true);
    auto riga = [&](const QString& nome, const QByteArray& note, const QByteArray& foto, QVariant attivo,
                    QDate data, QVariant numero, QVariant grande) {
        t.Append();
        // A null text or null bytes skip the setter, so the field stays as Append left it. The row
        // made of nulls therefore tests that null survives the trip.
        if (!nome.isNull())
            t.FieldByName(u"Nome"_s).SetAsString(nome);
        if (!note.isNull())
            t.FieldByName(u"Note"_s).SetAsBytes(note);
        if (!foto.isNull())
            t.FieldByName(u"Foto"_s).SetAsBytes(foto);
        t.FieldByName(u"Attivo"_s).SetValue(attivo);
        t.FieldByName(u"Data"_s).SetAsDate(data);
        t.FieldByName(u"Numero"_s).SetValue(numero);
        t.FieldByName(u"Grande"_s).SetValue(grande);
        t.FieldByName(u"Fisso"_s).SetAsString(u"ro"_s);
        t.Post();
    };
    QByteArray binario;
    // Since 7 is odd, i * 7 modulo 256 runs through all 256 byte values before repeating; 300
    // steps thus put each possible byte into the blob.
    for (int i = 0; i < 300; ++i)
        binario.append(char(i * 7));
    // The length 7 is given by hand because the literal holds a zero byte, at which a measured
    // length would stop after 2. The note is 5007 bytes long, and 1 << 40 does not fit in 32 bits.
    riga(u"Zeta è"_s, QByteArray(5000, 'm') + QByteArray("\r\n\0fine", 7), binario, true, QDate(2024, 2, 29), -5,
         qint64(1) << 40);
    riga(u""_s, "", "", false, QDate(1899, 12, 30), 0, qint64(-1));
    riga(QString(), QByteArray(), QByteArray(), QVariant(), QDate(), QVariant(), QVariant());
    // Lowest values of both integer widths, and a blob that is a single zero byte, which must not
    // come back as empty or null.
    riga(u"alfa"_s, "x", QByteArray(1, '\0'), true, QDate(9999, 12, 31), INT_MIN, std::numeric_limits<qint64>::min());
    t.SetIgnoraSoloLettura(false);
    t.SetIndexName(u"PerNome"_s);
}

// Every definition and every stored value, rows in insertion order.
QString Descrivi(TTabella& t)
{
    QString s = u"campi:"_s;
    for (const TDefCampo& d : t.FieldDefs())
        s += u" %1/%2/%3/%4/%5"_s.arg(d.Nome, NomeTipoCampo(d.Tipo)).arg(d.Dimensione).arg(d.Calcolato).arg(d.SoloLettura);
    s += u"\nindici:"_s;
    for (const TDefIndice& d : t.IndexDefs())
        s += u" %1=%2/%3/%4"_s.arg(d.Nome, d.Campi).arg(d.Discendente).arg(d.SenzaMaiuscole);
    s += u"\ncorrente: "_s + t.IndexName();
    // A second table attached to the same data does the reading, so the cursor and current index
    // of t are left alone.
    TTabella v;
    v.AttachTo(t);
    for (int r = 0; r < v.RecordCount(); ++r) {
        s += u"\n"_s;
        for (int c = 0; c < t.FieldCount(); ++c) {
            // Calculated fields show up among the definitions above, but their values are left out
            // of the comparison.
            if (t.FieldDefs()[c].Calcolato)
                continue;
            const QVariant x = v.ValoreRiga(r, c);
            // The type name goes in with the value, so an integer 0 and a text "0" differ. Bytes
            // are printed in hex, which keeps unprintable ones visible: 01 02 becomes
            // "QByteArray:0102|".
            s += x.isValid() ? u"%1:%2|"_s.arg(x.typeName(), x.typeId() == QMetaType::QByteArray
                                                                   ? QString::fromLatin1(x.toByteArray().toHex())
                                                                   : x.toString())
                             : u"null|"_s;
        }
    }
    return s;
}

} // namespace

// Exercises the format through files (SalvaTabellaBin, CaricaTabellaBin) and in memory
// (BinFormatDaTabella, TabellaDaBinFormat). Each slot builds its own tables, so the order of the
// tests does not matter.
class TestBinFormat : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TTabella t(u"Prova"_s);
        Riempi(t);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Prova.bin"_s);
        SalvaTabellaBin(t, file);

        // The target already has a field and a row of its own; loading must replace both, but keep
        // the target's name.
        TTabella r(u"Letta"_s);
        r.AddField(u"Vecchio"_s, TTipoCampo::Integer);
        r.Open();
        r.Append();
        r.Post();
        CaricaTabellaBin(r, file);
        QCOMPARE(Descrivi(r), Descrivi(t));
        QCOMPARE(r.Nome(), u"Letta"_s);
        // The current index orders the rows as in the table saved.
        r.First();
        t.First();
        for (; !t.Eof(); t.Next(), r.Next())
            QCOMPARE(r.FieldByName(u"Id"_s).AsInteger(), t.FieldByName(u"Id"_s).AsInteger());
        // The counter runs on from the restored identities.
        r.Append();
        QCOMPARE(r.FieldByName(u"Id"_s).AsInteger(), 4);
        // The trial row has to go before the bytes are compared, and the name must match too,
        // because it is part of the payload.
        r.Cancel();
        // The same table saved again gives the same bytes.
        r.SetNome(t.Nome());
        QCOMPARE(BinFormatDaTabella(r), BinFormatDaTabella(t));
    }

    // The source is never opened: its definitions are saved all the same, and loading them yields
    // an open table without rows.
    void tabellaVuotaEChiusa()
    {
        TTabella t(u"Vuota"_s);
        t.AddField(u"A"_s, TTipoCampo::String, 255);
        TTabella r;
        TabellaDaBinFormat(r, BinFormatDaTabella(t), u"x.bin"_s);
        QCOMPARE(Descrivi(r), Descrivi(t));
        QVERIFY(r.Active());
        QCOMPARE(r.RecordCount(), 0);
    }

    void danneggiato_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("vuoto") << u"vuoto"_s << u"non è una cache"_s;
        QTest::newRow("estraneo") << u"estraneo"_s << u"non è una cache"_s;
        QTest::newRow("solo firma") << u"firma"_s << u"troncato"_s;
        QTest::newRow("versione futura") << u"futura"_s << u"versione più recente"_s;
        QTest::newRow("versione zero") << u"zero"_s << u"versione non valida"_s;
        QTest::newRow("coda in più") << u"coda"_s << u"in eccesso"_s;
        QTest::newRow("lunghezza di un testo") << u"testo"_s << u"danneggiato"_s;
        QTest::newRow("numero di campi") << u"campi"_s << u"non plausibile"_s;
        QTest::newRow("numero di record") << u"record"_s << u"danneggiato"_s;
        QTest::newRow("tipo sconosciuto") << u"tipo"_s << u"tipo di campo sconosciuto"_s;
        QTest::newRow("dati dopo i record") << u"dopo"_s << u"dopo l'ultimo record"_s;
    }
    void danneggiato()
    {
        QFETCH(QString, caso);
        QFETCH(QString, messaggio);
        TTabella t(u"Prova"_s);
        Riempi(t);
        const QByteArray buono = BinFormatDaTabella(t);
        // Version byte 8 lies outside the checksum, so changing it needs no new signature. Edits
        // inside the payload go through Rifirma, or the checksum would catch them first. The field
        // count starts at 24 + 4 + 5 = 33; the type of the first field, "Id", is at 33 + 4 + 4 + 2
        // = 43. An extra byte is tried both ways: unsigned it exceeds the stated length, signed it
        // is found after the last record.
        QByteArray d = buono;
        // Payload starts at 24 with the table name "Prova" (4 + 5 bytes), then the field count.
        if (caso == u"vuoto"_s)
            d.clear();
        else if (caso == u"estraneo"_s)
            d = "PK\x03\x04 not a cache at all, long enough to pass the header size check";
        else if (caso == u"firma"_s)
            d.truncate(10);
        else if (caso == u"futura"_s)
            d[8] = 2;
        else if (caso == u"zero"_s)
            d[8] = 0;
        else if (caso == u"coda"_s)
            d += "x";
        else if (caso == u"testo"_s)
            d = Rifirma((d[24] = char(0x7F), d));
        else if (caso == u"campi"_s)
            d = Rifirma((d[33] = char(0xFF), d[34] = char(0xFF), d));
        else if (caso == u"record"_s)
            d = Rifirma(d.left(d.size() - 1));
        else if (caso == u"tipo"_s)
            d = Rifirma((d[24 + 9 + 4 + 4 + 2] = char(9), d));
        else if (caso == u"dopo"_s)
            d = Rifirma(d + "R");
        // A table in use, to show that a refused load leaves its field in place and the table
        // open.
        TTabella r(u"Bersaglio"_s);
        r.AddField(u"Resta"_s, TTipoCampo::String, 5);
        r.Open();
        try {
            TabellaDaBinFormat(r, d, u"/cartella/Norme.bin"_s);
            QFAIL("no error");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().contains(messaggio), qPrintable(e.Messaggio()));
            QVERIFY2(e.Messaggio().contains(u"/cartella/Norme.bin"_s), qPrintable(e.Messaggio()));
        }
        // Nothing of the table changed.
        QCOMPARE(r.FieldCount(), 1);
        QVERIFY(r.Active());
    }

    // Every shorter file and every single flipped bit is refused.
    void troncatoEBitInvertiti()
    {
        TTabella t(u"Prova"_s);
        Riempi(t);
        t.Close(); // a small payload keeps the loop short; records are covered below
        t.Open();
        t.Append();
        t.FieldByName(u"Nome"_s).SetAsString(u"abc"_s);
        t.FieldByName(u"Foto"_s).SetAsBytes("\x01\x02");
        t.Post();
        const QByteArray buono = BinFormatDaTabella(t);
        TTabella r;
        // The full length is left out of the loop; the intact bytes are loaded at the end.
        for (qsizetype n = 0; n < buono.size(); ++n)
            QVERIFY_THROWS_EXCEPTION(EErrore, TabellaDaBinFormat(r, buono.left(n), u"x"_s));
        for (qsizetype i = 0; i < buono.size(); ++i)
            for (int b = 0; b < 8; ++b) {
                QByteArray d = buono;
                // The flips cover the header as well as the payload, so signature, version, length
                // and checksum must each be guarded.
                d[i] = char(d[i] ^ (1 << b));
                QVERIFY_THROWS_EXCEPTION(EErrore, TabellaDaBinFormat(r, d, u"x"_s));
            }
        QCOMPARE(r.FieldCount(), 0);
        // The same target then takes the good bytes: the earlier refusals have not spoiled it.
        TabellaDaBinFormat(r, buono, u"x"_s);
        QCOMPARE(r.RecordCount(), 1);
    }

    // Neither failure may touch the filled table, which still has its 4 rows, and saving does not
    // create the missing folders.
    void fileMancanteONonScrivibile()
    {
        QTemporaryDir dir;
        TTabella t(u"Prova"_s);
        Riempi(t);
        QVERIFY_THROWS_EXCEPTION(EErrore, CaricaTabellaBin(t, dir.filePath(u"manca.bin"_s)));
        const QString dentro = dir.filePath(u"non/esiste/Prova.bin"_s);
        try {
            SalvaTabellaBin(t, dentro);
            QFAIL("no error");
        } catch (const EErrore& e) {
            QVERIFY(e.Messaggio().startsWith(u"Impossibile scrivere il file"_s));
        }
        QVERIFY(!QFile::exists(dentro));
        QCOMPARE(t.RecordCount(), 4);
    }
};

QTEST_GUILESS_MAIN(TestBinFormat)
#include "tst_binformat.moc"
