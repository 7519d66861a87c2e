// "Importa materiali..." on the detailed material page: a list from a file,
// its preview, the question, and the completion from the shipped Generi.
#include "../wizard/UModale.h"
#include "UProvaFrame.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestImportaMateriali : public QObject
{
    Q_OBJECT

    QStringList domande, errori;
    TRisposta risposta = TRisposta::Si;
    QTemporaryDir cartella;

    static QString Csv() { return QFINDTESTDATA("../model/data/materiali/Materiali.csv"); }

    // Presses the page's button with `file` chosen; `anteprima` drives the preview.
    static bool Importa(TProvaFrame& p, const QString& file, const std::function<void(QDialog*)>& anteprima)
    {
        p.f->SetSceltaFile([file](const TImpostazioniDialogo& d, QWidget*) {
            return d.Salva ? QString() : file;
        });
        TModale m(anteprima);
        p.f->PageTipologieDeiMateriali->TabDettagliata->findChild<QPushButton*>(u"bImportaMateriali"_s)->click();
        return m.aperta;
    }
    static void Conferma(QDialog* d) { d->accept(); }

    static QStringList Articoli(TTabella& t)
    {
        QStringList r;
        for (int i = 0; i < t.RecordCount(); ++i)
            r << QString::fromLatin1(t.ValoreRiga(i, t.FindFieldIndex(u"Descrizione"_s)).toByteArray());
        return r;
    }

    static void ListaEsistente(TProvaFrame& p)
    {
        TTabella& t = p.d().TArticoliNota;
        t.Append();
        t.FieldByName(u"Descrizione"_s).SetAsString(u"già presente"_s);
        t.Post();
    }

private slots:
    void init()
    {
        domande.clear();
        errori.clear();
        risposta = TRisposta::Si;
        TRisponditore r;
        r.messaggio = [](const QString&) {};
        r.errore = [this](const QString& s) { errori << s; };
        r.domanda = [this](const QString& s, TRisposta) {
            domande << s;
            return risposta;
        };
        ImpostaRisponditore(r);
    }
    void cleanup() { ImpostaRisponditore({}); }

    void importa()
    {
        TProvaFrame p;
        ListaEsistente(p);
        QVERIFY(Importa(p, Csv(), [](QDialog* d) {
            auto* griglia = d->findChild<QTableView*>();
            QCOMPARE(griglia->model()->rowCount(), 3);
            QCOMPARE(griglia->model()->columnCount(), 4);
            QCOMPARE(griglia->model()->headerData(1, Qt::Horizontal).toString(), u"Genere (Tipologia)"_s);
            QCOMPARE(griglia->model()->index(1, 0).data().toString(), u"Presa bipasso 10/16 A, bianca"_s);
            QVERIFY(d->findChild<QLabel*>(u"lbSconosciute"_s)->text().contains(u"Prezzo"_s));
            QVERIFY(d->findChild<QLabel*>(u"lbRiepilogo"_s)->text().contains(u"1 senza Marca"_s));
            d->accept();
        }));
        QCOMPARE(domande.size(), 1);
        QVERIFY(domande[0].startsWith(u"La seguente procedura cancellerà"_s));
        QVERIFY2(errori.isEmpty(), qPrintable(errori.join(u'\n')));
        // Replaced and completed from Generi; the article without a make dropped.
        QCOMPARE(Articoli(p.d().TArticoliNota),
                 (QStringList{u"Interruttore magnetotermico modulare"_s, u"Presa a spina per uso domestico"_s}));
        QVERIFY(p.f->Modificato());
    }

    void nienteCambia_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("modo"); // 0 preview cancelled, 1 question answered No, 2 unreadable file
        QTest::newRow("anteprima annullata") << Csv() << 0;
        QTest::newRow("domanda con No") << Csv() << 1;
        QTest::newRow("nessuna colonna riconosciuta") << QString() << 2;
        QTest::newRow("file scelto vuoto") << QString() << 3;
    }
    void nienteCambia()
    {
        QFETCH(QString, file);
        QFETCH(int, modo);
        if (modo == 2) {
            file = cartella.filePath(u"prezzi.csv"_s);
            ScriviFile(file, "Articolo;Prezzo\nA;1\n");
        }
        TProvaFrame p;
        ListaEsistente(p);
        p.d().SetModificato(false);
        risposta = modo == 1 ? TRisposta::No : TRisposta::Si;
        const bool aperta = Importa(p, file, [modo](QDialog* d) {
            if (modo == 0)
                d->reject();
            else
                d->accept();
        });
        QCOMPARE(aperta, modo <= 1);
        QCOMPARE(domande.size(), modo == 1 ? 1 : 0);
        QCOMPARE(errori.size(), modo == 2 ? 1 : 0);
        QCOMPARE(Articoli(p.d().TArticoliNota), QStringList{u"già presente"_s});
        QVERIFY(!p.d().Modificato());
    }
};

QTEST_MAIN(TestImportaMateriali)
#include "tst_importamateriali.moc"
