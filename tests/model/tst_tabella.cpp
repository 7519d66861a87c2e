/*
 * Checks an in-memory table with typed fields, one cursor and an insert/edit/post cycle, without
 * any of the program's own data. Values go from a field into an edit buffer, and Post moves them
 * into the rows, running the table's handlers on the way. Further tables attached to the first act
 * as views: they share its rows but keep their own filter, order, cursor and edit. The later tests
 * mix changes through several of these and then check that rows, states and views still agree. A
 * table has to be opened, and a record put in insert or edit, before a field accepts a value.
 */
#include "model/TTabella.h"
#include "platform/UAnsi.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// No state is kept between tests: each one builds its own table, and the views are declared after
// it, so they are destroyed first.
class TstTabella : public QObject
{
    Q_OBJECT

    static void Struttura(TTabella& t)
    {
        // The order matters, since ValoreRiga and the change signal refer to fields by position:
        // Id is 0, Testo 1, Memo 2, N 3.
        t.AddField(u"Id"_s, TTipoCampo::AutoInc);
        // Five characters wide, short enough for a test value to be cut.
        t.AddField(u"Testo"_s, TTipoCampo::String, 5);
        t.AddField(u"Memo"_s, TTipoCampo::Memo);
        t.AddField(u"N"_s, TTipoCampo::Integer);
        t.AddField(u"Data"_s, TTipoCampo::Date);
        t.AddField(u"Si"_s, TTipoCampo::Boolean);
    }

    // Leaves the cursor on the new record, so a test can read its Id straight afterwards. N is
    // always assigned and is therefore 0, never null, in these rows.
    static void Aggiungi(TTabella& t, const QString& testo, int n = 0)
    {
        t.Append();
        t.FieldByName(u"Testo"_s).SetAsString(testo);
        t.FieldByName(u"N"_s).SetAsInteger(n);
        t.Post();
    }

private slots:
    void testo_data()
    {
        QTest::addColumn<QString>("assegnato");
        QTest::addColumn<QString>("letto");
        QTest::addColumn<QByteArray>("byte");
        QTest::newRow("tagliato") << u"abcdefgh"_s << u"abcde"_s << QByteArray("abcde");
        // Four characters give four bytes in cp1252, so the text fits the width of 5. The same
        // text takes nine bytes in UTF-8, so a width counted there would cut it.
        QTest::newRow("euro e accenti") << u"€àèé"_s << u"€àèé"_s << QByteArray("\x80\xe0\xe8\xe9");
        // The Chinese character has no place in cp1252. It turns into one question mark, in the
        // text as well as in the bytes, and no error is raised.
        QTest::newRow("fuori cp1252") << u"a\u4e2db"_s << u"a?b"_s << QByteArray("a?b");
        QTest::newRow("vuoto") << QString() << QString() << QByteArray();
    }
    void testo()
    {
        QFETCH(QString, assegnato);
        QFETCH(QString, letto);
        QFETCH(QByteArray, byte);
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        t.Append();
        // Written as TESTO and read back as testo: field names are found without regard to case.
        t.FieldByName(u"TESTO"_s).SetAsString(assegnato);
        t.Post();
        QCOMPARE(t.FieldByName(u"testo"_s).AsString(), letto);
        QCOMPARE(t.FieldByName(u"Testo"_s).AsAnsi(), byte);
    }

    void nulli()
    {
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        t.Append();
        t.Post();
        // Id is not in the list because the counter fills it even when nothing is assigned.
        for (const char* n : {"Testo", "Memo", "N", "Data", "Si"})
            QVERIFY(t.FieldByName(QLatin1String(n)).IsNull());
        // Reading a null field is allowed and gives the neutral value of its type, so only IsNull
        // can tell null from a real 0 or false.
        QCOMPARE(t.FieldByName(u"Testo"_s).AsString(), QString());
        QCOMPARE(t.FieldByName(u"N"_s).AsInteger(), 0);
        QCOMPARE(t.FieldByName(u"Si"_s).AsBoolean(), false);
        QVERIFY(!t.FieldByName(u"Data"_s).AsDate().isValid());
    }

    void errori_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("intero") << u"N"_s << u"abc"_s << u"'abc' is not a valid integer value"_s;
        // The form is right, day first, but February has no 31st: the date itself is checked, not
        // just its pattern.
        QTest::newRow("data") << u"Data"_s << u"31/02/2024"_s << u"'31/02/2024' is not a valid date"_s;
        QTest::newRow("booleano") << u"Si"_s << u"forse"_s << u"'forse' is not a valid boolean value"_s;
    }
    void errori()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        Aggiungi(t, u"x"_s, 7);
        t.Edit();
        // Data and Si get real values, as N already has its 7, so a refused text that cleared the
        // field would be noticed.
        t.FieldByName(u"Data"_s).SetAsString(u"01/02/2024"_s);
        t.FieldByName(u"Si"_s).SetAsBoolean(true);
        const QVariant prima = t.FieldByName(campo).Value();
        try {
            t.FieldByName(campo).SetAsString(valore);
            QFAIL("no error");
        } catch (const EErrore& e) {
            QCOMPARE(e.Messaggio(), messaggio);
        }
        // A text that can't be converted leaves the old value in place and the record still in
        // edit, so the user can correct it.
        QCOMPARE(t.FieldByName(campo).Value(), prima);
        QCOMPARE(t.State(), TStato::Edit);
        try {
            // The error comes from the lookup itself, before any value is read or written.
            t.FieldByName(u"Manca"_s);
            QFAIL("no error");
        } catch (const EErrore& e) {
            QCOMPARE(e.Messaggio(), u"Field 'Manca' not found"_s);
        }
    }

    // The counter starts at 0 and belongs to the open table, not to its rows. Here "a" gets 0 and
    // "b" 1; after "b" is deleted "c" gets 2, and after EmptyTable "d" gets 3. Only closing and
    // opening again starts from 0.
    void contatore()
    {
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        Aggiungi(t, u"a"_s);
        Aggiungi(t, u"b"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 1);
        t.Delete(); // the last one
        Aggiungi(t, u"c"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 2); // not reused
        t.EmptyTable();
        Aggiungi(t, u"d"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 3); // emptying keeps the counter
        // an explicit value raises the counter when posted
        t.Append();
        t.FieldByName(u"Id"_s).SetAsInteger(40);
        t.Post();
        Aggiungi(t, u"e"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 41);
        t.Close();
        t.Open();
        QCOMPARE(t.RecordCount(), 0);
        Aggiungi(t, u"f"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 0);
        // a cancelled insert leaves the counter alone
        t.Append();
        // The new record had taken its number on insert, but the counter moves on only with a
        // post, so "g" gets 1 and no number is skipped.
        t.Cancel();
        Aggiungi(t, u"g"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 1);
    }

    // Handlers write to one log, and the sequence is compared as a whole at the end, so a call
    // that is missing, doubled or out of place shows up.
    void ordineEventi()
    {
        TTabella t(u"T"_s);
        Struttura(t);
        QStringList log;
        bool rifiuta = true;
        // The Id is readable here already, before the record is posted.
        t.AfterInsert = [&](TTabella& x) { log << u"afterInsert:%1"_s.arg(x.FieldByName(u"Id"_s).AsInteger()); };
        // Throwing from this handler is how a rule refuses a post. The first attempt is refused,
        // the second let through.
        t.BeforePost = [&](TTabella&) {
            log << u"beforePost"_s;
            if (rifiuta)
                throw EErrore(u"no"_s);
        };
        t.AfterPost = [&](TTabella&) { log << u"afterPost"_s; };
        t.AfterDelete = [&](TTabella& x) { log << u"afterDelete:%1"_s.arg(x.RecordCount()); };
        t.SetOnChange(u"N"_s, [&](TTabella& x) { log << u"change:%1"_s.arg(x.FieldByName(u"N"_s).AsInteger()); });
        t.Open();
        t.Edit(); // empty table: inserts
        QCOMPARE(t.State(), TStato::Insert);
        t.FieldByName(u"N"_s).SetAsInteger(3);
        t.FieldByName(u"N"_s).SetAsInteger(3); // same value, the rule runs again
        QVERIFY_THROWS_EXCEPTION(EErrore, t.Post());
        // After the refusal the record is still in insert and not yet counted among the rows, so
        // the same Post can be tried again.
        QCOMPARE(t.State(), TStato::Insert);
        QCOMPARE(t.RecordCount(), 0);
        rifiuta = false;
        t.Post();
        t.Delete();
        // "beforePost" is there twice but "afterPost" once, because the refused post never got
        // that far. The last entry reads 0: the row is already gone when AfterDelete runs.
        QCOMPARE(log, (QStringList{u"afterInsert:0"_s, u"change:3"_s, u"change:3"_s, u"beforePost"_s,
                                   u"beforePost"_s, u"afterPost"_s, u"afterDelete:0"_s}));
    }

    void campoCalcolato()
    {
        TTabella t(u"T"_s);
        t.AddField(u"CAP"_s, TTipoCampo::String, 5);
        t.AddField(u"Citta"_s, TTipoCampo::String, 100);
        // The last argument marks the field as calculated: OnCalcFields fills it, and other code
        // can't assign to it.
        t.AddField(u"CAPComune"_s, TTipoCampo::String, 110, true);
        int chiamate = 0;
        t.OnCalcFields = [&](TTabella& x) {
            ++chiamate;
            x.FieldByName(u"CAPComune"_s).SetAsString(x.FieldByName(u"CAP"_s).AsString() + u" - "_s +
                                                      x.FieldByName(u"Citta"_s).AsString());
        };
        t.Open();
        t.Append();
        // The field is worked out for a new record too, before anything has been typed: two empty
        // parts around the separator.
        QCOMPARE(t.FieldByName(u"CAPComune"_s).AsString(), u" - "_s);
        t.FieldByName(u"CAP"_s).SetAsString(u"20100"_s);
        t.FieldByName(u"Citta"_s).SetAsString(u"Milano"_s);
        QCOMPARE(t.FieldByName(u"CAPComune"_s).AsString(), u"20100 - Milano"_s);
        t.Post();
        // The stored row holds the calculated value as well, as bytes, at position 2.
        QCOMPARE(t.ValoreRiga(0, 2).toByteArray(), QByteArray("20100 - Milano"));
        // Only a lower bound, since the table may recalculate more often than the test reads the
        // field.
        QVERIFY(chiamate >= 3);
        t.Edit();
        // The table is in edit, so the refusal is due to the calculated field and not to the
        // state.
        QVERIFY_THROWS_EXCEPTION(EErrore, t.FieldByName(u"CAPComune"_s).SetAsString(u"x"_s));
    }

    void indici()
    {
        TTabella t(u"T"_s);
        t.AddField(u"G"_s, TTipoCampo::String, 1);
        t.AddField(u"R"_s, TTipoCampo::LargeInt);
        t.AddField(u"Id"_s, TTipoCampo::AutoInc);
        // The names are matched without regard to case. Id comes last so that rows equal in G and
        // R still have a fixed order.
        t.AddIndex(u"Ix"_s, u"g;R;ID"_s);
        t.Open();
        // A300 is there twice, with Ids 1 and 3, to show that the last part of the index settles a
        // tie.
        const QList<QPair<QString, int>> righe{{u"B"_s, 200}, {u"A"_s, 300}, {u"B"_s, 100}, {u"A"_s, 300}, {u"A"_s, 100}};
        for (const auto& [g, r] : righe) {
            t.Append();
            t.FieldByName(u"G"_s).SetAsString(g);
            t.FieldByName(u"R"_s).SetAsLargeInt(r);
            t.Post();
        }
        // Walks the table in its current order and prints G, R and Id of each row. It moves the
        // cursor to the end, so First has to follow before a particular record is edited.
        auto ordine = [&] {
            QStringList s;
            for (t.First(); !t.Eof(); t.Next())
                s << t.FieldByName(u"G"_s).AsString() + t.FieldByName(u"R"_s).AsString() + u"/"_s +
                         t.FieldByName(u"Id"_s).AsString();
            return s.join(u' ');
        };
        QCOMPARE(ordine(), u"B200/0 A300/1 B100/2 A300/3 A100/4"_s);
        t.SetIndexName(u"IX"_s);
        QCOMPARE(ordine(), u"A100/4 A300/1 A300/3 B100/2 B200/0"_s);
        // a posted change moves the record to its place, the cursor follows it
        t.First();
        t.Edit();
        // The first record in index order is A100 with Id 4. With G changed to "C" it sorts last,
        // at position 4 counted from 0.
        t.FieldByName(u"G"_s).SetAsString(u"C"_s);
        t.Post();
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 4);
        QCOMPARE(t.RecNo(), 4);
        // An empty name switches the index off. Insertion order returns, so the index never moved
        // the rows themselves.
        t.SetIndexName(QString());
        QCOMPARE(ordine(), u"B200/0 A300/1 B100/2 A300/3 C100/4"_s);
        QVERIFY_THROWS_EXCEPTION(EErrore, t.SetIndexName(u"Nessuno"_s));
    }

    void vistaCondivideRighe()
    {
        TTabella t(u"TRelazione"_s);
        t.AddField(u"Id"_s, TTipoCampo::AutoInc);
        t.AddField(u"Gruppo"_s, TTipoCampo::String, 1);
        t.AddField(u"NumeroRiga"_s, TTipoCampo::LargeInt);
        int postTabella = 0, deleteTabella = 0, insertVista = 0;
        t.AfterPost = [&](TTabella&) { ++postTabella; };
        t.AfterDelete = [&](TTabella&) { ++deleteTabella; };
        t.Open();
        // Held by pointer, so a view stays at the same address while the vector grows.
        std::vector<std::unique_ptr<TTabella>> viste;
        for (char g = 'A'; g <= 'K'; ++g) { // eleven at once
            auto v = std::make_unique<TTabella>(u"Vista"_s);
            v->AttachTo(t);
            const QString lettera(QChar::fromLatin1(g));
            // The letter is captured by value because the filter is still called after this turn
            // of the loop has ended.
            v->SetFiltro([lettera](TTabella& x) { return x.FieldByName(u"Gruppo"_s).AsString() == lettera; });
            v->SetFiltered(true);
            v->SetIndexFieldNames(u"NumeroRiga"_s);
            v->AfterInsert = [&, lettera](TTabella& x) {
                ++insertVista;
                // Without the view's own letter the new row would fail the filter and not show in
                // the view that added it.
                x.FieldByName(u"Gruppo"_s).SetAsString(lettera);
                // Id 0 gives 100, Id 1 gives 200 and so on, which leaves room for a row to be put
                // in between.
                x.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((x.FieldByName(u"Id"_s).AsInteger() + 1) * 100);
            };
            viste.push_back(std::move(v));
        }
        TTabella& a = *viste[0];
        TTabella& b = *viste[1];
        a.Append();
        a.Post();
        b.Append();
        b.Post();
        a.Append();
        a.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(50); // goes first in its view
        a.Post();
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(a.RecordCount(), 2);
        QCOMPARE(b.RecordCount(), 1);
        QCOMPARE(viste[10]->RecordCount(), 0);
        a.First();
        // This view holds Id 0 with 100 and Id 2 with 50, so the record added last comes first.
        QCOMPARE(a.FieldByName(u"Id"_s).AsInteger(), 2);
        // Posts made through a view run the handler of the table they are attached to, once each.
        QCOMPARE(postTabella, 3);
        QCOMPARE(insertVista, 3);
        // an edit through the view is seen by the table
        a.Edit();
        // With another letter the row no longer passes this view's filter but passes the next
        // one's, so it moves from one to the other without being copied.
        a.FieldByName(u"Gruppo"_s).SetAsString(u"B"_s);
        a.Post();
        QCOMPARE(a.RecordCount(), 1);
        QCOMPARE(b.RecordCount(), 2);
        b.First();
        b.Delete();
        QCOMPARE(deleteTabella, 1);
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(b.RecordCount(), 1);
        t.Close();
        // Closing the table closes the views attached to it, as they have no rows of their own.
        QCOMPARE(a.Active(), false);
    }

    // The last deleted record comes back whole and in its place, in the
    // table and in an ordered view, with the after-post rule run; only the
    // newest deletion is kept.
    void ripristinaEliminato()
    {
        TTabella t(u"T"_s);
        Struttura(t);
        int dopoPost = 0;
        t.AfterPost = [&](TTabella&) { ++dopoPost; };
        t.Open();
        TTabella v(u"V"_s);
        v.AttachTo(t);
        v.SetIndexFieldNames(u"N"_s);
        // The three values of N put the view in the order b, c, a, while the table keeps a, b, c.
        for (auto [testo, n] : {std::pair{u"a"_s, 3}, {u"b"_s, 1}, {u"c"_s, 2}})
            Aggiungi(t, testo, n);
        QSignalSpy eliminati(&t, &TTabella::RecordEliminato);
        auto ordine = [](TTabella& x) {
            QStringList s;
            for (x.First(); !x.Eof(); x.Next())
                s << x.FieldByName(u"Testo"_s).AsString();
            return s;
        };
        QVERIFY(!t.HaEliminato());
        v.First(); // "b", through the view
        v.Delete();
        QCOMPARE(eliminati.size(), 1); // told by the table, not the view
        QVERIFY(t.HaEliminato() && v.HaEliminato());
        QCOMPARE(ordine(t), (QStringList{u"a"_s, u"c"_s}));
        // The three additions were counted as well, so the count starts again before the restore.
        dopoPost = 0;
        t.RipristinaEliminato();
        QCOMPARE(dopoPost, 1);
        QCOMPARE(t.FieldByName(u"Testo"_s).AsString(), u"b"_s);
        // The record comes back with its own Id of 1 and not with a new number.
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 1);
        QCOMPARE(ordine(t), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(ordine(v), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        QVERIFY(!t.HaEliminato());
        t.RipristinaEliminato(); // nothing left: nothing happens
        QCOMPARE(t.RecordCount(), 3);

        t.First();
        t.Delete();
        t.First();
        t.Delete();
        // First "a" and then "b" were deleted. Only "b" returns, because the second deletion took
        // the place of the first.
        t.RipristinaEliminato();
        QCOMPARE(ordine(t), (QStringList{u"b"_s, u"c"_s}));
        // A new record gets a counter value past the restored one.
        t.Delete();
        // Drops the kept deletion for good, after which there is nothing left to restore.
        t.DimenticaEliminato();
        QVERIFY(!t.HaEliminato());
        Aggiungi(t, u"d"_s);
        QCOMPARE(t.FieldByName(u"Id"_s).AsInteger(), 3);
    }

    void inserisciPrimaDelCorrente()
    {
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        Aggiungi(t, u"a"_s);
        Aggiungi(t, u"c"_s);
        // The cursor is still on "c", the last record added, so the new one goes in front of it
        // and ends up at position 1, counted from 0.
        t.Insert();
        t.FieldByName(u"Testo"_s).SetAsString(u"b"_s);
        t.Post();
        QCOMPARE(t.RecNo(), 1);
        QStringList s;
        for (t.First(); !t.Eof(); t.Next())
            s << t.FieldByName(u"Testo"_s).AsString();
        QCOMPARE(s, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    }

    // Interleaved changes through a table and two views of it. A script is
    // "who op [args]" steps separated by ";": who is t (the table), v (a plain
    // view) or w (a view filtered to N < 5, ordered by Testo descending).
    void interleavings_data()
    {
        QTest::addColumn<QString>("passi");
        QTest::addColumn<QString>("righe");   // Testo/N/Memo of every record, insertion order
        QTest::addColumn<QString>("errori");  // who saw a post fail
        // The edited record no longer exists, so the post has to fail rather than write to the row
        // that took its place.
        QTest::newRow("edit, table deletes it, post")
            << u"v va b; v modifica; v scrivi N 7; t va b; t elimina; v conferma"_s << u"a/0/ c/0/"_s << u"v"_s;
        QTest::newRow("table edit, view deletes it, post")
            << u"t va b; t modifica; t scrivi N 7; v va b; v elimina; t conferma"_s << u"a/0/ c/0/"_s << u"t"_s;
        QTest::newRow("edit last row, it is deleted, post")
            << u"v va c; v modifica; v scrivi N 7; t va c; t elimina; v conferma"_s << u"a/0/ b/0/"_s << u"v"_s;
        QTest::newRow("filtered view edit, it is deleted, post")
            << u"w va b; w modifica; w scrivi Memo m; t va b; t elimina; w conferma"_s << u"a/0/ c/0/"_s << u"w"_s;
        // Deleting "a" moves "b" from position 1 to 0. The edit has to follow the record and not
        // the position, otherwise "c" would get the 7.
        QTest::newRow("neighbour deleted during the edit")
            << u"v va b; v modifica; v scrivi N 7; t va a; t elimina; v conferma"_s << u"b/7/ c/0/"_s << QString();
        // After the cancel the view stands on "c", which has moved up, so the second edit changes
        // that row and succeeds.
        QTest::newRow("edit dropped after the delete, next edit sound")
            << u"v va b; v modifica; v scrivi N 7; t va b; t elimina; v annulla; v modifica; v scrivi N 3; v conferma"_s
            << u"a/0/ c/3/"_s << QString();
        // A new record doesn't depend on the row it was inserted before: that row is deleted, yet
        // "x" still lands between "a" and "c".
        QTest::newRow("insert before a row that is deleted")
            << u"v va b; v inserisci; v scrivi Testo x; t va b; t elimina; v conferma"_s << u"a/0/ x/0/ c/0/"_s
            << QString();
        QTest::newRow("append while the last row is deleted")
            << u"v accoda; v scrivi Testo x; t va c; t elimina; v conferma"_s << u"a/0/ b/0/ x/0/"_s << QString();
        QTest::newRow("table inserts before the edited row")
            << u"v va b; v modifica; v scrivi N 7; t va b; t inserisci; t scrivi Testo x; t conferma; v conferma"_s
            << u"a/0/ x/0/ b/7/ c/0/"_s << QString();
        // A post writes the fields changed in its own edit only. The view's late post therefore
        // keeps the Memo the table has just stored, and both changes survive.
        QTest::newRow("two edits, other fields")
            << u"v va b; v modifica; v scrivi N 7; t va b; t modifica; t scrivi Memo m; t conferma; v conferma"_s
            << u"a/0/ b/7/m c/0/"_s << QString();
        // When both edits change the same field, the last post wins, as the next row shows the
        // other way round.
        QTest::newRow("two edits, same field, view posts last")
            << u"v va b; v modifica; v scrivi N 7; t va b; t modifica; t scrivi N 8; t conferma; v conferma"_s
            << u"a/0/ b/7/ c/0/"_s << QString();
        QTest::newRow("two edits, same field, table posts last")
            << u"v va b; v modifica; v scrivi N 7; t va b; t modifica; t scrivi N 8; v conferma; t conferma"_s
            << u"a/0/ b/8/ c/0/"_s << QString();
        // An N of 9 takes "b" out of this view, which shows N below 5, while the view is editing
        // it. Its post still has to reach the record.
        QTest::newRow("edited row leaves the filtered view meanwhile")
            << u"w va b; w modifica; w scrivi Memo m; t va b; t modifica; t scrivi N 9; t conferma; w conferma"_s
            << u"a/0/ b/9/m c/0/"_s << QString();
    }
    void interleavings()
    {
        QFETCH(QString, passi);
        QFETCH(QString, righe);
        QFETCH(QString, errori);
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        for (const QString& x : {u"a"_s, u"b"_s, u"c"_s})
            Aggiungi(t, x);
        TTabella v(u"V"_s), w(u"W"_s);
        v.AttachTo(t);
        w.AttachTo(t);
        w.SetFiltro([](TTabella& x) { return x.FieldByName(u"N"_s).AsInteger() < 5; });
        w.SetFiltered(true);
        // The second argument asks for descending order, so the rows of this view stand at other
        // positions than in the table.
        w.SetIndexFieldNames(u"Testo"_s, true);
        const QMap<QString, TTabella*> chi{{u"t"_s, &t}, {u"v"_s, &v}, {u"w"_s, &w}};
        QString falliti;
        for (const QString& passo : passi.split(u';')) {
            const QStringList p = passo.trimmed().split(u' ');
            TTabella& x = *chi.value(p[0]);
            const QString op = p[1];
            if (op == u"va"_s)
                QVERIFY(x.Locate(u"Testo"_s, p[2]));
            else if (op == u"modifica"_s)
                x.Edit();
            else if (op == u"scrivi"_s)
                x.FieldByName(p[2]).SetAsString(p[3]);
            else if (op == u"elimina"_s)
                x.Delete();
            else if (op == u"inserisci"_s)
                x.Insert();
            else if (op == u"accoda"_s)
                x.Append();
            else if (op == u"annulla"_s)
                x.Cancel();
            else if (op == u"conferma"_s) {
                // Only a post may fail in a script. An error from another step is not caught here
                // and so fails the test.
                try {
                    x.Post();
                } catch (const EErrore& e) {
                    QVERIFY(e.Messaggio().contains(u"Record not found"_s));
                    // Notes who failed and goes on, so the steps after the failure are still
                    // carried out.
                    falliti += p[0];
                }
            } else
                QFAIL(qPrintable(op));
        }
        QCOMPARE(falliti, errori);
        // Unlike a post refused by BeforePost, one that fails because the record is gone also ends
        // the edit.
        for (TTabella* x : chi)
            QCOMPARE(x->State(), TStato::Browse);
        QStringList letto;
        for (int r = 0; r < t.RecordCount(); ++r)
            letto << u"%1/%2/%3"_s.arg(TestoDaAnsi(t.ValoreRiga(r, 1).toByteArray()))
                         .arg(t.ValoreRiga(r, 3).toInt())
                         .arg(TestoDaAnsi(t.ValoreRiga(r, 2).toByteArray()));
        QCOMPARE(letto.join(u' '), righe);
        // every view still lists exactly the rows it should
        QCOMPARE(v.RecordCount(), t.RecordCount());
        int sottoCinque = 0;
        // Counts in the table itself what the filter should let through, so the view is not
        // checked against its own answer.
        for (int r = 0; r < t.RecordCount(); ++r)
            sottoCinque += t.ValoreRiga(r, 3).toInt() < 5;
        QCOMPARE(w.RecordCount(), sottoCinque);
    }

    void notificheControlli()
    {
        TTabella t(u"T"_s);
        Struttura(t);
        t.Open();
        QSignalSpy spy(&t, &TTabella::Cambiato);
        t.DisableControls();
        for (int i = 0; i < 5; ++i)
            Aggiungi(t, u"x"_s, i);
        // The additions are held back while controls are disabled, and enabling them sends one
        // signal for all five.
        QCOMPARE(spy.count(), 0);
        t.EnableControls();
        QCOMPARE(spy.count(), 1);
        spy.clear();
        t.Edit();
        t.FieldByName(u"N"_s).SetAsInteger(9);
        bool record = false;
        // Other signals may come as well. One of them must report a change within the record and
        // name field 3, which is N.
        for (const auto& a : spy)
            record |= a.at(0).value<TCambio>() == TCambio::Record && a.at(1).toInt() == 3;
        QVERIFY(record);
        // no assignment outside edit
        t.Cancel();
        // After Cancel the table is only browsing, and an assignment is refused instead of opening
        // an edit by itself.
        QVERIFY_THROWS_EXCEPTION(EErrore, t.FieldByName(u"N"_s).SetAsInteger(1));
    }
};

QTEST_GUILESS_MAIN(TstTabella)
#include "tst_tabella.moc"
