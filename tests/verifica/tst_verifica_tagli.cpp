// "Controlla" lists the texts that the print would cut: exactly the fields
// of a document that do not fit their boxes even in the smallest size, each
// once, with its page; the layout runs on a copy, so the document (records
// being typed, cursors, print tables) stays as it was.
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "verifica/UVerifica.h"
#include "verifica/UVerificaTagli.h"

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Settore = u"impianti elettrici civili e industriali"_s;
const QString Descrizione =
    u"Interruttore magnetotermico differenziale compatto 4,5 kA curva C 1P+N 16A 30mA tipo A bianco"_s;
const QString Marca = u"Bticino Legrand Schneider Electric ABB Hager"_s;

std::unique_ptr<TDocumento> Esempio()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto doc = std::make_unique<TDocumento>(opzioni);
    doc->Dati().SetDefaultSoloLettura(true);
    if (doc->Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s) != TDocumento::TEsito::Caricato)
        qFatal("the example document does not open");
    return doc;
}

QList<TProblema> Tagli(TDati& dati)
{
    TElencoProvince province;
    province.Carica(TElencoProvince::PercorsoPredefinito());
    QList<TProblema> tagli;
    for (const TProblema& p : TVerificaDocumento(province, QDate(2026, 12, 1)).Verifica(dati))
        if (p.PaginaStampa > 0)
            tagli << p;
    return tagli;
}

void Scrivi(TTabella& t, int riga, const QString& campo, const QString& valore)
{
    t.MoveTo(riga);
    t.Edit();
    t.FieldByName(campo).SetAsString(valore);
    t.Post();
}

// Every article short enough to print whole, so that only what a test
// lengthens is cut.
void ArticoliBrevi(TDati& d)
{
    TTabella& a = d.TArticoliNota;
    for (int i = 0; i < a.RecordCount(); ++i)
        for (const QString& c :
             {u"Descrizione"_s, u"Marca"_s, u"Modello"_s, u"Marchio1"_s, u"Marchio2"_s, u"Norme"_s})
            Scrivi(a, i, c, c == u"Descrizione"_s ? u"Interruttore %1"_s.arg(i + 1) : u"X"_s);
    a.First();
}

} // namespace

class TestVerificaTagli : public QObject
{
    Q_OBJECT
private slots:
    void senzaTagli()
    {
        auto doc = Esempio();
        ArticoliBrevi(doc->Dati());
        const QList<TProblema> tagli = Tagli(doc->Dati());
        QVERIFY2(tagli.isEmpty(), qPrintable(tagli.value(0).Messaggio));
    }

    void elencaICampiTagliati()
    {
        auto doc = Esempio();
        TDati& d = doc->Dati();
        ArticoliBrevi(d);
        Scrivi(d.TArticoliNota, 1, u"Descrizione"_s, Descrizione);
        Scrivi(d.TArticoliNota, 2, u"Marca"_s, Marca);
        // The firm's first line prints on the cover and at the foot of every
        // page of the note: set smaller, it fits, and nothing is listed.
        d.TFrontespizio.Edit();
        d.TFrontespizio.FieldByName(u"Riferimento1"_s)
            .SetAsString(
                u"Elettro Bianchi Impianti Elettrici Civili Industriali e Speciali di Mario Bianchi e Figli"_s);
        // Still being typed: the check reads it as it stands.
        d.TAttesta.Edit();
        d.TAttesta.FieldByName(u"Settore"_s).SetAsString(Settore);

        const QList<TProblema> tagli = Tagli(d);
        QStringList trovati;
        for (const TProblema& p : tagli)
            trovati << u"%1.%2 %3 %4"_s.arg(p.Tabella, p.Campo).arg(p.Riga).arg(NomeGravita(p.Gravita));
        trovati.sort();
        QCOMPARE(trovati, (QStringList{u"TArticoliNota.Descrizione 1 avviso"_s,
                                       u"TArticoliNota.Marca 2 avviso"_s, u"TAttesta.Settore -1 avviso"_s}));
        for (const TProblema& p : tagli) {
            if (p.Campo != u"Settore"_s)
                continue;
            QCOMPARE(p.Pagina, TPaginaVerifica::Conformita);
            QCOMPARE(p.PaginaStampa, 2); // the cover is page 1
            const QString inizio =
                u"Il testo di «Operante nel settore» non entra nella casella e in stampa viene "
                u"tagliato: «"_s;
            QVERIFY2(p.Messaggio.startsWith(inizio), qPrintable(p.Messaggio));
            QVERIFY(p.Messaggio.endsWith(u"»"_s));
            const QString tagliato = p.Messaggio.mid(inizio.size()).chopped(1);
            QVERIFY(!tagliato.isEmpty());
            QVERIFY(Settore.endsWith(u' ' + tagliato));
        }
        for (const TProblema& p : tagli)
            if (p.Tabella == u"TArticoliNota"_s) {
                QCOMPARE(p.Pagina, TPaginaVerifica::Materiali);
                QVERIFY2(p.Messaggio.startsWith(
                             u"Articolo %1: Il testo di «%2»"_s.arg(p.Riga + 1)
                                 .arg(p.Campo == u"Marca"_s ? u"Marca"_s : u"Tipologia materiale"_s)),
                         qPrintable(p.Messaggio));
            }
    }

    void nonCambiaIlDocumento()
    {
        auto doc = Esempio();
        TDati& d = doc->Dati();
        ArticoliBrevi(d);
        Scrivi(d.TArticoliNota, 1, u"Descrizione"_s, Descrizione);
        d.SetModificato(false);
        d.TArticoliNota.MoveTo(3);
        d.TArticoliNota.Edit();
        d.TArticoliNota.FieldByName(u"Marca"_s).SetAsString(Marca);
        const QString marca = d.TArticoliNota.FieldByName(u"Marca"_s).AsString(); // cut to the field's size
        d.TAttesta.Edit();
        d.TAttesta.FieldByName(u"Settore"_s).SetAsString(Settore);
        const bool stampaAperta = d.PrintAttesta.Active();

        QCOMPARE(Tagli(d).size(), 3);
        QCOMPARE(d.TArticoliNota.State(), TStato::Edit);
        QCOMPARE(d.TArticoliNota.RecNo(), 3);
        QCOMPARE(d.TArticoliNota.FieldByName(u"Marca"_s).AsString(), marca);
        QCOMPARE(d.TAttesta.State(), TStato::Edit);
        QCOMPARE(d.TAttesta.FieldByName(u"Settore"_s).AsString(), Settore);
        QCOMPARE(d.PrintAttesta.Active(), stampaAperta);
        QVERIFY(!d.Modificato());
    }

    // The caption is the one of the frame page where the field is typed.
    void didascalie_data()
    {
        QTest::addColumn<QString>("pipeline");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("sezione");
        QTest::addColumn<QString>("atteso"); // "Tabella.Campo didascalia"; empty: not typed
        QTest::newRow("settore") << u"PipelineAttesta"_s << u"Settore"_s << QString()
                                 << u"TAttesta.Settore Operante nel settore"_s;
        QTest::newRow("CAP e città") << u"PipelineIntestazione"_s << u"CAPComune"_s << QString()
                                     << u"TFrontespizio.Citta CAP + Città"_s;
        QTest::newRow("copia per") << u"PipelineAttesta"_s << u"CopiaPer"_s << QString() << QString();
        QTest::newRow("professionista")
            << u"PipelineRispondenza"_s << u"Comune"_s << u"Dichiarazione_di_rispondenza_perito"_s
            << u"TRispondenza.Comune Comune dei locali"_s;
    }

    void didascalie()
    {
        QFETCH(QString, pipeline);
        QFETCH(QString, campo);
        QFETCH(QString, sezione);
        QFETCH(QString, atteso);
        const auto c = CampoDigitato(pipeline, campo, sezione);
        QCOMPARE(c ? c->Tabella + u'.' + c->Campo + u' ' + c->Didascalia : QString(), atteso);
    }
};

QTEST_MAIN(TestVerificaTagli)
#include "tst_verifica_tagli.moc"
