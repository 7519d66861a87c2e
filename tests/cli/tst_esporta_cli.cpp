// attesta-cli esporta on the example document, run as a separate process:
// file names, pages against the print, PDF/A identification, embedded fonts,
// indice.txt, and the signed variant.
#include "UChiaveProva.h"
#include "platform/UCartelle.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

// Only standard output and standard error are decoded as UTF-8; the exit code decides whether a
// run counts as passed before the texts are looked at.
struct TEsito
{
    // A crashed or killed process gives -1, which matches none of the codes 0, 1 and 2 the tests
    // expect.
    int codice = -1;
    QString out, err;
};

TEsito Esegui(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    // Allows two minutes instead of Qt's default of 30 seconds, since one run renders or signs a
    // whole set of PDF files.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEsito Cli(const QStringList& argomenti)
{
    return Esegui(QStringLiteral(ATTESTA_CLI), argomenti);
}

QString Esempio()
{
    return CartellaProgramma() + u"/esempi/Esempio.DTP"_s;
}

QByteArray Leggi(const QString& percorso)
{
    // A file that can't be opened reads as empty, like a file with no content, so callers must
    // compare the content or a hash.
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TestiPagine(const QString& pdf)
{
    // A file Poppler can't load gives a null document; the loop then never starts and the caller
    // sees an empty list.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    QStringList testi;
    // The null rectangle asks Poppler for the whole page. simplified() turns each run of white
    // space into one space, so pages can be compared as plain strings.
    for (int i = 0; doc && i < doc->numPages(); ++i)
        testi << doc->page(i)->text(QRectF()).simplified();
    return testi;
}

// Every file in the folder, hidden ones included.
QStringList Contenuto(const QString& cartella)
{
    // Directories are listed too, so a leftover subfolder also fails the comparison. The order is
    // by name, as QStringList::sort() gives it for the expected lists.
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The order is that of the lines in indice.txt, not the alphabetical one: QG-01 stands before
// QC-02. Tests also use the position, as with kDocumenti[1].
const QStringList kDocumenti = {
    u"00 Frontespizio.pdf"_s,
    u"01 Dichiarazione di conformita.pdf"_s,
    u"02 Relazione tecnica.pdf"_s,
    u"03 Dichiarazione di rispondenza.pdf"_s,
    u"05 Certificato quadro QG-01.pdf"_s,
    u"05 Certificato quadro QC-02.pdf"_s,
    u"05 Certificato quadro QD-03.pdf"_s,
};
// The file linked to the example: a single page, last in indice.txt and last in the print.
const QString kCollegato = u"SCHEMA_UNIFILARE_QG01.PDF"_s;

// indice.txt names every other file of the folder once, with its SHA-256.
void ControllaIndice(const QString& cartella, const QStringList& attesi)
{
    // A closing line break leaves an empty last piece, which the loop skips.
    const QList<QByteArray> righe = Leggi(QDir(cartella).filePath(u"indice.txt"_s)).split('\n');
    QStringList nomi;
    for (const QByteArray& riga : righe) {
        if (riga.isEmpty())
            continue;
        const qsizetype spazio = riga.indexOf("  ");
        // A SHA-256 in hex has 64 digits, so the two separating spaces must start at index 64 and
        // the name at 66. A line without them gives -1 and fails here.
        QVERIFY2(spazio == 64, riga.constData());
        const QString nome = QString::fromUtf8(riga.mid(spazio + 2));
        const QByteArray hash =
            QCryptographicHash::hash(Leggi(QDir(cartella).filePath(nome)), QCryptographicHash::Sha256)
                .toHex();
        QCOMPARE(riga.left(64), hash);
        nomi << nome;
    }
    // Compares order as well as content, so a missing, repeated or misplaced name fails.
    QCOMPARE(nomi, attesi);
}

} // namespace

class TestEsportaCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void esportaEsempio();
    void rifiutata_data();
    void rifiutata();
};

void TestEsportaCli::esportaEsempio()
{
    // Nothing has made this folder yet, so the first export has to create it. The space in its
    // name checks that the path stays one argument.
    const QString cartella = m_dir.filePath(u"pratica SUAP"_s);
    TEsito e = Cli({u"esporta"_s, Esempio(), u"--cartella"_s, cartella});
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    // The linked file is exported all the same: the run ends with 0 and only warns that it isn't
    // PDF/A.
    QVERIFY2(e.err.contains(u"\"%1\" non è in formato PDF/A"_s.arg(kCollegato)), qPrintable(e.err));

    QStringList attesi = kDocumenti;
    attesi << kCollegato;
    // attesi keeps the order of indice.txt for ControllaIndice, while presenti is sorted to match
    // the directory listing.
    QStringList presenti = attesi;
    presenti << u"indice.txt"_s;
    presenti.sort();
    QCOMPARE(Contenuto(cartella), presenti);
    ControllaIndice(cartella, attesi);

    // The pages of the documents are the report pages of the print of the
    // same copy, each once; the linked file follows them in the print.
    const QString stampa = m_dir.filePath(u"stampa.pdf"_s);
    e = Cli({u"print"_s, Esempio(), u"--copie"_s, u"SUAP"_s, u"-o"_s, stampa});
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    QStringList pagineStampa = TestiPagine(stampa);
    const QStringList pagineCollegato = TestiPagine(QDir(cartella).filePath(kCollegato));
    QCOMPARE(pagineCollegato.size(), 1);
    // takeLast() also removes the linked page, leaving only report pages for the loop below to
    // strike off.
    QCOMPARE(pagineStampa.takeLast(), pagineCollegato.first());
    for (const QString& nome : kDocumenti) {
        const QString pdf = QDir(cartella).filePath(nome);
        const QStringList pagine = TestiPagine(pdf);
        QVERIFY2(!pagine.isEmpty(), qPrintable(nome));
        // removeOne() strikes off a single equal page, so a page found in two documents passes
        // only if the print has it twice.
        for (const QString& p : pagine)
            QVERIFY2(pagineStampa.removeOne(p), qPrintable(nome + u": "_s + p.left(80)));
        // The prefix "05 Certificato quadro " is 22 characters long, so mid(22, 5) gives the panel
        // name, such as QG-01, which the first page must show.
        if (nome.startsWith(u"05"_s))
            QVERIFY2(pagine.first().contains(nome.mid(22, 5)), qPrintable(nome));

        // PDF/A-1b, every font embedded.
        const TEsito meta = Esegui(u"pdfinfo"_s, {u"-meta"_s, pdf});
        // XMP allows a property as an attribute or as an element, so both spellings are accepted.
        QVERIFY2(meta.out.contains(u"pdfaid:part=\"1\""_s) || meta.out.contains(u"<pdfaid:part>1<"_s),
                 qPrintable(nome));
        QVERIFY2(meta.out.contains(u"pdfaid:conformance=\"B\""_s) ||
                     meta.out.contains(u"<pdfaid:conformance>B<"_s),
                 qPrintable(nome));
        // pdffonts prints two heading lines before the fonts, so more than two lines means at
        // least one font.
        const QStringList font = Esegui(u"pdffonts"_s, {pdf}).out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(font.size() > 2);
        // The column is found from the heading; the 1 steps over the space before "emb", and each
        // row must have "yes" there.
        const qsizetype colonna = font.first().indexOf(u" emb "_s) + 1;
        for (qsizetype i = 2; i < font.size(); ++i)
            QVERIFY2(font[i].mid(colonna, 3) == u"yes"_s, qPrintable(nome + u": "_s + font[i]));
    }
    // Whatever is left is a page of the print that no exported document contains.
    QVERIFY2(pagineStampa.isEmpty(), qPrintable(pagineStampa.join(u"\n"_s).left(300)));

    // Signed into the same folder: every file becomes NAME.p7m and the
    // unsigned files of the export before are gone.
    const TChiaveProvaCli chiave = CreaChiaveProva(m_dir.path());
    QVERIFY(!chiave.P12.isEmpty());
    e = Cli({u"esporta"_s, Esempio(), u"--cartella"_s, cartella, u"--firma-p12"_s, chiave.P12,
             u"--pin-file"_s, chiave.Pin});
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    QStringList firmati;
    for (const QString& n : attesi)
        firmati << n + u".p7m"_s;
    presenti = firmati;
    presenti << u"indice.txt"_s;
    presenti.sort();
    QCOMPARE(Contenuto(cartella), presenti);
    ControllaIndice(cartella, firmati);
    const QString estratto = m_dir.filePath(u"estratto.pdf"_s);
    // One generated document and the linked file are verified. The linked one must come last,
    // because estratto is overwritten each time and is read again after the loop.
    for (const QString& n : {kDocumenti[1], kCollegato}) {
        // openssl checks the signature against the test CA and writes the signed content to
        // estratto.
        QVERIFY(Openssl(m_dir.path(), {u"cms"_s, u"-verify"_s, u"-inform"_s, u"DER"_s, u"-in"_s,
                                       QDir(cartella).filePath(n + u".p7m"_s), u"-CAfile"_s, chiave.Ca,
                                       u"-out"_s, estratto}));
        QVERIFY(Leggi(estratto).startsWith("%PDF-"));
    }
    // pagineCollegato was read before the signed export replaced the plain file, so it still
    // serves as the reference.
    QCOMPARE(TestiPagine(estratto), pagineCollegato);
}

void TestEsportaCli::rifiutata_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<int>("codice");
    QTest::addColumn<QString>("messaggio");
    // P12 and PINERRATO are placeholders for paths that exist only once rifiutata() has made the
    // key. A wrong password ends with 1, wrong arguments with 2.
    QTest::newRow("password errata") << QStringList{u"--firma-p12"_s, u"P12"_s, u"--pin-file"_s,
                                                    u"PINERRATO"_s}
                                     << 1 << u"non è corretta"_s;
    QTest::newRow("destinatario sconosciuto")
        << QStringList{u"--copia"_s, u"Vicino di casa"_s} << 2 << u"Destinatario sconosciuto"_s;
    QTest::newRow("firma senza --pin-file")
        << QStringList{u"--firma-p12"_s, u"P12"_s} << 2 << u"--pin-file"_s;
}

void TestEsportaCli::rifiutata()
{
    QFETCH(QStringList, opzioni);
    QFETCH(int, codice);
    QFETCH(QString, messaggio);
    const TChiaveProvaCli chiave = CreaChiaveProva(m_dir.path());
    const QString cartella = m_dir.filePath(u"rifiutata"_s);
    // mkpath() also succeeds when the folder exists, as it does from the second row on.
    QVERIFY(QDir().mkpath(cartella));
    // Stands for a file of an earlier export, under a name the new export would write too.
    QVERIFY(ScriviFileProva(QDir(cartella).filePath(u"01 Dichiarazione di conformita.pdf"_s), "precedente"));
    QStringList argomenti{u"esporta"_s, Esempio(), u"--cartella"_s, cartella};
    for (QString o : opzioni)
        argomenti << (o == u"P12"_s ? chiave.P12 : o == u"PINERRATO"_s ? chiave.PinErrato : o);
    const TEsito e = Cli(argomenti);
    QCOMPARE(e.codice, codice);
    QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
    // The folder is as it was.
    QCOMPARE(Contenuto(cartella), QStringList{u"01 Dichiarazione di conformita.pdf"_s});
    // The name alone wouldn't show an overwritten file, so the content is compared as well.
    QCOMPARE(Leggi(QDir(cartella).filePath(u"01 Dichiarazione di conformita.pdf"_s)),
             QByteArray("precedente"));
}

QTEST_MAIN(TestEsportaCli)
#include "tst_esporta_cli.moc"
