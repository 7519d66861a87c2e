// The data module as a whole: table layouts, creation state, the modified
// flag, link and certificate numbering, modules that share nothing.
#include "model/TTabella.h"
#include "model/UDati.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// "Name:type:size" for every field, in order; calculated fields end in "*".
QString Firma(TTabella& t)
{
    // Sizes are printed for String fields only, so a change in another type's size passes unseen;
    // a change of order, name or type does not.
    QStringList campi;
    for (const TDefCampo& d : t.FieldDefs()) {
        QString s = d.Nome + u':' + NomeTipoCampo(d.Tipo);
        if (d.Tipo == TTipoCampo::String)
            s += u':' + QString::number(d.Dimensione);
        if (d.Calcolato)
            s += u'*';
        campi << s;
    }
    return campi.join(u',');
}

const QString FirmaFrontespizio =
    u"Logo:blob,Adatta:boolean,Riferimento:string:100,Committente:string:70,Indirizzo:string:100,"
    "Comune:string:100,CAP:string:5,Citta:string:100,Oggetto:string:100,Oggetto1:string:100,"
    "DescrLavori:string:100,ZonaLavori:string:100,TipoDocumento:string:100,DichiarazioneDiConformita:boolean,"
    "DichiarazioneDiRispondenzaPerito:boolean,DichiarazioneDiRispondenzaIng:boolean,RelazioneTecnica:boolean,"
    "RelazioneDiRispondenza:boolean,VerificheEProve:boolean,ScadenziarioVerifiche:boolean,"
    "ManutenzioneImpianto:boolean,RelazioneProgetto:boolean,DocumentazioneTecnica:boolean,"
    "SpecificheTecniche:boolean,DocumentazioneImpianto:boolean,PlanimetrieElettriche:boolean,"
    "SchemiElettrici:boolean,PianoOperativo:boolean,DocumentiAllegati:memo,Altro:memo,AltroStampa:memo,"
    "Riferimento1:string:100,Riferimento2:string:100,Riferimento3:string:100,Riferimento4:string:200,"
    "CAPComune:string:110*"_s;

// Fields 1-27 and 29-57 of the declarations; Committente (28) differs.
const QString DichiarazioneAlCommittente =
    u"Sottoscritto:string:100,RagioneSociale:string:100,Settore:string:100,IndirizzoSede:string:100,"
    "NumeroSede:string:10,ComuneSede:string:100,ProvinciaSede:string:2,TelefonoSede:string:20,"
    "PartitaIVA:string:16,CIAA:boolean,DescrCIAA:string:100,DescrCIAA2:string:100,CittaCIAA:string:100,"
    "NumeroCIAA:string:20,Albo:boolean,DescrAlbo:string:100,DescrAlbo2:string:100,CittaAlbo:string:100,"
    "NumeroAlbo:string:20,Impianto1:string:100,Impianto2:string:100,NuovoImpianto:boolean,"
    "Trasformazione:boolean,Ampliamento:boolean,Manutenzione:boolean,Altro:boolean,DescrAltro:string:100,"_s;
// Begins with a comma, as does DichiarazioneCoda, so the pieces can be joined right after a field
// with no separator added.
const QString DichiarazioneAData =
    u",Comune:string:100,Provincia:string:100,Indirizzo:string:100,Numero:string:10,"
    "Proprietario:string:100,Industriale:boolean,Civile:boolean,Commercio:boolean,AltriUsi:boolean,"
    "DescrAltriUsi:string:100,Art5:boolean,DescrArt5:string:100,Norme:boolean,DescrNorme:string:100,"
    "Art6:boolean,DescrArt6:string:100,Controllo:boolean,Art7:boolean,DescrArt7:string:100,"
    "Relazione:boolean,DescrRelazione:string:100,Schema:boolean,DescrSchema:string:100,DichPrec:boolean,"
    "DescrDichPrec:string:100,Copia:boolean,Allegato1:string:100,Allegato2:string:100,Data:date"_s;
const QString DichiarazioneCoda = u",Responsabile:string:100,Dichiarante:string:100,Attestazione:boolean"_s;

// The parameter is the width of Committente, the one difference between the two declarations: 100
// for conformity, 130 for correspondence.
QString FirmaDichiarazione(int committente)
{
    return DichiarazioneAlCommittente + u"Committente:string:"_s + QString::number(committente) +
           DichiarazioneAData + DichiarazioneCoda;
}

// A print table is a declaration with an Id in front and CopiaPer between Data and Responsabile.
// That insertion is why the last three fields are kept in a piece of their own.
QString FirmaStampa(int committente)
{
    return u"Id:autoinc,"_s + DichiarazioneAlCommittente + u"Committente:string:"_s +
           QString::number(committente) + DichiarazioneAData + u",CopiaPer:string:100"_s + DichiarazioneCoda;
}

// Shared by the three article tables, so a field changed in one must be changed in the others.
const QString FirmaArticoli =
    u"Descrizione:string:200,Genere:string:25,Marca:string:25,Modello:string:50,Caratteristica:string:25,"
    "Caratteristica2:string:25,Caratteristica3:string:25,Varie1:string:25,Varie2:string:25,"
    "Varie3:string:25,Marchio1:string:50,Marchio2:string:50,Norme:string:100,Altri:string:100"_s;

// For tests that need no catalogs: loading them from the empty test folder would raise the error
// that erroreCataloghi checks.
TDati::TOpzioni SenzaCataloghi()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    return o;
}

// Fills in the name alone. Id and NumeroRiga are left to the module's rules, which numeroRigaLink
// and linkDopoCaricamento check.
void AggiungiLink(TTabella& link, const QString& nome)
{
    link.Append();
    link.FieldByName(u"Link"_s).SetAsString(nome);
    link.Post();
}

} // namespace

// Each test builds its own TDati on an empty program folder, and only cartellaDelProgramma
// switches to the real one. Tables are picked by name through Tabella, so one test body can run
// over many of them.
class TestDati : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The copy of the program folder that the test runner provides.
        m_programmaReale = qEnvironmentVariable("ATTESTA_PROGRAM_DIR");
    }

    void init()
    {
        // The rules read and write the defaults file in the program folder.
        QVERIFY(m_programma.isValid());
        // The variable belongs to the whole process, so setting it again before each test also
        // undoes the change made by cartellaDelProgramma.
        qputenv("ATTESTA_PROGRAM_DIR", m_programma.path().toUtf8());
    }

    // The expected texts are the contract: a field added, renamed, resized or moved in the module
    // must be changed here too.
    void schema_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("firma");
        QTest::newRow("TFrontespizio") << u"TFrontespizio"_s << FirmaFrontespizio;
        QTest::newRow("TAttesta") << u"TAttesta"_s << FirmaDichiarazione(100);
        QTest::newRow("TRispondenza") << u"TRispondenza"_s << FirmaDichiarazione(130);
        QTest::newRow("PrintAttesta") << u"PrintAttesta"_s << FirmaStampa(100);
        QTest::newRow("PrintRispondenza") << u"PrintRispondenza"_s << FirmaStampa(130);
        QTest::newRow("TMateriale")
            << u"TMateriale"_s
            << u"Semplificata:boolean,Compatibile:boolean,Idoneo:boolean,SenzaNormativa:memo,CE:boolean,"
               "IMQ:boolean,Altra:boolean,Documentazione:memo,Informazioni:boolean"_s;
        QTest::newRow("TArticoliNota") << u"TArticoliNota"_s << FirmaArticoli;
        QTest::newRow("TArticoliNotaTmp") << u"TArticoliNotaTmp"_s << FirmaArticoli;
        QTest::newRow("TArticoliNotaApp") << u"TArticoliNotaApp"_s << FirmaArticoli;
        QTest::newRow("TRelazione") << u"TRelazione"_s
                                    << u"Id:autoinc,Gruppo:string:1,NumeroRiga:largeint,Tipo:integer,Testo:memo"_s;
        QTest::newRow("TQuadri")
            << u"TQuadri"_s
            << u"Id:autoinc,TipoQuadro:integer,Dichiara:string:100,NumeroIdentificazione:string:100,"
               "Descrizione:string:100,TensioneNominale:string:10,CorrenteNominale:string:10,NoDispEle:boolean,"
               "NaturaDellaCorrente:string:10,Frequenza:string:10,DispEleEMC:boolean,CircuitoIngresso:string:20,"
               "GradoDiProtezione:string:10,DescrizioneQuadro:string:100,Norme:memo,Data:date"_s;
        QTest::newRow("Link") << u"Link"_s
                              << u"Id:autoinc,NumeroRiga:largeint,Link:string:100,Contenuto:blob,Image:blob"_s;
        QTest::newRow("DettaglioRelazioni")
            << u"DettaglioRelazioni"_s
            << u"Gruppo:string:100,NumeroRiga:largeint,Id:autoinc,Capitolo:string:100,Testo:memo"_s;
    }

    void schema()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, firma);
        TDati dati(SenzaCataloghi());
        TTabella* t = Tabella(dati, tabella);
        // Tabella gives null for a name it does not know; stopping here avoids using that pointer.
        QVERIFY(t);
        QCOMPARE(Firma(*t), firma);
    }

    void indici_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QString>("campi");
        QTest::addColumn<QString>("corrente");
        // An empty last column means the index exists but the table is not sorted by it. The field
        // list is compared as written, so GRUPPO and ID keep their capitals although the fields
        // are Gruppo and Id.
        QTest::newRow("TRelazione defined, not current")
            << u"TRelazione"_s << u"TRelazioneIndex1"_s << u"GRUPPO;NumeroRiga;ID"_s << QString();
        QTest::newRow("TQuadri") << u"TQuadri"_s << u"TQuadriIndex1"_s << u"Id"_s << u"TQuadriIndex1"_s;
        QTest::newRow("Link") << u"Link"_s << u"LinkIndex2"_s << u"NumeroRiga"_s << u"LinkIndex2"_s;
        QTest::newRow("PrintAttesta") << u"PrintAttesta"_s << u"PrintAttestaIndex1"_s << u"Id"_s
                                      << u"PrintAttestaIndex1"_s;
        QTest::newRow("PrintRispondenza") << u"PrintRispondenza"_s << u"PrintRispondenzaIndex1"_s << u"Id"_s
                                          << u"PrintRispondenzaIndex1"_s;
    }

    void indici()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, indice);
        QFETCH(QString, campi);
        QFETCH(QString, corrente);
        TDati dati(SenzaCataloghi());
        TTabella* t = Tabella(dati, tabella);
        // Checked before first() is used, and it also fixes that each of these tables has exactly
        // one index.
        QCOMPARE(t->IndexDefs().size(), 1);
        QCOMPARE(t->IndexDefs().first().Nome, indice);
        QCOMPARE(t->IndexDefs().first().Campi, campi);
        QCOMPARE(t->IndexName(), corrente);
    }

    void statoDopoCreazione()
    {
        TDati dati(SenzaCataloghi());
        // The cover and the material note are put in edit while the module is built, and that must
        // not count as a change by the user.
        QVERIFY(!dati.Modificato());
        QVERIFY(dati.TFrontespizio.Modificabile());
        QVERIFY(dati.TMateriale.Modificabile());
        // Open but empty and not in edit: a record appears in these only when something adds it.
        for (TTabella* t : {&dati.TAttesta, &dati.TRispondenza, &dati.TArticoliNota, &dati.TRelazione,
                            &dati.TQuadri, &dati.Link, &dati.DettaglioRelazioni}) {
            QVERIFY2(t->Active(), qPrintable(t->Nome()));
            QVERIFY2(t->IsEmpty(), qPrintable(t->Nome()));
            QCOMPARE(t->State(), TStato::Browse);
        }
        // The working and print tables stay closed until needed. The three catalogs are closed
        // here because the options skip loading them.
        for (TTabella* t : {&dati.TArticoliNotaTmp, &dati.TArticoliNotaApp, &dati.PrintAttesta,
                            &dati.PrintRispondenza, &dati.Norme, &dati.Generi, &dati.Relazioni})
            QVERIFY2(!t->Active(), qPrintable(t->Nome()));

        // Each one-record table holds exactly its record once posted.
        dati.TFrontespizio.Post();
        dati.TMateriale.Post();
        QCOMPARE(dati.TFrontespizio.RecordCount(), 1);
        QCOMPARE(dati.TMateriale.RecordCount(), 1);
    }

    void distruzioneChiudeTutto()
    {
        // Declared outside the block so that it outlives the module it is attached to.
        TTabella vista;
        {
            TDati dati(SenzaCataloghi());
            // The view shows the rows of the module's table: a record posted there is counted here
            // without reopening.
            vista.AttachTo(dati.TRelazione);
            vista.Open();
            dati.TRelazione.Append();
            dati.TRelazione.Post();
            QCOMPARE(vista.RecordCount(), 1);
        }
        // Destroying the module must close the views attached to it, or this one would still claim
        // to show rows that are gone.
        QVERIFY(!vista.Active());
    }

    void erroreCataloghi()
    {
        // An empty program folder: no workbook and no cache.
        QStringList segnalati;
        TDati::TOpzioni o;
        // The callback has to be in place before TDati is built, since loading happens in the
        // constructor: the message is expected right after it.
        o.erroreCataloghi = [&](const QString& m) { segnalati << m; };
        TDati dati(o);
        // One message for the whole failed load, not one for each catalog, and the same text stays
        // available from ErroreCataloghi.
        QCOMPARE(segnalati.size(), 1);
        QVERIFY(!segnalati.first().isEmpty());
        QCOMPARE(dati.ErroreCataloghi(), segnalati.first());
        // The document itself is usable all the same.
        QVERIFY(dati.TFrontespizio.Modificabile());
        QVERIFY(!dati.Modificato());
    }

    // The number is how many of the 120 letters must remain. The correspondence field is 130 wide,
    // so there nothing is cut.
    void committenteTagliato_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<int>("lunghezza");
        QTest::newRow("TFrontespizio") << u"TFrontespizio"_s << 70;
        QTest::newRow("TAttesta") << u"TAttesta"_s << 100;
        QTest::newRow("TRispondenza 120 whole") << u"TRispondenza"_s << 120;
    }

    void committenteTagliato()
    {
        QFETCH(QString, tabella);
        QFETCH(int, lunghezza);
        TDati dati(SenzaCataloghi());
        TTabella* t = Tabella(dati, tabella);
        // The declarations have no record yet, and Edit is enough to start one; the cover is
        // already in edit.
        t->Edit();
        QString nome;
        // A repeating alphabet shows where the cut fell, which 120 equal letters would not: the
        // 70th letter is R, the 100th V.
        for (int i = 0; nome.size() < 120; ++i)
            nome += QChar(u'A' + i % 26);
        t->FieldByName(u"Committente"_s).SetAsString(nome);
        t->Post();
        // Read back after Post and under a name in capitals, so storing and name lookup are both
        // checked.
        QCOMPARE(t->FieldByName(u"COMMITTENTE"_s).AsString(), nome.left(lunghezza));
    }

    void nomiSenzaMaiuscole()
    {
        TDati dati(SenzaCataloghi());
        dati.TFrontespizio.FieldByName(u"ADATTA"_s).SetAsBoolean(true);
        QVERIFY(dati.TFrontespizio.FieldByName(u"adatta"_s).AsBoolean());
        // Lookup ignores case, but Nome gives the spelling of the definition and not the one asked
        // for.
        QCOMPARE(dati.TFrontespizio.FieldByName(u"adatta"_s).Nome(), u"Adatta"_s);
        QCOMPARE(dati.Link.FieldByName(u"LINK"_s).Nome(), u"Link"_s);
    }

    void modificato_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<bool>("segna");
        // A change in any of these tables must mark the document as modified, the two working
        // copies of the articles included.
        for (const char* n : {"TFrontespizio", "TAttesta", "TRispondenza", "TMateriale", "TArticoliNota",
                              "TArticoliNotaTmp", "TArticoliNotaApp", "TRelazione", "TQuadri", "Link"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
        // Changes to the relation details and the print tables leave the flag alone.
        for (const char* n : {"DettaglioRelazioni", "PrintAttesta", "PrintRispondenza"})
            QTest::newRow(n) << QString::fromLatin1(n) << false;
    }

    void modificato()
    {
        QFETCH(QString, tabella);
        QFETCH(bool, segna);
        TDati dati(SenzaCataloghi());
        // Certificates need their standards text in the program folder.
        dati.SetCartellaTesti(QFINDTESTDATA("data/quadri"));
        TTabella* t = Tabella(dati, tabella);
        // Some of the tables listed start closed, and Append needs an open one.
        t->Open();
        t->CheckBrowseMode(); // the cover and the material note are in edit from the start
        // Leaving edit mode can post a record and raise the flag, so it is lowered again. The spy
        // is created after this, so that it counts only what follows.
        dati.SetModificato(false);
        QSignalSpy spia(&dati, &TDati::ModificatoCambiato);

        t->Append();
        t->Post();
        QCOMPARE(dati.Modificato(), segna);
        // Append and Post together must give a single signal, and none for tables that do not mark
        // the document.
        QCOMPARE(spia.size(), segna ? 1 : 0);

        // Lowered again so that the deletion has to raise the flag by itself.
        dati.SetModificato(false);
        t->Last();
        t->Delete();
        QCOMPARE(dati.Modificato(), segna);

        // Cancelling an edit changes nothing.
        dati.SetModificato(false);
        t->Append();
        t->Cancel();
        QVERIFY(!dati.Modificato());
    }

    void numeroRigaLink()
    {
        TDati dati(SenzaCataloghi());
        AggiungiLink(dati.Link, u"A.PDF"_s);
        AggiungiLink(dati.Link, u"B.PDF"_s);
        // Ids start at 0 and NumeroRiga is (Id + 1) x 100, which gives 100 and 200 for the first
        // two links.
        QCOMPARE(IdERighe(dati.Link), (QList<QPair<int, qint64>>{{0, 100}, {1, 200}}));

        // A deleted link's Id is not used again.
        dati.Link.Last();
        dati.Link.Delete();
        AggiungiLink(dati.Link, u"C.PDF"_s);
        QCOMPARE(IdERighe(dati.Link), (QList<QPair<int, qint64>>{{0, 100}, {2, 300}}));
    }

    void linkDopoCaricamento()
    {
        // A document file stores Ids 0 to 4, not necessarily in that order.
        TDati dati(SenzaCataloghi());
        // The largest Id is neither first nor last, so a rule that looks only at the latest record
        // would give 3 to the new link.
        for (int id : {3, 0, 4, 1, 2}) {
            dati.Link.Append();
            // Values set by hand, as a loader does, must win over those the module gives to a new
            // record.
            dati.Link.FieldByName(u"Id"_s).SetAsInteger(id);
            dati.Link.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((id + 1) * 100);
            dati.Link.Post();
        }
        AggiungiLink(dati.Link, u"NUOVO.PDF"_s);
        // Link is sorted by NumeroRiga, so the new one is last: the highest Id was 4, which makes
        // 5 and (5 + 1) x 100 = 600.
        dati.Link.Last();
        QCOMPARE(dati.Link.FieldByName(u"Id"_s).AsInteger(), 5);
        QCOMPARE(dati.Link.FieldByName(u"NumeroRiga"_s).AsLargeInt(), 600);
        QCOMPARE(dati.Link.FieldByName(u"Link"_s).AsString(), u"NUOVO.PDF"_s);
    }

    void quadriInOrdineDiId()
    {
        TDati dati(SenzaCataloghi());
        // Has to come before the first certificate is posted, because the module looks there for
        // the standards text.
        dati.SetCartellaTesti(QFINDTESTDATA("data/quadri"));
        // Added out of order on purpose: the current index on Id has to give Q0, Q1, Q2.
        for (int id : {2, 0, 1}) {
            dati.TQuadri.Append();
            dati.TQuadri.FieldByName(u"Id"_s).SetAsInteger(id);
            dati.TQuadri.FieldByName(u"Descrizione"_s).SetAsString(u"Q%1"_s.arg(id));
            dati.TQuadri.Post();
        }
        QStringList ordine;
        for (dati.TQuadri.First(); !dati.TQuadri.Eof(); dati.TQuadri.Next())
            ordine << dati.TQuadri.FieldByName(u"Descrizione"_s).AsString();
        QCOMPARE(ordine, (QStringList{u"Q0"_s, u"Q1"_s, u"Q2"_s}));
    }

    void moduliIndipendenti()
    {
        TDati uno(SenzaCataloghi());
        TDati due(SenzaCataloghi());
        AggiungiLink(uno.Link, u"A.PDF"_s);
        AggiungiLink(uno.Link, u"B.PDF"_s);
        uno.TArticoliNota.Append();
        uno.TArticoliNota.FieldByName(u"Marca"_s).SetAsString(u"Bticino"_s);
        uno.TArticoliNota.Post();
        // Left unposted: the check on the second module also covers a value still being edited.
        uno.TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Rossi"_s);

        QVERIFY(uno.Modificato());
        QVERIFY(!due.Modificato());
        QVERIFY(due.TArticoliNota.IsEmpty());
        QVERIFY(due.TFrontespizio.FieldByName(u"Committente"_s).IsNull());
        // Each module numbers its own links.
        AggiungiLink(due.Link, u"C.PDF"_s);
        // The second module starts again from Id 0 and 100, although the first has already used 0
        // and 1.
        QCOMPARE(IdERighe(due.Link), (QList<QPair<int, qint64>>{{0, 100}}));
        QCOMPARE(uno.Link.RecordCount(), 2);
    }

    // Needs the real program folder from the environment and fails at once without it, which is
    // what happens when the test is run outside its runner.
    void cartellaDelProgramma()
    {
        // The shipped catalogs and certificate texts, as a new document sees them.
        QVERIFY(!m_programmaReale.isEmpty());
        // Set before the modules are built, because they load their catalogs while being
        // constructed.
        qputenv("ATTESTA_PROGRAM_DIR", m_programmaReale.toUtf8());
        QStringList errori;
        TDati::TOpzioni o;
        o.erroreCataloghi = [&](const QString& m) { errori << m; };
        TDati uno(o);
        QCOMPARE(errori, QStringList());
        for (TTabella* t : {&uno.Norme, &uno.Relazioni, &uno.Generi})
            QVERIFY2(t->Active() && !t->IsEmpty(), qPrintable(t->Nome()));

        // Types 0 to 6 each need a text of their own in the folder. It is read after Post, once
        // the module has filled in Norme, and must begin like an RTF document.
        for (int tipo = 0; tipo <= 6; ++tipo) {
            uno.TQuadri.Append();
            uno.TQuadri.FieldByName(u"TipoQuadro"_s).SetAsInteger(tipo);
            uno.TQuadri.Post();
            const QByteArray testo = uno.TQuadri.FieldByName(u"Norme"_s).AsBytes();
            QVERIFY2(testo.startsWith("{\\rtf1"), qPrintable(QString::number(tipo)));
        }
        QCOMPARE(uno.TQuadri.RecordCount(), 7);

        // Each module has its own copy of the catalogs.
        TDati due(o);
        QCOMPARE(errori, QStringList());
        uno.Generi.First();
        // Taken from the second module before the first one changes its copy. If rows were shared,
        // "cambiato" would turn up in the comparison below.
        const QString primo = due.Generi.FieldByName(u"A"_s).AsString();
        uno.Generi.Edit();
        uno.Generi.FieldByName(u"A"_s).SetAsString(u"cambiato"_s);
        uno.Generi.Post();
        due.Generi.First();
        QCOMPARE(due.Generi.FieldByName(u"A"_s).AsString(), primo);
        QCOMPARE(due.Generi.RecordCount(), uno.Generi.RecordCount());
        QVERIFY(due.TQuadri.IsEmpty());
    }

private:
    static TTabella* Tabella(TDati& dati, const QString& nome)
    {
        // Compares Nome() exactly, case included, so a table whose name changes in the module is
        // no longer found and its rows fail.
        for (TTabella* t :
             {&dati.TFrontespizio, &dati.TAttesta, &dati.TRispondenza, &dati.TMateriale, &dati.TArticoliNota,
              &dati.TArticoliNotaTmp, &dati.TArticoliNotaApp, &dati.TRelazione, &dati.TQuadri, &dati.Link,
              &dati.DettaglioRelazioni, &dati.PrintAttesta, &dati.PrintRispondenza, &dati.Norme, &dati.Generi,
              &dati.Relazioni})
            if (t->Nome() == nome)
                return t;
        return nullptr;
    }

    // Lists the pairs in the table's current order, which for Link is NumeroRiga, and leaves the
    // cursor past the last row. A test that then needs a record must move to it first.
    static QList<QPair<int, qint64>> IdERighe(TTabella& t)
    {
        QList<QPair<int, qint64>> r;
        for (t.First(); !t.Eof(); t.Next())
            r.append({t.FieldByName(u"Id"_s).AsInteger(), t.FieldByName(u"NumeroRiga"_s).AsLargeInt()});
        return r;
    }

    // One folder for the whole run, removed with the test object. It starts empty, which is what
    // erroreCataloghi relies on to have no catalogs.
    QTemporaryDir m_programma;
    // Stays empty when the runner gave no folder; cartellaDelProgramma checks for that.
    QString m_programmaReale;
};

QTEST_GUILESS_MAIN(TestDati)
#include "tst_dati.moc"
