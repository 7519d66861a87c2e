// "Importa materiali..." on the detailed material page: a wholesaler's list
// from a file, its preview (columns, articles, kinds to choose), the
// question, adding or replacing, the undo of the whole import; and the
// articles a reply of the host program drops, named and not undone.
#include "../model/UTestoRisposta.h"
#include "../wizard/UModale.h"
#include "UProvaFrame.h"
#include "editor/UAnteprimaMateriali.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"
#include "platform/TMessaggioFinestra.h"
#include "platform/UFinestre.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Clicks the import button of a real document frame, lets a callback work the preview while it is
// open, then checks the article table, the questions asked and the undo action. The path is the
// same in the import tests: Importa supplies the file and the callback, the responder set in init
// records messages and gives the answer, and Colonna reads back what was stored. The last test
// instead hands a reply of the host program straight to the frame. The recorded lists and the
// answer are members, so init resets them before each test.
class TestImportaMateriali : public QObject
{
    Q_OBJECT

    QStringList domande, messaggi, errori;
    // What the responder answers to a question; a test that wants No sets it before the import
    // starts.
    TRisposta risposta = TRisposta::Si;
    // Lives as long as the test object, so the tests share it and use different file names in it.
    QTemporaryDir cartella;

    static QString Dati(const QString& nome) { return QFINDTESTDATA("../model/data/materiali/" + nome); }

    // Presses the page's button with `file` chosen; `anteprima` drives the preview.
    static bool Importa(TProvaFrame& p, const QString& file,
                        const std::function<void(TFAnteprimaMateriali*)>& anteprima)
    {
        // A request to save gets an empty name, so the chosen file can only be taken by a request
        // to open.
        p.f->SetSceltaFile([file](const TImpostazioniDialogo& d, QWidget*) {
            return d.Salva ? QString() : file;
        });
        // In place before the click, because the import runs inside the click and the preview
        // comes up during it. `aperta` is read afterwards and tells whether a dialog opened at
        // all.
        TModale m([anteprima](QDialog* d) { anteprima(qobject_cast<TFAnteprimaMateriali*>(d)); });
        p.f->PageTipologieDeiMateriali->TabDettagliata->findChild<QPushButton*>(u"bImportaMateriali"_s)->click();
        return m.aperta;
    }

    // Lists one field of all the rows in table order, so a comparison checks count, order and text
    // together. The bytes are decoded as Latin-1.
    static QStringList Colonna(TTabella& t, const QString& campo = u"Descrizione"_s)
    {
        QStringList r;
        for (int i = 0; i < t.RecordCount(); ++i)
            r << QString::fromLatin1(t.ValoreRiga(i, t.FindFieldIndex(campo)).toByteArray());
        return r;
    }

    // Two rows typed by hand, the starting point against which a test sees whether the import
    // added, replaced or left things alone.
    static void Presenti(TProvaFrame& p)
    {
        TTabella& t = p.d().TArticoliNota;
        for (const QString& s : {u"scritto a mano 1"_s, u"scritto a mano 2"_s}) {
            t.Append();
            t.FieldByName(u"Descrizione"_s).SetAsString(s);
            t.Post();
        }
    }

    // The descriptions expected in the table, in the order of the file. The last two articles have
    // no kind found for them, yet they are stored with their plain text: the words "Tipologia da
    // scegliere:" belong to the preview alone.
    const QStringList grossista = {u"Interruttore magnetotermico modulare"_s,
                                   u"Presa a spina per uso domestico"_s,
                                   u"Cavo unipolare FS17 450/750 V"_s,
                                   u"Scatola o cassetta di derivazione"_s,
                                   u"Nastro isolante PVC 19 mm"_s,
                                   u"Interruttore magnetotermico 1P+N C10 4,5 kA"_s};

private slots:
    void init()
    {
        domande.clear();
        messaggi.clear();
        errori.clear();
        risposta = TRisposta::Si;
        // The responder stands in for the message boxes, so no test waits for a user. The default
        // answer proposed with a question is ignored and `risposta` is returned.
        TRisponditore r;
        r.messaggio = [this](const QString& s) { messaggi << s; };
        r.errore = [this](const QString& s) { errori << s; };
        r.domanda = [this](const QString& s, TRisposta) {
            domande << s;
            return risposta;
        };
        ImpostaRisponditore(r);
    }
    // The callbacks hold `this`, so they are taken away before the test object goes.
    void cleanup() { ImpostaRisponditore({}); }

    // The rows typed by hand stay; the list's rows come after them, every
    // one of them; Ctrl+Z takes the whole import back.
    void aggiungeEAnnulla()
    {
        TProvaFrame p;
        Presenti(p);
        QVERIFY(Importa(p, Dati(u"Grossista-1252.csv"_s), [](TFAnteprimaMateriali* d) {
            auto* griglia = d->findChild<QTableView*>(u"grigliaArticoli"_s);
            QCOMPARE(griglia->model()->rowCount(), 6);
            QCOMPARE(griglia->model()->index(4, 2).data().toString(),
                     u"Tipologia da scegliere: Nastro isolante PVC 19 mm"_s);
            QCOMPARE(griglia->model()->index(0, 2).data().toString(), u"Interruttore magnetotermico modulare"_s);
            QVERIFY(d->findChild<QLabel*>(u"lbRiepilogo"_s)->text().contains(u"6 articoli da aggiungere"_s));
            // The rows are numbered as in the file, headings included: the articles at index 4 and
            // 5 of the preview are rows 6 and 7.
            QVERIFY(d->findChild<QLabel*>(u"lbDaScegliere"_s)->text().contains(u"righe 6, 7"_s));
            auto* colonne = d->findChild<QTableWidget*>(u"tabellaColonne"_s);
            QCOMPARE(colonne->rowCount(), 7);
            QCOMPARE(colonne->item(5, 0)->text(), u"Q.tà"_s);
            // A heading no field answers to is listed all the same, set to be left out, so the
            // user can still map it.
            QCOMPARE(d->SceltaColonna(5)->currentText(), u"Non importare"_s);
            // One column can feed two fields, here both marks.
            QCOMPARE(d->SceltaColonna(4)->currentText(), u"Marchi (1 e 2)"_s);
            // Adding is the default; replacing needs the check box.
            QVERIFY(!d->Sostituisci());
            d->accept();
        }));
        QCOMPARE(domande.size(), 1);
        QVERIFY2(domande[0].startsWith(u"Aggiungere 6 articoli all'elenco dei materiali?"_s), qPrintable(domande[0]));
        QVERIFY2(errori.isEmpty(), qPrintable(errori.join(u'\n')));
        TTabella& t = p.d().TArticoliNota;
        // Checks three things at once: the old rows come first, none of the six is missing and the
        // order of the file is kept.
        QCOMPARE(Colonna(t), QStringList({u"scritto a mano 1"_s, u"scritto a mano 2"_s}) + grossista);
        QVERIFY(p.f->Modificato());

        // Saving keeps the way back.
        p.f->Salva(cartella.filePath(u"importato.DTP"_s), true);
        // One action serves both undos, of a deletion and of an import; its caption says which is
        // pending. After the import is taken back it returns to the caption for deletions and is
        // disabled.
        QAction* annulla = p.f->AnnullaEliminazione;
        QVERIFY(annulla->isEnabled());
        QCOMPARE(annulla->text(), u"Annulla importazione"_s);
        annulla->trigger();
        QCOMPARE(Colonna(t), (QStringList{u"scritto a mano 1"_s, u"scritto a mano 2"_s}));
        QVERIFY(!annulla->isEnabled());
        QCOMPARE(annulla->text(), u"Annulla eliminazione"_s);
    }

    // Replacing is an explicit choice, and asked as such; a deletion before
    // the import can no longer be put back among the new rows.
    void sostituisce()
    {
        TProvaFrame p;
        Presenti(p);
        TTabella& t = p.d().TArticoliNota;
        // Leaves one row, "scritto a mano 1", and a deletion waiting to be undone. The question
        // below therefore speaks of a single article to replace and four to put in its place.
        t.Last();
        t.Delete();
        QVERIFY(p.f->AnnullaEliminazione->isEnabled());
        QVERIFY(Importa(p, Dati(u"SoloCodici.csv"_s), [](TFAnteprimaMateriali* d) {
            d->findChild<QCheckBox*>(u"cbSostituisci"_s)->setChecked(true);
            QVERIFY(d->findChild<QLabel*>(u"lbRiepilogo"_s)->text().contains(u"sostituiranno"_s));
            d->accept();
        }));
        QCOMPARE(domande.size(), 1);
        QVERIFY2(domande[0].startsWith(
                     u"Sostituire l'articolo dell'elenco dei materiali con i 4 articoli letti dal file?"_s),
                 qPrintable(domande[0]));
        QCOMPARE(Colonna(t, u"Genere"_s), (QStringList{u"INTMT"_s, u"PRESA"_s, u"FG16OR16"_s, u"INTDIF"_s}));
        // The import has dropped the pending deletion; if kept, the old row could be put back into
        // a list it was never part of.
        QVERIFY(!t.HaEliminato());
        // Ctrl+Z brings back the list as it was, not the deleted row.
        p.f->AnnullaEliminazione->trigger();
        // One row and not two: the undo returns to the moment just before the import, when the
        // second was already deleted.
        QCOMPARE(Colonna(t), QStringList{u"scritto a mano 1"_s});
        QVERIFY(!p.f->AnnullaEliminazione->isEnabled());
    }

    // A change of the list after the import: Ctrl+Z no longer takes back
    // the import (it would undo the user's change with it).
    void modificaDopoImportazione()
    {
        TProvaFrame p;
        QVERIFY(Importa(p, Dati(u"SoloCodici.csv"_s), [](TFAnteprimaMateriali* d) { d->accept(); }));
        TTabella& t = p.d().TArticoliNota;
        QVERIFY(p.f->AnnullaEliminazione->isEnabled());
        // Goes through Edit and Post as a user's change does; the undo is withdrawn after the
        // Post.
        t.First();
        t.Edit();
        t.FieldByName(u"Marca"_s).SetAsString(u"Altra"_s);
        t.Post();
        QVERIFY(!p.f->AnnullaEliminazione->isEnabled());
        // Triggering a disabled action does nothing, so the four imported rows stay, the changed
        // one among them.
        p.f->AnnullaEliminazione->trigger();
        QCOMPARE(t.RecordCount(), 4);
    }

    // An unknown column is mapped by hand in the preview; a field takes
    // one column, the one chosen last.
    void colonnaScelta()
    {
        // Four headings, columns 0 to 3: "Modello" is column 2 and is recognised by itself,
        // "Riferimento" is column 3 and is not.
        const QString file = cartella.filePath(u"riferimenti.csv"_s);
        ScriviFile(file, "Descrizione;Produttore;Modello;Riferimento\nPresa a spina per uso domestico;BTicino;"
                         "AM5440;Rif. 12\n");
        TProvaFrame p;
        QVERIFY(Importa(p, file, [](TFAnteprimaMateriali* d) {
            QCOMPARE(d->SceltaColonna(3)->currentText(), u"Non importare"_s);
            // The entry is looked up by its data, the field's name, which does not depend on the
            // caption shown.
            d->SceltaColonna(3)->setCurrentIndex(d->SceltaColonna(3)->findData(u"Modello"_s));
            // Giving the field to column 3 has taken it from column 2, so two columns never write
            // to the same field.
            QCOMPARE(d->SceltaColonna(2)->currentText(), u"Non importare"_s);
            // These are headings of the file and not names of fields: "Produttore" is listed,
            // though its values go to Marca.
            QCOMPARE(d->Lista().Riconosciute(), (QStringList{u"Descrizione"_s, u"Produttore"_s, u"Riferimento"_s}));
            d->accept();
        }));
        TTabella& t = p.d().TArticoliNota;
        QCOMPARE(Colonna(t, u"Modello"_s), QStringList{u"Rif. 12"_s});
        QCOMPARE(Colonna(t, u"Marca"_s), QStringList{u"BTicino"_s});
        // The file has no column for the kind; it was found from the description.
        QCOMPARE(Colonna(t, u"Genere"_s), QStringList{u"PRESA"_s});
    }

    void nienteCambia_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("modo"); // 0 preview cancelled, 1 question answered No, 2 unreadable file, 3 none chosen
        QTest::newRow("anteprima annullata") << Dati(u"Materiali.csv"_s) << 0;
        QTest::newRow("domanda con No") << Dati(u"Materiali.csv"_s) << 1;
        // No path yet: nienteCambia writes this file itself when `modo` is 2.
        QTest::newRow("nessuna colonna riconosciuta") << QString() << 2;
        QTest::newRow("file scelto vuoto") << QString() << 3;
    }
    void nienteCambia()
    {
        QFETCH(QString, file);
        QFETCH(int, modo);
        if (modo == 2) {
            file = cartella.filePath(u"prezzi.csv"_s);
            // Neither heading matches a field, so there is nothing to preview.
            ScriviFile(file, "Colore;Peso\nA;1\n");
        }
        TProvaFrame p;
        Presenti(p);
        // Adding the two rows has marked the document as changed. Cleared here, the flag checked
        // at the end speaks of the import alone.
        p.d().SetModificato(false);
        risposta = modo == 1 ? TRisposta::No : TRisposta::Si;
        const bool aperta = Importa(p, file, [modo](TFAnteprimaMateriali* d) {
            if (modo == 0)
                d->reject();
            else
                d->accept();
        });
        // The preview opens for modes 0 and 1 only. An unreadable file ends before it with one
        // error naming the file; no file chosen ends without a word.
        QCOMPARE(aperta, modo <= 1);
        QCOMPARE(domande.size(), modo == 1 ? 1 : 0);
        QCOMPARE(errori.size(), modo == 2 ? 1 : 0);
        if (modo == 2)
            QVERIFY2(errori[0].contains(u"prezzi.csv"_s), qPrintable(errori[0]));
        QCOMPARE(Colonna(p.d().TArticoliNota), (QStringList{u"scritto a mano 1"_s, u"scritto a mano 2"_s}));
        QVERIFY(!p.d().Modificato());
        QVERIFY(!p.f->AnnullaEliminazione->isEnabled());
    }

    // The host's rules stay (an article without a make is dropped) but the
    // dropped articles are named, and Ctrl+Z does not bring one back.
    void ospiteScartatiNominati()
    {
        TProvaFrame p;
        TMessaggioFinestra m;
        m.Messaggio = WM_COPYDATA;
        m.LParam = 2;
        // One good article, one without a make and one whose kind is not in the catalogue, so both
        // reasons for dropping appear in the same reply.
        m.Dati = TestoRisposta({u"Descrizione"_s, u"Genere"_s, u"Marca"_s, u"Modello"_s},
                               {{u"a"_s, u"INTMT"_s, u"ABB"_s, u"S201"_s},
                                {u"b"_s, u"INTMT"_s, Null(), u"S202"_s},
                                {u"c"_s, u"NONCE"_s, u"ABB"_s, u"X1"_s}});
        p.f->WMCopyData(m);
        QVERIFY2(errori.isEmpty(), qPrintable(errori.join(u'\n')));
        // Two articles dropped but one message, which lists them with their position in the reply
        // and the reason.
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi[0].contains(u"2 articoli ricevuti da Quarvo non sono stati importati"_s) &&
                     messaggi[0].contains(u"articolo 2 (b, S202): senza Marca"_s) &&
                     messaggi[0].contains(u"articolo 3 (c, X1): il genere \"NONCE\" non è nel catalogo"_s),
                 qPrintable(messaggi[0]));
        // Three received less two dropped. The good one is stored even though others in the same
        // reply are refused.
        QCOMPARE(p.d().TArticoliNota.RecordCount(), 1);
        // Articles that were never stored leave nothing to undo, so the action stays disabled and
        // triggering it changes no row.
        QVERIFY(!p.f->AnnullaEliminazione->isEnabled());
        p.f->AnnullaEliminazione->trigger();
        QCOMPARE(p.d().TArticoliNota.RecordCount(), 1);
    }
};

QTEST_MAIN(TestImportaMateriali)
#include "tst_importamateriali.moc"
