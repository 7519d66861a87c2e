// Print tables: the per-copy declaration records and the report lines with
// their group titles.
#include "model/UDati.h"
#include "print/UPreparaStampa.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Options shared by the tests here. Each test, and each data row, builds its own TDati from them,
// so records do not carry over.
TDati::TOpzioni SenzaCataloghi()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    return o;
}

// One row of DettaglioRelazioni as text; line breaks made visible.
QStringList Dettaglio(TTabella& t)
{
    QStringList righe;
    // Walks the table in its current order and leaves the cursor at the end.
    for (t.First(); !t.Eof(); t.Next()) {
        auto vedi = [](QString s) { return s.replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s); };
        // The last two texts go into one arg() call, so a sequence such as %5 inside the chapter
        // text is not mistaken for a place marker.
        righe << u"%1|%2|%3|%4|%5"_s.arg(t.FieldByName(u"Gruppo"_s).AsString())
                     .arg(t.FieldByName(u"NumeroRiga"_s).AsLargeInt())
                     .arg(t.FieldByName(u"Id"_s).AsInteger())
                     .arg(vedi(t.FieldByName(u"Capitolo"_s).AsString()), vedi(t.FieldByName(u"Testo"_s).AsString()));
    }
    return righe;
}

// One input line for TRelazione. In the expected results a positive tipo sends testo to the
// Capitolo column, while zero or a negative value sends it to Testo.
struct TRiga
{
    QString gruppo;
    qint64 numero;
    int tipo;
    QString testo;
};

// Posts the rows in the order given and does not set Id. The expected results count on Id being
// the insertion position from zero, so reordering the rows of a test changes its expected text.
void AggiungiRighe(TTabella& relazione, const QList<TRiga>& righe)
{
    for (const TRiga& r : righe) {
        relazione.Append();
        relazione.FieldByName(u"Gruppo"_s).SetAsString(r.gruppo);
        relazione.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(r.numero);
        relazione.FieldByName(u"Tipo"_s).SetAsInteger(r.tipo);
        relazione.FieldByName(u"Testo"_s).SetAsString(r.testo);
        relazione.Post();
    }
}

// A file that cannot be opened gives a fixed word, which no 32-byte SHA-256 digest can equal. Two
// checks of a missing file therefore match, and a file that appears in between is noticed.
QByteArray Impronta(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return "assente";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// QList<TRiga> is a test column, so its values pass through Qt's meta-type system between
// conversione_data() and QFETCH.
Q_DECLARE_METATYPE(TRiga)

class TestPrepara : public QObject
{
    Q_OBJECT
private slots:
    void copiePerDestinatario();
    void dichiarazioniVuote();
    void conversione_data();
    void conversione();
    void titoliDeiGruppi();
    void indiceRipristinato_data();
    void indiceRipristinato();
    void conversioneRipetuta();
};

// Each copy leaves one PrintAttesta record for its recipient and one
// PrintRispondenza record without one; the values are those of the
// declaration, nulls included, and the installer defaults stay untouched.
void TestPrepara::copiePerDestinatario()
{
    TDati dati(SenzaCataloghi());
    dati.TAttesta.Append();
    dati.TAttesta.FieldByName(u"Sottoscritto"_s).SetAsString(u"Mario Rossi"_s);
    dati.TAttesta.FieldByName(u"CIAA"_s).SetAsBoolean(true);
    // Gives the copy an explicit null to carry over, next to an Attestazione that is false and not
    // null; the loop below checks that the two stay distinct.
    dati.TAttesta.FieldByName(u"Albo"_s).Clear();
    dati.TAttesta.FieldByName(u"Data"_s).SetAsDate(QDate(2026, 3, 9));
    dati.TAttesta.FieldByName(u"Dichiarante"_s).SetAsString(u"Società Elettrica Ù €"_s);
    dati.TAttesta.FieldByName(u"Attestazione"_s).SetAsBoolean(false);
    dati.TAttesta.Post();
    dati.TRispondenza.Append();
    // Long enough to show a print field that cuts its text; the size is checked again after the
    // copy.
    dati.TRispondenza.FieldByName(u"Committente"_s).SetAsString(QString(120, u'c'));
    dati.TRispondenza.FieldByName(u"Responsabile"_s).SetAsString(u"Ing. Bianchi"_s);
    dati.TRispondenza.Post();
    // Taken after the declarations are filled in and before the first print, so a later difference
    // can only come from the preparation.
    const QByteArray difetti = Impronta(dati.PercorsoDefault());

    // The three copies go through the same TDati. Finding one record on each pass shows that the
    // copies do not pile up.
    for (const QString& copia : {u"Ditta installatrice"_s, u"Committente"_s, u"Comune"_s}) {
        PreparaStampaAttesta(dati, copia);
        PreparaStampaRispondenza(dati);
        QCOMPARE(dati.PrintAttesta.RecordCount(), 1);
        QCOMPARE(dati.PrintRispondenza.RecordCount(), 1);
        QCOMPARE(dati.PrintAttesta.FieldByName(u"CopiaPer"_s).AsString(), copia);
        QCOMPARE(dati.PrintRispondenza.FieldByName(u"CopiaPer"_s).AsString(), QString());
        // Every field of the declaration, in the order of its table.
        for (int i = 0; i < dati.TAttesta.FieldCount(); ++i) {
            // Fields are matched by name because the print table also holds CopiaPer. Null is
            // compared apart from the value, so a null that turned into an empty text or false is
            // reported.
            TCampo da = dati.TAttesta.Field(i);
            TCampo a = dati.PrintAttesta.FieldByName(da.Nome());
            QCOMPARE(a.IsNull(), da.IsNull());
            QCOMPARE(a.Value(), da.Value());
        }
        for (int i = 0; i < dati.TRispondenza.FieldCount(); ++i) {
            TCampo da = dati.TRispondenza.Field(i);
            QCOMPARE(dati.PrintRispondenza.FieldByName(da.Nome()).Value(), da.Value());
        }
        QCOMPARE(dati.PrintRispondenza.FieldByName(u"Committente"_s).AsString().size(), 120);
        QVERIFY(dati.PrintAttesta.FieldByName(u"Albo"_s).IsNull());
        QCOMPARE(dati.PrintAttesta.FieldByName(u"Dichiarante"_s).AsString(), u"Società Elettrica Ù €"_s);
        // Both print tables are closed before the next copy is prepared, as the end of a print
        // would leave them.
        dati.PrintAttesta.Close();
        dati.PrintRispondenza.Close();
    }
    QCOMPARE(Impronta(dati.PercorsoDefault()), difetti);
    QCOMPARE(dati.TAttesta.RecordCount(), 1);
}

void TestPrepara::dichiarazioniVuote()
{
    TDati dati(SenzaCataloghi());
    const QByteArray difetti = Impronta(dati.PercorsoDefault());
    // Clears the flag after construction, so the check at the end speaks only for the two
    // preparation calls.
    dati.SetModificato(false);
    PreparaStampaAttesta(dati, QString());
    PreparaStampaRispondenza(dati);
    // Empty declarations still give one print record each, with the declaration's fields null, so
    // a blank form can be printed.
    QCOMPARE(dati.PrintAttesta.RecordCount(), 1);
    QCOMPARE(dati.PrintRispondenza.RecordCount(), 1);
    for (int i = 0; i < dati.TAttesta.FieldCount(); ++i)
        QVERIFY2(dati.PrintAttesta.FieldByName(dati.TAttesta.Field(i).Nome()).IsNull(), qPrintable(dati.TAttesta.Field(i).Nome()));
    QVERIFY(dati.PrintAttesta.FieldByName(u"CopiaPer"_s).AsString().isEmpty());
    // The record must exist only in the print tables; the source tables are still empty
    // afterwards.
    QVERIFY(dati.TAttesta.IsEmpty());
    QVERIFY(dati.TRispondenza.IsEmpty());
    QVERIFY(!dati.Modificato());
    QCOMPARE(Impronta(dati.PercorsoDefault()), difetti);
}

void TestPrepara::conversione_data()
{
    QTest::addColumn<QList<TRiga>>("righe");
    QTest::addColumn<QStringList>("atteso");
    QTest::addColumn<QStringList>("messaggi");

    // Expected lines read Gruppo, NumeroRiga, Id, Capitolo, Testo. They come out by group and then
    // by number: B 300 was entered first, so it has Id 0, yet it prints last.
    QTest::newRow("gruppi in ordine, B dopo A")
        << QList<TRiga>{{u"B"_s, 300, 0, u"b3"_s}, {u"A"_s, 200, 0, u"a2"_s}, {u"B"_s, 100, 0, u"b1"_s},
                        {u"B"_s, 200, 0, u"b2"_s}, {u"A"_s, 100, 1, u"Titolo A"_s}}
        << QStringList{u"A - Relazione tecnica|100|4|Titolo A|"_s, u"A - Relazione tecnica|200|1||a2"_s,
                       u"B - Relazione di rispondenza|100|2||b1"_s, u"B - Relazione di rispondenza|200|3||b2"_s,
                       u"B - Relazione di rispondenza|300|0||b3"_s}
        << QStringList{};
    // A blank or null group drops the line without a message. The skipped lines still used Ids 0
    // and 1, so the remaining one has 2.
    QTest::newRow("righe senza gruppo saltate")
        << QList<TRiga>{{u" "_s, 100, 0, u"niente"_s}, {QString(), 200, 1, u"niente"_s}, {u"C"_s, 100, 0, u"c"_s}}
        << QStringList{u"C - Verifiche e prove funzionali d'idoneità|100|2||c"_s} << QStringList{};
    // Groups are case-sensitive, so "a" is as unknown as "Z". Both lines keep an empty title,
    // which sorts before "A - ...", and between themselves they follow their numbers, 50 then 100.
    // The callback gets the bare group, Z before a, although a was entered first.
    QTest::newRow("gruppo sconosciuto: messaggio, stampato senza titolo, prima di A")
        << QList<TRiga>{{u"A"_s, 100, 0, u"a"_s}, {u"a"_s, 100, 0, u"minuscola"_s}, {u"Z"_s, 50, 2, u"zeta"_s}}
        << QStringList{u"|50|2|zeta|"_s, u"|100|1||minuscola"_s, u"A - Relazione tecnica|100|0||a"_s}
        << QStringList{u"Z"_s, u"a"_s};
    // Types 1 and 2 both fill Capitolo and leave Testo empty. Type -1 is treated like 0, as normal
    // text.
    QTest::newRow("capitolo e paragrafo")
        << QList<TRiga>{{u"D"_s, 100, 1, u"Capitolo"_s}, {u"D"_s, 200, 2, u"Sottocapitolo"_s},
                        {u"D"_s, 300, 0, u"Normale"_s}, {u"D"_s, 400, -1, u"Negativo"_s}}
        << QStringList{u"D - Scadenziario delle verifiche e prove funzionali|100|0|Capitolo|"_s,
                       u"D - Scadenziario delle verifiche e prove funzionali|200|1|Sottocapitolo|"_s,
                       u"D - Scadenziario delle verifiche e prove funzionali|300|2||Normale"_s,
                       u"D - Scadenziario delle verifiche e prove funzionali|400|3||Negativo"_s}
        << QStringList{};
    QTest::newRow("a capo")
        << QList<TRiga>{{u"E"_s, 100, 0, u"uno\ndue\n"_s}, {u"E"_s, 200, 0, u"uno\r\ndue"_s},
                        {u"E"_s, 300, 0, u"a\rb\nc\nd"_s}, {u"E"_s, 400, 0, u"\n\n"_s}, {u"E"_s, 500, 0, u"x\r\r\n\ny"_s}}
        << QStringList{u"E - Manutenzione dell'impianto|100|0||uno\\r\\ndue\\r\\n"_s,
                       u"E - Manutenzione dell'impianto|200|1||uno\\r\\ndue"_s,
                       u"E - Manutenzione dell'impianto|300|2||a\\rb\\nc\\r\\nd"_s,
                       u"E - Manutenzione dell'impianto|400|3||\\r\\n\\r\\n"_s,
                       u"E - Manutenzione dell'impianto|500|4||x\\r\\r\\n\\r\\ny"_s}
        << QStringList{};
    QTest::newRow("nessuna riga") << QList<TRiga>{} << QStringList{} << QStringList{};
}

void TestPrepara::conversione()
{
    QFETCH(QList<TRiga>, righe);
    QFETCH(QStringList, atteso);
    QFETCH(QStringList, messaggi);
    TDati dati(SenzaCataloghi());
    AggiungiRighe(dati.TRelazione, righe);
    // Adding the lines above is an edit of its own; clearing the flag here makes the later check
    // concern the conversion alone.
    dati.SetModificato(false);
    QStringList visti;
    // The callback collects one message for each unknown group in the rows used here; the order is
    // compared too.
    ConvertiRelazioni(dati, [&](const QString& t) { visti << t; });
    QCOMPARE(Dettaglio(dati.DettaglioRelazioni), atteso);
    QCOMPARE(visti, messaggi);
    QVERIFY(!dati.Modificato());
    // Lines that were skipped or had no title must still be in the source table.
    QCOMPARE(dati.TRelazione.RecordCount(), righe.size());
}

void TestPrepara::titoliDeiGruppi()
{
    const QStringList titoli = {u"A - Relazione tecnica"_s,
                                u"B - Relazione di rispondenza"_s,
                                u"C - Verifiche e prove funzionali d'idoneità"_s,
                                u"D - Scadenziario delle verifiche e prove funzionali"_s,
                                u"E - Manutenzione dell'impianto"_s,
                                u"F - Relazione di progetto"_s,
                                u"G - Specifiche tecniche"_s,
                                u"H - Piano Operativo di Sicurezza"_s};
    TDati dati(SenzaCataloghi());
    QList<TRiga> righe;
    // Entered from H down to A, so the expected A to H order can only come from the conversion's
    // sorting and not from the order of entry.
    for (char c = 'H'; c >= 'A'; --c)
        righe.append({QString(QChar(c)), 100, 0, u"t"_s});
    AggiungiRighe(dati.TRelazione, righe);
    // Known groups must raise no message. QFAIL returns from the lambda only, so the conversion
    // runs on while the test is already marked as failed.
    ConvertiRelazioni(dati, [](const QString& t) { QFAIL(qPrintable(t)); });
    QStringList visti;
    for (const QString& r : Dettaglio(dati.DettaglioRelazioni))
        visti << r.section(u'|', 0, 0);
    QCOMPARE(visti, titoli);
    // A letter past H and a text longer than one letter have no title.
    QCOMPARE(TitoloGruppo(u"I"_s), QString());
    QCOMPARE(TitoloGruppo(u"AB"_s), QString());
}

void TestPrepara::indiceRipristinato_data()
{
    QTest::addColumn<QString>("indice");
    QTest::addColumn<QString>("campi");
    QTest::newRow("nessun indice") << QString() << QString();
    QTest::newRow("indice del gruppo") << u"TRelazioneIndex1"_s << QString();
    QTest::newRow("ordine per campi") << QString() << u"Testo"_s;
}

// The technical-report editor finds its lines in the order it had.
void TestPrepara::indiceRipristinato()
{
    QFETCH(QString, indice);
    QFETCH(QString, campi);
    TDati dati(SenzaCataloghi());
    AggiungiRighe(dati.TRelazione, {{u"B"_s, 100, 0, u"z"_s}, {u"A"_s, 300, 0, u"y"_s}, {u"A"_s, 200, 0, u"x"_s}});
    // A row fills at most one of the two columns, so only one setter is called; both properties
    // are compared after the conversion.
    if (!campi.isEmpty())
        dati.TRelazione.SetIndexFieldNames(campi);
    else
        dati.TRelazione.SetIndexName(indice);
    // Lists the texts in whatever order the table has at that moment, moving its cursor to the
    // end. The entries z, y, x make a change of order visible.
    auto ordine = [&] {
        QStringList testi;
        for (dati.TRelazione.First(); !dati.TRelazione.Eof(); dati.TRelazione.Next())
            testi << dati.TRelazione.FieldByName(u"Testo"_s).AsString();
        return testi;
    };
    const QStringList prima = ordine();
    // An empty callback will do here, since groups A and B both have a title and there is nothing
    // to report.
    ConvertiRelazioni(dati, {});
    QCOMPARE(dati.TRelazione.IndexName(), indice);
    QCOMPARE(dati.TRelazione.IndexFieldNames(), campi);
    QCOMPARE(ordine(), prima);
    // Shows that the conversion really read the table, so the unchanged order is not the result of
    // doing nothing.
    QCOMPARE(dati.DettaglioRelazioni.RecordCount(), 3);
}

// Every print rebuilds the lines from scratch.
void TestPrepara::conversioneRipetuta()
{
    TDati dati(SenzaCataloghi());
    AggiungiRighe(dati.TRelazione, {{u"F"_s, 100, 0, u"uno"_s}});
    ConvertiRelazioni(dati, {});
    // The second run must replace the line and not add another; its Id is still 0 because it
    // belongs to the source line.
    ConvertiRelazioni(dati, {});
    QCOMPARE(Dettaglio(dati.DettaglioRelazioni), QStringList{u"F - Relazione di progetto|100|0||uno"_s});
    // Delete() acts on the current record, so the cursor is first put on the only line. Converting
    // the emptied table must also clear what the earlier run left.
    dati.TRelazione.First();
    dati.TRelazione.Delete();
    ConvertiRelazioni(dati, {});
    QVERIFY(dati.DettaglioRelazioni.IsEmpty());
}

// These tests touch only tables and files, so a QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestPrepara)
#include "tst_prepara.moc"
