// attesta-cli allega: a PDF file linked to a document as a drop links it.
#include "UEseguiCli.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stops the whole test program when the file cannot be opened, since the cases would otherwise run
// on the wrong input. The file is closed on return, ready for the child process.
void Scrivi(const QString& p, const QByteArray& testo)
{
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(p));
    f.write(testo);
}

// The painter is declared after the writer and so destroyed before it, which ends the drawing
// while the writer still exists. The PDF is complete on return.
void ScriviPdf(const QString& percorso)
{
    QPdfWriter pdf(percorso);
    QPainter p(&pdf);
    p.drawText(QPointF(500, 1000), u"Tavola"_s);
}

// The records of table Link in the document's dump.
QJsonArray RecordLink(const QString& documento)
{
    // Goes through a second run of the program, so the records are those stored in the file, not
    // what the linking run reported.
    const TEsito e = Esegui({u"dump"_s, documento});
    for (const auto v : QJsonDocument::fromJson(e.out)[u"tables"_s].toArray())
        if (v[u"name"_s].toString() == u"Link"_s)
            return v[u"records"_s].toArray();
    // Output that is not JSON and a dump without that table both end here, and the size checks of
    // the callers then fail.
    return {};
}

} // namespace

class TstAllegaCli : public QObject
{
    Q_OBJECT
private slots:
    void allega_data();
    void allega();
    void salvaNelDocumento();
};

// Rows with `stato` 2 are refusals: allega returns before it looks at `link` and `miniatura`, so
// their values there are placeholders.
void TstAllegaCli::allega_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("contenuto"); // "pdf": a real PDF file; "-": no file
    QTest::addColumn<bool>("documentoValido");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("miniatura");

    // The name goes in as lower case and is expected in upper case in the link.
    QTest::newRow("minuscolo") << u"schema.pdf"_s << QByteArray("pdf") << true << 0 << u"SCHEMA.PDF"_s
                               << true;
    // Print would stop at a file that is not a readable PDF: never linked.
    QTest::newRow("danneggiato") << u"rotto.PDF"_s << QByteArray("%PDF-1.4\ntroncato") << true << 2
                                 << QString() << false;
    // The right extension is not enough: the content must be a PDF too.
    QTest::newRow("testo con estensione pdf") << u"appunti.pdf"_s << QByteArray("appunti") << true << 2
                                              << QString() << false;
    // The reverse case, a real PDF under another extension, is refused as well.
    QTest::newRow("testo") << u"nota.txt"_s << QByteArray("pdf") << true << 2 << QString() << false;
    QTest::newRow("mancante") << u"sparito.pdf"_s << QByteArray("-") << true << 2 << QString() << false;
    // Here the PDF is good and the document is the unreadable one, so the refusal must come from
    // the document.
    QTest::newRow("documento illeggibile")
        << u"schema.pdf"_s << QByteArray("pdf") << false << 2 << QString() << false;
}

void TstAllegaCli::allega()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, documentoValido);
    QFETCH(int, stato);
    QFETCH(QString, link);
    QFETCH(bool, miniatura);

    // A fresh folder for each row, so an out.dtp from an earlier row cannot satisfy or spoil the
    // checks on `out`.
    QTemporaryDir cartella;
    const QString doc = cartella.filePath(u"doc.dtp"_s), out = cartella.filePath(u"out.dtp"_s);
    if (documentoValido)
        QCOMPARE(Esegui({u"new"_s, doc}).stato, 0);
    else
        Scrivi(doc, "non è un documento");
    const QString file = cartella.filePath(nome);
    if (contenuto == "pdf")
        ScriviPdf(file);
    else if (contenuto != "-")
        Scrivi(file, contenuto);
    const QByteArray prima = Leggi(doc);

    const TEsito e = Esegui({u"allega"_s, doc, file, u"-o"_s, out});
    QCOMPARE(e.stato, stato);
    // With -o the input document stays byte for byte the same, whether the link succeeds or not.
    QCOMPARE(Leggi(doc), prima);
    if (stato != 0) {
        QVERIFY(!e.err.isEmpty());
        // The exact message is required just for files that exist but do not hold a PDF, the rows
        // "danneggiato" and "testo con estensione pdf". The other refusals need only say something
        // on standard error.
        if (documentoValido && contenuto != "-" && contenuto != "pdf")
            QCOMPARE(QString::fromUtf8(e.err).trimmed(),
                     nome + u" non è un documento PDF leggibile: non è stato collegato."_s);
        QVERIFY(!QFile::exists(out));
        return;
    }
    const QJsonArray record = RecordLink(out);
    QCOMPARE(record.size(), 1);
    const QJsonObject r = record[0].toObject();
    QCOMPARE(r[u"Link"_s].toString(), link);
    // The row number follows from the Id: Id 0 gives 100, Id 1 gives 200.
    QCOMPARE(r[u"NumeroRiga"_s].toInteger(), r[u"Id"_s].toInteger() * 100 + 100);
    const QByteArray byte = Leggi(file);
    // The dump shows the content as a digest, so the file on disk is hashed here to prove that it
    // was stored unchanged.
    QCOMPARE(r[u"Contenuto"_s][u"sha256"_s].toString(),
             QString::fromLatin1(QCryptographicHash::hash(byte, QCryptographicHash::Sha256).toHex()));
    // A record without a thumbnail has no object here, which makes the left side false without
    // reading a size.
    QCOMPARE(r[u"Image"_s].isObject() && r[u"Image"_s][u"size"_s].toInt() > 0, miniatura);
}

void TstAllegaCli::salvaNelDocumento()
{
    // Without -o the document itself is rewritten, so the second run finds the link left by the
    // first.
    QTemporaryDir cartella;
    const QString doc = cartella.filePath(u"doc.dtp"_s);
    QCOMPARE(Esegui({u"new"_s, doc}).stato, 0);
    // Each run names the file it has just linked, not the first of the list.
    for (const QString& nome : {u"uno.pdf"_s, u"due.pdf"_s}) {
        ScriviPdf(cartella.filePath(nome));
        const TEsito e = Esegui({u"allega"_s, doc, cartella.filePath(nome)});
        QCOMPARE(e.stato, 0);
        // For example, the first run prints "UNO.PDF (NumeroRiga 100)" and the second "DUE.PDF
        // (NumeroRiga 200)".
        QCOMPARE(QString::fromUtf8(e.out),
                 u"%1 (NumeroRiga %2)\n"_s.arg(nome.toUpper()).arg(nome == u"uno.pdf"_s ? 100 : 200));
    }
    const QJsonArray record = RecordLink(doc);
    QCOMPARE(record.size(), 2);
    QCOMPARE(record[0][u"Link"_s].toString(), u"UNO.PDF"_s);
    QCOMPARE(record[1][u"Link"_s].toString(), u"DUE.PDF"_s);
    QCOMPARE(record[1][u"Id"_s].toInteger(), record[0][u"Id"_s].toInteger() + 1);
    QCOMPARE(record[1][u"NumeroRiga"_s].toInteger(), record[1][u"Id"_s].toInteger() * 100 + 100);
    // A document with no file to link is a usage error.
    QCOMPARE(Esegui({u"allega"_s, doc}).stato, 2);
}

// Drawing text with QPainter needs a GUI application object, which the guiless main would not
// create.
QTEST_MAIN(TstAllegaCli)
#include "tst_allega_cli.moc"
