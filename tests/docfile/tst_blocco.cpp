// The dataset block on its own: the writer's exact text, and the reader's
// rules on blocks written as the Windows program writes them.
#include "docfile/UXML2DataSet.h"
#include "docfile/XMLDataset.h"
#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QtTest>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace {

// Checks both directions of the dataset block: tables filled in memory are written by TXMLDataset
// and compared byte for byte, and blocks are parsed with pugixml and handed to XmlToDataSet, whose
// rows, errors and counter are then compared. Blocks for the reading tests are glued together in a
// fixed order: Intestazione around Defs and Def, then the rows, then kFine, which closes what
// Intestazione left open. Leggi puts the result inside a section element, because the reader looks
// a block up by section name. The tests share no table, so each builds its own and fills it by
// Append, field setters and Post.
void DefinisciProva(TTabella& t)
{
    t.AddField(u"Id"_s, TTipoCampo::AutoInc);
    t.AddField(u"Nome"_s, TTipoCampo::String, 40);
    t.AddField(u"Flag"_s, TTipoCampo::Boolean);
    t.AddField(u"Numero"_s, TTipoCampo::Integer);
    t.AddField(u"Grande"_s, TTipoCampo::LargeInt);
    t.AddField(u"Giorno"_s, TTipoCampo::Date);
    t.AddField(u"Note"_s, TTipoCampo::Memo);
    t.AddField(u"Dati"_s, TTipoCampo::Blob);
    // The last argument makes the field calculated, which the writer shows as fieldkind
    // "calculated"; its value is still written in each row.
    t.AddField(u"Calc"_s, TTipoCampo::String, 50, true);
    // A record with no Nome still gets a value here: the null reads as empty text and Calc becomes
    // "!", as the second row of scritturaEsatta expects.
    t.OnCalcFields = [](TTabella& x) {
        x.FieldByName(u"Calc"_s).SetAsAnsi(x.FieldByName(u"Nome"_s).AsAnsi() + "!");
    };
}

// Gives the bytes 0, 1, 2 and so on, so Blob(57) ends with byte 56. The content is fixed by the
// length alone, which lets a test rebuild the same bytes to compare after reading.
QByteArray Blob(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i));
    return b;
}

// Returns the writer's raw bytes, which are ANSI text and not UTF-8: the euro sign comes out as
// the single byte 0x80. Text with characters beyond ASCII must go through TestoDaAnsi and toUtf8
// before Leggi can take it.
QByteArray Scrivi(TTabella& t, bool intestazione = false, const QString& nome = {})
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    TXMLDataset w;
    w.DataSet = &t;
    w.WantXMLHeader = intestazione;
    w.TableName = nome;
    w.SaveToStream(&buf);
    return buf.data();
}

// The date and time of writing are the only attributes that change.
QByteArray SenzaOra(QByteArray testo)
{
    // The pattern begins with the space before day, so the replacement has to put one back. Only a
    // full run of the seven attributes in this order matches; a writer that changed their order
    // would fail the comparison.
    static const QRegularExpression re(
        uR"re( day="\d+" month="\d+" year="\d+" hour="\d+" min="\d+" sec="\d+" msec="\d+")re"_s);
    // Latin-1 maps each byte to one character and back, so the byte 0x80 in the writer's text
    // survives the replacement; decoding as UTF-8 would spoil it.
    return QString::fromLatin1(testo).replace(re, u" DATA"_s).toLatin1();
}

// Reads `blocco` into `t`; the block is UTF-8, as the document file holds it.
bool Leggi(const QByteArray& blocco, TTabella& t, const char* sezione = "Prova")
{
    QByteArray xml = "<Doc><" + QByteArray(sezione) + ">" + blocco + "</" + sezione + "></Doc>";
    pugi::xml_document doc;
    // Naming the flags leaves out pugixml's default line-end and attribute white-space conversion.
    // With those on, a tab or a CR LF inside a value attribute would be altered, and the Nome with
    // "Tab\tnuova\r\nriga" in andataERitorno would not come back the same.
    const auto r = doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_cdata | pugi::parse_escapes,
                                   pugi::encoding_utf8);
    // A block that is not well-formed XML raises the same exception type as the reader's own
    // errors, so lettura handles both in one catch.
    if (!r)
        throw EErrore(QString::fromLatin1(r.description()));
    return XmlToDataSet(doc, QString::fromLatin1(sezione), false, t);
}

// `righe` is only the number declared in the recorddata tag, not a count of rows. Callers add the
// rows themselves, which lets a test make the two disagree. The recorddata and datapacket elements
// stay open until kFine.
QByteArray Intestazione(const QByteArray& campi, int righe)
{
    return "<datapacket version=\"2.000\" destination=\"\" day=\"5\" month=\"3\" year=\"2024\" hour=\"9\" "
           "min=\"7\" sec=\"0\" msec=\"12\">\r\n"
           "<metadata fielddefs=\"yes\" indexdefs=\"no\" recorddata=\"yes\" changes=\"yes\">\r\n" +
           campi + "<indexdefs count=\"0\">\r\n</indexdefs>\r\n</metadata>\r\n<recorddata count=\"" +
           QByteArray::number(righe) + "\">\r\n";
}

// Only name, type, size and the read-only flag vary. The field index is 0 in each definition, so
// blocks with several fields repeat it and the reader has to go by name.
QByteArray Def(const char* nome, const char* tipo, int dim = 0, const char* ro = "false")
{
    return QByteArray("<fielddef name=\"") + nome + "\" fieldkind=\"data\" datatype=\"" + tipo +
           "\" fieldsize=\"" + QByteArray::number(dim) + "\" displaylabel=\"" + nome +
           "\" editmask=\"\" displaywidth=\"10\" fieldindex=\"0\" required=\"false\" readonly=\"" + ro + "\"/>\r\n";
}

// `n` is written as given and not counted from `righe`, so it must be kept equal to the number of
// Def calls joined in the first argument.
QByteArray Defs(const QByteArray& righe, int n)
{
    return "<fielddefs count=\"" + QByteArray::number(n) + "\">\r\n" + righe + "</fielddefs>\r\n";
}

const QByteArray kFine = "</recorddata>\r\n</datapacket>\r\n";

} // namespace

class TstBlocco : public QObject
{
    Q_OBJECT
private slots:
    void scritturaEsatta();
    void base64InRighe_data();
    void base64InRighe();
    void opzioniDelloScrittore();
    void senzaTabella();
    void andataERitorno();
    void lettura_data();
    void lettura();
    void sezioneMancanteNonToccaLaTabella();
    void regoleDellaDestinazione();
};

// Two records cover what the writer must tell apart: a set value, a null and an empty memo, in
// short fields written as attributes and in long ones written as base64.
void TstBlocco::scritturaEsatta()
{
    TTabella t(u"Prova"_s);
    DefinisciProva(t);
    t.Open();
    t.Append();
    // Quotes become &quot;, while the angle brackets and the lone & before C stay as they are. The
    // & of the literal text "&amp;" is escaped to "&amp;amp;", since otherwise it would be read
    // back as a plain &.
    t.FieldByName(u"Nome"_s).SetAsString(u"Rossi \"& C.\" <3> &amp; €"_s);
    t.FieldByName(u"Flag"_s).SetAsBoolean(true);
    t.FieldByName(u"Numero"_s).SetAsInteger(-42);
    t.FieldByName(u"Giorno"_s).SetAsDate(QDate(2024, 3, 5));
    // Counts 24 characters with the CR LF, and the block says size="24": the size is taken on the
    // ANSI bytes, one per character. In UTF-8 it would be 27.
    t.FieldByName(u"Note"_s).SetAsString(u"Però costa 5 €\r\nriga due"_s);
    // 57 bytes are 19 groups of three and so 76 base64 characters, exactly one full line; no empty
    // second line may follow.
    t.FieldByName(u"Dati"_s).SetAsBytes(Blob(57));
    t.Post();
    t.Append();
    t.FieldByName(u"Flag"_s).SetAsBoolean(false);
    // Does not fit in 32 bits, so a writer that passed through a plain int would show a different
    // number.
    t.FieldByName(u"Grande"_s).SetAsLargeInt(9000000000LL);
    // An empty memo is not null: it is written as size="0" with no CDATA, while a field that was
    // not set gets size="-1".
    t.FieldByName(u"Note"_s).SetAsString({});
    t.Post();
    // Leaves the cursor on the second record, RecNo 1 counting from 0, so that the last check can
    // tell a restored cursor from one left at the start.
    t.First();
    t.Next();

    // In these literals the escape \x80 must be followed by a character that is not a hex digit,
    // such as the quote or the exclamation mark here; a digit or a letter from a to f would be
    // taken as part of the escape.
    const QByteArray atteso =
        "<datapacket version=\"2.000\" destination=\"\" DATA>\r\n"
        "<metadata fielddefs=\"yes\" indexdefs=\"no\" recorddata=\"yes\" changes=\"yes\">\r\n"
        "<fielddefs count=\"9\">\r\n"
        "<fielddef name=\"Id\" fieldkind=\"data\" datatype=\"autoinc\" fieldsize=\"0\" displaylabel=\"Id\" "
        "editmask=\"\" displaywidth=\"10\" fieldindex=\"0\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Nome\" fieldkind=\"data\" datatype=\"string\" fieldsize=\"40\" displaylabel=\"Nome\" "
        "editmask=\"\" displaywidth=\"40\" fieldindex=\"1\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Flag\" fieldkind=\"data\" datatype=\"boolean\" fieldsize=\"0\" displaylabel=\"Flag\" "
        "editmask=\"\" displaywidth=\"5\" fieldindex=\"2\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Numero\" fieldkind=\"data\" datatype=\"integer\" fieldsize=\"0\" displaylabel=\"Numero\" "
        "editmask=\"\" displaywidth=\"10\" fieldindex=\"3\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Grande\" fieldkind=\"data\" datatype=\"largeint\" fieldsize=\"0\" displaylabel=\"Grande\" "
        "editmask=\"\" displaywidth=\"10\" fieldindex=\"4\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Giorno\" fieldkind=\"data\" datatype=\"date\" fieldsize=\"0\" displaylabel=\"Giorno\" "
        "editmask=\"\" displaywidth=\"10\" fieldindex=\"5\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Note\" fieldkind=\"data\" datatype=\"memo\" fieldsize=\"0\" displaylabel=\"Note\" "
        "editmask=\"\" displaywidth=\"10\" fieldindex=\"6\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Dati\" fieldkind=\"data\" datatype=\"blob\" fieldsize=\"0\" displaylabel=\"Dati\" "
        "editmask=\"\" displaywidth=\"10\" fieldindex=\"7\" required=\"false\" readonly=\"false\"/>\r\n"
        "<fielddef name=\"Calc\" fieldkind=\"calculated\" datatype=\"string\" fieldsize=\"50\" displaylabel=\"Calc\" "
        "editmask=\"\" displaywidth=\"50\" fieldindex=\"8\" required=\"false\" readonly=\"false\"/>\r\n"
        "</fielddefs>\r\n"
        "<indexdefs count=\"0\">\r\n"
        "</indexdefs>\r\n"
        "</metadata>\r\n"
        "<recorddata count=\"2\">\r\n"
        "<row>\r\n"
        "<field name=\"Id\" value=\"0\"/>\r\n"
        "<field name=\"Nome\" value=\"Rossi &quot;& C.&quot; <3> &amp;amp; \x80\"/>\r\n"
        "<field name=\"Flag\" value=\"True\"/>\r\n"
        "<field name=\"Numero\" value=\"-42\"/>\r\n"
        "<field name=\"Grande\" size=\"-1\"/>\r\n"
        "<field name=\"Giorno\" size=\"10\">\r\n"
        "<![CDATA[\r\n"
        "MjAyNC0wMy0wNQ==\r\n"
        "]]>\r\n"
        "</field>\r\n"
        "<field name=\"Note\" size=\"24\">\r\n"
        "<![CDATA[\r\n"
        "UGVy8iBjb3N0YSA1IIANCnJpZ2EgZHVl\r\n"
        "]]>\r\n"
        "</field>\r\n"
        "<field name=\"Dati\" size=\"57\">\r\n"
        "<![CDATA[\r\n"
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
        "]]>\r\n"
        "</field>\r\n"
        "<field name=\"Calc\" value=\"Rossi &quot;& C.&quot; <3> &amp;amp; \x80!\"/>\r\n"
        "</row>\r\n"
        "<row>\r\n"
        "<field name=\"Id\" value=\"1\"/>\r\n"
        "<field name=\"Nome\" size=\"-1\"/>\r\n"
        "<field name=\"Flag\" value=\"False\"/>\r\n"
        "<field name=\"Numero\" size=\"-1\"/>\r\n"
        "<field name=\"Grande\" value=\"9000000000\"/>\r\n"
        "<field name=\"Giorno\" size=\"-1\"/>\r\n"
        "<field name=\"Note\" size=\"0\">\r\n"
        "</field>\r\n"
        "<field name=\"Dati\" size=\"-1\"/>\r\n"
        "<field name=\"Calc\" value=\"!\"/>\r\n"
        "</row>\r\n"
        "</recorddata>\r\n"
        "</datapacket>\r\n";
    QCOMPARE(SenzaOra(Scrivi(t)), atteso);
    QCOMPARE(t.RecNo(), 1); // the writer puts the cursor back
}

// The sizes sit around the line limit: 57 bytes give 76 characters and fill one line, 58 leave one
// byte over, which goes on a second line as four characters with padding, and 1 byte gives a
// single padded group.
void TstBlocco::base64InRighe_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QByteArray>("cdata");
    QTest::newRow("57 byte, una riga") << 57
        << QByteArray("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4");
    QTest::newRow("58 byte, due righe") << 58
        << QByteArray("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\nOQ==");
    QTest::newRow("1 byte") << 1 << QByteArray("AA==");
}

void TstBlocco::base64InRighe()
{
    QFETCH(int, byte);
    QFETCH(QByteArray, cdata);
    TTabella t(u"Prova"_s);
    t.AddField(u"Dati"_s, TTipoCampo::Blob);
    t.Open();
    t.Append();
    t.FieldByName(u"Dati"_s).SetAsBytes(Blob(byte));
    t.Post();
    const QByteArray testo = Scrivi(t);
    const QByteArray atteso = "<field name=\"Dati\" size=\"" + QByteArray::number(byte) +
                              "\">\r\n<![CDATA[\r\n" + cdata + "\r\n]]>\r\n</field>\r\n";
    // The fragment includes the line breaks around the CDATA marks, so a missing or doubled break
    // fails too; the message then shows the whole block.
    QVERIFY2(testo.contains(atteso), testo.constData());

    // Reading goes into a second table, so the bytes compared can only have come from the block.
    TTabella letta(u"Prova"_s);
    letta.AddField(u"Dati"_s, TTipoCampo::Blob);
    // The writer's bytes can go straight to Leggi here: with one blob field the text is pure
    // ASCII, the same in ANSI and in UTF-8.
    QVERIFY(Leggi(testo, letta));
    letta.First();
    QCOMPARE(letta.FieldByName(u"Dati"_s).AsBytes(), Blob(byte));
}

// Covers the XML header and the table name, which is trimmed and then used twice: as an element
// around the datapacket and as its destination attribute.
void TstBlocco::opzioniDelloScrittore()
{
    TTabella t(u"Prova"_s);
    t.AddField(u"A"_s, TTipoCampo::Integer);
    // A closed table is opened by the writer and written empty.
    const QByteArray testo = Scrivi(t, true, u"  Tab  "_s);
    QVERIFY(t.Active());
    // The comparison stops at day= because the values after it are the time of writing.
    QVERIFY(testo.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<Tab>\r\n<datapacket version=\"2.000\" "
                             "destination=\"Tab\" day="));
    QVERIFY(testo.endsWith("<recorddata count=\"0\">\r\n</recorddata>\r\n</datapacket>\r\n</Tab>\r\n"));
    QVERIFY(!testo.contains("<row>"));
    // A name of spaces alone is empty once trimmed, so there is no outer element and the
    // destination stays empty.
    QVERIFY(Scrivi(t, false, u"   "_s).startsWith("<datapacket version=\"2.000\" destination=\"\" day="));
}

// DataSet is left unset on purpose. The error has to come before the first byte is written, header
// included, so that a failed save leaves the stream empty.
void TstBlocco::senzaTabella()
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    TXMLDataset w;
    try {
        w.SaveToStream(&buf);
        // QFAIL records the failure and returns from the test, so a save that raises nothing
        // cannot slip past the catch below.
        QFAIL("no error");
    } catch (const EErrore& e) {
        QCOMPARE(e.Messaggio(), u"Dataset not assigned"_s);
    }
    QVERIFY(buf.data().isEmpty());
}

// The same text is stored in Nome, which travels as an attribute with escapes, and in Note, which
// travels as base64, so both routes must give it back unchanged.
void TstBlocco::andataERitorno()
{
    TTabella t(u"Prova"_s);
    DefinisciProva(t);
    t.Open();
    // Several of these contain text that looks like an entity, such as "&#65;" or
    // "&#x0000000041;". It must come back as typed and not as the letter A, so the writer has to
    // escape the & wherever the reader would decode it.
    const QStringList nomi = {u"Virgolette \"doppie\""_s, u"&amp; &lt; &#65; scritti così"_s, u"a & b < c > d"_s,
                              u"Tab\tnuova\r\nriga"_s, u"€ àèéìòù"_s, u"&#x0000000041; &#00000000065; &#x;"_s};
    for (const QString& n : nomi) {
        t.Append();
        t.FieldByName(u"Nome"_s).SetAsString(n);
        t.FieldByName(u"Note"_s).SetAsString(n);
        t.FieldByName(u"Numero"_s).SetAsInteger(int(n.size()));
        t.Post();
    }
    TTabella letta(u"Prova"_s);
    DefinisciProva(letta);
    // Leggi parses UTF-8, so the writer's ANSI bytes are decoded and encoded again first; without
    // that, the accents and the euro sign would be invalid input.
    QVERIFY(Leggi(TestoDaAnsi(Scrivi(t)).toUtf8(), letta));
    QCOMPARE(letta.RecordCount(), nomi.size());
    int i = 0;
    for (letta.First(); !letta.Eof(); letta.Next(), ++i) {
        QCOMPARE(letta.FieldByName(u"Id"_s).AsInteger(), i);
        QCOMPARE(letta.FieldByName(u"Nome"_s).AsString(), nomi[i]);
        QCOMPARE(letta.FieldByName(u"Note"_s).AsString(), nomi[i]);
        QCOMPARE(letta.FieldByName(u"Calc"_s).AsString(), nomi[i] + u"!"_s);
    }
    // The counter holds the last number in use and not the next one: six names take Ids 0 to 5,
    // and the counter must read 5 after loading.
    QCOMPARE(letta.ContatoreAutoInc(), qint64(nomi.size() - 1));
}

// Each case is a block, the error it must raise and the two columns read. In the error column,
// empty means that the block loads and "*" accepts an error with any text. `nomi` and `note` need
// the same length, since lettura walks them with one index.
void TstBlocco::lettura_data()
{
    QTest::addColumn<QByteArray>("blocco");
    QTest::addColumn<QString>("errore"); // empty: loads
    QTest::addColumn<QStringList>("nomi"); // Nome of each record read; "<null>" for null
    QTest::addColumn<QStringList>("note");

    const QByteArray defs = Defs(Def("Nome", "string", 40) + Def("Note", "memo") + Def("Giorno", "date"), 3);
    const QByteArray nota = "<field name=\"Note\" size=\"24\">\r\n<![CDATA[\r\nUGVy8iBjb3N0YSA1IIANCnJpZ2EgZHVl\r\n]]>\r\n"
                            "</field>\r\n";
    // Mixes what the parser decodes with what it must leave alone: &quot;, &amp; and the numeric
    // forms &#65; and &#x42; become characters, while &nbsp; is not an XML entity and stays as
    // text. The last three bytes are the euro sign in UTF-8.
    const QByteArray riga = "<row>\r\n<field name=\"Nome\" value=\"Rossi &quot;&amp;&quot; <C> &nbsp; &#65;&#x42; "
                            "\xe2\x82\xac\"/>\r\n" + nota + "</row>\r\n";
    const QString nome = u"Rossi \"&\" <C> &nbsp; AB €"_s;
    const QString testoNota = u"Però costa 5 €\r\nriga due"_s;

    QTest::newRow("windows") << Intestazione(defs, 1) + riga + kFine << QString() << QStringList{nome}
                             << QStringList{testoNota};
    // A declared count of 0 means no records, even though two rows follow.
    QTest::newRow("count 0 con righe") << Intestazione(defs, 0) + riga + riga + kFine << QString() << QStringList{}
                                       << QStringList{};
    // Any lower limit is not a limit: with a count of 1 and three rows, all three are read. The
    // number matters here only by not being 0.
    QTest::newRow("count minore delle righe") << Intestazione(defs, 1) + riga + riga + riga + kFine << QString()
                                              << QStringList{nome, nome, nome}
                                              << QStringList{testoNota, testoNota, testoNota};
    // size="-1" gives null and size="0" gives an empty memo, which is why the expected lists hold
    // "<null>" for one and an empty string for the other.
    QTest::newRow("nulli e memo vuoto")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Nome\" size=\"-1\"/>\r\n<field name=\"Note\" size=\"0\">\r\n"
                                   "</field>\r\n</row>\r\n" + kFine
        << QString() << QStringList{u"<null>"_s} << QStringList{QString()};
    // A field the block defines but the table lacks is dropped without error, and Note, which the
    // block lacks, stays null.
    QTest::newRow("campo in piu nel blocco")
        << Intestazione(Defs(Def("Nome", "string", 40) + Def("Extra", "integer"), 2), 1) +
               "<row>\r\n<field name=\"Extra\" value=\"7\"/>\r\n<field name=\"Nome\" value=\"x\"/>\r\n</row>\r\n" + kFine
        << QString() << QStringList{u"x"_s} << QStringList{u"<null>"_s};
    // XML entity names are case sensitive, so pugixml leaves &QUOT; as it is and the reader has to
    // turn it into a quote itself.
    QTest::newRow("&quot; in maiuscolo")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Nome\" value=\"a&QUOT;b\"/>\r\n</row>\r\n" + kFine
        << QString() << QStringList{u"a\"b"_s} << QStringList{u"<null>"_s};
    QTest::newRow("CDATA senza a capo e con spazi")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Note\" size=\"3\"><![CDATA[ Q U\tJ D ]]></field>\r\n"
                                   "</row>\r\n" + kFine
        << QString() << QStringList{u"<null>"_s} << QStringList{u"ABC"_s};
    // Characters outside the base64 alphabet, and "=" in the middle, are skipped without ending
    // the group. What is left is QUJDQUJD, eight characters for six bytes, which agrees with
    // size="6".
    QTest::newRow("CDATA spezzato a meta gruppo")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Note\" size=\"6\"><![CDATA[Q=U\r\nJ.DQ\nUJD=]]></field>\r\n"
                                   "</row>\r\n" + kFine
        << QString() << QStringList{u"<null>"_s} << QStringList{u"ABCABC"_s};
    // The message gives the decoded length first and the declared one second: three bytes were
    // found where size says 4.
    QTest::newRow("lunghezza CDATA errata")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Note\" size=\"4\">\r\n<![CDATA[\r\nQUJD\r\n]]>\r\n"
                                   "</field>\r\n</row>\r\n" + kFine
        << u"Dimensione CDATA non corretta (3,4) per la string :ABC"_s << QStringList{} << QStringList{};
    QTest::newRow("CDATA mancante")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Note\" size=\"4\">\r\n</field>\r\n</row>\r\n" + kFine
        << u"Dimensione CDATA non corretta (0,4) per la string :"_s << QStringList{} << QStringList{};
    QTest::newRow("parametri mancanti")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Nome\"/>\r\n</row>\r\n" + kFine
        << u"Parametri non corretti"_s << QStringList{} << QStringList{};
    // An empty value attribute counts as missing, and with no size either the field fails just
    // like one with no attributes.
    QTest::newRow("value vuoto come assente")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Nome\" value=\"\"/>\r\n</row>\r\n" + kFine
        << u"Parametri non corretti"_s << QStringList{} << QStringList{};
    // The read-only flag of the block's own definition applies while its rows are read, so a value
    // for that field is refused. The next case shows that the flag alone, with no value to store,
    // does no harm.
    QTest::newRow("campo di sola lettura")
        << Intestazione(Defs(Def("Nome", "string", 40, "true"), 1), 1) +
               "<row>\r\n<field name=\"Nome\" value=\"x\"/>\r\n</row>\r\n" + kFine
        << u"Field 'Nome' cannot be modified"_s << QStringList{} << QStringList{};
    QTest::newRow("sola lettura senza valori") << Intestazione(Defs(Def("Nome", "string", 40, "true"), 1), 1) +
                                                      "<row>\r\n</row>\r\n" + kFine
                                               << QString() << QStringList{u"<null>"_s} << QStringList{u"<null>"_s};
    // Unlike an extra field that the block defines, a row field missing from the block's
    // definitions is an error.
    QTest::newRow("campo fuori dalle definizioni")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Altro\" value=\"x\"/>\r\n</row>\r\n" + kFine
        << u"Field 'Altro' not found"_s << QStringList{} << QStringList{};
    // Both this case and the next declare no rows, so the error must come from the definitions
    // alone. Type names are matched exactly: "String" is as unknown as "adt".
    QTest::newRow("tipo sconosciuto") << Intestazione(Defs(Def("Nome", "string", 40) + Def("X", "adt"), 2), 0) + kFine
                                      << u"Field 'X' not found"_s << QStringList{} << QStringList{};
    QTest::newRow("tipo con maiuscole") << Intestazione(Defs(Def("Nome", "String", 40), 1), 0) + kFine
                                        << u"Field 'Nome' not found"_s << QStringList{} << QStringList{};
    QTest::newRow("data non valida")
        << Intestazione(defs, 1) + "<row>\r\n<field name=\"Giorno\" value=\"2024-13-45\"/>\r\n</row>\r\n" + kFine
        << u"'2024-13-45' is not a valid date and time"_s << QStringList{} << QStringList{};
    QTest::newRow("senza fielddefs") << QByteArray("<datapacket><recorddata count=\"0\"/></datapacket>") << u"*"_s
                                     << QStringList{} << QStringList{};
    // The size in the block wins over the table's: "abcdef" is cut to the three characters
    // declared there, although Nome holds 40 here.
    QTest::newRow("testo tagliato alla dimensione del blocco")
        << Intestazione(Defs(Def("Nome", "string", 3), 1), 1) + "<row>\r\n<field name=\"Nome\" value=\"abcdef\"/>\r\n"
                                                                "</row>\r\n" + kFine
        << QString() << QStringList{u"abc"_s} << QStringList{u"<null>"_s};
}

void TstBlocco::lettura()
{
    QFETCH(QByteArray, blocco);
    QFETCH(QString, errore);
    QFETCH(QStringList, nomi);
    QFETCH(QStringList, note);

    TTabella t(u"Prova"_s);
    t.AddField(u"Nome"_s, TTipoCampo::String, 40);
    t.AddField(u"Note"_s, TTipoCampo::Memo);
    t.AddField(u"Giorno"_s, TTipoCampo::Date);
    t.Open();
    t.Append();
    // A record that was there before must be gone after a good load. The case with count 0 shows
    // it best, since it expects an empty table.
    t.FieldByName(u"Nome"_s).SetAsString(u"prima"_s);
    t.Post();
    try {
        // Both checks stand inside the try because the call may throw; reaching the second one
        // with an expected error means that none was raised.
        QVERIFY(Leggi(blocco, t));
        QVERIFY2(errore.isEmpty(), "no error raised");
    } catch (const EErrore& e) {
        QVERIFY2(!errore.isEmpty(), qPrintable(e.Messaggio()));
        if (errore != u"*"_s)
            QCOMPARE(e.Messaggio(), errore);
        // A failed load must leave Modificabile() false. The rows are not looked at after an
        // error, hence the return.
        QVERIFY(!t.Modificabile());
        return;
    }
    // Checked before the loop so that the index cannot run past the expected lists.
    QCOMPARE(t.RecordCount(), nomi.size());
    int i = 0;
    for (t.First(); !t.Eof(); t.Next(), ++i) {
        // Shows null as "<null>", because AsString alone could not tell a null from an empty memo.
        const auto testo = [&](const char* campo) {
            TCampo c = t.FieldByName(QString::fromLatin1(campo));
            return c.IsNull() ? u"<null>"_s : c.AsString();
        };
        QCOMPARE(testo("Nome"), nomi[i]);
        QCOMPARE(testo("Note"), note[i]);
    }
}

// A missing section is reported by a false result and not by an exception, and the table keeps its
// record. When the section is found, lettura expects the old records to be replaced.
void TstBlocco::sezioneMancanteNonToccaLaTabella()
{
    TTabella t(u"Prova"_s);
    t.AddField(u"Nome"_s, TTipoCampo::String, 40);
    t.Open();
    t.Append();
    t.FieldByName(u"Nome"_s).SetAsString(u"resta"_s);
    t.Post();
    pugi::xml_document doc;
    doc.load_string("<Doc><Prova/></Doc>");
    QVERIFY(!XmlToDataSet(doc, u"Manca"_s, false, t));
    QCOMPARE(t.RecordCount(), 1);
    t.First();
    QCOMPARE(t.FieldByName(u"Nome"_s).AsString(), u"resta"_s);
}

void TstBlocco::regoleDellaDestinazione()
{
    // Fields the block lacks come from the table's own new-record rules,
    // which run for every copied record; read-only fields are copied too.
    TTabella t(u"Prova"_s);
    t.AddField(u"Id"_s, TTipoCampo::AutoInc);
    t.AddField(u"Nome"_s, TTipoCampo::String, 40);
    t.AddField(u"Stato"_s, TTipoCampo::String, 10);
    t.Open();
    // Set on the destination table, this flag does not stop the copy, whereas the same flag in the
    // block's definition makes the load fail, as lettura_data shows.
    t.SetFieldReadOnly(u"Nome"_s, true);
    int inseriti = 0, registrati = 0;
    // The block has no Stato, so the text set here must still be in the loaded records; a load
    // that cleared the absent fields would lose it.
    t.AfterInsert = [&](TTabella& x) {
        ++inseriti;
        x.FieldByName(u"Stato"_s).SetAsString(u"nuovo"_s);
    };
    t.BeforePost = [&](TTabella&) { ++registrati; };
    // The Ids run downwards, 7 and then 3, so that the highest one and the last one differ.
    const QByteArray blocco =
        Intestazione(Defs(Def("Id", "autoinc") + Def("Nome", "string", 40), 2), 2) +
        "<row>\r\n<field name=\"Id\" value=\"7\"/>\r\n<field name=\"Nome\" value=\"a\"/>\r\n</row>\r\n"
        "<row>\r\n<field name=\"Id\" value=\"3\"/>\r\n<field name=\"Nome\" value=\"b\"/>\r\n</row>\r\n" + kFine;
    QVERIFY(Leggi(blocco, t));
    QCOMPARE(inseriti, 2);
    QCOMPARE(registrati, 2);
    t.First();
    QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 7);
    QCOMPARE(t.FieldByName(u"Stato"_s).AsString(), u"nuovo"_s);
    t.Last();
    QCOMPARE(t.FieldByName(u"Nome"_s).AsString(), u"b"_s);
    // The counter follows the highest Id loaded, 7, and not the last, 3; otherwise later inserts
    // could reach 7 again.
    QCOMPARE(t.ContatoreAutoInc(), qint64(7));
}

QTEST_GUILESS_MAIN(TstBlocco)
#include "tst_blocco.moc"
