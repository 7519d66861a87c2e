// The helper process that reads files from outside: its limits, its answers,
// the coding of sheet rows, and .xls lists read through it.
#include "platform/EErrore.h"
#include "platform/UAiuto.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// AddressSanitizer reserves a huge range of addresses at start, so a process built with it can't
// run under an address-space limit; the memory tests are skipped there.
bool Sanitizzato()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

void ScriviEseguibile(const QString& percorso, const QByteArray& testo)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
    // Closed before anyone runs it: this flushes the text, and Linux refuses to execute a file
    // still open for writing.
    f.close();
    QFile::setPermissions(percorso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestAiuto : public QObject
{
    Q_OBJECT
private slots:
    // Any program in the helper's place: each way of ending gives its answer,
    // and the time and memory limits stop it.
    void limiti_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<int>("millisecondi");
        QTest::addColumn<qint64>("memoria");
        QTest::addColumn<int>("esito");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("riuscito") << u"printf risposta"_s << 5000 << qint64(0) << int(TEsitoAiuto::Riuscito)
                                  << QString();
        // Exit code 3 is the helper's way to refuse its input, and what it printed becomes the
        // reason shown. Other non-zero codes, such as 7 below, count as failures.
        QTest::newRow("rifiutato") << u"printf 'non è un PDF'; exit 3"_s << 5000 << qint64(0)
                                   << int(TEsitoAiuto::Rifiutato) << u"non è un PDF"_s;
        QTest::newRow("altro codice") << u"exit 7"_s << 5000 << qint64(0) << int(TEsitoAiuto::Fallito)
                                      << u"terminato con il codice 7"_s;
        // The shell kills itself, since $$ is its own process id, so the helper ends by a signal
        // and not by an exit code.
        QTest::newRow("si schianta") << u"kill -SEGV $$"_s << 5000 << qint64(0) << int(TEsitoAiuto::Fallito)
                                     << u"si è interrotto"_s;
        // A limit of 700 milliseconds is reported as 0.7 seconds.
        QTest::newRow("non finisce") << u"sleep 30"_s << 700 << qint64(0) << int(TEsitoAiuto::Fallito)
                                     << u"non ha finito entro 0.7 secondi"_s;
        // The shell tries to hold 200,000,000 bytes in a variable with 64 MiB allowed
        // (67,108,864). The generous 20 seconds leave the memory limit to end it first. The null
        // reason accepts any text, as the wording depends on how the shell gives up.
        QTest::newRow("troppa memoria")
            << u"x=$(head -c 200000000 /dev/zero | tr '\\0' a); printf %s ${#x}"_s << 20000
            << qint64(64) * 1024 * 1024 << int(TEsitoAiuto::Fallito) << QString();
    }
    void limiti()
    {
        QFETCH(QString, comando);
        QFETCH(int, millisecondi);
        QFETCH(qint64, memoria);
        QFETCH(int, esito);
        QFETCH(QString, motivo);
        if (memoria && Sanitizzato())
            QSKIP("a sanitizer build sets no address-space limit");
        TLimitiAiuto limiti;
        limiti.Millisecondi = millisecondi;
        // Zero in the table means that the default memory limit stays.
        if (memoria)
            limiti.Memoria = memoria;
        QElapsedTimer orologio;
        orologio.start();
        // The last argument puts the shell in the helper's place, so the row's command decides how
        // the process ends.
        const TRispostaAiuto r = EseguiAiuto({u"-c"_s, comando}, {}, limiti, u"/bin/sh"_s);
        // Three seconds of slack for starting and stopping the process. The sleep of 30 seconds
        // must be cut off within 3.7.
        QVERIFY(orologio.elapsed() < millisecondi + 3000);
        QCOMPARE(int(r.Esito), esito);
        QVERIFY2(r.Motivo.contains(motivo), qPrintable(r.Motivo));
        if (r.Esito == TEsitoAiuto::Riuscito)
            QCOMPARE(r.Uscita, QByteArray("risposta"));
        else
            QVERIFY(!r.Motivo.isEmpty());
    }

    // The input reaches the helper whole; an answer past the cap is cut off.
    void ingressoEUscita()
    {
        // Far more than a pipe holds. As cat writes while it reads, the caller has to take output
        // while it is still sending input, or both sides would block.
        QByteArray grande(3 * 1024 * 1024, 'x');
        for (int i = 0; i < grande.size(); i += 4096)
            grande[i] = char('a' + i % 26);
        // The marks every 4096 bytes differ from the filler and from their neighbours ('a', then
        // 'o', then 'c'), so a lost or swapped block breaks the comparison below.
        TRispostaAiuto r = EseguiAiuto({}, grande, {}, u"/bin/cat"_s);
        QCOMPARE(int(r.Esito), int(TEsitoAiuto::Riuscito));
        QVERIFY(r.Uscita == grande);

        TLimitiAiuto piccolo;
        piccolo.UscitaMassima = 1024 * 1024;
        // This program prints without end, so only the 1 MiB cap on the output can stop it before
        // the time limit.
        r = EseguiAiuto({u"y"_s}, {}, piccolo, u"/usr/bin/yes"_s);
        QCOMPARE(int(r.Esito), int(TEsitoAiuto::Fallito));
        QVERIFY2(r.Motivo.contains(u"troppi dati"_s), qPrintable(r.Motivo));

        // A program that can't be started gives an ordinary failed answer with a reason; nothing
        // is thrown.
        r = EseguiAiuto({}, {}, {}, u"/percorso/che/non/esiste"_s);
        QCOMPARE(int(r.Esito), int(TEsitoAiuto::Fallito));
        QVERIFY2(r.Motivo.contains(u"non si avvia"_s), qPrintable(r.Motivo));
    }

    // The real helper within a limit too small for it fails, it does not hang.
    void aiutoSenzaMemoria()
    {
        if (Sanitizzato())
            QSKIP("a sanitizer build sets no address-space limit");
        TLimitiAiuto limiti;
        limiti.Memoria = 8 * 1024 * 1024;
        const TRispostaAiuto r = EseguiAiuto({u"--esamina-pdf"_s}, "%PDF-1.4", limiti);
        QCOMPARE(int(r.Esito), int(TEsitoAiuto::Fallito));
    }

    void codifica_data()
    {
        QTest::addColumn<QVector<QStringList>>("righe");
        QTest::newRow("vuota") << QVector<QStringList>{};
        // Two rows without cells must not collapse into no rows at all, so the number of rows has
        // to survive on its own.
        QTest::newRow("righe vuote") << QVector<QStringList>{{}, {}};
        QTest::newRow("testi") << QVector<QStringList>{{u"Codice"_s, u"Descrizione"_s, QString()},
                                                      {u"A-1"_s, u"Interruttore 2x16 A – “Forlì”"_s, u"€"_s}};
    }
    void codifica()
    {
        QFETCH(QVector<QStringList>, righe);
        const QByteArray dati = CodificaRighe(righe);
        QVector<QStringList> lette;
        QVERIFY(DecodificaRighe(dati, lette));
        QCOMPARE(lette, righe);
        // Any cut or extra byte is refused, never read past the end.
        for (qsizetype n = 0; n < dati.size(); ++n)
            QVERIFY(!DecodificaRighe(dati.left(n), lette));
        // The decoder must use up the data exactly; a single byte left over makes it refuse.
        QVERIFY(!DecodificaRighe(dati + 'x', lette));
        QByteArray enorme = dati;
        // The encoding of an empty list may be too short to hold the bytes changed here.
        if (enorme.size() >= 8) {
            // The data keeps its length while two bytes near its start become 0xFF; the decoder
            // must refuse it and not trust what they now claim.
            enorme[4] = char(0xFF);
            enorme[5] = char(0xFF);
            QVERIFY(!DecodificaRighe(enorme, lette));
        }
    }

    // A shipped catalog read through the helper, cell by cell.
    void foglioXls()
    {
        const QVector<QStringList> righe = LeggiFoglioXls(CartellaProgramma() + u"/Generi.xls"_s);
        QVERIFY(righe.size() > 10);
        int piene = 0;
        // Adds 1 for each row with some visible text. The row count alone would also accept a
        // sheet whose cells all came back blank.
        for (const QStringList& r : righe)
            piene += !r.join(QString()).trimmed().isEmpty();
        QVERIFY(piene > 10);
    }

    // A list that is not a workbook, one that is missing, one that makes the
    // reader crash, one that makes it hang: an error naming the file, and the
    // program goes on.
    void xlsOstile_data()
    {
        QTest::addColumn<QByteArray>("contenuto"); // empty: no file
        QTest::addColumn<QByteArray>("aiuto");     // a stand-in helper; empty: the real one
        QTest::addColumn<QString>("motivo");
        QTest::newRow("non è xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rovinato", 16) << QByteArray()
                                   << QString();
        QTest::newRow("testo") << QByteArray(4096, 'z') << QByteArray() << QString();
        // Empty content means the file is never written, so the path given to the reader doesn't
        // exist.
        QTest::newRow("mancante") << QByteArray() << QByteArray() << QString();
        QTest::newRow("il lettore si schianta") << QByteArray("x") << QByteArray("kill -SEGV $$")
                                                << u"si è interrotto"_s;
        // The helper prints two bytes and exits with 0. The run itself succeeds, and the error has
        // to come from decoding the rows.
        QTest::newRow("risposta tronca") << QByteArray("x") << QByteArray("printf '\\005\\000'")
                                         << u"incompleta"_s;
    }
    void xlsOstile()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QByteArray, aiuto);
        QFETCH(QString, motivo);
        QTemporaryDir cartella;
        const QString lista = cartella.filePath(u"lista materiali.xls"_s);
        if (!contenuto.isEmpty()) {
            QFile f(lista);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenuto);
        }
        // The variable selects the helper program for the whole process, so its value is kept and
        // put back for the rows that follow.
        const QByteArray vero = qgetenv("ATTESTA_AIUTO");
        if (!aiuto.isEmpty()) {
            const QString finto = cartella.filePath(u"aiuto.sh"_s);
            // The first line lets the system run the script through the shell as if it were a
            // program.
            ScriviEseguibile(finto, "#!/bin/sh\n" + aiuto + "\n");
            qputenv("ATTESTA_AIUTO", QFile::encodeName(finto));
        }
        try {
            LeggiFoglioXls(lista);
            // Restored before QFAIL, which returns from the function at once.
            qputenv("ATTESTA_AIUTO", vero);
            QFAIL("the list was read");
        } catch (const EErrore& e) {
            qputenv("ATTESTA_AIUTO", vero);
            // The user must learn which list failed, so the message carries the file name along
            // with the helper's own reason.
            QVERIFY2(e.Messaggio().contains(u"lista materiali.xls"_s), qPrintable(e.Messaggio()));
            QVERIFY2(e.Messaggio().contains(motivo), qPrintable(e.Messaggio()));
        }
    }
};

QTEST_GUILESS_MAIN(TestAiuto)
#include "tst_UAiuto.moc"
