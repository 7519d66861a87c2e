// The table text the host program sends: reading cases and the writer's
// round trip.
#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "platform/EErrore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fields as name:type:size, then each row as values joined by "|"; null is
// "~", text shows control characters as \r \n \0, blobs as hex.
QString Descrivi(TTabella& t)
{
    QStringList campi;
    // The layout goes on the first line, so a wrong type, size or flag fails the comparison even
    // when the rows agree.
    for (const TDefCampo& d : t.FieldDefs())
        campi << u"%1:%2:%3%4%5"_s.arg(d.Nome, NomeTipoCampo(d.Tipo))
                     .arg(d.Dimensione)
                     .arg(d.Calcolato ? u":calc"_s : QString(), d.SoloLettura ? u":ro"_s : QString());
    QString s = campi.join(u' ');
    // Rows come in the table's current order, and the walk leaves the cursor past the last one.
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList v;
        for (int i = 0; i < t.FieldCount(); ++i) {
            TCampo c = t.Field(i);
            // Null is tested before the value is read, because as text it could not be told from
            // an empty string: "~|" and "|~" are different rows.
            if (c.IsNull())
                v << u"~"_s;
            else if (c.Tipo() == TTipoCampo::Blob)
                v << QString::fromLatin1(c.AsBytes().toHex());
            else
                v << c.AsString().replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s).replace(QChar(0), u"\\0"_s);
        }
        s += u"\n"_s + v.join(u'|');
    }
    return s;
}

const QByteArray kDef = "@@FILE VERSION@@,251,\r\n@@TABLEDEF START@@\r\n";
const QByteArray kFine = "@@TABLEDEF END@@\r\n";

} // namespace

// Most tests feed bytes to ConvertCSVToDataSet and compare Descrivi's text. Passing true takes the
// layout from the text, false keeps the table's own; the last two tests check the six-bit coding
// and TabellaInCSV against their readers.
class TestCSVFormat : public QObject
{
    Q_OBJECT

private slots:
    void lettura_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("atteso");

        // A definition is itself a quoted line with its inner quotes doubled. The name, type and
        // size count here, and the attributes after them leave no trace in the layout. In the rows
        // a comma inside quotes belongs to the value, and two quotes stand for one.
        QTest::newRow("virgolette") << kDef + "\"A=String,20,\"\"\"\",\"\"\"\",20,Data,\"\"\"\"\"\r\n" + kFine +
                                           "\"A\",\r\n\"uno, due\",\r\n\"detto \"\"così\"\"\",\r\n"
                                    << u"A:string:20\nuno, due\ndetto \"così\""_s;
        // Nothing between two commas is null, while a pair of quotes is an empty text. The two
        // rows swap the cases, so both columns are tested with both.
        QTest::newRow("null e testo vuoto") << kDef + "\"A=String,5\"\r\n\"B=String,5\"\r\n" + kFine +
                                                   "A,B,\r\n,\"\",\r\n\"\",,\r\n"
                                            << u"A:string:5 B:string:5\n~|\n|~"_s;
        // %0, %c, %n and %% become a zero, a carriage return, a line feed and a percent sign. An
        // unknown pair such as %x is kept as written, and so is a percent sign at the end.
        QTest::newRow("escape") << kDef + "\"Note=Memo,0\"\r\n" + kFine + "Note,\r\n\"a%0b%cc%nd%%e%xf%\",\r\n"
                                << u"Note:memo:0\na\\0b\\rc\\nd%e%xf%"_s;
        // Only the exact spelling True is true: "true" in lower case reads as False, and an empty
        // value stays null.
        QTest::newRow("booleani") << kDef + "\"B=Boolean,0\"\r\n" + kFine + "B,\r\nTrue,\r\nFalse,\r\ntrue,\r\n,\r\n"
                                  << u"B:boolean:0\nTrue\nFalse\nFalse\n~"_s;
        // 0x01 0xFF 0x80, least significant bit first: groups 1, 60, 15, 32 -> "!", "\\", "/", "@"
        QTest::newRow("binario sei bit") << kDef + "\"F=Graphic,0\"\r\n" + kFine + "F,\r\n\"!\\/@\",\r\n\"\",\r\n"
                                         << u"F:blob:0\n01ff80\n"_s;
        // Missing values at the end of a row are null, and values beyond the last column are
        // dropped without an error.
        QTest::newRow("riga corta e lunga")
            << kDef + "\"A=String,5\"\r\n\"B=Integer,0\"\r\n\"C=String,5\"\r\n" + kFine +
                   "A,B,C,\r\n\"x\",\r\n\"y\",7,\"z\",\"in più\",9,\r\n"
            << u"A:string:5 B:integer:0 C:string:5\nx|~|~\ny|7|z"_s;
        // A header may name a field by its label or its name, in any case. The unknown column is
        // skipped with its value, so ABB still lands in Marca. A String of size 0 becomes 255
        // wide.
        QTest::newRow("intestazione per etichetta, maiuscole, colonne ignote")
            << kDef + "\"Marca=String,10,\"\"Marca del prodotto\"\",,10,Data,\"\r\n\"Genere=String,0\"\r\n" + kFine +
                   "\"GENERE\",\"Sconosciuta\",\"marca del PRODOTTO\",\r\n\"INT\",\"?\",\"ABB\",\r\n"
            << u"Marca:string:10 Genere:string:255\nABB|INT"_s;
        // CR, LF and CRLF each end a line, even mixed. After "1," the first CR ends the row and
        // the following CRLF makes a blank line, which is skipped. The last row needs no line end.
        QTest::newRow("righe vuote e fine riga misti")
            << QByteArray("@@FILE VERSION@@,251,\n@@TABLEDEF START@@\r\"A=String,3\"\n@@TABLEDEF END@@\r\nA,\n\n1,\r\r\n2,\r3,")
            << u"A:string:3\n1\n2\n3"_s;
        // The version line may be missing. Columns arrive as N,A but are stored in the order of
        // the definitions, and -9000000000 needs more than 32 bits.
        QTest::newRow("senza versione, indici") << QByteArray("@@TABLEDEF START@@\r\n\"A=String,3\"\r\n\"N=LargeInt,0\"\r\n"
                                                   "@@TABLEDEF END@@\r\n@@INDEXDEF START@@\r\n"
                                                   "\"Ix=A;N,ixDescending\"\r\n@@INDEXDEF END@@\r\n"
                                                   "N,A,\r\n5,b,\r\n-9000000000,a,\r\n")
                                                << u"A:string:3 N:largeint:0\nb|5\na|-9000000000"_s;
        // Float is kept as text 255 wide, so "1,5" survives with its comma. "abcdef" is cut to the
        // 4 characters of Q, RO makes that field read-only, and the value given for the calculated
        // K is ignored.
        QTest::newRow("tipi come testo, flag, calcolati")
            << kDef + "\"P=Float,0\"\r\n\"Q=String,4,,,4,REQ,RO,INV,Data,\"\r\n\"K=String,9,,,9,Calculated\"\r\n" +
                   kFine + "P,Q,K,\r\n\"1,5\",abcdef,ignorato,\r\n"
            << u"P:string:255 Q:string:4:ro K:string:9:calc\n1,5|abcd|~"_s;
        // The byte E0 followed by a quote is not valid UTF-8, so the text has to be read as
        // single-byte characters, where it is "à".
        QTest::newRow("testo non UTF-8") << kDef + "\"A=String,9\"\r\n" + kFine + "A,\r\n\"citt\xe0\",\r\n"
                                          << u"A:string:9\ncittà"_s;
        // Without a header line the table is still built, with no rows.
        QTest::newRow("solo definizioni") << kDef + "\"A=Date,0\"\r\n" + kFine << u"A:date:0"_s;
    }
    void lettura()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QString, atteso);
        TTabella t(u"Tmp"_s);
        ConvertCSVToDataSet(testo, t, true);
        QCOMPARE(Descrivi(t), atteso);
    }

    // Each row gives only a part of the expected message, since the check looks for it inside the
    // whole text.
    void errori_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("vuoto") << QByteArray() << u"Couldnt determine field count for load."_s;
        QTest::newRow("solo righe vuote") << QByteArray("\r\n\r\n") << u"Couldnt determine field count for load."_s;
        // The message quotes both the type and the definition it came from, so the user can find
        // it in the file.
        QTest::newRow("tipo sconosciuto") << kDef + "\"A=Numero,5\"\r\n" + kFine + "A,\r\n"
                                          << u"Tipo di campo sconosciuto (Numero) nel file CSV. (A=Numero,5)"_s;
        QTest::newRow("senza definizioni") << QByteArray("A,B,\r\n1,2,\r\n") << u"non definisce nessun campo"_s;
        QTest::newRow("blocco non chiuso") << kDef + "\"A=String,5\"\r\n" << u"senza la riga di chiusura"_s;
        QTest::newRow("virgolette aperte") << kDef + "\"A=String,5\"\r\n" + kFine + "A,\r\n\"abc,\r\n"
                                           << u"Virgolette non chiuse alla riga 6"_s;
        // Field names are compared without case, so "a" repeats "A".
        QTest::newRow("campo doppio") << kDef + "\"A=String,5\"\r\n\"a=Memo\"\r\n" + kFine
                                      << u"Il campo a è definito due volte"_s;
        QTest::newRow("intero non valido") << kDef + "\"N=Integer\"\r\n" + kFine + "N,\r\n12x,\r\n"
                                           << u"Valore non valido (12x) per il campo N alla riga 6"_s;
        // Lower-case letters have codes from 97 up, beyond the 32 to 95 the six-bit coding uses.
        QTest::newRow("binario non valido") << kDef + "\"F=Blob\"\r\n" + kFine + "F,\r\n\"abc\",\r\n"
                                            << u"Valore non valido (abc) per il campo F"_s;
        // DataSet is a known type name that cannot be imported, so its message differs from the
        // one for an unknown name such as Numero.
        QTest::newRow("tipo non gestito") << kDef + "\"A=DataSet\"\r\n" + kFine << u"Tipo di campo non gestito"_s;
    }
    void errori()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QString, messaggio);
        TTabella t(u"Tmp"_s);
        try {
            ConvertCSVToDataSet(testo, t, true);
            // Reached only if the import raised nothing. Exceptions other than EErrore are not
            // caught here and fail the test by themselves.
            QFAIL("no error");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().contains(messaggio), qPrintable(e.Messaggio()));
        }
        // A refused text must not leave the table in the middle of an edit.
        QVERIFY(!t.Modificabile());
    }

    // The optional index block never stops an import: what cannot be used
    // is skipped and said.
    void indiciTolleranti_data()
    {
        QTest::addColumn<QByteArray>("indici");
        QTest::addColumn<QStringList>("usati");
        QTest::addColumn<QStringList>("note");
        QTest::newRow("campo che non esiste")
            << QByteArray("@@INDEXDEF START@@\r\n\"I=B\"\r\n\"J=A\"\r\n@@INDEXDEF END@@\r\n")
            << QStringList{u"J"_s} << QStringList{u"Indice della riga 6 ignorato: l'indice I usa un campo che non esiste (B)."_s};
        QTest::newRow("riga illeggibile e indice doppio")
            << QByteArray("@@INDEXDEF START@@\r\n\"I=A\r\n=A\r\n\"I=A\"\r\n\"I=A\"\r\n@@INDEXDEF END@@\r\n")
            << QStringList{u"I"_s}
            << QStringList{u"Indice della riga 6 ignorato: riga non leggibile."_s,
                           u"Indice della riga 7 ignorato: definizione di indice non valida."_s,
                           u"Indice della riga 9 ignorato: l'indice I è definito due volte."_s};
        QTest::newRow("blocco senza chiusura")
            << QByteArray("@@INDEXDEF START@@\r\n\"I=A\"\r\n")
            << QStringList{u"I"_s}
            << QStringList{u"Il blocco degli indici che inizia alla riga 5 non ha la riga di chiusura: letto fino "
                           u"alla riga 6."_s};
    }
    void indiciTolleranti()
    {
        QFETCH(QByteArray, indici);
        QFETCH(QStringList, usati);
        QFETCH(QStringList, note);
        TTabella t(u"Tmp"_s);
        QStringList lette;
        ConvertCSVToDataSet(kDef + "\"A=String,5\"\r\n" + kFine + indici + "A,\r\nx,\r\ny,\r\n", t, true, &lette);
        QCOMPARE(lette, note);
        QStringList nomi;
        for (const TDefIndice& d : t.IndexDefs())
            nomi << d.Nome;
        QCOMPARE(nomi, usati);
        // Whatever happened to the indexes, both data rows must have arrived.
        QCOMPARE(Descrivi(t), u"A:string:5\nx\ny"_s);
    }

    // Beyond 1,000 fields, 100,000 rows or 2,000,000 values the text is
    // refused, the table left as it was.
    void limiti_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("messaggio");
        QByteArray campi;
        for (int i = 0; i < 20000; ++i)
            campi += "\"C" + QByteArray::number(i) + "=String,1\"\r\n";
        QTest::newRow("20000 campi") << kDef + campi + kFine + "C0,\r\n" << u"più di 1.000 campi"_s;
        // "A" plus 1000 times ",B" makes 1001 columns, one over the limit, while the table has a
        // single field: the header's width is checked on its own.
        QByteArray intestazione = "A" + QByteArray(",B").repeated(1000) + ",\r\n";
        QTest::newRow("intestazione di 1001 colonne") << kDef + "\"A=String,1\"\r\n" + kFine + intestazione
                                                      << u"più di 1.000 colonne"_s;
        // One row over the limit.
        QTest::newRow("100001 righe") << kDef + "\"A=String,1\"\r\n" + kFine + "A,\r\n" +
                                             QByteArray("x,\r\n").repeated(100001)
                                      << u"più di 100.000 righe"_s;
        // 1000 fields and 2001 rows each stay within their own limit, but 1000 x 2001 = 2,001,000
        // passes 2,000,000. The rows carry one value each, so the count goes by the table's fields
        // and not by what is written.
        QByteArray mille;
        for (int i = 0; i < 1000; ++i)
            mille += "\"C" + QByteArray::number(i) + "=String,1\"\r\n";
        QTest::newRow("1000 campi per 2001 righe")
            << kDef + mille + kFine + "C0,\r\n" + QByteArray("x,\r\n").repeated(2001) << u"troppi valori"_s;
    }
    void limiti()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QString, messaggio);
        TTabella t(u"Tmp"_s);
        // The table starts with its own field and one empty record, so the final comparison would
        // show a layout or a row lost before the refusal.
        t.AddField(u"Vecchio"_s, TTipoCampo::String, 5);
        t.Open();
        t.Append();
        t.Post();
        try {
            ConvertCSVToDataSet(testo, t, true);
            QFAIL("no error");
        } catch (const EErroreLimite& e) {
            QVERIFY2(e.Messaggio().contains(messaggio), qPrintable(e.Messaggio()));
        }
        QCOMPARE(Descrivi(t), u"Vecchio:string:5\n~"_s);
    }

    // With false the table's own layout wins: the text's definition of X adds no field and its
    // column is dropped. The other columns are matched by name without case, and "Interruttore" is
    // cut to the 4 characters of Descrizione.
    void tabellaEsistente()
    {
        TTabella t(u"Articoli"_s);
        t.AddField(u"Descrizione"_s, TTipoCampo::String, 4);
        t.AddField(u"Genere"_s, TTipoCampo::String, 10);
        ConvertCSVToDataSet(kDef + "\"X=Integer\"\r\n" + kFine + "genere,x,descrizione,\r\nINT,1,\"Interruttore\",\r\n",
                            t, false);
        QCOMPARE(Descrivi(t), u"Descrizione:string:4 Genere:string:10\nInte|INT"_s);
    }

    void seiBit()
    {
        // Lengths 0 to 39 cover each remainder of bytes against six-bit groups several times over,
        // the empty input included.
        for (int n = 0; n < 40; ++n) {
            QByteArray b;
            for (int i = 0; i < n; ++i)
                b.append(char(i * 37 + n));
            const QByteArray s = SeiBitDaByte(b);
            // The length is rounded up: 4 bytes are 32 bits, so (32 + 5) / 6 = 6 characters. These
            // hold 36 bits, and decoding has to drop the 4 spare ones to give back exactly 4
            // bytes.
            QCOMPARE(s.size(), (n * 8 + 5) / 6);
            for (const char c : s)
                QVERIFY(c >= 32 && c <= 95);
            QCOMPARE(ByteDaSeiBit(s), b);
        }
    }

    // What the writer emits, the reader takes back whole.
    void giroCompleto()
    {
        TTabella t(u"Tutto"_s);
        t.AddField(u"Id"_s, TTipoCampo::AutoInc);
        t.AddField(u"Nome con spazi"_s, TTipoCampo::String, 30);
        t.AddField(u"Note"_s, TTipoCampo::Memo);
        t.AddField(u"Foto"_s, TTipoCampo::Blob);
        t.AddField(u"Si"_s, TTipoCampo::Boolean);
        t.AddField(u"Quando"_s, TTipoCampo::Date);
        t.AddField(u"N"_s, TTipoCampo::Integer);
        t.AddField(u"G"_s, TTipoCampo::LargeInt);
        t.AddField(u"Calc"_s, TTipoCampo::String, 5, true);
        // The two flags are Discendente and SenzaMaiuscole, both checked after reading back.
        t.AddIndex(TDefIndice{u"Per nome"_s, u"Nome con spazi;N"_s, true, true});
        t.Open();
        t.Append();
        // Field 0 is the AutoInc, so the test's own values start at 1. This one mixes quotes, a
        // comma, a literal %n and accented text: without escaping its percent sign, %n would come
        // back as a line feed.
        t.Field(1).SetAsString(u"a, \"b\" %n 100% è€"_s);
        // The length is given because the bytes contain a zero, where a length worked out from the
        // string would stop.
        t.Field(2).SetAsBytes(QByteArray("riga 1\r\nriga 2\0zero,\"", 22));
        QByteArray foto;
        // Each byte value once, so a code that upsets the six-bit text would show.
        for (int i = 0; i < 256; ++i)
            foto.append(char(i));
        t.Field(3).SetAsBytes(foto);
        t.Field(4).SetAsBoolean(true);
        t.Field(5).SetAsDate(QDate(2008, 1, 22));
        t.Field(6).SetAsInteger(-37);
        t.Field(7).SetAsLargeInt(qint64(1) << 50);
        t.Post();
        t.Append();
        // The second record holds empty values and the third leaves its fields unset, so the
        // writer has to keep empty and null apart.
        t.Field(1).SetAsString(QString(u""_s));
        t.Field(3).SetAsBytes(QByteArray(""));
        t.Field(4).SetAsBoolean(false);
        t.Post();
        t.Append();
        t.Post();

        const QByteArray testo = TabellaInCSV(t);
        TTabella r(u"Letta"_s);
        ConvertCSVToDataSet(testo, r, true);
        QCOMPARE(Descrivi(r), Descrivi(t));
        QCOMPARE(r.IndexDefs().size(), 1);
        QCOMPARE(r.IndexDefs()[0].Campi, u"Nome con spazi;N"_s);
        QVERIFY(r.IndexDefs()[0].Discendente && r.IndexDefs()[0].SenzaMaiuscole);
        // Writing the table just read must give the same bytes, which also catches differences
        // that Descrivi does not print.
        QCOMPARE(TabellaInCSV(r), testo);
        QVERIFY(testo.startsWith("@@FILE VERSION@@,251,\r\n@@TABLEDEF START@@\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestCSVFormat)
#include "tst_csvformat.moc"
