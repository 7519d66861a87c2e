// The export for the portals, in process: names of linked files and
// switchboards made safe and unique, the PDF/A warning only for the files
// that are not PDF/A, a signature function applied to every file, and a
// failure that leaves the folder as it was.
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"
#include "platform/UCartelle.h"
#include "print/UEsportaPratica.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a one-page PDF in memory, as PDF/A-1b or with the writer's default version, so that a
// linked file can be given either kind of content.
QByteArray Pdf(bool pdfA)
{
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    {
        // Painter and writer live in their own block because the end of the PDF is written when
        // painting finishes; returning the bytes before that would give a truncated file.
        QPdfWriter pdf(&b);
        if (pdfA)
            pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        QPainter p(&pdf);
        p.drawText(QPointF(500, 1000), u"allegato"_s);
    }
    return dati;
}

void AggiungiLink(TDati& dati, const QString& nome, const QByteArray& contenuto)
{
    dati.Link.Append();
    dati.Link.FieldByName(u"Link"_s).SetAsString(nome);
    dati.Link.FieldByName(u"Contenuto"_s).SetAsBytes(contenuto);
    dati.Link.Post();
}

QStringList Nomi(const TEsitoEsportazione& e)
{
    QStringList n;
    for (const TFileEsportato& f : e.File)
        n << f.Nome;
    return n;
}

} // namespace

class TestEsporta : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owns the data that m_dati points into, so cleanup() drops both together and no test keeps a
    // pointer into the previous document.
    std::unique_ptr<TDocumento> m_documento;
    TDati* m_dati = nullptr;

private slots:
    void init();
    void cleanup()
    {
        m_documento.reset();
        m_dati = nullptr;
    }
    void nomiEAvvisi();
    void firmaOgniFile();
    void erroreLasciaLaCartella();
    void nomeFileSicuro_data();
    void nomeFileSicuro();
};

// Each test opens the sample again, so the renamed switchboard and the links added by one test
// don't reach the next.
void TestEsporta::init()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    m_documento = std::make_unique<TDocumento>(opzioni);
    m_dati = &m_documento->Dati();
    m_dati->SetDefaultSoloLettura(true);
    QCOMPARE(m_documento->Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s), TDocumento::TEsito::Caricato);
}

void TestEsporta::nomiEAvvisi()
{
    // A switchboard named with a slash; linked files named by Windows paths, one twice.
    m_dati->TQuadri.First();
    m_dati->TQuadri.Edit();
    m_dati->TQuadri.FieldByName(u"NumeroIdentificazione"_s).SetAsString(u"QG/01"_s);
    m_dati->TQuadri.Post();
    // The folder part goes before names are compared, so this one and the next both ask for
    // schema.pdf and the second becomes "schema (2).pdf". The third, without its "..\", gets
    // "indice (2).txt": the plain name is already taken.
    AggiungiLink(*m_dati, u"C:\\Progetti\\Bianchi\\schema.pdf"_s, Pdf(true));
    AggiungiLink(*m_dati, u"schema.pdf"_s, Pdf(false));
    AggiungiLink(*m_dati, u"..\\indice.txt"_s, "testo");

    const QString cartella = m_dir.filePath(u"nomi"_s);
    TOpzioniEsportazione o;
    o.Cartella = cartella;
    const TEsitoEsportazione e = EsportaPratica(*m_dati, o);
    const QStringList nomi = Nomi(e);
    QVERIFY2(nomi.contains(u"05 Certificato quadro QG-01.pdf"_s), qPrintable(nomi.join(u", "_s)));
    // Links come last in File, in the order they were added, so the tail of the list is enough to
    // check them.
    QCOMPARE(nomi.mid(nomi.size() - 4), (QStringList{u"SCHEMA_UNIFILARE_QG01.PDF"_s, u"schema.pdf"_s,
                                                     u"schema (2).pdf"_s, u"indice (2).txt"_s}));
    QCOMPARE(e.Avvisi.size(), 3);
    // The quotes are part of the search: the PDF/A link must not be named in a warning, while its
    // twin that is not PDF/A must be.
    QVERIFY(!e.Avvisi.join(u" "_s).contains(u"\"schema.pdf\""_s));
    QVERIFY(e.Avvisi.join(u" "_s).contains(u"\"schema (2).pdf\""_s));
    for (const TFileEsportato& f : e.File)
        QVERIFY2(QFileInfo(QDir(cartella).filePath(f.Nome)).isFile(), qPrintable(f.Nome));
    // A file that is not a PDF, here the text link, counts zero pages.
    QCOMPARE(e.File.last().Pagine, 0);
}

void TestEsporta::firmaOgniFile()
{
    const QString cartella = m_dir.filePath(u"firmata"_s);
    TOpzioniEsportazione o;
    o.Cartella = cartella;
    o.Copia.clear();
    QStringList firmati;
    // Records one entry per call, so comparing the two sizes shows that the function ran once for
    // each exported file.
    o.Firma = [&](const QByteArray& contenuto) {
        firmati << QString::number(contenuto.size());
        return QByteArray("FIRMATO") + contenuto;
    };
    const TEsitoEsportazione e = EsportaPratica(*m_dati, o);
    QCOMPARE(firmati.size(), e.File.size());
    for (const TFileEsportato& f : e.File) {
        QVERIFY(f.Nome.endsWith(u".pdf.p7m"_s) || f.Nome.endsWith(u".PDF.p7m"_s));
        QFile file(QDir(cartella).filePath(f.Nome));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The prefix comes from the function and %PDF- from what it was given: the signer receives
        // the finished PDF and its result is what lands on disk.
        QVERIFY(file.readAll().startsWith("FIRMATO%PDF-"));
    }
}

void TestEsporta::erroreLasciaLaCartella()
{
    const QString cartella = m_dir.filePath(u"errore"_s);
    QVERIFY(QDir().mkpath(cartella));
    TOpzioniEsportazione o;
    o.Cartella = cartella;
    int chiamate = 0;
    o.Firma = [&](const QByteArray&) -> QByteArray {
        // Fails on the third call, when two files have already been signed, so an export that
        // wrote straight into the folder would leave them there.
        if (++chiamate == 3)
            throw EErrore(u"Il dispositivo è stato rimosso."_s);
        return "x";
    };
    QVERIFY_THROWS_EXCEPTION(EErrore, EsportaPratica(*m_dati, o));
    QCOMPARE(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A file where the folder should be.
    const QString file = m_dir.filePath(u"non-cartella"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    o.Cartella = file;
    // With no signature function left, the error can come only from the path being a file.
    o.Firma = {};
    QVERIFY_THROWS_EXCEPTION(EErrore, EsportaPratica(*m_dati, o));
}

void TestEsporta::nomeFileSicuro_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("normale") << u"QG-01"_s << u"QG-01"_s;
    // Each forbidden character becomes one dash, so ":*?" gives three.
    QTest::newRow("separatori") << u"Q/G\\01:*?"_s << u"Q-G-01---"_s;
    QTest::newRow("punti") << u"..nascosto."_s << u"nascosto"_s;
    // The line break turns into a dash, the two spaces after it shrink to one and the outer spaces
    // go.
    QTest::newRow("spazi e a capo") << u"  Quadro\n  generale "_s << u"Quadro- generale"_s;
}

void TestEsporta::nomeFileSicuro()
{
    QFETCH(QString, nome);
    QFETCH(QString, atteso);
    QCOMPARE(NomeFileSicuro(nome), atteso);
}

// Drawing text into a PDF needs the fonts of a GUI application, which a guiless main would not
// provide.
QTEST_MAIN(TestEsporta)
#include "tst_esporta.moc"
