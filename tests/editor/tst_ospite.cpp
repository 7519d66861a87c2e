// The exchange with the host program, with two real processes: the
// document frame and the host's stand-in, talking through window messages.
#include "../model/UTestoRisposta.h"
#include "UProvaFrame.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBEdit.h"
#include "editor/TDBGrid.h"
#include "editor/TPager.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabSemplificata.h"
#include "platform/TFinestraMessaggi.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The host's stand-in, answering from the files of its own folder.
class TOspite
{
public:
    QTemporaryDir cartella;
    QProcess processo;
    // Nothing clears this text, so Richieste() parses it all again and returns every request since
    // the start.
    QByteArray uscita;

    // Passes the options first and the folder last, then gathers the output until the word
    // "pronto" appears. Gives false when ten seconds pass or the process ends without it, so a
    // test checks the result before it triggers a request.
    bool Avvia(const QStringList& opzioni = {})
    {
        processo.start(QStringLiteral(QUARVO_OSPITE), QStringList(opzioni) << cartella.path());
        QElapsedTimer t;
        t.start();
        while (!uscita.contains("pronto") && t.elapsed() < 10000 &&
               processo.state() != QProcess::NotRunning) {
            processo.waitForReadyRead(200);
            uscita += processo.readAllStandardOutput();
        }
        return uscita.contains("pronto");
    }
    // The QFile closes as the method returns, so the text is on disk before the test goes on. A
    // failed QVERIFY leaves only this helper, not the calling test.
    void Risposta(const QString& file, const QByteArray& testo)
    {
        QFile f(cartella.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }
    // The requests it received, as "TIPO da FINESTRA".
    QStringList Richieste()
    {
        // Gives late output time to arrive. Tests that expect an empty list lean on this pause:
        // without it they could pass before a request was printed.
        QTest::qWait(100);
        uscita += processo.readAllStandardOutput();
        QStringList r;
        // The prefix is ten characters long: "richiesta 1 da 4660" gives "1 da 4660". Other lines,
        // such as "pronto", are skipped.
        for (const QByteArray& riga : uscita.split('\n'))
            if (riga.startsWith("richiesta "))
                r << QString::fromUtf8(riga.mid(10));
        return r;
    }
    // A QProcess must not be destroyed while its program runs; this also covers a test left early
    // by a failed check.
    ~TOspite()
    {
        processo.kill();
        processo.waitForFinished();
    }
};

const QStringList kArticolo = {u"Descrizione"_s,    u"Genere"_s,   u"Marca"_s,   u"Modello"_s,
                               u"Caratteristica"_s, u"Marchio1"_s, u"Marchio2"_s};

// Replaces the catalog with three known rows in fields "A" to "F". K1 occurs once and K2 twice, so
// an article of kind K2 meets two rows; the C and D cells hold an "X", nothing or a mark, the
// cases materiali() tells apart.
void Generi(TDati& d)
{
    const QList<QStringList> righe = {
        {u"K1"_s, u"Desc K1"_s, u"X"_s, u""_s, u"N1"_s, u"F1"_s},
        {u"K2"_s, u"Desc K2a"_s, u""_s, u"X"_s, u"N2a"_s, u"F2a"_s},
        {u"K2"_s, u"Desc K2b"_s, u"IMQ"_s, u"ENEC"_s, u"N2b"_s, u""_s},
    };
    TTabella& g = d.Generi;
    g.Close();
    g.ClearFields();
    for (int c = 0; c < 6; ++c)
        g.AddField(QString(QChar(u'A' + c)), TTipoCampo::String, 255);
    g.Open();
    for (const QStringList& r : righe) {
        g.Append();
        for (int i = 0; i < r.size(); ++i)
            g.Field(i).SetAsString(r[i]);
        g.Post();
    }
}

// Rows are read by number, not through the current record. Modello and Caratteristica are left
// out, so a difference in them would not show.
QStringList Articoli(TTabella& t)
{
    QStringList r;
    for (int i = 0; i < t.RecordCount(); ++i) {
        QStringList v;
        for (const QString& c : {u"Descrizione"_s, u"Genere"_s, u"Marca"_s, u"Marchio1"_s, u"Marchio2"_s})
            v << QString::fromLatin1(t.ValoreRiga(i, t.FindFieldIndex(c)).toByteArray());
        r << v.join(u'|');
    }
    return r;
}

QString Istanza()
{
    return CartellaUtente() + u"/Istanza.txt"_s;
}

} // namespace

// A typical test builds a fresh frame, triggers the recovery command and checks both ends: what
// the host printed and what reached the tables. The responder set by init() notes questions,
// messages and errors in the three lists and answers with the value of risposta.
class TestOspite : public QObject
{
    Q_OBJECT

    QStringList domande, messaggi, errori;
    TRisposta risposta = TRisposta::Si;

    // The frame's own window number in decimal, as the host prints it after "da"; the host's
    // number is the one GetQuarvoHandle() reads.
    static QString Maniglia(TProvaFrame& p) { return QString::number(p.f->Finestra->Maniglia()); }
    static QString Campo(TTabella& t, const QString& c) { return t.FieldByName(c).AsString(); }

    void Recupera(TProvaFrame& p) { p.f->FileRecupera->trigger(); }

private slots:
    // Runs before each data row too, so no row inherits the instance file, the defaults or the
    // answer of the one before.
    void init()
    {
        QFile::remove(Istanza());
        QFile::remove(NelProgramma(u"QuarvoAttesta.ini"_s));
        domande.clear();
        messaggi.clear();
        errori.clear();
        risposta = TRisposta::Si;
        TRisponditore r;
        r.messaggio = [this](const QString& s) { messaggi << s; };
        r.errore = [this](const QString& s) { errori << s; };
        r.domanda = [this](const QString& s, TRisposta predefinita) {
            // A question whose default is not No gets a prefix, so comparing the bare text also
            // proves that the default is No.
            domande << (predefinita == TRisposta::No ? s : u"(predefinito Sì) "_s + s);
            return risposta;
        };
        ImpostaRisponditore(r);
    }
    void cleanup() { ImpostaRisponditore({}); }

    // Decimal is accepted, and hexadecimal when it starts with 0x: 0x1F4a gives 8010. The case of
    // the names and the blanks around "=" do not matter. Text, mixed, empty or negative values
    // give 0, the same as no file.
    void maniglia_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("attesa");
        QTest::newRow("decimale") << QByteArray("[Quarvo]\r\nHandle=132456\r\n") << qint64(132456);
        QTest::newRow("esadecimale") << QByteArray("[quarvo]\nhandle = 0x1F4a\n") << qint64(0x1F4A);
        QTest::newRow("non numero") << QByteArray("[Quarvo]\nHandle=finestra\n") << qint64(0);
        QTest::newRow("cifre e lettere") << QByteArray("[Quarvo]\nHandle=12ab\n") << qint64(0);
        QTest::newRow("vuoto") << QByteArray("[Quarvo]\nHandle=\n") << qint64(0);
        QTest::newRow("negativo") << QByteArray("[Quarvo]\nHandle=-5\n") << qint64(0);
        QTest::newRow("altra sezione") << QByteArray("[Altro]\nHandle=12\n") << qint64(0);
        QTest::newRow("nessun file") << QByteArray() << qint64(0);
    }
    void maniglia()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, attesa);
        // An empty column means no file at all; the "vuoto" row differs, since its file has the
        // key with nothing after it.
        if (!file.isEmpty())
            ScriviFile(Istanza(), file);
        TProvaFrame p;
        QCOMPARE(p.f->GetQuarvoHandle(), attesa);
    }

    // The host is running and the cover is a page that sends requests, so an empty list can come
    // only from the refusal.
    void rispostaNoNonInvia()
    {
        TOspite o;
        QVERIFY(o.Avvia());
        TProvaFrame p;
        risposta = TRisposta::No;
        Recupera(p);
        QCOMPARE(domande,
                 QStringList{u"La seguente procedura cancellerà tutte le modifiche apportate a questa "
                             u"pagina.\nVuoi veramente risincronizzare?"_s});
        QCOMPARE(o.Richieste(), QStringList{});
        risposta = TRisposta::Nessuna; // Esc or the close box
        Recupera(p);
        QCOMPARE(o.Richieste(), QStringList{});
    }

    void senzaOspite_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("nessun file d'istanza") << QByteArray();
        QTest::newRow("maniglia di nessuna finestra") << QByteArray("[Quarvo]\nHandle=2147480000\n");
    }
    void senzaOspite()
    {
        QFETCH(QByteArray, file);
        if (!file.isEmpty())
            ScriviFile(Istanza(), file);
        TProvaFrame p;
        QElapsedTimer t;
        t.start();
        Recupera(p);
        // The user has said Sì, yet without a host the command must come back soon and in silence.
        // The limit catches a wait for an answer that cannot come.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(domande.size(), 1);
        QVERIFY(messaggi.isEmpty());
        QVERIFY(errori.isEmpty());
        QVERIFY(!p.f->Modificato());
    }

    void pagineSenzaRichiesta_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<bool>("semplificata");
        QTest::newRow("Link esterni") << int(TFrameAttesta::PaginaLink) << false;
        QTest::newRow("Certificato") << int(TFrameAttesta::PaginaCertificato) << false;
        QTest::newRow("Semplificata") << int(TFrameAttesta::PaginaMateriali) << true;
    }
    // These pages still ask the question but send nothing. The host has a material reply ready, so
    // a request sent by mistake would show in its list and could fill the articles.
    void pagineSenzaRichiesta()
    {
        QFETCH(int, pagina);
        QFETCH(bool, semplificata);
        TOspite o;
        o.Risposta(u"materiali.txt"_s, TestoRisposta(kArticolo, {{u"a"_s, u"K1"_s, u"ABB"_s}}));
        QVERIFY(o.Avvia());
        TProvaFrame p;
        p.f->AdvOfficePager1->setCurrentIndex(pagina);
        // The pager can refuse a page and stay on the cover, which does send a request; this check
        // tells that case from a real failure.
        QCOMPARE(p.f->AdvOfficePager1->currentIndex(), pagina);
        if (semplificata)
            p.f->PageTipologieDeiMateriali->AdvOfficePager2->setCurrentIndex(1);
        Recupera(p);
        QCOMPARE(domande.size(), 1);
        QCOMPARE(o.Richieste(), QStringList{});
        QVERIFY(p.d().TArticoliNota.IsEmpty());
    }

    void frontespizio()
    {
        TOspite o;
        o.Risposta(u"frontespizio.txt"_s,
                   TestoRisposta({u"Riferimento"_s, u"Committente"_s, u"CodiceCommessa"_s},
                                 {{u"Progetto 12/2026"_s, u"Condominio Aurora"_s, u"C-77"_s}}));
        QVERIFY(o.Avvia());
        TProvaFrame p;
        TTabella& f = p.d().TFrontespizio;
        f.FieldByName(u"Riferimento"_s).SetAsString(u"vecchio"_s);
        f.Post();
        // With the old value posted and the flag cleared, the change seen at the end can come only
        // from the reply.
        p.d().SetModificato(false);
        Recupera(p);
        QCOMPARE(o.Richieste(), QStringList{u"1 da "_s + Maniglia(p)});
        QCOMPARE(Campo(f, u"Riferimento"_s), u"Progetto 12/2026"_s);
        QCOMPARE(Campo(f, u"Committente"_s), u"Condominio Aurora"_s);
        // The cover's record is left open for editing, while the declaration's reply ends with a
        // posted one.
        QCOMPARE(f.State(), TStato::Edit);
        QCOMPARE(p.f->PageFrontespizio->ui.edCommittente->text(), u"Condominio Aurora"_s);
        // Unposted, yet a change: closing the tab asks to save.
        QVERIFY(p.f->Modificato());
        QVERIFY(errori.isEmpty());
    }

    void materiali()
    {
        TOspite o;
        // Six rows go in and three come out. "senza marca" is dropped for its empty Marca, "b" and
        // "d" because ZZ is not in the catalog. For K1 the empty D clears "V" from "c1", which
        // then equals "c2", and one of them goes. "a" meets two K2 rows: the first clears M1 and
        // keeps M2, the second gives a copy with IMQ and ENEC. So 6 - 1 - 2 - 1 + 1 = 3.
        o.Risposta(
            u"materiali.txt"_s,
            TestoRisposta(kArticolo, {
                                         {u"a"_s, u"K2"_s, u"ABB"_s, u"A1"_s, u""_s, u"M1"_s, u"M2"_s},
                                         {u"senza marca"_s, u"K1"_s, u""_s, u"B1"_s, u""_s, u""_s, u""_s},
                                         {u"b"_s, u"ZZ"_s, u"Acme"_s, u"C1"_s, u""_s, u""_s, u""_s},
                                         {u"c1"_s, u"K1"_s, u"Gewiss"_s, u"D1"_s, u""_s, u"CE"_s, u"V"_s},
                                         {u"c2"_s, u"K1"_s, u"Gewiss"_s, u"D1"_s, u""_s, u"CE"_s, u""_s},
                                         {u"d"_s, u"ZZ"_s, u"Acme"_s, u"C2"_s, u""_s, u""_s, u""_s},
                                     }));
        QVERIFY(o.Avvia());
        TProvaFrame p;
        Generi(p.d());
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaMateriali);
        Recupera(p);
        QCOMPARE(o.Richieste(), QStringList{u"2 da "_s + Maniglia(p)});
        QVERIFY2(errori.isEmpty(), qPrintable(errori.join(u'\n')));
        // The empty mark dropped; "X" kept the mark and an empty D cleared
        // it; c1 and c2 became equal; the copy of "a" after every received one.
        QCOMPARE(Articoli(p.d().TArticoliNota),
                 (QStringList{u"Desc K2a|K2|ABB||M2"_s, u"Desc K1|K1|Gewiss|CE|"_s,
                              u"Desc K2b|K2|ABB|IMQ|ENEC"_s}));
        // The unknown kind is noted once for each row that has it, "b" and "d", with a space after
        // each; repeats are kept.
        QCOMPARE(p.d().TMateriale.FieldByName(u"SenzaNormativa"_s).AsString(), u"ZZ ZZ "_s);
        QCOMPARE(p.f->PageTipologieDeiMateriali->GrigliaArticoli->Vista()->model()->rowCount(), 3);
    }

    // The use is matched with its exact case: "civile" is not Civile and falls to AltriUsi.
    void dichiarazione_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("uso");
        QTest::newRow("Civile") << u"Civile"_s << u"Civile"_s;
        QTest::newRow("civile minuscolo") << u"civile"_s << u"AltriUsi"_s;
    }
    void dichiarazione()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, uso);
        TOspite o;
        o.Risposta(u"dichiarazione.txt"_s,
                   TestoRisposta(
                       {u"Committente"_s, u"Comune"_s, u"Indirizzo"_s, u"TipoImpianto"_s, u"DescrLavori"_s},
                       {{u"Bianchi"_s, u"Lucca"_s, u"Via Roma 1"_s, tipo, u"Impianto nuovo"_s}}));
        QVERIFY(o.Avvia());
        TProvaFrame p;
        p.f->CaselleAllegati().at(0)->click();
        p.f->AdvOfficePager1->setCurrentIndex(TFrameAttesta::PaginaConformita);
        QCOMPARE(p.f->AdvOfficePager1->currentIndex(), int(TFrameAttesta::PaginaConformita));
        TTabella& a = p.d().TAttesta;
        // The reply has no value for this field. It must still end up empty, because the reply
        // starts a new record instead of patching the old one.
        a.FieldByName(u"Impianto2"_s).SetAsString(u"scritto a mano"_s);
        Recupera(p);
        QCOMPARE(o.Richieste(), QStringList{u"3 da "_s + Maniglia(p)});
        QCOMPARE(a.RecordCount(), 1);
        QCOMPARE(a.State(), TStato::Browse);
        QCOMPARE(Campo(a, u"Committente"_s), u"Bianchi"_s);
        QCOMPARE(Campo(a, u"Impianto1"_s), u"Impianto nuovo"_s);
        QCOMPARE(Campo(a, u"Impianto2"_s), QString());
        for (const QString& u : {u"Industriale"_s, u"Civile"_s, u"Commercio"_s, u"AltriUsi"_s})
            QCOMPARE(a.FieldByName(u).AsBoolean(), u == uso);
        QVERIFY(p.f->Modificato());
    }

    void errore_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("dichiarazione senza DescrLavori")
            << int(TFrameAttesta::PaginaConformita) << u"dichiarazione.txt"_s
            << TestoRisposta({u"Committente"_s, u"Comune"_s, u"Indirizzo"_s, u"TipoImpianto"_s},
                             {{u"Bianchi"_s, u"Lucca"_s, u"Via Roma 1"_s, u"Civile"_s}})
            << u"Field 'DescrLavori' not found"_s;
        QTest::newRow("risposta vuota") << int(TFrameAttesta::PaginaMateriali) << u"materiali.txt"_s
                                        << QByteArray() << u"Couldnt determine field count for load."_s;
    }
    void errore()
    {
        QFETCH(int, pagina);
        QFETCH(QString, file);
        QFETCH(QByteArray, testo);
        QFETCH(QString, messaggio);
        TOspite o;
        o.Risposta(file, testo);
        QVERIFY(o.Avvia());
        TProvaFrame p;
        p.f->CaselleAllegati().at(0)->click();
        p.d().TAttesta.Post();
        p.f->AdvOfficePager1->setCurrentIndex(pagina);
        Recupera(p);
        // Checked straight after the trigger, with no wait: the reply has been handled by the time
        // the command returns.
        QCOMPARE(errori, QStringList{messaggio});
        if (pagina == TFrameAttesta::PaginaConformita) {
            // Emptied, with its new record left in insert state.
            QCOMPARE(p.d().TAttesta.State(), TStato::Insert);
            QCOMPARE(p.d().TAttesta.RecordCount(), 0);
            // Nothing is rolled back on an error: Committente, written before the missing column
            // was reached, keeps its new value.
            QCOMPARE(Campo(p.d().TAttesta, u"Committente"_s), u"Bianchi"_s);
        }
    }

    void rispostaNonRichiesta()
    {
        // Two documents: a reply fills the one whose window it names.
        TProvaFrame p1, p2;
        TOspite o;
        const QString file = o.cartella.filePath(u"frontespizio.txt"_s);
        o.Risposta(u"frontespizio.txt"_s, TestoRisposta({u"Riferimento"_s}, {{u"non richiesto"_s}}));
        // Type 9 goes first, while the field is still empty: the sender must end normally and
        // nothing may change. Type 1 then brings the same file and fills the field, which shows
        // that the type made the difference.
        for (const QString& tipo : {u"9"_s, u"1"_s}) {
            QProcess invio;
            invio.start(QStringLiteral(QUARVO_OSPITE), {u"--invia"_s, Maniglia(p2), tipo, file});
            // The sender waits for the frame's answer: serve it meanwhile.
            QTRY_COMPARE_WITH_TIMEOUT(invio.state(), QProcess::NotRunning, 15000);
            QCOMPARE(invio.exitCode(), 0);
            if (tipo == u"9"_s)
                QCOMPARE(Campo(p2.d().TFrontespizio, u"Riferimento"_s), QString());
        }
        QCOMPARE(Campo(p2.d().TFrontespizio, u"Riferimento"_s), u"non richiesto"_s);
        QCOMPARE(Campo(p1.d().TFrontespizio, u"Riferimento"_s), QString());
        QVERIFY(errori.isEmpty());
    }

    // With --dopo the reply is not tied to the running request, so the field may still be empty
    // when the command returns. It is polled with the event loop turning instead of being read at
    // once.
    void rispostaDopoLaRichiesta()
    {
        TOspite o;
        o.Risposta(u"frontespizio.txt"_s, TestoRisposta({u"Riferimento"_s}, {{u"dopo"_s}}));
        QVERIFY(o.Avvia({u"--dopo"_s}));
        TProvaFrame p;
        Recupera(p);
        QTRY_COMPARE(Campo(p.d().TFrontespizio, u"Riferimento"_s), u"dopo"_s);
    }
};

QTEST_MAIN(TestOspite)
#include "tst_ospite.moc"
