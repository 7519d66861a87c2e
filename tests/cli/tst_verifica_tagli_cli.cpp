// attesta-cli verifica lists the texts the print would cut: exactly the
// cut fields of a document, as warnings with the page of the print.
#include "UEseguiCli.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The test makes a document with exactly two texts too long for their boxes, saves it, runs the
// command on it and picks the cuts out of the reported problems.
class TstVerificaTagliCli : public QObject
{
    Q_OBJECT
private slots:
    void elencaITagli()
    {
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        const QString file = cartella.filePath(u"tagli.DTP"_s);
        {
            TDati::TOpzioni opzioni;
            opzioni.caricaCataloghi = false;
            TDocumento doc(opzioni);
            doc.Dati().SetDefaultSoloLettura(true);
            QCOMPARE(doc.Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s), TDocumento::TEsito::Caricato);
            TDati& d = doc.Dati();
            TTabella& a = d.TArticoliNota;
            // Every article is rewritten, so that no text of the example can add a cut of its own.
            // Only the third record (i == 2) gets a long description; the others read
            // "Interruttore 1", "Interruttore 2" and so on, and the remaining fields a single
            // letter.
            for (int i = 0; i < a.RecordCount(); ++i) {
                a.MoveTo(i);
                a.Edit();
                a.FieldByName(u"Descrizione"_s)
                    .SetAsString(i == 2 ? u"Interruttore magnetotermico differenziale compatto 4,5 kA curva "
                                          u"C 1P+N 16A 30mA "
                                          u"tipo A bianco"_s
                                        : u"Interruttore %1"_s.arg(i + 1));
                for (const QString& c : {u"Marca"_s, u"Modello"_s, u"Marchio1"_s, u"Marchio2"_s, u"Norme"_s})
                    a.FieldByName(c).SetAsString(u"X"_s);
                a.Post();
            }
            d.TAttesta.Edit();
            // The second text meant to be cut, in another table and on another page.
            d.TAttesta.FieldByName(u"Settore"_s).SetAsString(u"impianti elettrici civili e industriali"_s);
            d.TAttesta.Post();
            doc.Salva(file, false);
        }
        const TEsito e = Esegui({u"verifica"_s, file});
        QCOMPARE(e.stato, 1); // warnings only
        const QJsonArray problemi = QJsonDocument::fromJson(e.out).object()[u"problemi"_s].toArray();
        QStringList tagli;
        for (const auto v : problemi) {
            const QJsonObject p = v.toObject();
            // Only the warnings about cuts carry this key; other problems are passed over, so they
            // do not affect the count below.
            if (!p.contains(u"pagina_stampa"_s))
                continue;
            QCOMPARE(p[u"gravita"_s].toString(), u"avviso"_s);
            QVERIFY(p[u"messaggio"_s].toString().contains(
                u"non entra nella casella e in stampa viene tagliato"_s));
            // Gives for example "TAttesta.Settore Dichiarazione di conformità 2": table, field,
            // page title and page of the print.
            tagli << u"%1.%2 %3 %4"_s
                         .arg(p[u"tabella"_s].toString(), p[u"campo"_s].toString(), p[u"pagina"_s].toString())
                         .arg(p[u"pagina_stampa"_s].toInt());
        }
        QCOMPARE(tagli.size(), 2);
        QCOMPARE(tagli[0], u"TAttesta.Settore Dichiarazione di conformità 2"_s);
        // Only the beginning is compared, which leaves the article's page number free; TAttesta
        // must still come before TArticoliNota.
        QVERIFY2(tagli[1].startsWith(u"TArticoliNota.Descrizione Tipologie dei materiali "_s),
                 qPrintable(tagli[1]));
        // Searched in the raw output, so the accented quotes must arrive as plain UTF-8 and not as
        // JSON escapes.
        QVERIFY(e.out.contains("Il testo di «Operante nel settore» non entra nella casella e in stampa viene "
                               "tagliato: «"));
        // The page of the print comes last, after the documented keys.
        QVERIFY(e.out.indexOf("\"messaggio\"") < e.out.indexOf("\"pagina_stampa\""));
    }
};

QTEST_MAIN(TstVerificaTagliCli)
#include "tst_verifica_tagli_cli.moc"
