// "Nuova da questa": what the new document keeps and what it clears, and
// that the source file is left as it was.
#include "UPraticheProva.h"
#include "archivio/UNuovaDaQuesta.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads a file for inspection and hands the document to the caller. Any outcome other than
// Caricato gives null, so callers check the pointer before they touch the data.
std::unique_ptr<TDocumento> Apri(const QString& p)
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto doc = std::make_unique<TDocumento>(std::move(o));
    // Set before Apri reads the file, so that the load itself already runs with this default.
    doc->Dati().SetDefaultSoloLettura(true);
    if (doc->Apri(p) != TDocumento::TEsito::Caricato)
        return nullptr;
    return doc;
}

QString Testo(TTabella& t, const QString& campo)
{
    return t.FieldByName(campo).AsString();
}

} // namespace

// Both tests start from one source file, written once by initTestCase, and compare its bytes
// before and after, so neither may change it. Verifica is not a slot: Qt Test does not run it by
// itself, the tests call it with the date they expect.
class TestNuovaDaQuesta : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Serves twice: ScriviPratica writes it to the source file and Verifica takes its expected
    // values from it. A value changed in initTestCase therefore moves both sides together.
    TPratica m_pratica;
    QString m_origine;

    // Kept: firm, client, address, use, materials, switchboards, report
    // lines. Cleared: reference, signatories, linked files. Dates: `oggi`.
    void Verifica(TDocumento& nuovo, const QDate& oggi)
    {
        // A failed check returns from this helper, not from the test that called it.
        TDati& d = nuovo.Dati();
        // A document loaded from disk carries its path, so callers clear it with SetNomeFile({})
        // before they come here.
        QCOMPARE(nuovo.NomeFile(), TDocumento::SenzaNome);
        QVERIFY(d.TFrontespizio.FieldByName(u"Riferimento"_s).IsNull());
        QCOMPARE(Testo(d.TFrontespizio, u"Committente"_s), m_pratica.committente);
        // Street and number are two members of the test data but one field in the document, joined
        // by a single space.
        QCOMPARE(Testo(d.TFrontespizio, u"Indirizzo"_s), m_pratica.indirizzo + u' ' + m_pratica.numero);
        // The count comes first, so that the fields read after First() are those of the one
        // record.
        QCOMPARE(d.TAttesta.RecordCount(), 1);
        d.TAttesta.First();
        QCOMPARE(Testo(d.TAttesta, u"RagioneSociale"_s), m_pratica.ditta);
        QCOMPARE(Testo(d.TAttesta, u"PartitaIVA"_s), m_pratica.partitaIva);
        QCOMPARE(Testo(d.TAttesta, u"Comune"_s), m_pratica.comune);
        // `uso` holds the name of a Boolean field, not a value: the field of that name must still
        // be true.
        QVERIFY(d.TAttesta.FieldByName(m_pratica.uso).AsBoolean());
        QCOMPARE(d.TAttesta.FieldByName(u"Data"_s).AsDate(), oggi);
        QVERIFY(d.TAttesta.FieldByName(u"Responsabile"_s).IsNull());
        QVERIFY(d.TAttesta.FieldByName(u"Dichiarante"_s).IsNull());
        QCOMPARE(d.TRispondenza.RecordCount(), 1);
        d.TRispondenza.First();
        QCOMPARE(d.TRispondenza.FieldByName(u"Data"_s).AsDate(), oggi);
        QVERIFY(d.TRispondenza.FieldByName(u"Responsabile"_s).IsNull());
        QCOMPARE(d.TArticoliNota.RecordCount(), m_pratica.articoli.size());
        QCOMPARE(d.TRelazione.RecordCount(), m_pratica.righeRelazione.size());
        // Without this count the loop below would pass on an empty table. With the two
        // switchboards of initTestCase it runs twice.
        QCOMPARE(d.TQuadri.RecordCount(), m_pratica.quadri);
        for (d.TQuadri.First(); !d.TQuadri.Eof(); d.TQuadri.Next())
            QCOMPARE(d.TQuadri.FieldByName(u"Data"_s).AsDate(), oggi);
        QCOMPARE(d.Link.RecordCount(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pratica = PraticaNumero(5);
        m_pratica.rispondenza = true;
        m_pratica.quadri = 2;
        // Two linked files in the source make the zero that Verifica expects in Link a real
        // clearing, not a table that was empty from the start.
        m_pratica.fileCollegati = 2;
        m_pratica.righeRelazione = {u"Prima riga"_s, u"Seconda riga"_s};
        m_origine = m_dir.filePath(u"Origine.DTP"_s);
        ScriviPratica(m_origine, m_pratica);
    }

    void nelProgramma()
    {
        // Read before the source is opened, so that the comparison covers the opening as well as
        // the copy.
        const QByteArray prima = Leggi(m_origine);
        auto origine = Apri(m_origine);
        QVERIFY(origine);
        // The date is passed in, so a date taken from the clock instead would not match.
        const QDate oggi(2031, 5, 6);
        auto nuovo = NuovaDaQuesta(*origine, oggi);
        // The copy counts as modified before anybody edits it, as it has not been saved yet.
        QVERIFY(nuovo->Modificato());
        Verifica(*nuovo, oggi);
        // The source document is as it was, in memory and on disk.
        QCOMPARE(origine->NomeFile(), m_origine);
        QCOMPARE(origine->Dati().Link.RecordCount(), 2);
        QCOMPARE(Leggi(m_origine), prima);
        // And what it writes reads back the same.
        const QString salvato = m_dir.filePath(u"Salvato.DTP"_s);
        nuovo->Salva(salvato, true);
        auto riletto = Apri(salvato);
        QVERIFY(riletto);
        // The path of Salvato.DTP would fail the first check of Verifica, which wants an unnamed
        // document.
        riletto->SetNomeFile({});
        Verifica(*riletto, oggi);
    }

    void daRigaDiComando()
    {
        const QByteArray prima = Leggi(m_origine);
        const QString uscita = m_dir.filePath(u"Nuova.DTP"_s);
        // One object serves the three runs in turn; each start comes after the wait for the run
        // before.
        QProcess p;
        p.start(QStringLiteral(ATTESTA_CLI), {u"archivio"_s, u"nuova-da"_s, m_origine, u"-o"_s, uscita});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(Leggi(m_origine), prima);
        // A backup beside the source would mean that the command had saved over it.
        QVERIFY(!QFile::exists(m_origine + u".bak"_s));
        auto nuovo = Apri(uscita);
        QVERIFY(nuovo);
        nuovo->SetNomeFile({});
        // The command is given no date, so today's is expected here, unlike the fixed one in
        // nelProgramma.
        Verifica(*nuovo, QDate::currentDate());
        // Never over its own source; a damaged source is an error.
        p.start(QStringLiteral(ATTESTA_CLI), {u"archivio"_s, u"nuova-da"_s, m_origine, u"-o"_s, m_origine});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(Leggi(m_origine), prima);
        const QString rotto = m_dir.filePath(u"Rotto.DTP"_s);
        QFile f(rotto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("non un documento");
        f.close();
        p.start(QStringLiteral(ATTESTA_CLI), {u"archivio"_s, u"nuova-da"_s, rotto, u"-o"_s, m_dir.filePath(u"X.DTP"_s)});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        // The refused run must not leave an output file behind either.
        QVERIFY(!QFile::exists(m_dir.filePath(u"X.DTP"_s)));
    }
};

QTEST_GUILESS_MAIN(TestNuovaDaQuesta)
#include "tst_nuovadaquesta.moc"
