// The .DTP document file over a real data module: files written by the
// Windows program, damaged files, round trips and safe saving.
#include "UAperturaFallita.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "model/UTestiQuadro.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for both the progress display and the message receiver. Progress calls and errors
// share one list, so their relative order can be checked; plain messages are kept apart in the
// other.
class TRegistro : public IAvanzamento, public IMessaggiDocumento
{
public:
    void Mostra(const QString& titolo, const QString& messaggio, int totale) override
    {
        // Gives a text such as "mostra Caricamento...|Apertura file X|9". The tests compare it
        // whole or cut it at the first bar, so the separators matter.
        eventi << u"mostra %1|%2|%3"_s.arg(titolo, messaggio).arg(totale);
    }
    void Avanza() override { eventi << u"avanza"_s; }
    void Nascondi() override { eventi << u"nascondi"_s; }
    void Messaggio(const QString& testo) override { messaggi << testo; }
    void Errore(const QString& testo) override { eventi << u"errore "_s + testo; }
    QStringList eventi, messaggi;
};

// The flag is cleared after construction, so a test that later finds the document modified knows
// its own steps did it.
std::unique_ptr<TDati> Modulo()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto d = std::make_unique<TDati>(o);
    d->SetModificato(false);
    return d;
}

// A missing fixture ends the whole run through qFatal, since an empty result would make the tests
// fail for misleading reasons.
QByteArray Fixture(const QString& nome)
{
    QFile f(QStringLiteral(ATTESTA_TEST_DATA) + u"/"_s + nome);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(nome));
    return f.readAll();
}

// A short write is as fatal as a failed open. The QFile is closed when the function returns, so
// the path can be opened at once by the document under test.
QString ScriviFile(const QDir& dir, const QString& nome, const QByteArray& testo)
{
    const QString p = dir.filePath(nome);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size())
        qFatal("cannot write %s", qPrintable(p));
    return p;
}

// Every record and value of a table, calculated fields included.
QString Contenuto(TTabella& t)
{
    // One line per record made of name=value pairs, with blobs in hex so that two tables compare
    // as plain text. The walk uses the table's own cursor and so moves the current record.
    QString s;
    for (t.First(); !t.Eof(); t.Next()) {
        for (int i = 0; i < t.FieldCount(); ++i) {
            TCampo c = t.Field(i);
            s += c.Nome() + u"="_s;
            // An empty text is written as null, as the Windows field classes
            // hold it: both read as empty text.
            if (c.IsNull() && c.Tipo() != TTipoCampo::String)
                s += u"<null>"_s;
            else if (c.Tipo() == TTipoCampo::Blob)
                s += QString::fromLatin1(c.AsBytes().toHex());
            else
                s += c.AsString();
            s += u"; "_s;
        }
        s += u"\n"_s;
    }
    return s;
}

// Replaces the time attributes written at each save with a fixed word, so two saves made at
// different moments can be compared byte for byte. The pattern expects the seven attributes in
// this order, from day to msec.
QByteArray SenzaOra(const QByteArray& testo)
{
    static const QRegularExpression re(
        uR"re( day="\d+" month="\d+" year="\d+" hour="\d+" min="\d+" sec="\d+" msec="\d+")re"_s);
    return QString::fromUtf8(testo).replace(re, u" DATA"_s).toUtf8();
}

// An unreadable file gives an empty array, which then fails the caller's comparison.
QByteArray LeggiFile(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The content includes the name, so two links differ in their bytes as well. The post leaves the
// document modified, which some tests rely on.
void AggiungiLink(TDati& d, const QString& nome)
{
    d.Link.Append();
    d.Link.FieldByName(u"Link"_s).SetAsString(nome);
    d.Link.FieldByName(u"Contenuto"_s).SetAsBytes("%PDF-1.4 " + nome.toLatin1());
    d.Link.Post();
}

} // namespace

class TstDocumento : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fileDelProgrammaWindows();
    void tabellaNonCaricabile_data();
    void tabellaNonCaricabile();
    void fileNonLeggibile_data();
    void fileNonLeggibile();
    void elementoMancanteLasciaLaTabella();
    void andataERitorno();
    void documentoNuovo();
    void salvataggioFallitoLasciaIlFilePrecedente();
    void salvaSenzaAggiornareLoStato();
    void copiaDelFilePrecedente();
    void testoDelQuadroIlleggibile();
    void defaultNonScrivibili();
    void clienteDopoLaRiapertura();

private:
    // Shared by the tests and their data functions, which write files here for the test to open
    // later. Tests that check the list of files in a folder make one of their own.
    QTemporaryDir m_dir;
};

void TstDocumento::init()
{
    QVERIFY(m_dir.isValid());
}

void TstDocumento::fileDelProgrammaWindows()
{
    const QString percorso = QStringLiteral(ATTESTA_TEST_DATA) + u"/windows.dtp"_s;
    TDocumento doc(Modulo());
    TDati* d = &doc.Dati();
    TRegistro r;
    doc.Avanzamento = &r;
    doc.Messaggi = &r;
    QStringList ganci;
    // Each hook records a value of its table at the moment it is called, which proves that the
    // table is already filled when the hook runs.
    doc.DopoFrontespizio = [&] { ganci << u"frontespizio %1"_s.arg(d->TFrontespizio.RecordCount()); };
    doc.DopoMateriale = [&] { ganci << u"materiale %1"_s.arg(d->TMateriale.FieldByName(u"Semplificata"_s).AsString()); };
    QString nomeVisto;
    QObject::connect(&doc, &TDocumento::NomeFileCambiato, [&](const QString& n) { nomeVisto = n; });

    QCOMPARE(doc.Apri(percorso), TDocumento::TEsito::Caricato);
    QCOMPARE(r.messaggi, QStringList());
    // The total announced is 9, while eight steps are reported, as many as the document has
    // tables, before the progress is taken down.
    QStringList attesi{u"mostra Caricamento...|Apertura file %1|9"_s.arg(percorso)};
    for (int i = 0; i < 8; ++i)
        attesi << u"avanza"_s;
    attesi << u"nascondi"_s;
    QCOMPARE(r.eventi, attesi);
    QCOMPARE(ganci, (QStringList{u"frontespizio 1"_s, u"materiale True"_s}));
    QCOMPARE(doc.NomeFile(), percorso);
    QCOMPARE(nomeVisto, percorso);
    QVERIFY(!doc.Modificato());

    TTabella& f = d->TFrontespizio;
    QCOMPARE(f.RecordCount(), 1);
    f.First();
    QByteArray logo;
    // The bytes 0 to 57 in order. The first one is zero, so a logo handled as terminated text
    // would come back empty.
    for (int i = 0; i < 58; ++i)
        logo.append(char(i));
    QCOMPARE(f.FieldByName(u"Logo"_s).AsBytes(), logo);
    QVERIFY(f.FieldByName(u"Adatta"_s).AsBoolean());
    // Quotes, angle brackets and the ampersand are special in XML and must come back as the plain
    // characters.
    QCOMPARE(f.FieldByName(u"Riferimento"_s).AsString(), u"Rif. \"2024/7\" <bozza> & C."_s);
    QCOMPARE(f.FieldByName(u"Committente"_s).AsString(), u"Rossi & Figli"_s);
    QVERIFY(f.FieldByName(u"Indirizzo"_s).IsNull());
    QVERIFY(f.FieldByName(u"Oggetto"_s).IsNull()); // not in the block
    QCOMPARE(f.FieldByName(u"Citta"_s).AsString(), u"Forlì"_s);
    QCOMPARE(f.FieldByName(u"DocumentiAllegati"_s).AsString(),
             u"Dichiarazione di conformità\r\nRelazione tecnica\r\n"_s);
    QCOMPARE(f.FieldByName(u"Altro"_s).AsString(), u"Preventivo da 1.200 € \"firmato\""_s);
    // Derived fields are derived again, not taken from the file.
    QCOMPARE(f.FieldByName(u"AltroStampa"_s).AsString(),
             u"Dichiarazione di conformità\r\nRelazione tecnica\r\nPreventivo da 1.200 € \"firmato\""_s);
    QCOMPARE(f.FieldByName(u"CAPComune"_s).AsString(), u"47121 - Forlì"_s);

    TTabella& a = d->TAttesta;
    QCOMPARE(a.RecordCount(), 1);
    a.First();
    QCOMPARE(a.FieldByName(u"Data"_s).AsDate(), QDate(2024, 3, 5));
    QCOMPARE(a.FieldByName(u"Sottoscritto"_s).AsString(), u"Mario Bianchi"_s);
    QVERIFY(a.FieldByName(u"NumeroSede"_s).IsNull());
    QCOMPARE(d->TRispondenza.RecordCount(), 0);

    TTabella& m = d->TMateriale;
    QCOMPARE(m.RecordCount(), 1);
    m.First();
    QCOMPARE(m.FieldByName(u"Documentazione"_s).AsString(), u"Interruttori \"serie civile\" – però certificati"_s);
    // Present but empty, unlike Indirizzo on the cover, which is null: loading keeps the two
    // apart, even though Contenuto shows them alike for text fields.
    QVERIFY(!m.FieldByName(u"SenzaNormativa"_s).IsNull());
    QCOMPARE(m.FieldByName(u"SenzaNormativa"_s).AsString(), QString());

    QCOMPARE(d->TArticoliNota.RecordCount(), 3); // more rows than "count" says

    TTabella& rel = d->TRelazione;
    QCOMPARE(rel.RecordCount(), 3);
    // The last record has an Id higher than the number of records and a negative Tipo, so neither
    // may be taken for a position or an unsigned value.
    rel.Last();
    QCOMPARE(rel.FieldByName(u"Id"_s).AsInteger(), 5);
    QCOMPARE(rel.FieldByName(u"Tipo"_s).AsInteger(), -1);
    QCOMPARE(rel.FieldByName(u"Testo"_s).AsString(), u"Verifica dell'isolamento"_s);

    TTabella& q = d->TQuadri;
    QCOMPARE(q.RecordCount(), 2);
    q.First(); // in Id order, whatever the file's order
    QCOMPARE(q.FieldByName(u"Id"_s).AsInteger(), 1);
    q.Next();
    QCOMPARE(q.FieldByName(u"Id"_s).AsInteger(), 3);
    QCOMPARE(q.FieldByName(u"Data"_s).AsDate(), QDate(2023, 11, 30));
    // The title and the text are asked of the model's own functions for number 1 and not typed
    // here, so rewording them does not break the test.
    QCOMPARE(q.FieldByName(u"DescrizioneQuadro"_s).AsString(), TitoloQuadro(1));
    QCOMPARE(q.FieldByName(u"Norme"_s).AsBytes(),
             LeggiTestoQuadro(QDir(CartellaProgramma()).filePath(FileTestoQuadro(1))));

    QCOMPARE(d->Link.RecordCount(), 5);
    // Numbering goes on from the loaded records: after the five links of the file, the new one
    // gets Id 5 and NumeroRiga 600.
    AggiungiLink(*d, u"NUOVO.PDF"_s);
    d->Link.Last();
    QCOMPARE(d->Link.FieldByName(u"Id"_s).AsInteger(), 5);
    QCOMPARE(d->Link.FieldByName(u"NumeroRiga"_s).AsLargeInt(), 600);
}

// Each row lists fragments of the good file and what replaces them, matched by position. The
// undamaged file gives the counts 1, 1, 0, 1, 3, 3, 2, 5, so a 0 in place of another number shows
// which table was given up.
void TstDocumento::tabellaNonCaricabile_data()
{
    QTest::addColumn<QByteArrayList>("da");
    QTest::addColumn<QByteArrayList>("a");
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<QList<int>>("record"); // records of the eight tables after the open

    // The row changes the declared size from 10 to 12 and leaves the content alone. One damaged
    // record is enough to drop the whole table: both switchboards go, and the links after them
    // still load.
    const QByteArray dataQuadro = "<field name=\"Data\" size=\"10\">\r\n<![CDATA[\r\nMjAyMy0xMS0zMA==";
    QTest::newRow("CDATA dei quadri di lunghezza errata")
        << QByteArrayList{dataQuadro} << QByteArrayList{QByteArray(dataQuadro).replace("\"10\"", "\"12\"")}
        << QStringList{u"Impossibile caricare i quadri del documento"_s} << QList<int>{1, 1, 0, 1, 3, 3, 0, 5};
    // The fragment runs on to the record count of 5 so that it matches one table alone; the field
    // definition by itself could occur in others. The one difference is the readonly attribute,
    // and it costs all five links.
    QTest::newRow("definizione di sola lettura")
        << QByteArrayList{"fieldindex=\"4\" required=\"false\" readonly=\"false\"/>\r\n</fielddefs>\r\n<indexdefs "
                          "count=\"0\">\r\n</indexdefs>\r\n</metadata>\r\n<recorddata count=\"5\">"}
        << QByteArrayList{"fieldindex=\"4\" required=\"false\" readonly=\"true\"/>\r\n</fielddefs>\r\n<indexdefs "
                          "count=\"0\">\r\n</indexdefs>\r\n</metadata>\r\n<recorddata count=\"5\">"}
        << QStringList{u"Impossibile caricare i link del documento"_s} << QList<int>{1, 1, 0, 1, 3, 3, 2, 0};
    // The record names a field that its definitions do not have. The cover is the first table, and
    // its failure does not stop the other seven.
    QTest::newRow("campo della riga non definito")
        << QByteArrayList{"<field name=\"Adatta\" value=\"True\"/>"}
        << QByteArrayList{"<field name=\"Adattata\" value=\"True\"/>"}
        << QStringList{u"Impossibile caricare il frontespizio del documento"_s} << QList<int>{0, 1, 0, 1, 3, 3, 2, 5};
    // Two tables fail with the same words, and both messages are expected: equal texts are not
    // merged. One value is no boolean, the other field has no value at all, and the counts 1 and 3
    // both become 0.
    QTest::newRow("materiale e articoli, lo stesso messaggio")
        << QByteArrayList{"<field name=\"Altra\" value=\"True\"/>", "<field name=\"Modello\" value=\"M2\"/>"}
        << QByteArrayList{"<field name=\"Altra\" value=\"forse\"/>", "<field name=\"Modello\"/>"}
        << QStringList{u"Impossibile caricare la nota materiale del documento"_s,
                       u"Impossibile caricare la nota materiale del documento"_s}
        << QList<int>{1, 1, 0, 0, 0, 3, 2, 5};
    // A word and a decimal with a comma where integers are expected. The messages come in the
    // order of the tables.
    QTest::newRow("relazioni e link")
        << QByteArrayList{"<field name=\"Tipo\" value=\"1\"/>", "<field name=\"NumeroRiga\" value=\"300\"/>"}
        << QByteArrayList{"<field name=\"Tipo\" value=\"uno\"/>", "<field name=\"NumeroRiga\" value=\"3,5\"/>"}
        << QStringList{u"Impossibile caricare le relazioni del documento"_s,
                       u"Impossibile caricare i link del documento"_s}
        << QList<int>{1, 1, 0, 1, 3, 0, 2, 0};
    // The first damage is in a value, the second in a definition of an unknown kind. The
    // correspondence has no records even in the good file, so its count stays 0 and its failure
    // shows in the message alone.
    QTest::newRow("rispondenza e dichiarazione")
        << QByteArrayList{"<field name=\"CIAA\" value=\"True\"/>", "<fielddefs count=\"6\">"}
        << QByteArrayList{"<field name=\"CIAA\" value=\"Vero\"/>", "<fielddefs count=\"6\"><fielddef name=\"X\" datatype=\"array\"/>"}
        << QStringList{u"Impossibile caricare la dichiarazione del documento"_s,
                       u"Impossibile caricare la rispondenza del documento"_s}
        << QList<int>{1, 0, 0, 1, 3, 3, 2, 5};
}

// Damages a copy of the fixture, opens it and checks that a failure stays within its own table.
void TstDocumento::tabellaNonCaricabile()
{
    QFETCH(QByteArrayList, da);
    QFETCH(QByteArrayList, a);
    QFETCH(QStringList, messaggi);
    QFETCH(QList<int>, record);
    QByteArray testo = Fixture(u"windows.dtp"_s);
    for (int i = 0; i < da.size(); ++i) {
        // With no match the file would stay good, and with several the damage would reach other
        // tables; either way the expected counts would mean nothing. The check runs on the text as
        // already changed by the earlier pairs.
        QVERIFY2(testo.count(da[i]) == 1, da[i].constData());
        testo.replace(da[i], a[i]);
    }
    const QString p = ScriviFile(QDir(m_dir.path()), u"danneggiato.dtp"_s, testo);
    TDocumento doc(Modulo());
    TRegistro r;
    doc.Messaggi = &r;
    doc.Avanzamento = &r;
    QCOMPARE(doc.Apri(p), TDocumento::TEsito::CaricatoInParte);
    QCOMPARE(r.messaggi, messaggi);
    // A table that fails still counts as a step, so the progress reaches the same point as in a
    // good open.
    QCOMPARE(r.eventi.count(u"avanza"_s), 8);
    QList<int> visti;
    // Tabelle gives the tables in the order used by the expected counts. None of them, failed or
    // loaded, may be left open for editing.
    for (TTabella* t : doc.Tabelle()) {
        visti << t->RecordCount();
        QVERIFY(!t->Modificabile());
    }
    QCOMPARE(visti, record);
    QCOMPARE(doc.NomeFile(), p); // counts as saved under the opened path
    QVERIFY(!doc.Modificato());
}

void TstDocumento::fileNonLeggibile_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QString>("messaggio");
    // The shared cases bring their own name, path and message; the rows below add two that are
    // particular to this format.
    for (const TCasoApertura& c : CasiAperturaFallita(m_dir.path()))
        QTest::newRow(c.nome) << c.percorso << c.messaggio;
    // The length is given because the first byte is zero: without it the array would end there and
    // the file would be empty.
    const QString binario =
        ScriviFile(QDir(m_dir.path()), u"binario.dtp"_s, QByteArray("\x00\xff\xfe<\x01\x02", 6));
    QTest::newRow("binario")
        << binario
        << u"Formato documento non valido.\n%1 non è un documento di Quarvo Attesta."_s.arg(binario);
    const QByteArray w = Fixture(u"windows.dtp"_s);
    const QString troncato =
        ScriviFile(QDir(m_dir.path()), u"windows-troncato.dtp"_s, w.left(w.indexOf("<Quadri>") + 200));
    // The file of the Windows program cut short inside its switchboards.
    const qsizetype righe = w.left(w.indexOf("<Quadri>") + 200).count('\n') + 1;
    // The message must name the place of the cut. The row is the number of line breaks before it
    // plus one, and the column is the length in bytes of the last, incomplete line: three breaks
    // and then 12 bytes give row 4, column 12.
    const QByteArray ultima = w.left(w.indexOf("<Quadri>") + 200).split('\n').last();
    QTest::newRow("documento troncato") << troncato
                                        << u"Formato documento non valido.\nIl documento %1 è danneggiato: "
                                           u"il file si interrompe prima della fine, "
                                           u"nella sezione \"Quadri\" (riga %2, colonna %3)."_s.arg(troncato)
                                               .arg(righe)
                                               .arg(ultima.size());
}

// Nothing is read from a file that is no document: the tables are emptied,
// the document is new, and the reason comes once, after the progress.
void TstDocumento::fileNonLeggibile()
{
    QFETCH(QString, percorso);
    QFETCH(QString, messaggio);
    TDocumento doc(Modulo());
    TDati* d = &doc.Dati();
    // A link, a relation and a file name are put in first, so that the checks below show them
    // being cleared and not merely absent.
    AggiungiLink(*d, u"A.PDF"_s);
    d->TRelazione.Append();
    d->TRelazione.Post();
    doc.SetNomeFile(u"/vecchio.dtp"_s);
    TRegistro r;
    doc.Messaggi = &r;
    doc.Avanzamento = &r;
    {
        // Lives just for the call to Apri and is gone before the checks.
        TSenzaLetturaDiRoot senza;
        QCOMPARE(doc.Apri(percorso), TDocumento::TEsito::NonValido);
    }
    // A refused file is reported through Errore, while tables that fail one by one go through
    // Messaggio.
    QVERIFY(r.messaggi.isEmpty());
    QCOMPARE(r.eventi.last(), u"errore "_s + messaggio);
    QCOMPARE(r.eventi.filter(u"errore"_s).size(), 1);
    // Shown, the progress is down before the message; what cannot even be
    // looked at (missing, a folder) needs none.
    const qsizetype mostra = r.eventi.indexOf(QRegularExpression(u"^mostra "_s));
    // The index is -1 when no progress was shown, and then there is no order to check. Otherwise
    // the error is the last event, so the one before it must be the end of the progress.
    if (mostra >= 0) {
        QCOMPARE(r.eventi.first().section(u'|', 0, 0), u"mostra Caricamento..."_s);
        QCOMPARE(r.eventi.at(r.eventi.size() - 2), u"nascondi"_s);
    }
    // The document keeps the reason as well as showing it, with the same text.
    QCOMPARE(doc.UltimoErrore()->Testo, messaggio);
    for (TTabella* t : doc.Tabelle()) {
        QCOMPARE(t->RecordCount(), 0);
        QVERIFY(!t->Modificabile());
    }
    QCOMPARE(doc.NomeFile(), u"Senza Nome"_s);
    QVERIFY(!doc.Modificato());
}

// A table whose element is absent from the file is left as it was, unlike a damaged one, which is
// emptied.
void TstDocumento::elementoMancanteLasciaLaTabella()
{
    QByteArray testo = Fixture(u"windows.dtp"_s);
    const qsizetype i = testo.indexOf("<Link>"), j = testo.indexOf("</Link>");
    // The 7 is the length of "</Link>", so the cut takes in the closing tag and the rest of the
    // document stays well formed.
    testo.remove(i, j + 7 - i);
    const QString p = ScriviFile(QDir(m_dir.path()), u"senzalink.dtp"_s, testo);
    TDocumento doc(Modulo());
    TDati* d = &doc.Dati();
    AggiungiLink(*d, u"UNO.PDF"_s);
    // Two links against the five of the complete fixture, so the contents tell at once whether the
    // table was touched.
    AggiungiLink(*d, u"DUE.PDF"_s);
    const QString prima = Contenuto(d->Link);
    // The missing element does not count as a failure: the result is a full load and not a partial
    // one.
    QCOMPARE(doc.Apri(p), TDocumento::TEsito::Caricato);
    QCOMPARE(Contenuto(d->Link), prima);
    QCOMPARE(d->TQuadri.RecordCount(), 2);
    QVERIFY(!doc.Modificato());
}

// Goes from the fixture to a first saved file, into a second document and out to a second file.
// Both the values and the bytes are compared, so a loss on either side has to show.
void TstDocumento::andataERitorno()
{
    const QDir dir(m_dir.path());
    TDocumento doc(Modulo());
    TDati* d = &doc.Dati();
    QCOMPARE(doc.Apri(QStringLiteral(ATTESTA_TEST_DATA) + u"/windows.dtp"_s), TDocumento::TEsito::Caricato);
    // Every table holds records, the correspondence too.
    d->TRispondenza.Append();
    d->TRispondenza.FieldByName(u"Committente"_s).SetAsString(QString(120, u'x'));
    d->TRispondenza.FieldByName(u"Data"_s).SetAsDate(QDate(2025, 12, 31));
    d->TRispondenza.Post();
    d->TFrontespizio.Edit();
    // The text holds a literal "&amp;" beside a bare ampersand: unescaping twice would turn it
    // into "&", and skipping the escape would do the same. The edit is left unposted, so the save
    // has to take it in.
    d->TFrontespizio.FieldByName(u"Oggetto"_s).SetAsString(u"Impianto \"civile\" & <box> &amp; €"_s);
    QVERIFY(doc.Modificato());
    // A big linked file: the document is then read through a mapping of the
    // file, and the linked files are decoded apart from the parse.
    QByteArray grande(9 << 20, Qt::Uninitialized);
    // The seed is fixed, so each run uses the same bytes. 9 << 20 is 9437184 bytes, a multiple of
    // 4, so filling by 32-bit words leaves no uninitialized tail.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    d->Link.Append();
    d->Link.FieldByName(u"Link"_s).SetAsString(u"GRANDE.PDF"_s);
    d->Link.FieldByName(u"Contenuto"_s).SetAsBytes(grande);
    d->Link.Post();

    TRegistro r;
    doc.Avanzamento = &r;
    const QString p1 = dir.filePath(u"uno.dtp"_s);
    doc.Salva(p1, true);
    QCOMPARE(r.eventi.first(), u"mostra Salvataggio...|Salvataggio del file %1|9"_s.arg(p1));
    QCOMPARE(r.eventi.count(u"avanza"_s), 8);
    QCOMPARE(r.eventi.last(), u"nascondi"_s);
    QCOMPARE(doc.NomeFile(), p1);
    QVERIFY(!doc.Modificato());
    // After the save the tables are back on their first record; an empty table has none and is let
    // through.
    for (TTabella* t : doc.Tabelle())
        QVERIFY(t->IsEmpty() || t->RecNo() == 0);
    const QByteArray salvato = LeggiFile(p1);
    QVERIFY(salvato.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quarvo_Attesta><Frontespizio><datapacket "));
    QVERIFY(salvato.endsWith("</datapacket>\r\n</Link></Quarvo_Attesta>"));
    QVERIFY(salvato.contains("Forl\xc3\xac")); // UTF-8 as a whole

    TDocumento doc2(Modulo());
    TDati* d2 = &doc2.Dati();
    QCOMPARE(doc2.Apri(p1), TDocumento::TEsito::Caricato);
    // Both lists have the same order, so equal indexes are the same table. Contenuto takes in the
    // calculated fields too, which must be derived alike in both documents.
    const QList<TTabella*> prima = doc.Tabelle(), dopo = doc2.Tabelle();
    for (int i = 0; i < prima.size(); ++i)
        QCOMPARE(Contenuto(*dopo[i]), Contenuto(*prima[i]));
    QCOMPARE(d2->TRispondenza.FieldByName(u"Committente"_s).AsString().size(), 120);
    // The big file was appended last, after the links of the fixture.
    d2->Link.Last();
    QCOMPARE(d2->Link.FieldByName(u"Contenuto"_s).AsBytes(), grande);

    const QString p2 = dir.filePath(u"due.dtp"_s);
    doc2.Salva(p2, true);
    // The second file is written from what was read, so apart from the times it must repeat the
    // first one exactly, formatting included.
    QCOMPARE(SenzaOra(LeggiFile(p2)), SenzaOra(salvato));
}

// A document saved as it was created holds one cover and one material record, although the test
// never posted them.
void TstDocumento::documentoNuovo()
{
    TDocumento doc(Modulo());
    QCOMPARE(doc.NomeFile(), u"Senza Nome"_s);
    const QString p = m_dir.filePath(u"nuovo.dtp"_s);
    doc.Salva(p, true);
    TDocumento doc2(Modulo());
    // This link must disappear: the saved file has a link table with no records, which empties the
    // table, whereas a file without that element would leave it alone.
    AggiungiLink(doc2.Dati(), u"VIA.PDF"_s);
    QCOMPARE(doc2.Apri(p), TDocumento::TEsito::Caricato);
    QList<int> record;
    for (TTabella* t : doc2.Tabelle())
        record << t->RecordCount();
    QCOMPARE(record, (QList<int>{1, 0, 0, 1, 0, 0, 0, 0}));
}

// A save that fails, at whatever point, must leave the old file, the document's name and its
// modified flag as they were.
void TstDocumento::salvataggioFallitoLasciaIlFilePrecedente()
{
    QTemporaryDir cartella;
    const QDir dir(cartella.path());
    const QString p = ScriviFile(dir, u"esistente.dtp"_s, "contenuto precedente");
    TDocumento doc(Modulo());
    TDati* d = &doc.Dati();
    doc.SetNomeFile(u"/altro.dtp"_s);
    // A before-post rule fails half-way through the save.
    d->TQuadri.BeforePost = [](TTabella&) { throw EErrore(u"quadro non valido"_s); };
    // The record stays in insert state, so the save has to post it and runs into the rule above.
    // The switchboards are the seventh of the eight tables, so others have been dealt with by
    // then.
    d->TQuadri.Append();
    d->SetModificato(true);
    TRegistro r;
    doc.Avanzamento = &r;
    QVERIFY_THROWS_EXCEPTION(EErrore, doc.Salva(p, true));
    QCOMPARE(LeggiFile(p), QByteArray("contenuto precedente"));
    QCOMPARE(dir.entryList(QDir::Files), QStringList{u"esistente.dtp"_s}); // no temporary file left
    QCOMPARE(doc.NomeFile(), u"/altro.dtp"_s);
    // Still modified, so the unsaved work is not taken for saved; the progress is closed even
    // though the save left by an exception.
    QVERIFY(doc.Modificato());
    QCOMPARE(r.eventi.last(), u"nascondi"_s);

    // A folder that does not exist.
    try {
        // Written as a try block because the text of the error is checked as well as its type.
        // QFAIL is reached if Salva returns normally.
        doc.Salva(dir.filePath(u"manca/nuovo.dtp"_s), true);
        QFAIL("no error");
    } catch (const EErrore& e) {
        QVERIFY2(e.Messaggio().startsWith(u"Impossibile salvare il file"_s), qPrintable(e.Messaggio()));
    }
    QCOMPARE(doc.NomeFile(), u"/altro.dtp"_s);
}

// With false the file is written in full, but the document keeps its name and stays modified. The
// autosave copy depends on this.
void TstDocumento::salvaSenzaAggiornareLoStato()
{
    TDocumento doc(Modulo());
    TDati* d = &doc.Dati();
    AggiungiLink(*d, u"A.PDF"_s);
    QVERIFY(doc.Modificato());
    const QString p = m_dir.filePath(u"copia.dtp"_s);
    doc.Salva(p, false);
    QVERIFY(QFile::exists(p));
    QCOMPARE(doc.NomeFile(), u"Senza Nome"_s);
    QVERIFY(doc.Modificato());
}

void TstDocumento::copiaDelFilePrecedente()
{
    // A folder of its own, because the test compares the complete list of files.
    QTemporaryDir cartella;
    const QDir dir(cartella.path());
    const QString p = dir.filePath(u"impianto.DTP"_s);
    TDocumento doc(Modulo());
    // The cover of a new document is already in insert state, so no Edit is needed here. The save
    // ends that state, which is why the later changes call Edit first.
    doc.Dati().TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Prima"_s);
    doc.Salva(p, true);
    QCOMPARE(dir.entryList(QDir::Files), QStringList{u"impianto.DTP"_s}); // nothing to keep yet
    const QByteArray prima = LeggiFile(p);
    doc.Dati().TFrontespizio.Edit();
    doc.Dati().TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Seconda"_s);
    doc.Salva(p, true);
    // The backup name is the whole file name plus ".bak", so impianto.DTP gives impianto.DTP.bak.
    // The second save keeps the bytes of "Prima" there, and the third replaces them with those of
    // "Seconda".
    QCOMPARE(LeggiFile(p + u".bak"_s), prima);
    const QByteArray seconda = LeggiFile(p);
    doc.Dati().TFrontespizio.Edit();
    doc.Dati().TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Terza"_s);
    doc.Salva(p, true);
    QCOMPARE(LeggiFile(p + u".bak"_s), seconda); // one level, replaced at each save
    QCOMPARE(dir.entryList(QDir::Files), (QStringList{u"impianto.DTP"_s, u"impianto.DTP.bak"_s}));
    // The backup is a complete document and opens under its own suffix, one save behind the main
    // file.
    TDocumento letto(Modulo());
    QCOMPARE(letto.Apri(p + u".bak"_s), TDocumento::TEsito::Caricato);
    QCOMPARE(letto.Dati().TFrontespizio.FieldByName(u"Committente"_s).AsString(), u"Seconda"_s);
}

void TstDocumento::testoDelQuadroIlleggibile()
{
    // A document whose switchboard texts cannot be read where it is opened
    // keeps its switchboards, without the text, and says so once.
    QTemporaryDir testi;
    TDocumento doc(Modulo());
    // An empty folder, set before the open because the texts are looked up while the switchboards
    // load.
    doc.Dati().SetCartellaTesti(testi.path());
    TRegistro r;
    doc.Messaggi = &r;
    QCOMPARE(doc.Apri(QStringLiteral(ATTESTA_TEST_DATA) + u"/windows.dtp"_s), TDocumento::TEsito::Caricato);
    TTabella& q = doc.Dati().TQuadri;
    QCOMPARE(q.RecordCount(), 2);
    for (q.First(); !q.Eof(); q.Next())
        QVERIFY(q.FieldByName(u"Norme"_s).AsBytes().isEmpty());
    // Two switchboards lack their text and one message is given. The load still counts as
    // complete, since nothing of the document itself was lost.
    QCOMPARE(r.messaggi.size(), 1);
    QVERIFY2(r.messaggi[0].startsWith(u"Il testo delle norme dei quadri non si può leggere"_s),
             qPrintable(r.messaggi[0]));
    QVERIFY(!doc.ApertoInParte());
}

void TstDocumento::defaultNonScrivibili()
{
    // Posting a declaration writes the company data for the next one; a
    // defaults file that cannot be written is said once per run and never
    // makes the post or the save fail.
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    QStringList avvisi;
    // The callback goes into the options before the document is built from them. It holds avvisi
    // by reference, which works because the list is declared first and so outlives the document.
    o.avviso = [&](const QString& t) { avvisi << t; };
    TDocumento doc(o);
    TDati& d = doc.Dati();
    // The folder "manca" does not exist, so the defaults file cannot be created there.
    d.SetPercorsoDefault(m_dir.filePath(u"manca/QuarvoAttesta.ini"_s));
    // Two declarations are posted, and each would write the defaults. Both records must be kept,
    // with a single warning between them.
    for (const QString& nome : {u"Mario"_s, u"Luigi"_s}) {
        d.TAttesta.Append();
        d.TAttesta.FieldByName(u"Sottoscritto"_s).SetAsString(nome);
        d.TAttesta.Post();
    }
    QCOMPARE(d.TAttesta.RecordCount(), 2);
    QCOMPARE(avvisi.size(), 1);
    QVERIFY2(avvisi[0].contains(u"manca/QuarvoAttesta.ini"_s), qPrintable(avvisi[0]));
    // Saving to a good path works in spite of the defaults, and adds no second warning.
    doc.Salva(m_dir.filePath(u"d.dtp"_s), true);
    QCOMPARE(avvisi.size(), 1);
}

void TstDocumento::clienteDopoLaRiapertura()
{
    // A document of an older version: its declaration took the town as the
    // cover had it and another client; reading it changes nothing.
    const QString vecchio = m_dir.filePath(u"vecchio.DTP"_s);
    {
        TDocumento doc(Modulo());
        TDati& d = doc.Dati();
        d.TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Mario Rossi"_s);
        d.TFrontespizio.FieldByName(u"Comune"_s).SetAsString(u"Napoli (NA)"_s);
        d.TAttesta.Append();
        d.TAttesta.FieldByName(u"Committente"_s).SetAsString(u"Condominio Aurora"_s);
        d.TAttesta.FieldByName(u"Comune"_s).SetAsString(u"Napoli (NA)"_s);
        // Cleared after the other fields, so the file holds a null here even if setting the town
        // filled it in.
        d.TAttesta.FieldByName(u"Provincia"_s).Clear();
        d.TAttesta.Post();
        doc.Salva(vecchio, true);
    }
    // Kept to prove at the end that opening the old file and saving under another name left it
    // untouched.
    const QByteArray scritto = LeggiFile(vecchio);
    TDocumento doc(Modulo());
    TDati& d = doc.Dati();
    QCOMPARE(doc.Apri(vecchio), TDocumento::TEsito::Caricato);
    QCOMPARE(d.TAttesta.FieldByName(u"Committente"_s).AsString(), u"Condominio Aurora"_s);
    QCOMPARE(d.TAttesta.FieldByName(u"Comune"_s).AsString(), u"Napoli (NA)"_s);
    // The town reads "Napoli (NA)", yet the province stays null: loading does not work it out from
    // the text, and the document is not marked modified.
    QVERIFY(d.TAttesta.FieldByName(u"Provincia"_s).IsNull());
    QVERIFY(!doc.Modificato());
    QCOMPARE(d.TAttesta.State(), TStato::Browse);

    // After saving and reading again, a field that still holds the cover's
    // copy follows it; one the user changed keeps what was typed.
    if (!d.TFrontespizio.Modificabile())
        d.TFrontespizio.Edit();
    // The cover and the owner of the declaration get the same misspelt name, while the client of
    // the declaration remains a different one.
    d.TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Mario Rosi"_s);
    d.TAttesta.Edit();
    d.TAttesta.FieldByName(u"Proprietario"_s).SetAsString(u"Mario Rosi"_s); // as copied
    d.TAttesta.Post();
    const QString nuovo = m_dir.filePath(u"nuovo cliente.DTP"_s);
    doc.Salva(nuovo, true);
    // A fresh document, so the tie between cover and declaration can come from nothing but the
    // saved values.
    TDocumento riaperto(Modulo());
    TDati& r = riaperto.Dati();
    QCOMPARE(riaperto.Apri(nuovo), TDocumento::TEsito::Caricato);
    if (!r.TFrontespizio.Modificabile())
        r.TFrontespizio.Edit();
    // Correcting the cover from "Mario Rosi" to "Mario Rossi" carries over to Proprietario, which
    // held the old cover text. Committente held "Condominio Aurora", differs from the cover and is
    // left alone.
    r.TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Mario Rossi"_s);
    QCOMPARE(r.TAttesta.FieldByName(u"Proprietario"_s).AsString(), u"Mario Rossi"_s);
    QCOMPARE(r.TAttesta.FieldByName(u"Committente"_s).AsString(), u"Condominio Aurora"_s);
    // The old file itself was only read.
    QCOMPARE(LeggiFile(vecchio), scritto);
}

QTEST_GUILESS_MAIN(TstDocumento)
#include "tst_documento.moc"
