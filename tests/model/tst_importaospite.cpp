// The import of the host program's replies into a document: cover, material
// list completed from Generi, declaration, and the failures.
#include "UTestoRisposta.h"
#include "model/TTabella.h"
#include "model/UDati.h"
#include "model/UImportaOspite.h"
#include "platform/EErrore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The header shared by the article replies in these tests. Rows give their values in this order
// and may stop early. The fifth value is Caratteristica, which Articoli does not show, so a "CE"
// in sixth place turns up as Marchio1.
const QStringList kArticolo = {u"Descrizione"_s,    u"Genere"_s,   u"Marca"_s,   u"Modello"_s,
                               u"Caratteristica"_s, u"Marchio1"_s, u"Marchio2"_s};

// Builds the document each test starts from. The catalogs are not loaded; Generi gets four rows by
// hand instead, so K1 has one row, K2 has three, and ZZ, used below as an unknown kind, has none.
// The expected lists depend on these rows and on their order.
std::unique_ptr<TDati> Documento()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto d = std::make_unique<TDati>(o);
    d->SetDefaultSoloLettura(true);
    // Generi: A kind, B description, C and D marks, E standards, F other.
    const QList<QStringList> generi = {
        {u"K1"_s, u"Desc K1"_s, u"X"_s, u""_s, u"N1"_s, u"F1"_s},
        {u"K2"_s, u"Desc K2a"_s, u""_s, u"X"_s, u"N2a"_s, u"F2a"_s},
        {u"K2"_s, u"Desc K2b"_s, u"IMQ"_s, u"ENEC"_s, u"N2b"_s, u""_s},
        {u"K2"_s, u"Desc K2c"_s, u"X"_s, u"X"_s, u"N2c"_s, u"F2c"_s},
    };
    TTabella& g = d->Generi;
    // The columns are replaced while the table is closed, and it is opened again once A to F
    // exist. The rows are then filled by position, so each list must hold its values in column
    // order.
    g.Close();
    g.ClearFields();
    for (int c = 0; c < 6; ++c)
        g.AddField(QString(QChar(u'A' + c)), TTipoCampo::String, 255);
    g.Open();
    for (const QStringList& r : generi) {
        g.Append();
        for (int i = 0; i < r.size(); ++i)
            g.Field(i).SetAsString(r[i]);
        g.Post();
    }
    return d;
}

// Each article as "Descrizione|Genere|Marca|Modello|Marchio1|Marchio2|Norme|Altri".
QStringList Articoli(TTabella& t)
{
    // Reads by row number instead of stepping through the records. A null and an empty value both
    // come out as nothing between two bars, so checks that must tell them apart use IsNull.
    QStringList r;
    for (int i = 0; i < t.RecordCount(); ++i) {
        QStringList v;
        for (const QString& c : {u"Descrizione"_s, u"Genere"_s, u"Marca"_s, u"Modello"_s, u"Marchio1"_s,
                                 u"Marchio2"_s, u"Norme"_s, u"Altri"_s})
            v << QString::fromLatin1(t.ValoreRiga(i, t.FindFieldIndex(c)).toByteArray());
        r << v.join(u'|');
    }
    return r;
}

// Kinds of received articles that have no catalog row, each followed by one space, hence the
// trailing space in the expected texts.
QString SenzaNormativa(TDati& d)
{
    return d.TMateriale.FieldByName(u"SenzaNormativa"_s).AsString();
}

} // namespace

class TestImportaOspite : public QObject
{
    Q_OBJECT

private slots:
    void materiali_data()
    {
        QTest::addColumn<QList<QStringList>>("righe");
        QTest::addColumn<QStringList>("attesi");
        QTest::addColumn<QString>("senzaNormativa");

        // K1 is in the catalog, yet an article whose Marca is empty or null is left out.
        // SenzaNormativa stays empty, because a missing Marca is not a missing kind.
        QTest::newRow("senza marca scartato anche se il genere c'è")
            << QList<QStringList>{{u"a"_s, u"K1"_s, u""_s, u"m"_s, u""_s, u"CE"_s, u""_s},
                                  {u"b"_s, u"K1"_s, Null(), u"m"_s, u""_s, u"CE"_s, u""_s}}
            << QStringList{} << QString();
        // One entry per article, not per distinct kind: two ZZ articles give "ZZ ZZ ".
        QTest::newRow("genere senza righe due volte")
            << QList<QStringList>{{u"a"_s, u"ZZ"_s, u"Acme"_s, u"1"_s, u""_s, u""_s, u""_s},
                                  {u"b"_s, u"ZZ"_s, u"Acme"_s, u"2"_s, u""_s, u""_s, u""_s}}
            << QStringList{} << u"ZZ ZZ "_s;
        // K1 has "X" in C and nothing in D, so Marchio1 keeps the "CE" received and Marchio2 loses
        // its "VDE". The description "a" gives way to "Desc K1", and E and F supply Norme and
        // Altri.
        QTest::newRow("X tiene il marchio, vuoto lo cancella")
            << QList<QStringList>{{u"a"_s, u"K1"_s, u"ABB"_s, u"S201"_s, u""_s, u"CE"_s, u"VDE"_s}}
            << QStringList{u"Desc K1|K1|ABB|S201|CE||N1|F1"_s} << QString();
        // The first K2 row completes A1 in place; the other two become copies after B1. The copies
        // start from the marks as received: the first row clears M1, yet the last copy, with "X"
        // in both columns, still has M1 and M2. A text other than "X", such as IMQ, replaces the
        // mark.
        QTest::newRow("copie dopo tutti gli articoli ricevuti")
            << QList<QStringList>{{u"a"_s, u"K2"_s, u"ABB"_s, u"A1"_s, u""_s, u"M1"_s, u"M2"_s},
                                  {u"b"_s, u"K1"_s, u"BTicino"_s, u"B1"_s, u""_s, u"CE"_s, u""_s},
                                  {u"c"_s, u"ZZ"_s, u"Acme"_s, u"C1"_s, u""_s, u""_s, u""_s}}
            << QStringList{u"Desc K2a|K2|ABB|A1||M2|N2a|F2a"_s, u"Desc K1|K1|BTicino|B1|CE||N1|F1"_s,
                           u"Desc K2b|K2|ABB|A1|IMQ|ENEC|N2b|"_s, u"Desc K2c|K2|ABB|A1|M1|M2|N2c|F2c"_s}
            << u"ZZ "_s;
        // Null and empty text count as equal: the user cannot tell them apart.
        QTest::newRow("uguali dopo il completamento")
            << QList<QStringList>{{u"tratto 1"_s, u"K1"_s, u"ABB"_s, u"S201"_s, u""_s, u"CE"_s, u""_s},
                                  {u"tratto 2"_s, u"K1"_s, u"ABB"_s, u"S201"_s, Null(), u"CE"_s, Null()},
                                  {u"tratto 3"_s, u"K1"_s, u"ABB"_s, u"S202"_s, u""_s, u"CE"_s, u""_s}}
            << QStringList{u"Desc K1|K1|ABB|S201|CE||N1|F1"_s, u"Desc K1|K1|ABB|S202|CE||N1|F1"_s}
            << QString();
    }
    void materiali()
    {
        QFETCH(QList<QStringList>, righe);
        QFETCH(QStringList, attesi);
        QFETCH(QString, senzaNormativa);
        auto d = Documento();
        TTabella& t = d->TArticoliNota;
        // An old article and an old SenzaNormativa are planted so that the checks prove both are
        // replaced, even when no received article is kept.
        t.Append();
        t.FieldByName(u"Descrizione"_s).SetAsString(u"vecchio"_s);
        t.Post();
        d->TMateriale.FieldByName(u"SenzaNormativa"_s).SetAsString(u"vecchio"_s);

        int aggiornamenti = 0;
        // Connected after the set-up edits, so those are not counted. Articoli runs before the
        // count is compared, so reading the rows must not emit Cambiato either.
        connect(&t, &TTabella::Cambiato, this, [&] { ++aggiornamenti; });
        // The text ends at the first zero byte, so "resto" must have no effect. The byte is built
        // from a count and a character because a plain "\0" literal would be appended as an empty
        // C string.
        QVERIFY(ImportaRisposta(*d, 2, TestoRisposta(kArticolo, righe) + QByteArray(1, '\0') + "resto"));
        QCOMPARE(Articoli(t), attesi);
        QCOMPARE(SenzaNormativa(*d), senzaNormativa);
        QCOMPARE(d->TMateriale.State(), TStato::Browse);
        QVERIFY(d->Modificato());
        // RecNo counts from 0 and is -1 on an empty table; after the import the first article is
        // the current one.
        QCOMPARE(t.RecNo(), t.IsEmpty() ? -1 : 0);
        // The grid hears of the loop once, not once per edit.
        QCOMPARE(aggiornamenti, 1);
    }

    // What the host import drops is named, and stays dropped: the undo of
    // a deletion does not bring back the last one.
    void materialiScartatiNominati()
    {
        auto d = Documento();
        QStringList scartati;
        QVERIFY(ImportaRisposta(*d, 2,
                                TestoRisposta(kArticolo, {{u"Presa"_s, u"K1"_s, Null(), u"AM5440"_s},
                                                          {u"Cavo"_s, u"K1"_s, u"Prysmian"_s, u"FG16"_s},
                                                          {Null(), u"ZZ"_s, u"ABB"_s, u"S201"_s},
                                                          {Null(), Null(), u"ABB"_s, Null()}}),
                                &scartati));
        // Numbers count the articles of the reply from 1, kept ones included, so the dropped ones
        // are 1, 3 and 4. The brackets hold whichever of Descrizione and Modello is present and
        // disappear when both are null, as for article 4.
        QCOMPARE(scartati, (QStringList{u"articolo 1 (Presa, AM5440): senza Marca"_s,
                                        u"articolo 3 (S201): il genere \"ZZ\" non è nel catalogo"_s,
                                        u"articolo 4: senza genere"_s}));
        QCOMPARE(d->TArticoliNota.RecordCount(), 1);
        QVERIFY(!d->TArticoliNota.HaEliminato());
    }

    void materialiSenzaGeneri()
    {
        auto d = Documento();
        // With the catalog closed no kind can be looked up, so the import must fail with a message
        // naming Generi instead of dropping the whole list as unknown.
        d->Generi.Close();
        TTabella& t = d->TArticoliNota;
        t.Append();
        t.FieldByName(u"Marca"_s).SetAsString(u"ABB"_s);
        t.Post();
        try {
            ImportaRisposta(*d, 2, TestoRisposta(kArticolo, {{u"a"_s, u"K1"_s, u"ABB"_s}}));
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QVERIFY(e.Messaggio().contains(u"Generi"_s));
        }
        QCOMPARE(t.RecordCount(), 1); // the list is left as it was
    }

    void frontespizio()
    {
        auto d = Documento();
        TTabella& f = d->TFrontespizio;
        f.FieldByName(u"Riferimento"_s).SetAsString(u"vecchio"_s);
        f.FieldByName(u"Oggetto"_s).SetAsString(u"resta"_s);
        f.Post();
        // The lower-case "riferimento" must still find its field. The cover takes the first row
        // and ignores the second, and the comma, quotes and percent sign must come through
        // unchanged.
        const QByteArray testo =
            TestoRisposta({u"riferimento"_s, u"Committente"_s, u"Commessa"_s, u"CAPComune"_s, u"Citta"_s},
                          {{u"R-12"_s, u"Rossi \"Mario\", 50%"_s, u"C-9"_s, u"calcolato"_s, Null()},
                           {u"seconda"_s, u"ignorata"_s, u""_s, u""_s, u""_s}});
        // The import arrives while an edit is open and Citta is not yet posted. It writes into
        // that edit and leaves it open. Oggetto has no column in the reply, so it keeps its value.
        f.Edit();
        f.FieldByName(u"Citta"_s).SetAsString(u"Pisa"_s);
        QVERIFY(ImportaRisposta(*d, 1, testo));
        QCOMPARE(f.State(), TStato::Edit);
        QCOMPARE(f.FieldByName(u"Riferimento"_s).AsString(), u"R-12"_s);
        QCOMPARE(f.FieldByName(u"Committente"_s).AsString(), u"Rossi \"Mario\", 50%"_s);
        QCOMPARE(f.FieldByName(u"Oggetto"_s).AsString(), u"resta"_s);
        QVERIFY(f.FieldByName(u"Citta"_s).IsNull()); // a null clears the field
    }

    void dichiarazione_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("uso");
        QTest::newRow("Civile") << u"Civile"_s << u"Civile"_s;
        QTest::newRow("Industriale") << u"Industriale"_s << u"Industriale"_s;
        QTest::newRow("Commercio") << u"Commercio"_s << u"Commercio"_s;
        // The type is matched with regard to case: "civile" falls to AltriUsi, just as an empty or
        // a null type does.
        QTest::newRow("civile minuscolo") << u"civile"_s << u"AltriUsi"_s;
        QTest::newRow("vuoto") << u""_s << u"AltriUsi"_s;
        QTest::newRow("null") << Null() << u"AltriUsi"_s;
    }
    void dichiarazione()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, uso);
        auto d = Documento();
        TTabella& a = d->TAttesta;
        // If the import edited this earlier declaration instead of replacing it, the handwritten
        // Impianto2 and the Industriale flag could survive and the checks below would fail.
        a.Append();
        a.FieldByName(u"Impianto2"_s).SetAsString(u"scritto a mano"_s);
        a.FieldByName(u"Industriale"_s).SetAsBoolean(true);
        a.Post();
        QVERIFY(ImportaRisposta(
            *d, 3,
            TestoRisposta(
                {u"Committente"_s, u"Comune"_s, u"Indirizzo"_s, u"TipoImpianto"_s, u"DescrLavori"_s},
                {{u"Bianchi"_s, u"Lucca"_s, u"Via Roma 1"_s, tipo, u"Nuovo impianto"_s}})));
        QCOMPARE(a.RecordCount(), 1);
        QCOMPARE(a.State(), TStato::Browse);
        QCOMPARE(a.FieldByName(u"Committente"_s).AsString(), u"Bianchi"_s);
        QCOMPARE(a.FieldByName(u"Comune"_s).AsString(), u"Lucca"_s);
        QCOMPARE(a.FieldByName(u"Indirizzo"_s).AsString(), u"Via Roma 1"_s);
        QCOMPARE(a.FieldByName(u"Impianto1"_s).AsString(), u"Nuovo impianto"_s);
        QVERIFY(a.FieldByName(u"Impianto2"_s).IsNull()); // the old record is gone
        QVERIFY(!a.FieldByName(u"Data"_s).IsNull());     // the defaults filled the new one
        // Exactly one of the four flags may be true. For "Civile" the other three must be false,
        // including the Industriale set on the earlier record.
        for (const QString& u : {u"Industriale"_s, u"Civile"_s, u"Commercio"_s, u"AltriUsi"_s})
            QCOMPARE(a.FieldByName(u).AsBoolean(), u == uso);
    }

    void dichiarazioneSenzaColonna()
    {
        auto d = Documento();
        TTabella& a = d->TAttesta;
        try {
            ImportaRisposta(*d, 3,
                            TestoRisposta({u"Committente"_s, u"Comune"_s, u"Indirizzo"_s, u"TipoImpianto"_s},
                                          {{u"Bianchi"_s, u"Lucca"_s, u"Via Roma 1"_s, u"Civile"_s}}));
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QCOMPARE(e.Messaggio(), u"Field 'DescrLavori' not found"_s);
        }
        // The missing column is noticed while the new record is being filled, and nothing is
        // rolled back: the record stays in Insert with Committente and the Civile flag already
        // written. A malformed reply behaves differently, as errori shows.
        QCOMPARE(a.State(), TStato::Insert);
        QCOMPARE(a.FieldByName(u"Committente"_s).AsString(), u"Bianchi"_s);
        QVERIFY(a.FieldByName(u"Civile"_s).AsBoolean());
    }

    void errori_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("inizio");
        QTest::newRow("vuoto") << QByteArray() << u"Couldnt determine field count for load."_s;
        QTest::newRow("solo zero") << QByteArray(1, '\0') << u"Couldnt determine field count for load."_s;
        QTest::newRow("tipo sconosciuto")
            << QByteArray("@@TABLEDEF START@@\r\n\"Marca=Stringa,20,,,20,Data,\"\r\n@@TABLEDEF END@@\r\n")
            << u"Tipo di campo sconosciuto (Stringa) nel file CSV."_s;
        // An empty inizio matches the start of any message, so this row asks just for an error
        // with some text in it.
        QTest::newRow("senza definizioni") << QByteArray("\"Marca\",\r\n\"ABB\",\r\n") << QString();
    }
    void errori()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QString, inizio);
        // The same bad text must fail alike for the cover, the list and the declaration. Each type
        // gets a new document, so one pass cannot affect the next.
        for (quint64 tipo : {1, 2, 3}) {
            auto d = Documento();
            d->TArticoliNota.Append();
            d->TArticoliNota.FieldByName(u"Marca"_s).SetAsString(u"ABB"_s);
            d->TArticoliNota.Post();
            // Clears what the set-up edit may have marked, so a flag found set afterwards can come
            // only from the import.
            d->SetModificato(false);
            try {
                ImportaRisposta(*d, tipo, testo);
                QFAIL("nessun errore");
            } catch (const EErrore& e) {
                QVERIFY2(e.Messaggio().startsWith(inizio) && !e.Messaggio().isEmpty(),
                         qPrintable(e.Messaggio()));
            }
            // The reply is read before anything is touched.
            QCOMPARE(d->TArticoliNota.RecordCount(), 1);
            QCOMPARE(d->TAttesta.RecordCount(), 0);
            QVERIFY(!d->Modificato());
        }
    }

    void altriTipiIgnorati()
    {
        auto d = Documento();
        const QByteArray testo = TestoRisposta(kArticolo, {{u"a"_s, u"K1"_s, u"ABB"_s}});
        // Types outside 1 to 3, up to the largest 64-bit value, return false and do not throw,
        // although the text itself is valid.
        for (quint64 tipo : {quint64(0), quint64(4), quint64(7), ~quint64(0)})
            QVERIFY(!ImportaRisposta(*d, tipo, testo));
        QVERIFY(d->TArticoliNota.IsEmpty());
        // This also relies on Documento filling Generi without marking the document as modified.
        QVERIFY(!d->Modificato());
    }
};

QTEST_MAIN(TestImportaOspite)
#include "tst_importaospite.moc"
