// The document checks: the codes, the provinces list, and every rule on a
// document that breaks only that rule.
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "verifica/UCodici.h"
#include "verifica/UProvince.h"
#include "verifica/UVerifica.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Also the day from which "oggi+N" counts in Applica, so a date in the future means the same to
// the test and to the checks.
const QDate kOggi(2026, 12, 1); // the example's declarations are dated 20/11/2026

// The example document, used through its data module.
struct TEsempio
{
    // Owns the document, and the two operators give references into it, so what they return is
    // valid as long as this object lives. The pointer also makes the struct movable but not
    // copyable.
    std::unique_ptr<TDocumento> doc;
    TDati* operator->() const { return &doc->Dati(); }
    TDati& operator*() const { return doc->Dati(); }
};

// Opens the example anew at each call, so the changes of one test or row never reach the next. A
// failure ends the whole program, since no document test means anything without it.
TEsempio ApriEsempio()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto doc = std::make_unique<TDocumento>(opzioni);
    doc->Dati().SetDefaultSoloLettura(true);
    if (doc->Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s) != TDocumento::TEsito::Caricato)
        qFatal("the example document does not open");
    return {std::move(doc)};
}

// Reads the list anew and returns it by value. An unreadable list stops the program here, because
// the province rules would otherwise fail for a reason that has nothing to do with them.
TElencoProvince Province()
{
    TElencoProvince p;
    if (!p.Carica(TElencoProvince::PercorsoPredefinito()))
        qFatal("%s", qPrintable(p.Errore()));
    return p;
}

// One line for each problem, shown when a test finds more or fewer than it expects. The four texts
// go in with a single arg call, so a percent sign inside a message is not taken for a placeholder.
QString Elenco(const QList<TProblema>& problemi)
{
    QStringList s;
    for (const TProblema& p : problemi)
        s << u"%1.%2 [%3] %4"_s.arg(p.Tabella, p.Campo, NomeGravita(p.Gravita), p.Messaggio);
    return s.join(u'\n');
}

// Finds by name one of the tables the rules work on. qFatal does not return, which is why no value
// follows it; a wrong name in a data row therefore ends the program instead of passing unnoticed.
TTabella& Tabella(TDati& d, const QString& nome)
{
    for (TTabella* t : {&d.TFrontespizio, &d.TAttesta, &d.TRispondenza, &d.TMateriale, &d.TArticoliNota,
                        &d.TRelazione, &d.TQuadri})
        if (t->Nome() == nome)
            return *t;
    qFatal("no table %s", qPrintable(nome));
}

// "Tabella.Campo=valore": empty makes the field null, "true"/"false" a
// boolean, "yyyy-MM-dd" a date, "oggi+N" a date N days after the check day.
// Tables of many records change their first record and post it; the others
// are left in edit, as the pages leave them. "Tabella=vuota" empties a table.
void Applica(TDati& d, const QString& modifica)
{
    // The first equals sign divides the two parts, so a value may contain others. "TAttesta.Data="
    // leaves an empty value, and with no dot in the key the whole table is emptied whatever the
    // value says.
    const qsizetype uguale = modifica.indexOf(u'=');
    const QString chiave = modifica.left(uguale), valore = modifica.mid(uguale + 1);
    const QStringList parti = chiave.split(u'.');
    TTabella& t = Tabella(d, parti[0]);
    if (parti.size() == 1) {
        t.EmptyTable();
        return;
    }
    // These two are taken to their first record, so a problem found there is expected with Riga 0
    // in regola_data.
    const bool molti = &t == &d.TArticoliNota || &t == &d.TQuadri;
    if (molti)
        t.First();
    // A table left in edit by an earlier change stays in it, so several changes to one table add
    // up in the same record.
    if (!t.Modificabile())
        t.Edit();
    // The value picks the setter before the field type does, so a text field cannot be given
    // "true", "false" or a text that starts with "oggi". For "oggi+30" the part after the fourth
    // character is "+30", read as 30, and the date becomes 31 December 2026. Plain dates are
    // recognised by the type of the field.
    TCampo c = t.FieldByName(parti[1]);
    if (valore.isEmpty())
        c.Clear();
    else if (valore == u"true"_s || valore == u"false"_s)
        c.SetAsBoolean(valore == u"true"_s);
    else if (valore.startsWith(u"oggi"_s))
        c.SetAsDate(kOggi.addDays(valore.mid(4).toInt()));
    else if (c.Tipo() == TTipoCampo::Date)
        c.SetAsDate(QDate::fromString(valore, Qt::ISODate));
    else
        c.SetAsString(valore);
    if (molti)
        t.Post();
}

} // namespace

// The data functions list the cases and the function of the same name runs once for each row.
// Tests on a document open their own copy of the example and then break it, so they can run alone
// and in any order.
class TestVerifica : public QObject
{
    Q_OBJECT
private slots:
    void partitaIva_data();
    void partitaIva();
    void codiceFiscale_data();
    void codiceFiscale();
    void cap_data();
    void cap();
    void province_data();
    void province();
    void elencoProvince();
    void elencoRovinato();
    void esempioSenzaProblemi();
    void regola_data();
    void regola();
    void dichiarazioneSpenta();
    void nonCambiaNulla();
    void controlloDigitando_data();
    void controlloDigitando();
    void sardegna_data();
    void sardegna();
    void senzaComuniSardi();
};

void TestVerifica::partitaIva_data()
{
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("valida");
    QTest::newRow("valida") << u"05512340489"_s << true;
    // The check digit works out by hand. Digits in odd places add up to 0+7+3+1+1 = 12; those in
    // even places, doubled and with 9 taken off above 9, to 0+8+2+0+1 = 11. The sum is 23, and 7
    // is what is missing to reach 30.
    QTest::newRow("valida reale") << u"00743110157"_s << true;
    QTest::newRow("con IT e spazi") << u"IT 0074311 0157"_s << true;
    QTest::newRow("ultima cifra sbagliata") << u"05512340487"_s << false;
    QTest::newRow("una cifra cambiata") << u"05512340589"_s << false;
    // Swapping two neighbouring digits moves one of them to a doubled place: the sum becomes 24
    // and asks for a 6, not the 7 written.
    QTest::newRow("due cifre scambiate") << u"00743101157"_s << false;
    QTest::newRow("10 cifre") << u"0074311015"_s << false;
    QTest::newRow("12 cifre") << u"007431101570"_s << false;
    QTest::newRow("lettera") << u"0074311015A"_s << false;
    // The sum is 0 and so is the check digit, so the arithmetic alone would accept it. It has to
    // be refused on its own.
    QTest::newRow("tutti zeri") << u"00000000000"_s << false;
    // A person's tax code is accepted in this field too, in capitals or not, and its control
    // letter is checked as well.
    QTest::newRow("codice fiscale valido") << u"RSSMRA85T10A562S"_s << true;
    QTest::newRow("codice fiscale minuscolo") << u"rssmra85t10a562s"_s << true;
    QTest::newRow("codice fiscale sbagliato") << u"RSSMRA85T10A562T"_s << false;
}

void TestVerifica::partitaIva()
{
    QFETCH(QString, valore);
    QFETCH(bool, valida);
    const auto errore = ErrorePartitaIva(valore);
    // No value means that the code is valid, so has_value must be the opposite of valida. If they
    // agree, the message of the unwanted error is printed.
    QVERIFY2(errore.has_value() != valida, qPrintable(errore.value_or(u"valida"_s)));
    if (errore)
        QVERIFY(!errore->isEmpty());
}

void TestVerifica::codiceFiscale_data()
{
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("valido");
    QTest::newRow("uomo") << u"RSSMRA85T10A562S"_s << true;
    // Women's codes add 40 to the day of birth, so 41 is the first of the month.
    QTest::newRow("donna, giorno + 40") << u"BNCGLI90A41H501E"_s << true;
    // The last digit of the town code, 2, is written as N. That changes the sum, so the control
    // letter goes from S to H.
    QTest::newRow("omocodia su una cifra") << u"RSSMRA85T10A56NH"_s << true;
    // Read back as digits, the letters give year 05, day 10 and town A352, so this is not the
    // first row's code rewritten. The control letter T belongs to the letters as they stand.
    QTest::newRow("omocodia su tutte le cifre") << u"RSSMRALRTMLAPRNT"_s << true;
    QTest::newRow("carattere di controllo sbagliato") << u"RSSMRA85T10A562T"_s << false;
    // The digit became a letter but the control letter was left at S, where the sum now asks for
    // H.
    QTest::newRow("omocodia con il controllo di prima") << u"RSSMRA85T10A56NS"_s << false;
    // Digits can be replaced by ten letters, L to V without O, and A is not among them.
    QTest::newRow("lettera non di omocodia") << u"RSSMRA85T10A56AS"_s << false;
    // Months are written with twelve chosen letters, and F is not one of them.
    QTest::newRow("mese inesistente") << u"RSSMRA85F10A562S"_s << false;
    QTest::newRow("giorno 32") << u"RSSMRA85T32A562S"_s << false;
    QTest::newRow("cifra al posto di lettera") << u"RSSMR185T10A562S"_s << false;
    QTest::newRow("15 caratteri") << u"RSSMRA85T10A562"_s << false;
}

void TestVerifica::codiceFiscale()
{
    QFETCH(QString, valore);
    QFETCH(bool, valido);
    const auto errore = ErroreCodiceFiscale(valore);
    QVERIFY2(errore.has_value() != valido, qPrintable(errore.value_or(u"valido"_s)));
}

void TestVerifica::cap_data()
{
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("valido");
    QTest::newRow("5 cifre") << u"50136"_s << true;
    QTest::newRow("zero iniziale") << u"00118"_s << true;
    // Spaces around the code are ignored, but a space inside it is an error, as the last row
    // shows.
    QTest::newRow("spazi attorno") << u" 20121 "_s << true;
    QTest::newRow("4 cifre") << u"5013"_s << false;
    QTest::newRow("lettera") << u"5013A"_s << false;
    // Five characters of which four are digits: counting the length alone would let it through.
    QTest::newRow("spazio dentro") << u"501 3"_s << false;
}

void TestVerifica::cap()
{
    QFETCH(QString, valore);
    QFETCH(bool, valido);
    QCOMPARE(!ErroreCap(valore).has_value(), valido);
}

void TestVerifica::province_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("sigla"); // empty: not found, or not assigned when `attuale`
    QTest::addColumn<bool>("attuale");
    QTest::addColumn<QString>("sostituita");
    QTest::newRow("sigla") << u"MI"_s << u"MI"_s << true << QString();
    QTest::newRow("minuscolo") << u"fi"_s << u"FI"_s << true << QString();
    QTest::newRow("tra parentesi") << u"(RM)"_s << u"RM"_s << true << QString();
    // An abolished province may have several heirs, separated by a bar. Those in force without an
    // abbreviation are given by name, which is why CA stands beside three names.
    QTest::newRow("Sud Sardegna, soppressa")
        << u"SU"_s << u"SU"_s << false << u"CA|Medio Campidano|Sulcis Iglesiente|Ogliastra"_s;
    // The words before the name are skipped, here for a metropolitan city and below for "provincia
    // della".
    QTest::newRow("città metropolitana di Sassari")
        << u"Città metropolitana di Sassari"_s << u"SS"_s << true << QString();
    QTest::newRow("Barletta-Andria-Trani") << u"BT"_s << u"BT"_s << true << QString();
    QTest::newRow("nome") << u"Firenze"_s << u"FI"_s << true << QString();
    // Accents and capitals do not count when a name is looked up.
    QTest::newRow("nome senza accento") << u"forli-cesena"_s << u"FC"_s << true << QString();
    QTest::newRow("nome con apostrofo") << u"L'Aquila"_s << u"AQ"_s << true << QString();
    // The old Sardinian abbreviations: their territories are provinces again,
    // under new names and without an abbreviation yet.
    QTest::newRow("Carbonia-Iglesias") << u"CI"_s << u"CI"_s << false << u"Sulcis Iglesiente"_s;
    // Typed in small letters, yet the entry found carries VS in capitals.
    QTest::newRow("Medio Campidano, vecchia sigla") << u"vs"_s << u"VS"_s << false << u"Medio Campidano"_s;
    QTest::newRow("Ogliastra, vecchia sigla") << u"OG"_s << u"OG"_s << false << u"Ogliastra"_s;
    QTest::newRow("Olbia-Tempio") << u"OT"_s << u"OT"_s << false << u"Gallura Nord-Est Sardegna"_s;
    // Their names find the provinces in force, which have no abbreviation.
    QTest::newRow("Ogliastra, nome") << u"Ogliastra"_s << QString() << true << QString();
    QTest::newRow("Gallura") << u"provincia della gallura nord-est sardegna"_s << QString() << true
                             << QString();
    QTest::newRow("Forlì, vecchia sigla") << u"FO"_s << u"FO"_s << false << u"FC"_s;
    // The abolished FO has this name as well, so a search by name must prefer the province in
    // force, while the code FO still finds the old one.
    QTest::newRow("nome che era anche di una soppressa") << u"Forlì"_s << u"FC"_s << true << QString();
    QTest::newRow("inesistente") << u"XX"_s << QString() << false << QString();
    QTest::newRow("cifra") << u"M1"_s << QString() << false << QString();
    QTest::newRow("una lettera") << u"M"_s << QString() << false << QString();
}

void TestVerifica::province()
{
    QFETCH(QString, testo);
    QFETCH(QString, sigla);
    QFETCH(bool, attuale);
    QFETCH(QString, sostituita);
    const auto p = Province().Cerca(testo);
    // An empty sigla has two meanings, told apart by attuale. Ogliastra has no abbreviation but is
    // in force, so it must be found; XX has neither and must not be.
    QCOMPARE(p.has_value(), !sigla.isEmpty() || attuale);
    if (!p)
        return;
    QCOMPARE(p->Sigla, sigla);
    QCOMPARE(p->Attuale, attuale);
    QCOMPARE(p->SostituitaDa, sostituita);
}

void TestVerifica::elencoProvince()
{
    // 82 provinces (four of them Sardinian without an abbreviation yet), 15
    // metropolitan cities, 6 free consortia, Aosta, the four units of
    // Friuli-Venezia Giulia and the two autonomous provinces: 110.
    QCOMPARE(Province().NumeroAttuali(), 110);
    // The towns of Sardinia come from a second file, ComuniSardegna.csv, which senzaComuniSardi
    // leaves out on purpose.
    QCOMPARE(Province().NumeroComuniSardi(), 377);
    // Towns match in capitals and with an apostrophe written for the accent, as people type them.
    QVERIFY(Province().ComuneSardo(u"TORTOLI'"_s));
    QVERIFY(Province().ComuneSardo(u"Trinità d'Agultu e Vignola"_s));
    QVERIFY(!Province().ComuneSardo(u"Milano"_s));

    // A list written before the last two columns still reads.
    TElencoProvince vecchio;
    QVERIFY(
        vecchio.CaricaDati("sigla;nome;stato;sostituita_da\nMI;Milano;attuale;\nFO;Forlì;soppressa;FC\n"));
    // The fourth column must still be read when the fields after it are missing from the header
    // and from every row.
    QCOMPARE(vecchio.Cerca(u"FO"_s)->SostituitaDa, u"FC"_s);
}

void TestVerifica::elencoRovinato()
{
    TElencoProvince p;
    // MILANO is too long for an abbreviation. One bad row makes the whole list be refused and
    // leaves it empty, so no half-read list is used for checking.
    QVERIFY(!p.CaricaDati("sigla;nome;stato;sostituita_da\nMILANO;Milano;attuale;\n"));
    QVERIFY(p.Vuoto());
    QVERIFY(!p.Carica(u"/nessuna/cartella/Province.csv"_s));
    // The message has to name the file, so that the user knows what is missing.
    QVERIFY(p.Errore().contains(u"Province.csv"_s));

    // Without the list the provinces go unchecked, and the list says so.
    auto dati = ApriEsempio();
    Applica(*dati, u"TAttesta.Provincia=XX"_s);
    const auto problemi = TVerificaDocumento(p, kOggi).Verifica(*dati);
    // The single problem is the notice about the list. XX, an error when the list is there, adds
    // none of its own.
    QCOMPARE(problemi.size(), 1);
    QCOMPARE(problemi[0].Gravita, TGravita::Avviso);
    QVERIFY(problemi[0].Messaggio.contains(u"province"_s));
}

void TestVerifica::esempioSenzaProblemi()
{
    auto dati = ApriEsempio();
    const auto problemi = TVerificaDocumento(Province(), kOggi).Verifica(*dati);
    QVERIFY2(!CiSonoErrori(problemi), qPrintable(Elenco(problemi)));
    // Nor anything to advise: every rule below starts from a clean document.
    QVERIFY2(problemi.isEmpty(), qPrintable(Elenco(problemi)));
}

// Each row gives the changes to make to the example, in order, and the one problem they must
// cause, with its table, field, severity, page and record. The row is then run by regola, which
// accepts no second problem, so a change that breaks another rule too needs further changes to
// satisfy that one.
void TestVerifica::regola_data()
{
    QTest::addColumn<QStringList>("modifiche");
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("gravita");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<int>("riga");
    // Splits "TAttesta.Data" at the first dot into table and field, and turns the page into a
    // number for the data table. The record r stays at -1 for problems that do not belong to one
    // record of a list.
    auto riga = [](const char* nome, QStringList m, const QString& campo, const char* gravita,
                   TPaginaVerifica p, int r = -1) {
        const QString tabella = campo.section(u'.', 0, 0);
        QTest::newRow(nome) << m << tabella << campo.section(u'.', 1) << QString::fromLatin1(gravita)
                            << int(p) << r;
    };
    using P = TPaginaVerifica;
    riga("CAP corto", {u"TFrontespizio.CAP=5013"_s}, u"TFrontespizio.CAP"_s, "errore", P::Frontespizio);
    // All four lines of the heading are cleared, and the problem is then reported on the first.
    const QStringList senzaIntestazione = {u"TFrontespizio.Riferimento1="_s, u"TFrontespizio.Riferimento2="_s,
                                           u"TFrontespizio.Riferimento3="_s,
                                           u"TFrontespizio.Riferimento4="_s};
    riga("intestazione vuota, quadri e nota dei materiali", senzaIntestazione,
         u"TFrontespizio.Riferimento1"_s, "errore", P::Frontespizio);
    // Without the conformity declaration its material note is gone as well, so the boards are what
    // still prints the heading.
    riga("intestazione vuota, solo quadri",
         senzaIntestazione + QStringList{u"TFrontespizio.DichiarazioneDiConformita=false"_s},
         u"TFrontespizio.Riferimento1"_s, "errore", P::Frontespizio);
    riga("intestazione vuota, solo nota dei materiali", senzaIntestazione + QStringList{u"TQuadri=vuota"_s},
         u"TFrontespizio.Riferimento1"_s, "errore", P::Frontespizio);
    // With neither boards nor material note nothing prints the heading, so the same gap drops from
    // an error to a warning.
    riga("intestazione vuota, nessuna pagina che la stampi",
         senzaIntestazione +
             QStringList{u"TFrontespizio.DichiarazioneDiConformita=false"_s, u"TQuadri=vuota"_s},
         u"TFrontespizio.Riferimento1"_s, "avviso", P::Frontespizio);
    riga("intestazione di soli spazi, con quadri",
         {u"TFrontespizio.Riferimento1=   "_s, u"TFrontespizio.Riferimento2="_s,
          u"TFrontespizio.Riferimento3="_s, u"TFrontespizio.Riferimento4="_s},
         u"TFrontespizio.Riferimento1"_s, "errore", P::Frontespizio);
    riga("senza sottoscritto", {u"TAttesta.Sottoscritto="_s}, u"TAttesta.Sottoscritto"_s, "errore",
         P::Conformita);
    riga("senza impresa", {u"TAttesta.RagioneSociale="_s}, u"TAttesta.RagioneSociale"_s, "errore",
         P::Conformita);
    riga("provincia sede inesistente", {u"TAttesta.ProvinciaSede=XX"_s}, u"TAttesta.ProvinciaSede"_s,
         "errore", P::Conformita);
    // CI did exist, so it gives a warning, while XX in the row above was never a province and is
    // an error.
    riga("provincia sede soppressa", {u"TAttesta.ProvinciaSede=CI"_s}, u"TAttesta.ProvinciaSede"_s, "avviso",
         P::Conformita);
    riga("senza partita IVA", {u"TAttesta.PartitaIVA="_s}, u"TAttesta.PartitaIVA"_s, "errore", P::Conformita);
    // The last digit should be 9, as in the first row of partitaIva_data.
    riga("partita IVA sbagliata di una cifra", {u"TAttesta.PartitaIVA=05512340488"_s},
         u"TAttesta.PartitaIVA"_s, "errore", P::Conformita);
    // Both registers have to be unticked, since one is enough to satisfy the rule. The problem is
    // then shown on the first box.
    riga("senza iscrizione", {u"TAttesta.CIAA=false"_s, u"TAttesta.Albo=false"_s}, u"TAttesta.CIAA"_s,
         "errore", P::Conformita);
    riga("CCIAA senza città", {u"TAttesta.CittaCIAA="_s}, u"TAttesta.CittaCIAA"_s, "errore", P::Conformita);
    riga("CCIAA senza numero", {u"TAttesta.NumeroCIAA=  "_s}, u"TAttesta.NumeroCIAA"_s, "errore",
         P::Conformita);
    riga("albo senza città", {u"TAttesta.CittaAlbo="_s}, u"TAttesta.CittaAlbo"_s, "errore", P::Conformita);
    riga("albo senza numero", {u"TAttesta.NumeroAlbo="_s}, u"TAttesta.NumeroAlbo"_s, "errore", P::Conformita);
    // Both numbers are missing but the Albo box is off, so its number no longer matters and the
    // CCIAA one is reported alone.
    riga("albo non spuntato senza numero",
         {u"TAttesta.Albo=false"_s, u"TAttesta.NumeroAlbo="_s, u"TAttesta.NumeroCIAA="_s},
         u"TAttesta.NumeroCIAA"_s, "errore", P::Conformita);
    // The example has these two boxes ticked. With both off, the problem goes to NuovoImpianto, a
    // box the changes did not touch.
    riga("nessun tipo di intervento", {u"TAttesta.Trasformazione=false"_s, u"TAttesta.Altro=false"_s},
         u"TAttesta.NuovoImpianto"_s, "errore", P::Conformita);
    riga("altro senza descrizione", {u"TAttesta.DescrAltro="_s}, u"TAttesta.DescrAltro"_s, "avviso",
         P::Conformita);
    riga("senza committente", {u"TAttesta.Committente="_s}, u"TAttesta.Committente"_s, "errore",
         P::Conformita);
    riga("senza comune", {u"TAttesta.Comune="_s}, u"TAttesta.Comune"_s, "errore", P::Conformita);
    riga("senza indirizzo", {u"TAttesta.Indirizzo="_s}, u"TAttesta.Indirizzo"_s, "errore", P::Conformita);
    riga("senza provincia", {u"TAttesta.Provincia="_s}, u"TAttesta.Provincia"_s, "avviso", P::Conformita);
    riga("provincia inesistente", {u"TAttesta.Provincia=Atlantide"_s}, u"TAttesta.Provincia"_s, "errore",
         P::Conformita);
    riga("provincia soppressa", {u"TAttesta.Provincia=OT"_s}, u"TAttesta.Provincia"_s, "avviso",
         P::Conformita);
    riga("nessun uso", {u"TAttesta.Civile=false"_s}, u"TAttesta.Industriale"_s, "errore", P::Conformita);
    // Exactly one use is allowed. The example is Civile, so ticking Commercio makes two, and
    // unticking Civile in the row above leaves none; both cases are shown on Industriale.
    riga("due usi", {u"TAttesta.Commercio=true"_s}, u"TAttesta.Industriale"_s, "errore", P::Conformita);
    // One use replaces the other, so their number stays right and the missing description is the
    // only thing wrong.
    riga("altri usi senza descrizione", {u"TAttesta.Civile=false"_s, u"TAttesta.AltriUsi=true"_s},
         u"TAttesta.DescrAltriUsi"_s, "avviso", P::Conformita);
    riga("progetto art. 5 senza autore", {u"TAttesta.DescrArt5="_s}, u"TAttesta.DescrArt5"_s, "avviso",
         P::Conformita);
    riga("norma senza nome", {u"TAttesta.DescrNorme="_s}, u"TAttesta.DescrNorme"_s, "avviso", P::Conformita);
    riga("allegato progetto senza descrizione", {u"TAttesta.DescrArt7="_s}, u"TAttesta.DescrArt7"_s, "avviso",
         P::Conformita);
    riga("allegato relazione senza descrizione", {u"TAttesta.DescrRelazione="_s},
         u"TAttesta.DescrRelazione"_s, "avviso", P::Conformita);
    riga("allegato schema senza descrizione", {u"TAttesta.DescrSchema="_s}, u"TAttesta.DescrSchema"_s,
         "avviso", P::Conformita);
    // Ticking the box is enough, because the example leaves its description empty.
    riga("allegato dichiarazioni precedenti senza descrizione", {u"TAttesta.DichPrec=true"_s},
         u"TAttesta.DescrDichPrec"_s, "avviso", P::Conformita);
    riga("senza data", {u"TAttesta.Data="_s}, u"TAttesta.Data"_s, "errore", P::Conformita);
    riga("data di domani", {u"TAttesta.Data=oggi+1"_s}, u"TAttesta.Data"_s, "errore", P::Conformita);
    // The decree came into force on 27 March 2008, so this is the last day that must give the
    // warning.
    riga("data prima del DM 37/08", {u"TAttesta.Data=2008-03-26"_s}, u"TAttesta.Data"_s, "avviso",
         P::Conformita);

    // The example's correspondence is the technical manager's form.
    riga("rispondenza senza sottoscritto", {u"TRispondenza.Sottoscritto="_s}, u"TRispondenza.Sottoscritto"_s,
         "errore", P::RispondenzaIng);
    riga("rispondenza senza impresa", {u"TRispondenza.RagioneSociale="_s}, u"TRispondenza.RagioneSociale"_s,
         "errore", P::RispondenzaIng);
    riga("rispondenza con partita IVA corta", {u"TRispondenza.PartitaIVA=0551234048"_s},
         u"TRispondenza.PartitaIVA"_s, "errore", P::RispondenzaIng);
    riga("rispondenza senza iscrizione", {u"TRispondenza.CIAA=false"_s}, u"TRispondenza.CIAA"_s, "errore",
         P::RispondenzaIng);
    riga("rispondenza CCIAA senza numero", {u"TRispondenza.NumeroCIAA="_s}, u"TRispondenza.NumeroCIAA"_s,
         "errore", P::RispondenzaIng);
    riga("rispondenza senza comune", {u"TRispondenza.Comune="_s}, u"TRispondenza.Comune"_s, "errore",
         P::RispondenzaIng);
    riga("rispondenza provincia soppressa", {u"TRispondenza.Provincia=VS"_s}, u"TRispondenza.Provincia"_s,
         "avviso", P::RispondenzaIng);
    riga("rispondenza senza proprietario", {u"TRispondenza.Committente="_s}, u"TRispondenza.Committente"_s,
         "errore", P::RispondenzaIng);
    riga("rispondenza nel futuro", {u"TRispondenza.Data=oggi+30"_s}, u"TRispondenza.Data"_s, "errore",
         P::RispondenzaIng);

    // The professional's form, filled in completely, then missing one datum.
    const QStringList perito = {u"TFrontespizio.DichiarazioneDiRispondenzaIng=false"_s,
                                u"TFrontespizio.DichiarazioneDiRispondenzaPerito=true"_s,
                                u"TRispondenza.RagioneSociale="_s,
                                u"TRispondenza.CIAA=false"_s,
                                u"TRispondenza.DescrAlbo=Ordine degli Ingegneri"_s,
                                u"TRispondenza.CittaAlbo=Firenze"_s,
                                u"TRispondenza.NumeroAlbo=4512"_s,
                                u"TRispondenza.DescrAlbo2=12/05/1999"_s};
    // Changes run in order on the same record, so the last one wins: perito fills the field and
    // the added entry empties it again. The other rows of this form work the same way.
    riga("perito senza albo", perito + QStringList{u"TRispondenza.DescrAlbo="_s}, u"TRispondenza.DescrAlbo"_s,
         "errore", P::RispondenzaPerito);
    riga("perito senza provincia dell'albo", perito + QStringList{u"TRispondenza.CittaAlbo="_s},
         u"TRispondenza.CittaAlbo"_s, "errore", P::RispondenzaPerito);
    riga("perito senza numero", perito + QStringList{u"TRispondenza.NumeroAlbo="_s},
         u"TRispondenza.NumeroAlbo"_s, "errore", P::RispondenzaPerito);
    // A warning, where the register, its town and the number are errors.
    riga("perito senza data di iscrizione", perito + QStringList{u"TRispondenza.DescrAlbo2="_s},
         u"TRispondenza.DescrAlbo2"_s, "avviso", P::RispondenzaPerito);
    // The professional gives a tax code in the field of the VAT number; its control letter should
    // be S.
    riga("perito con codice fiscale sbagliato",
         perito + QStringList{u"TRispondenza.PartitaIVA=RSSMRA85T10A562T"_s}, u"TRispondenza.PartitaIVA"_s,
         "errore", P::RispondenzaPerito);

    // Material note
    riga("nota vuota",
         {u"TArticoliNota=vuota"_s, u"TMateriale.CE=false"_s, u"TMateriale.IMQ=false"_s,
          u"TMateriale.Altra=false"_s},
         u"TMateriale.Semplificata"_s, "avviso", P::Materiali);
    riga("altra documentazione senza elenco",
         {u"TMateriale.Semplificata=true"_s, u"TMateriale.Documentazione="_s}, u"TMateriale.Documentazione"_s,
         "avviso", P::Materiali);
    // Record 0 is the first article, the one Applica moves to and posts.
    riga("articolo senza norme", {u"TArticoliNota.Norme="_s}, u"TArticoliNota.Norme"_s, "avviso",
         P::Materiali, 0);

    // The box asks for a report that has no lines in the example. The problem is placed on the
    // box, since there is no line to point to.
    riga("relazione spuntata senza righe", {u"TFrontespizio.ScadenziarioVerifiche=true"_s},
         u"TFrontespizio.ScadenziarioVerifiche"_s, "avviso", P::Relazioni);

    riga("quadro senza identificazione", {u"TQuadri.NumeroIdentificazione="_s},
         u"TQuadri.NumeroIdentificazione"_s, "errore", P::Certificato, 0);
    riga("quadro senza corrente", {u"TQuadri.CorrenteNominale="_s}, u"TQuadri.CorrenteNominale"_s, "errore",
         P::Certificato, 0);
    riga("quadro senza tensione", {u"TQuadri.TensioneNominale="_s}, u"TQuadri.TensioneNominale"_s, "errore",
         P::Certificato, 0);
}

void TestVerifica::regola()
{
    QFETCH(QStringList, modifiche);
    QFETCH(QString, tabella);
    QFETCH(QString, campo);
    QFETCH(QString, gravita);
    QFETCH(int, pagina);
    QFETCH(int, riga);
    auto dati = ApriEsempio();
    for (const QString& m : modifiche)
        Applica(*dati, m);
    // Texts the print would cut are listed by their own test.
    QList<TProblema> problemi;
    for (const TProblema& p : TVerificaDocumento(Province(), kOggi).Verifica(*dati))
        if (p.PaginaStampa == 0)
            problemi << p;
    // Exactly one problem is asked for, not at least one, so a rule that also fires on its
    // neighbour's fault is caught here.
    QVERIFY2(problemi.size() == 1, qPrintable(Elenco(problemi)));
    const TProblema& p = problemi[0];
    QCOMPARE(p.Tabella, tabella);
    QCOMPARE(p.Campo, campo);
    QCOMPARE(NomeGravita(p.Gravita), gravita);
    QCOMPARE(int(p.Pagina), pagina);
    QCOMPARE(p.Riga, riga);
    QVERIFY(p.Messaggio.endsWith(u'.'));
    // A placeholder still in the text would mean that a message was shown without its value filled
    // in.
    QVERIFY(!p.Messaggio.contains(u"%1"_s));
}

void TestVerifica::dichiarazioneSpenta()
{
    // A declaration that is not part of the paperwork is not checked, nor is
    // its material note.
    auto dati = ApriEsempio();
    // Clearing the date, the standards of an article or the signer gives a problem in regola_data,
    // where the declarations are on. Here both are off and the same gaps must stay silent.
    for (const QString& m :
         {u"TFrontespizio.DichiarazioneDiConformita=false"_s, u"TAttesta.PartitaIVA=123"_s,
          u"TAttesta.Data="_s, u"TArticoliNota.Norme="_s,
          u"TFrontespizio.DichiarazioneDiRispondenzaIng=false"_s, u"TRispondenza.Sottoscritto="_s})
        Applica(*dati, m);
    const auto problemi = TVerificaDocumento(Province(), kOggi).Verifica(*dati);
    QVERIFY2(problemi.isEmpty(), qPrintable(Elenco(problemi)));
}

// The check runs while the user is typing in the pages, so it has to leave the edit states, the
// typed values, the current record and the modified flag as it found them.
void TestVerifica::nonCambiaNulla()
{
    auto dati = ApriEsempio();
    // A record other than the first, so that a check which walks the articles and does not come
    // back is noticed.
    dati->TArticoliNota.MoveTo(3);
    Applica(*dati, u"TAttesta.PartitaIVA=1"_s);
    // Cleared after the change made above, so that the flag read at the end can have been set by
    // the check alone.
    dati->SetModificato(false);
    const TStato materiale = dati->TMateriale.State();
    const auto problemi = TVerificaDocumento(Province(), kOggi).Verifica(*dati);
    // Also shows that the value is read while its record is still in edit and not yet posted.
    QCOMPARE(problemi.size(), 1);
    QCOMPARE(dati->TAttesta.State(), TStato::Edit);
    QCOMPARE(dati->TAttesta.FieldByName(u"PartitaIVA"_s).AsString(), u"1"_s);
    QCOMPARE(dati->TArticoliNota.RecNo(), 3);
    QCOMPARE(dati->TMateriale.State(), materiale);
    QVERIFY(!dati->Modificato());
}

// The checks made on a single value as it is typed. The town is the one beside the province, and
// is left empty where it plays no part.
void TestVerifica::controlloDigitando_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("errore");
    QTest::addColumn<QString>("comune");
    QTest::newRow("partita IVA valida")
        << u"TAttesta"_s << u"PartitaIVA"_s << u"05512340489"_s << false << QString();
    QTest::newRow("partita IVA sbagliata")
        << u"TAttesta"_s << u"PartitaIVA"_s << u"05512340488"_s << true << QString();
    // An empty field is no error while typing, although the check of the whole document reports it
    // as missing.
    QTest::newRow("partita IVA vuota") << u"TAttesta"_s << u"PartitaIVA"_s << QString() << false << QString();
    // The field name is matched without regard to capitals, and TRispondenza follows the same rule
    // as TAttesta.
    QTest::newRow("rispondenza, nome in minuscolo")
        << u"TRispondenza"_s << u"partitaiva"_s << u"1"_s << true << QString();
    QTest::newRow("CAP") << u"TFrontespizio"_s << u"CAP"_s << u"5013"_s << true << QString();
    QTest::newRow("provincia inesistente")
        << u"TAttesta"_s << u"ProvinciaSede"_s << u"XX"_s << true << QString();
    // Only certain errors show while typing.
    QTest::newRow("provincia soppressa")
        << u"TAttesta"_s << u"ProvinciaSede"_s << u"CI"_s << false << QString();
    QTest::newRow("campo non controllato") << u"TAttesta"_s << u"Comune"_s << u"XX"_s << false << QString();
    // Sardinia's new provinces have no abbreviation yet: never a red frame.
    QTest::newRow("sigla non in elenco, comune sardo")
        << u"TAttesta"_s << u"ProvinciaSede"_s << u"GA"_s << false << u"Olbia"_s;
    // The same two letters as in the row above: the town alone decides whether they are an error.
    QTest::newRow("sigla non in elenco, altro comune")
        << u"TAttesta"_s << u"ProvinciaSede"_s << u"GA"_s << true << u"Milano"_s;
    QTest::newRow("provincia nuova per nome")
        << u"TRispondenza"_s << u"Provincia"_s << u"Sulcis Iglesiente"_s << false << QString();
}

void TestVerifica::controlloDigitando()
{
    QFETCH(QString, tabella);
    QFETCH(QString, campo);
    QFETCH(QString, valore);
    QFETCH(bool, errore);
    QFETCH(QString, comune);
    const TVerificaDocumento v(Province(), kOggi);
    QCOMPARE(v.ErroreDiCampo(tabella, campo, valore, comune).has_value(), errore);
    // Comune is the one field in these rows that has no check while typing. The answer depends on
    // the field and not on whether its value is right.
    QCOMPARE(v.ControllaDigitando(tabella, campo), campo != u"Comune"_s);
}

// Texts the print would cut are listed by their own test.
static QList<TProblema> SenzaTagli(const QList<TProblema>& tutti)
{
    // The order of the problems is kept, and senzaComuniSardi relies on it when it looks at the
    // first.
    QList<TProblema> problemi;
    for (const TProblema& p : tutti)
        if (p.PaginaStampa == 0)
            problemi << p;
    return problemi;
}

// In a Sardinian town an unknown province cannot be called wrong, because the new provinces have
// no abbreviation yet, so these rows expect a warning where other towns get an error. Abolished
// codes and provinces that did not change are covered as well.
void TestVerifica::sardegna_data()
{
    QTest::addColumn<QStringList>("modifiche");
    QTest::addColumn<QString>("campo");   // the one problem's field; empty: no problem
    QTest::addColumn<QString>("gravita"); // of that problem
    QTest::addColumn<QString>("testo");   // part of its message
    // Unlike the helper in regola_data it leaves table and field joined, as sardegna compares
    // them. An empty field means that the document must come out clean.
    auto riga = [](const char* nome, QStringList m, const QString& campo, const char* gravita,
                   const QString& testo) {
        QTest::newRow(nome) << m << campo << QString::fromLatin1(gravita) << testo;
    };
    const QString nonAssegnata = u"sigla non ancora assegnata"_s;
    riga("nome di una provincia nuova",
         {u"TAttesta.Comune=Olbia"_s, u"TAttesta.Provincia=Gallura Nord-Est Sardegna"_s},
         u"TAttesta.Provincia"_s, "avviso", nonAssegnata);
    // The town lies in another province, yet the one problem expected concerns the missing
    // abbreviation: the two fields are not matched against each other.
    riga("nome breve, comune di un'altra provincia",
         {u"TAttesta.Comune=Nuoro"_s, u"TAttesta.Provincia=Ogliastra"_s}, u"TAttesta.Provincia"_s, "avviso",
         u"in vigore dal 01/04/2025"_s);
    // province_data finds OG as an abolished code. Here the message must lead on to the Ogliastra
    // in force and say that it has no abbreviation.
    riga("sigla nuova non in elenco con un comune sardo",
         {u"TAttesta.Comune=Tortolì"_s, u"TAttesta.Provincia=OG"_s}, u"TAttesta.Provincia"_s, "avviso",
         u"Ogliastra (sigla non ancora assegnata)"_s);
    riga("due lettere qualsiasi con un comune sardo",
         {u"TAttesta.Comune=TEMPIO PAUSANIA"_s, u"TAttesta.Provincia=GA"_s}, u"TAttesta.Provincia"_s,
         "avviso", nonAssegnata);
    // Not the name of any province, but with a Sardinian town even this stays a warning.
    riga("nome qualsiasi con un comune sardo",
         {u"TAttesta.Comune=Olbia"_s, u"TAttesta.Provincia=Provincia di Olbia"_s}, u"TAttesta.Provincia"_s,
         "avviso", nonAssegnata);
    // The province of the firm's seat is judged by the town of the seat, not by that of the
    // installation.
    riga("sede: sigla non in elenco con un comune sardo",
         {u"TAttesta.ComuneSede=Iglesias"_s, u"TAttesta.ProvinciaSede=SX"_s}, u"TAttesta.ProvinciaSede"_s,
         "avviso", nonAssegnata);
    riga("Sud Sardegna soppressa", {u"TAttesta.Comune=Carbonia"_s, u"TAttesta.Provincia=SU"_s},
         u"TAttesta.Provincia"_s, "avviso", u"è soppressa dal 01/04/2025"_s);
    riga("Sud Sardegna della sede", {u"TAttesta.ComuneSede=Sanluri"_s, u"TAttesta.ProvinciaSede=su"_s},
         u"TAttesta.ProvinciaSede"_s, "avviso", u"soppressa"_s);
    riga("rispondenza, Sud Sardegna",
         {u"TRispondenza.Comune=Quartu Sant'Elena"_s, u"TRispondenza.Provincia=SU"_s},
         u"TRispondenza.Provincia"_s, "avviso", u"soppressa"_s);
    riga("rispondenza, provincia nuova",
         {u"TRispondenza.Comune=Sanluri"_s, u"TRispondenza.Provincia=Medio Campidano"_s},
         u"TRispondenza.Provincia"_s, "avviso", nonAssegnata);
    riga("città metropolitana di Sassari", {u"TAttesta.Comune=Sassari"_s, u"TAttesta.Provincia=SS"_s},
         QString(), "", QString());
    // The full name with the words before it is as good as CA, so nothing is reported.
    riga("Cagliari", {u"TAttesta.Comune=Cagliari"_s, u"TAttesta.Provincia=Città metropolitana di Cagliari"_s},
         QString(), "", QString());
    // Not Sardinian: an unknown code stays a certain error.
    riga("due lettere qualsiasi con un altro comune",
         {u"TAttesta.Comune=Milano"_s, u"TAttesta.Provincia=GA"_s}, u"TAttesta.Provincia"_s, "errore",
         u"non esiste"_s);
}

void TestVerifica::sardegna()
{
    QFETCH(QStringList, modifiche);
    QFETCH(QString, campo);
    QFETCH(QString, gravita);
    QFETCH(QString, testo);
    auto dati = ApriEsempio();
    for (const QString& m : modifiche)
        Applica(*dati, m);
    const auto problemi = SenzaTagli(TVerificaDocumento(Province(), kOggi).Verifica(*dati));
    // For the rows without an expected problem the list must be empty, and there is no first
    // problem to look at.
    if (campo.isEmpty()) {
        QVERIFY2(problemi.isEmpty(), qPrintable(Elenco(problemi)));
        return;
    }
    QVERIFY2(problemi.size() == 1, qPrintable(Elenco(problemi)));
    QCOMPARE(problemi[0].Tabella + u'.' + problemi[0].Campo, campo);
    QCOMPARE(NomeGravita(problemi[0].Gravita), gravita);
    QVERIFY2(problemi[0].Messaggio.contains(testo), qPrintable(problemi[0].Messaggio));
}

void TestVerifica::senzaComuniSardi()
{
    // Without the towns of Sardinia the provinces are still checked, and
    // the list says that an unknown code cannot be told Sardinian.
    QTemporaryDir dir;
    // Copies the provinces without the file of the towns beside them, in a folder removed at the
    // end of the test.
    QVERIFY(QFile::copy(TElencoProvince::PercorsoPredefinito(), dir.filePath(u"Province.csv"_s)));
    TElencoProvince p;
    QVERIFY(p.Carica(dir.filePath(u"Province.csv"_s)));
    // The list itself loads, and the missing towns are told apart through an error of their own.
    QVERIFY(p.ErroreComuni().contains(u"ComuniSardegna.csv"_s));
    auto dati = ApriEsempio();
    Applica(*dati, u"TAttesta.Comune=Olbia"_s);
    Applica(*dati, u"TAttesta.Provincia=GA"_s);
    const auto problemi = SenzaTagli(TVerificaDocumento(p, kOggi).Verifica(*dati));
    // One problem is the notice about the towns and the other concerns GA. The notice must come
    // first.
    QVERIFY2(problemi.size() == 2, qPrintable(Elenco(problemi)));
    QCOMPARE(problemi[0].Gravita, TGravita::Avviso);
    QVERIFY(problemi[0].Messaggio.contains(u"comuni della Sardegna"_s));
}

QTEST_MAIN(TestVerifica)
#include "tst_verifica.moc"
