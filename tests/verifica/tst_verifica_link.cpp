// "Controlla" on the linked files: one that is not a readable PDF (an older
// document may hold it) is an error naming it, on the links page.
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "verifica/UVerifica.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the document check on the example document, in most rows with one more linked file
// appended, and compares the problems reported for the links table with the row's expected
// severity and text. DelLink drops the problems of other tables, so the rest of the example cannot
// disturb the counts. A row may also point ATTESTA_AIUTO at a shell script for the length of one
// check, to see what is reported when the helper dies.
QList<TProblema> DelLink(const QList<TProblema>& problemi)
{
    QList<TProblema> link;
    for (const TProblema& p : problemi)
        if (p.Tabella == u"Link"_s)
            link << p;
    return link;
}

} // namespace

class TestVerificaLink : public QObject
{
    Q_OBJECT
private slots:
    void fileCollegati_data()
    {
        QTest::addColumn<QByteArray>("contenuto"); // empty: the example's own drawing only
        QTest::addColumn<QByteArray>("aiuto");     // a stand-in helper; empty: the real one
        QTest::addColumn<int>("gravita");          // -1: no problem
        QTest::addColumn<QString>("testo");
        QTest::newRow("leggibile") << QByteArray() << QByteArray() << -1 << QString();
        // The PDF header is present but the body breaks off, so recognising the first bytes is not
        // enough to pass this row.
        QTest::newRow("danneggiato") << QByteArray("%PDF-1.4\n1 0 obj << >>\ntroncato") << QByteArray()
                                     << int(TGravita::Errore) << u"non è un documento PDF leggibile"_s;
        QTest::newRow("testo") << QByteArray("appunti") << QByteArray() << int(TGravita::Errore)
                               << u"non è un documento PDF leggibile"_s;
        // A crash proves nothing about the file, so a warning is expected here, not an error.
        QTest::newRow("aiuto che si schianta") << QByteArray("appunti di cantiere") << QByteArray("kill -SEGV $$")
                                               << int(TGravita::Avviso) << u"non si è potuto esaminare"_s;
    }
    void fileCollegati()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QByteArray, aiuto);
        QFETCH(int, gravita);
        QFETCH(QString, testo);
        TDati::TOpzioni opzioni;
        opzioni.caricaCataloghi = false;
        TDocumento doc(opzioni);
        doc.Dati().SetDefaultSoloLettura(true);
        QCOMPARE(doc.Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s), TDocumento::TEsito::Caricato);
        TTabella& link = doc.Dati().Link;
        // Without a record of its own in the example, the row that appends nothing would pass with
        // no file examined.
        QVERIFY(link.RecordCount() >= 1);
        if (!contenuto.isEmpty()) {
            link.Append();
            link.FieldByName(u"Link"_s).SetAsString(u"VERBALE.PDF"_s);
            link.FieldByName(u"Contenuto"_s).SetAsBytes(contenuto);
            link.Post();
        }
        // Post leaves the appended record current; going back to row 0 gives the cursor check
        // below a known start.
        link.First();
        const QByteArray vero = qgetenv("ATTESTA_AIUTO");
        QTemporaryDir cartella;
        if (!aiuto.isEmpty()) {
            const QString finto = cartella.filePath(u"aiuto.sh"_s);
            QFile f(finto);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script reads seven bytes of its input: "%PDF-1." exits with 0, while "appunti"
            // falls through to the row's command. The example's drawing therefore passes and only
            // the appended file causes the crash.
            f.write("#!/bin/sh\ncase \"$(head -c 7)\" in %PDF-1.) exit 0;; esac\n" + aiuto + "\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("ATTESTA_AIUTO", QFile::encodeName(finto));
        }
        const QList<TProblema> problemi = DelLink(TVerificaDocumento({}, QDate(2026, 12, 1)).Verifica(doc.Dati()));
        // Put back before the comparisons, since a failing one returns at once and would leave the
        // script set for later rows.
        qputenv("ATTESTA_AIUTO", vero);
        // Read by row: the cursor of the links page did not move.
        QCOMPARE(link.RecNo(), 0);
        if (gravita < 0) {
            QCOMPARE(problemi.size(), 0);
            return;
        }
        QCOMPARE(problemi.size(), 1);
        const TProblema& p = problemi.first();
        QCOMPARE(int(p.Gravita), gravita);
        QCOMPARE(p.Pagina, TPaginaVerifica::Link);
        // Rows count from 0 and the file was appended last: with two records, Riga is 1.
        QCOMPARE(p.Riga, link.RecordCount() - 1);
        QVERIFY2(p.Messaggio.contains(u"\"VERBALE.PDF\""_s) && p.Messaggio.contains(testo), qPrintable(p.Messaggio));
    }
};

QTEST_MAIN(TestVerificaLink)
#include "tst_verifica_link.moc"
