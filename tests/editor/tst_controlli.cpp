// Data-aware controls over a plain table: user changes put the record into
// edit and write the field without posting; the controls follow the cursor.
#include "app/UMessaggi.h"
#include "editor/TDBCardView.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBComboBox.h"
#include "editor/TDBDateEdit.h"
#include "editor/TDBEdit.h"
#include "editor/TDBGrid.h"
#include "editor/TDBMemo.h"
#include "editor/TDataSource.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"
#include "model/TTabella.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks both directions of the link between controls and table: a user's action goes from the
// control through the data source into the field of the current record, and a change made on the
// table comes back to what the control shows. The single-field controls leave the record in edit,
// so those tests post or cancel by themselves, while the grid and the cards post each change at
// once. The tests share the table, its source and a list of collected messages, which are rebuilt
// before each test and each data row, so a test may leave them in whatever state it likes.
class TestControlli : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTabella> t;
    // Declared after the table because it holds a plain pointer to it: members are destroyed in
    // reverse order, so the source goes first.
    std::unique_ptr<TDataSource> ds;
    // Takes errors and plain messages alike, so an empty list means that neither kind was raised.
    QStringList errori;

private slots:
    // The order of the AddField calls fixes the column numbers the tests pass to ValoreRiga: Nome
    // 0, Note 1, Flag 2, Data 3.
    void init()
    {
        errori.clear();
        TRisponditore r;
        r.errore = [this](const QString& s) { errori << s; };
        r.messaggio = [this](const QString& s) { errori << s; };
        ImpostaRisponditore(r);
        t = std::make_unique<TTabella>(u"T"_s);
        t->AddField(u"Nome"_s, TTipoCampo::String, 10);
        t->AddField(u"Note"_s, TTipoCampo::Memo);
        t->AddField(u"Flag"_s, TTipoCampo::Boolean);
        t->AddField(u"Data"_s, TTipoCampo::Date);
        t->Open();
        // Only Nome is filled. The other fields stay unset, which the tests of the null date, the
        // empty memo and the cleared box depend on.
        for (const char* n : {"uno", "due"}) {
            t->Append();
            t->FieldByName(u"Nome"_s).SetAsString(QString::fromLatin1(n));
            t->Post();
        }
        // The appends move the cursor, and the tests expect to start on "uno", row 0.
        t->First();
        ds = std::make_unique<TDataSource>();
        ds->SetDataSet(t.get());
    }
    void cleanup()
    {
        ds.reset();
        t.reset();
        // The installed handlers capture this object, so they are taken out along with the data
        // they served.
        ImpostaRisponditore({});
    }

    void digitareScriveSenzaConfermare()
    {
        TDBEdit ed;
        ed.Collega(ds.get(), u"Nome"_s);
        QCOMPARE(ed.text(), u"uno"_s);
        // The limit is not set on the edit: it comes from the size given to AddField.
        QCOMPARE(ed.maxLength(), 10);
        // Typing alone must open the edit, as nothing here calls Edit(). The key lands after the
        // existing text, giving "unoX".
        QTest::keyClicks(&ed, u"X"_s);
        QCOMPARE(t->State(), TStato::Edit);
        QCOMPARE(t->FieldByName(u"Nome"_s).AsString(), u"unoX"_s);
        QCOMPARE(t->RecordCount(), 2);
        // Not posted: cancelling brings the stored value back, into the edit too.
        t->Cancel();
        QCOMPARE(t->FieldByName(u"Nome"_s).AsString(), u"uno"_s);
        QCOMPARE(ed.text(), u"uno"_s);
        // Typing after a cancel opens a second edit, which starts from the restored "uno" and so
        // stores "unoY".
        QTest::keyClicks(&ed, u"Y"_s);
        t->Post();
        // Reads the stored row by row and column number instead of through the current record;
        // text comes back as bytes.
        QCOMPARE(t->ValoreRiga(0, 0).toByteArray(), QByteArray("unoY"));
    }

    void ilControlloSegueIlCursore()
    {
        TDBEdit ed;
        TDBCheckBox cb;
        TDBDateEdit dt;
        ed.Collega(ds.get(), u"Nome"_s);
        cb.Collega(ds.get(), u"Flag"_s);
        dt.Collega(ds.get(), u"Data"_s);
        t->Next();
        QCOMPARE(ed.text(), u"due"_s);
        // These writes go through the fields, not the controls, and the controls must show them
        // before the Post.
        t->Edit();
        t->FieldByName(u"Flag"_s).SetAsBoolean(true);
        t->FieldByName(u"Data"_s).SetAsDate(QDate(2024, 3, 5));
        QVERIFY(cb.isChecked());
        QCOMPARE(dt.date(), QDate(2024, 3, 5));
        QCOMPARE(dt.text(), u"05/03/2024"_s);
        t->Post();
        t->First();
        QVERIFY(!cb.isChecked());
        QCOMPARE(dt.date(), TDBDateEdit::DataNulla()); // null date: empty box
    }

    void casellaMemoComboEData()
    {
        TDBCheckBox cb;
        TDBMemo mm;
        TDBComboBox cmb;
        TDBDateEdit dt;
        cb.Collega(ds.get(), u"Flag"_s);
        mm.Collega(ds.get(), u"Note"_s);
        cmb.addItems({u"uno"_s, u"tre"_s});
        cmb.Collega(ds.get(), u"Nome"_s);
        dt.Collega(ds.get(), u"Data"_s);
        int click = 0;
        connect(&cb, &TDBCheckBox::Click, this, [&](TDBCheckBox*) {
            // The field is written before the rules run.
            QCOMPARE(t->FieldByName(u"Flag"_s).AsBoolean(), true);
            ++click;
        });
        cb.click();
        QCOMPARE(click, 1);
        QCOMPARE(t->State(), TStato::Edit);
        // The memo's line feeds become CR LF in the field, so the two texts differ by one
        // character per line break.
        mm.setPlainText(u"riga 1\nriga 2"_s);
        QCOMPARE(t->FieldByName(u"Note"_s).AsString(), u"riga 1\r\nriga 2"_s);
        // Raised by hand to stand for a user's pick, since Qt does not emit this signal when code
        // changes the current item.
        cmb.textActivated(u"tre"_s);
        QCOMPARE(t->FieldByName(u"Nome"_s).AsString(), u"tre"_s);
        dt.setDate(QDate(2020, 1, 31));
        QCOMPARE(t->FieldByName(u"Data"_s).AsDate(), QDate(2020, 1, 31));
        // The four controls wrote into the same pending edit, so one Cancel undoes all of them.
        t->Cancel();
        QCOMPARE(cmb.currentText(), u"uno"_s);
        QVERIFY(!cb.isChecked());
        QVERIFY(mm.toPlainText().isEmpty());
        // Rule flips do not raise the click event.
        cb.Imposta(true);
        QCOMPARE(click, 1);
        QVERIFY(t->FieldByName(u"Flag"_s).AsBoolean());
    }

    void dataDigitata_data()
    {
        QTest::addColumn<QDate>("prima");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QDate>("dopo"); // invalid: null field
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("errore");
        const QDate oggi(2026, 12, 14);
        // Where "prima" equals "dopo" the record must still be in Browse at the end; the other
        // rows expect Edit.
        QTest::newRow("casella vuota") << QDate() << u"14/12/2026"_s << oggi << u"14/12/2026"_s << false;
        QTest::newRow("sopra una data")
            << oggi << u"01/12/2026"_s << QDate(2026, 12, 1) << u"01/12/2026"_s << false;
        // Separators, missing zeros and a two-digit year are accepted and rewritten in full: 26
        // gives 2026, while 98 in the next row gives 1998.
        QTest::newRow("forma breve") << oggi << u"1-12-26"_s << QDate(2026, 12, 1) << u"01/12/2026"_s
                                     << false;
        QTest::newRow("anno del secolo scorso")
            << QDate() << u"15.3.98"_s << QDate(1998, 3, 15) << u"15/03/1998"_s << false;
        // Without separators the digits are cut as day, month and year: 05, 03, 2024.
        QTest::newRow("solo cifre") << QDate() << u"05032024"_s << QDate(2024, 3, 5) << u"05/03/2024"_s
                                    << false;
        QTest::newRow("svuotata") << oggi << QString() << QDate() << QString() << false;
        QTest::newRow("giorno inesistente") << oggi << u"31/02/2026"_s << oggi << u"14/12/2026"_s << true;
        // A day and month without a year are refused, not completed: the old date returns with one
        // message.
        QTest::newRow("incompleta") << oggi << u"3/4"_s << oggi << u"14/12/2026"_s << true;
    }
    void dataDigitata()
    {
        QFETCH(QDate, prima);
        QFETCH(QString, digitato);
        QFETCH(QDate, dopo);
        QFETCH(QString, testo);
        QFETCH(bool, errore);
        // Posted before the control is linked, so that an Edit state at the end can only come from
        // the typing.
        if (prima.isValid()) {
            t->Edit();
            t->FieldByName(u"Data"_s).SetAsDate(prima);
            t->Post();
        }
        TDBDateEdit dt;
        dt.Collega(ds.get(), u"Data"_s);
        dt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dt));
        // Select everything and type over it, as a user does.
        QTest::keyClick(&dt, Qt::Key_A, Qt::ControlModifier);
        // An empty string sends no keys, so the selected text has to be deleted explicitly.
        if (digitato.isEmpty())
            QTest::keyClick(&dt, Qt::Key_Backspace);
        QTest::keyClicks(&dt, digitato);
        QTest::keyClick(&dt, Qt::Key_Return);
        TCampo campo = t->FieldByName(u"Data"_s);
        if (dopo.isValid())
            QCOMPARE(campo.AsDate(), dopo);
        else
            QVERIFY(campo.IsNull());
        QCOMPARE(dt.text(), testo);
        QCOMPARE(errori.size(), int(errore));
        // A change is written, not posted; no change leaves the record alone.
        QCOMPARE(t->State(), prima == dopo ? TStato::Browse : TStato::Edit);
    }

    void rotellaSuUnaTendinaSenzaFuoco()
    {
        // Scrolling a page past a drop-down must not change its value.
        QWidget pagina;
        auto* campo = new QLineEdit(&pagina);
        auto* l = new QVBoxLayout(&pagina);
        l->addWidget(campo);
        auto& cmb = *new TDBComboBox(&pagina);
        l->addWidget(&cmb);
        // "due" follows "uno", so one wheel notch down would change the value if the box handled
        // it.
        cmb.addItems({QString(), u"uno"_s, u"due"_s});
        cmb.Collega(ds.get(), u"Nome"_s);
        pagina.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pagina));
        campo->setFocus();
        QVERIFY(!cmb.hasFocus());
        QWheelEvent rotella(QPointF(5, 5), cmb.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&cmb, &rotella);
        // Left unaccepted, the event can still scroll whatever contains the box.
        QVERIFY(!rotella.isAccepted());
        QCOMPARE(t->FieldByName(u"Nome"_s).AsString(), u"uno"_s);
        QCOMPARE(t->State(), TStato::Browse);
    }

    void sorgenteSpentaOChiusa()
    {
        TDBEdit ed;
        ed.Collega(ds.get(), u"Nome"_s);
        ds->SetEnabled(false);
        QVERIFY(ed.text().isEmpty());
        // With the source off the key must neither open an edit nor survive: switching it on again
        // shows "uno", not "Z".
        QTest::keyClicks(&ed, u"Z"_s);
        QCOMPARE(t->State(), TStato::Browse);
        ds->SetEnabled(true);
        QCOMPARE(ed.text(), u"uno"_s);
        t->Close();
        QVERIFY(ed.text().isEmpty());
    }

    void grigliaConfermaOgniCella()
    {
        TDBGrid g(ds.get(), {{u"Nome"_s, u"Nome"_s}, {u"Flag"_s, u"Flag"_s, TColonnaDB::Casella}});
        TModelloTabella* m = g.Modello();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"Nome"_s);
        // The cursor is on row 0 while row 1 is written, so the model has to move it there, write
        // and post.
        QVERIFY(m->setData(m->index(1, 0), u"DUE"_s, Qt::EditRole));
        QCOMPARE(t->State(), TStato::Browse);
        QCOMPARE(t->RecNo(), 1);
        QCOMPARE(t->ValoreRiga(1, 0).toByteArray(), QByteArray("DUE"));
        // Grid columns follow the list given to the constructor: Flag is column 1 here but field 2
        // in the table.
        QVERIFY(m->setData(m->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(t->ValoreRiga(0, 2).toBool(), true);
        QCOMPARE(m->data(m->index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The grid's current row follows the cursor.
        t->Last();
        QCOMPARE(g.Vista()->currentIndex().row(), 1);
    }

    void schedeConfermanoSubito()
    {
        TDBCardView v(ds.get(), {{u"Nome"_s, u"Nome"_s}, {u"Flag"_s, u"Flag"_s, TColonnaDB::Casella}});
        QCOMPARE(v.NumeroSchede(), 2);
        auto* ed = qobject_cast<QLineEdit*>(v.Editor(1, 0));
        QVERIFY(ed);
        QCOMPARE(ed->text(), u"due"_s);
        ed->setText(u"DUE"_s);
        // setText does not emit this signal, and it is what makes the card store the text.
        emit ed->editingFinished();
        QCOMPARE(t->State(), TStato::Browse);
        QCOMPARE(t->ValoreRiga(1, 0).toByteArray(), QByteArray("DUE"));
        // Row 0 is changed while the last write was on row 1, so each card must write to its own
        // record.
        qobject_cast<QCheckBox*>(v.Editor(0, 1))->click();
        QCOMPARE(t->ValoreRiga(0, 2).toBool(), true);
        v.Navigatore()->Esegui(TNavigatore::Aggiungi); // stored at once
        QCOMPARE(t->State(), TStato::Browse);
        QCOMPARE(t->RecordCount(), 3);
        QCOMPARE(v.NumeroSchede(), 3);
        t->EmptyTable();
        QCOMPARE(v.NumeroSchede(), 0);
    }

    void schedeConDateETendine()
    {
        TDBCardView v(ds.get(), {{u"Data"_s, u"Data"_s, TColonnaDB::Data},
                                 {u"Nome"_s, u"Nome"_s, TColonnaDB::Scelta, {u"uno"_s, u"due"_s}}});
        v.resize(400, 120); // the cards scroll
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        auto* data = qobject_cast<QLineEdit*>(v.Editor(0, 0));
        QVERIFY(data);
        QVERIFY(data->text().isEmpty()); // no date stored: nothing shown, not today
        QTest::keyClicks(data, u"1/12/26"_s);
        emit data->editingFinished();
        QCOMPARE(t->ValoreRiga(0, 3).toDate(), QDate(2026, 12, 1));
        QCOMPARE(data->text(), u"01/12/2026"_s);
        // An impossible date leaves the stored one alone, puts its text back and adds one message.
        data->setText(u"31/02/2026"_s);
        emit data->editingFinished();
        QCOMPARE(t->ValoreRiga(0, 3).toDate(), QDate(2026, 12, 1));
        QCOMPARE(data->text(), u"01/12/2026"_s);
        QCOMPARE(errori.size(), 1);

        auto* tendina = qobject_cast<QComboBox*>(v.Editor(0, 1));
        // The box stores a choice at once, so a stray notch from "uno" to "due" would reach the
        // table with nothing to cancel.
        data->clearFocus();
        QVERIFY(tendina && !tendina->hasFocus());
        QWheelEvent rotella(QPointF(5, 5), tendina->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tendina, &rotella);
        QCOMPARE(t->ValoreRiga(0, 0).toByteArray(), QByteArray("uno"));
    }

    void navigatore()
    {
        TDBGrid g(ds.get(), {{u"Nome"_s, u"Nome"_s}});
        TNavigatore* n = g.Navigatore();
        // Listed in the order of the Pulsante values, because the loop casts the index to one.
        const QStringList attesi = {u"Inizio"_s,   u"Precedente"_s, u"Prossimo"_s, u"Ultimo"_s,
                                    u"Aggiungi"_s, u"Cancella"_s,   u"Modifica"_s, u"Conferma"_s,
                                    u"Annulla"_s,  u"Aggiorna"_s};
        for (int i = 0; i < attesi.size(); ++i)
            QCOMPARE(n->Bottone(TNavigatore::Pulsante(i))->toolTip(), attesi[i]);
        n->Esegui(TNavigatore::Ultimo);
        QCOMPARE(t->RecNo(), 1);
        n->Esegui(TNavigatore::Cancella); // no question
        QCOMPARE(t->RecordCount(), 1);
        QCOMPARE(g.Modello()->rowCount(), 1);
        // Unlike the card view, which stores a new record immediately, the grid shows 2 rows while
        // the table still has 1 record, and Annulla just drops the extra row.
        n->Esegui(TNavigatore::Aggiungi); // an empty row at the end, no record yet
        QCOMPARE(g.Modello()->rowCount(), 2);
        QCOMPARE(t->State(), TStato::Browse);
        n->Esegui(TNavigatore::Annulla);
        QCOMPARE(g.Modello()->rowCount(), 1);
        QCOMPARE(t->RecordCount(), 1);
        // Deleting the last record must leave no rows at all, not an empty one.
        n->Esegui(TNavigatore::Cancella);
        QCOMPARE(g.Modello()->rowCount(), 0);
        QVERIFY(errori.isEmpty());
    }
};

QTEST_MAIN(TestControlli)
#include "tst_controlli.moc"
