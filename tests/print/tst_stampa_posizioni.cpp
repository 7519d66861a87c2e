// Words of the later report sections read back from the printed example,
// at the positions of the layout (millimetres from the top left margin,
// within 0.5 mm).
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "print/UStampa.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

// A word as Poppler splits the page text. Its box still counts from the page corner; posizioni()
// takes the margin off before comparing.
struct TParola
{
    QString Testo;
    QRectF Box; // mm from the page's top left corner
};

// Opens the file afresh on each call and counts pages from 0. A file that does not load, or a page
// past the end, gives an empty list, so posizioni() fails with no position listed.
QVector<TParola> Parole(const QString& pdf, int pagina)
{
    QVector<TParola> parole;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    if (!doc || pagina >= doc->numPages())
        return parole;
    // Poppler measures in points, 72 to the inch, so one point is about 0.353 mm and a box 18
    // points from the edge comes out at 6.35 mm, the margin used in posizioni().
    const double mm = 25.4 / 72.0;
    for (const auto& box : doc->page(pagina)->textList()) {
        const QRectF r = box->boundingBox();
        // The fonts set "fi" and "fl" as ligatures.
        QString testo = box->text();
        // Without this a word such as "specifiche", set with the ligature, would not equal the
        // plain spelling in the table. Only the text changes; the box stays that of the printed
        // word.
        testo.replace(QChar(0xFB01), u"fi"_s).replace(QChar(0xFB02), u"fl"_s);
        parole.append({testo, QRectF(r.x() * mm, r.y() * mm, r.width() * mm, r.height() * mm)});
    }
    return parole;
}

// Prints the example as it is ("esempio") or with the professional's
// declaration and the simplified note ("variante").
QString Stampato(const QString& variante)
{
    // Kept for the whole run: posizioni() asks for the PDF on each row, but a variant is printed
    // by the first row that needs it and later rows get the path back.
    static QHash<QString, QString> fatti;
    if (fatti.contains(variante))
        return fatti[variante];
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    TDocumento documento(o);
    TDati& dati = documento.Dati();
    dati.SetDefaultSoloLettura(true);
    documento.Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s);
    // Any other name prints the example unchanged. The edits are made on the open tables, after
    // Apri, and nothing here saves the document. The two declaration flags change together, so
    // that page 4 carries the professional's form in place of the installer's.
    if (variante == u"variante"_s) {
        dati.TFrontespizio.Edit();
        dati.TFrontespizio.FieldByName(u"DichiarazioneDiRispondenzaIng"_s).SetAsBoolean(false);
        dati.TFrontespizio.FieldByName(u"DichiarazioneDiRispondenzaPerito"_s).SetAsBoolean(true);
        dati.TFrontespizio.Post();
        dati.TMateriale.Edit();
        dati.TMateriale.FieldByName(u"Semplificata"_s).SetAsBoolean(true);
        dati.TMateriale.Post();
    }
    const QString pdf = QDir::temp().filePath(variante + u".pdf"_s);
    TStampa stampa(dati, {{}, [&](const QString& unito) {
                              // QFile::copy does not write over an existing file, so a PDF left by
                              // an earlier run has to go first; otherwise the rows would read that
                              // old print.
                              QFile::remove(pdf);
                              QFile::copy(unito, pdf);
                          }});
    stampa.Esegui({});
    // Recorded only once Esegui has returned, so a print that throws is tried again by the next
    // row.
    fatti[variante] = pdf;
    return pdf;
}

} // namespace

class TestPosizioni : public QObject
{
    Q_OBJECT
private slots:
    void posizioni_data();
    void posizioni();
};

void TestPosizioni::posizioni_data()
{
    // The values after each newRow must follow these columns in number, order and type, which Qt
    // Test checks at run time. Whole millimetres are therefore written 64.0, as a bare 64 would be
    // an int in a double column.
    QTest::addColumn<QString>("variante");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("parola");
    QTest::addColumn<double>("x"); // left edge, or centre when centred; -1: any
    QTest::addColumn<double>("y"); // top of the word's box
    QTest::addColumn<bool>("centro");
    const QString e = u"esempio"_s, v = u"variante"_s;
    // Tops of three footers, each measured up from the same line at 284.3: 267.4, 255.2 and 240.1
    // mm. Rows add the word's offset within its footer, so a changed footer height is corrected
    // here once.
    const double piedeRispondenza = 284.3 - 16.9, piedeRiferimenti = 284.3 - 29.1, piedeNota = 284.3 - 44.2;
    // Installer's declaration of correspondence (page 4 of the example).
    QTest::newRow("ing titolo") << e << 3 << u"DICHIARAZIONE"_s << -1.0 << 11.1 << false;
    QTest::newRow("ing decreto") << e << 3 << u"decreto"_s << -1.0 << 15.1 << false;
    // This word and "ricopre" are both expected at 21.2, so they have to stay on one printed line;
    // a wrap between them would move one out of tolerance.
    QTest::newRow("ing sottoscritto") << e << 3 << u"sottoscritto"_s << -1.0 << 21.2 << false;
    QTest::newRow("ing ricopre") << e << 3 << u"ricopre"_s << -1.0 << 21.2 << false;
    QTest::newRow("ing operante") << e << 3 << u"operante"_s << 2.1 << 37.8 << false;
    QTest::newRow("ing CIAA") << e << 3 << u"C.I.A.A"_s << -1.0 << 51.6 + 1.3 << false;
    QTest::newRow("ing artigiane") << e << 3 << u"artigiane"_s << -1.0 << 56.9 + 1.3 << false;
    QTest::newRow("ing sopralluogo") << e << 3 << u"sopralluogo"_s << -1.0 << 64.0 << false;
    QTest::newRow("ing Intero") << e << 3 << u"Intero"_s << -1.0 << 69.1 + 1.3 << false;
    QTest::newRow("ing richiesta") << e << 3 << u"richiesta"_s << -1.0 << 97.6 << false;
    // The mean of the expected edges, 97.35, is compared with the centre of the word's box. A word
    // printed 2 mm wider but still centred passes, whereas its left edge would be 1 mm off.
    QTest::newRow("ing DICHIARA") << e << 3 << u"DICHIARA"_s << (88.1 + 106.6) / 2 << 111.7 << true;
    QTest::newRow("ing Allegati") << e << 3 << u"Allegati"_s << 2.1 << 131.2 << false;
    QTest::newRow("ing DECLINA") << e << 3 << u"DECLINA"_s << (89.4 + 105.4) / 2 << 147.1 << true;
    QTest::newRow("ing Data:") << e << 3 << u"Data:"_s << 2.1 << 165.6 << false;
    QTest::newRow("ing firmatario") << e << 3 << u"installatrice"_s << -1.0 << 169.6 << false;
    QTest::newRow("ing piede") << e << 3 << u"rispondenza"_s << -1.0 << piedeRispondenza + 2.9 << false;
    QTest::newRow("ing Pagina") << e << 3 << u"Pagina"_s << 156.1 << piedeRispondenza + 8.5 << false;
    // Professional's declaration of correspondence.
    QTest::newRow("perito professionista") << v << 3 << u"professionista"_s << -1.0 << 21.2 << false;
    QTest::newRow("perito competenze") << v << 3 << u"competenze"_s << 1.9 << 27.0 << false;
    QTest::newRow("perito numero") << v << 3 << u"numero"_s << 1.9 << 37.6 << false;
    QTest::newRow("perito part.") << v << 3 << u"part."_s << 36.0 << 47.1 << false;
    QTest::newRow("perito DICHIARA") << v << 3 << u"DICHIARA"_s << (88.1 + 106.6) / 2 << 111.7 << true;
    // Detailed material note (page 5).
    QTest::newRow("dett Committente") << e << 4 << u"Committente"_s << 103.7 << 1.9 << false;
    QTest::newRow("dett Riferimento") << e << 4 << u"Riferimento"_s << 168.0 << 1.9 << false;
    QTest::newRow("dett Tipo") << e << 4 << u"Tipo"_s << 103.5 << 13.5 << false;
    QTest::newRow("dett data") << e << 4 << u"20/11/2026"_s << 168.3 + 27.5 / 2 << 13.5 << true;
    QTest::newRow("dett Pagina") << e << 4 << u"Pagina"_s << 168.3 << 20.9 << false;
    QTest::newRow("dett titolo") << e << 4 << u"TIPOLOGIE"_s << -1.0 << 29.6 << false;
    QTest::newRow("dett Denominazione") << e << 4 << u"Denominazione"_s << 2.9 << 37.8 << false;
    QTest::newRow("dett Costruttore") << e << 4 << u"Costruttore"_s << (61.8 + 80.0) / 2 << 37.8 << true;
    QTest::newRow("dett primo articolo") << e << 4 << u"Magnetotermico"_s << 3.2 << 43.1 + 0.5 << false;
    QTest::newRow("dett marca") << e << 4 << u"ABB"_s << 57.7 << 43.1 + 0.5 << false;
    QTest::newRow("dett compatibile") << e << 4 << u"compatibile"_s << -1.0 << piedeNota + 0.8 + 1.3 << false;
    QTest::newRow("dett idonei") << e << 4 << u"idonei"_s << -1.0 << piedeNota + 7.1 + 1.3 << false;
    // This gives 240.1 + 16.7 = 256.8, while the simplified note expects the same word at 255.2 +
    // 0.8 = 256.0. The gap exceeds the 0.5 mm tolerance, so the two notes cannot share one value.
    QTest::newRow("dett riferimenti") << e << 4 << u"ELETTRICA"_s << -1.0 << piedeNota + 16.7 << false;
    // Simplified material note.
    QTest::newRow("sempl Committente") << v << 4 << u"Committente"_s << 109.0 << 1.9 << false;
    QTest::newRow("sempl Riferimento") << v << 4 << u"Riferimento"_s << 168.0 << 1.9 << false;
    QTest::newRow("sempl titolo") << v << 4 << u"TIPOLOGIE"_s << -1.0 << 29.6 << false;
    QTest::newRow("sempl componenti") << v << 4 << u"componenti"_s << -1.0 << 37.8 << false;
    QTest::newRow("sempl particolare") << v << 4 << u"particolare"_s << -1.0 << 47.6 << false;
    QTest::newRow("sempl Marcatura") << v << 4 << u"Marcatura"_s << -1.0 << 51.3 + 1.3 << false;
    QTest::newRow("sempl Altra") << v << 4 << u"Altra"_s << -1.0 << 61.1 << false;
    QTest::newRow("sempl elenco") << v << 4 << u"Dispersore"_s << 4.5 << 74.3 << false;
    QTest::newRow("sempl preesistenti") << v << 4 << u"preesistenti"_s << -1.0 << 96.6 + 1.3 << false;
    QTest::newRow("sempl Eventuali") << v << 4 << u"Eventuali"_s << -1.0 << 113.8 << false;
    QTest::newRow("sempl riferimenti") << v << 4 << u"ELETTRICA"_s << -1.0 << piedeRiferimenti + 0.8 << false;
    // Technical reports, group A (page 6).
    QTest::newRow("rel Committente") << e << 5 << u"Committente"_s << 103.7 << 1.9 << false;
    // This row and the next three share a start at 31.8: the chapter heading and its number at
    // 31.8 + 4.5 = 36.3, the paragraph at 31.8 + 10.6 + 0.5 = 42.9. If the start moves, change it
    // in all four.
    QTest::newRow("rel capitolo") << e << 5 << u"Premessa"_s << -1.0 << 31.8 + 4.5 << false;
    QTest::newRow("rel capitolo x") << e << 5 << u"1."_s << 17.2 << 31.8 + 4.5 << false;
    QTest::newRow("rel paragrafo") << e << 5 << u"presente"_s << -1.0 << 31.8 + 10.6 + 0.5 << false;
    QTest::newRow("rel paragrafo x") << e << 5 << u"La"_s << 35.7 << 31.8 + 10.6 + 0.5 << false;
    QTest::newRow("rel riferimenti") << e << 5 << u"ELETTRICA"_s << -1.0 << piedeRiferimenti + 0.8 << false;
    // First switchboard certificate (page 9).
    QTest::newRow("quadro titolo") << e << 8 << u"<=32A"_s << -1.0 << 29.6 << false;
    QTest::newRow("quadro costruttore") << e << 8 << u"costruttore"_s << -1.0 << 36.2 << false;
    QTest::newRow("quadro Riferimento1") << e << 8 << u"ELETTRICA"_s << -1.0 << 40.7 << false;
    QTest::newRow("quadro specifiche") << e << 8 << u"specifiche"_s << 1.6 << 59.3 << false;
    QTest::newRow("quadro identificazione") << e << 8 << u"QG-01"_s << 56.9 << 67.2 << false;
    QTest::newRow("quadro Frequenza") << e << 8 << u"Frequenza"_s << 96.6 << 84.7 << false;
    QTest::newRow("quadro corrente") << e << 8 << u"32A"_s << 147.4 << 78.8 << false;
    QTest::newRow("quadro Dispositivi") << e << 8 << u"Dispositivi"_s << 6.3 << 97.4 << false;
    QTest::newRow("quadro EMC") << e << 8 << u"EMC"_s << -1.0 << 108.2 + 1.3 << false;
    QTest::newRow("quadro Firma") << e << 8 << u"Firma"_s << 123.3 << 248.7 << false;
    QTest::newRow("quadro Data") << e << 8 << u"Data"_s << 1.6 << 248.7 << false;
}

// Looks at each occurrence of the word on the page and passes when one of them is in place; x and
// y must fit the same occurrence.
void TestPosizioni::posizioni()
{
    QFETCH(QString, variante);
    QFETCH(int, pagina);
    QFETCH(QString, parola);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, centro);
    // Poppler counts from the page corner, the table from the margin: a box starting 8.45 mm from
    // the left edge is at 2.1 in the table.
    const double margine = 6.35;
    bool trovata = false;
    QString viste;
    for (const TParola& p : Parole(Stampato(variante), pagina)) {
        if (p.Testo != parola)
            continue;
        const double px = (centro ? p.Box.center().x() : p.Box.left()) - margine;
        const double py = p.Box.top() - margine;
        viste += u" (%1, %2)"_s.arg(px, 0, 'f', 2).arg(py, 0, 'f', 2);
        // A y of 15.1 takes tops from 14.6 to 15.6. Any negative x skips the horizontal check. The
        // loop goes on after a match.
        if (std::abs(py - y) <= 0.5 && (x < 0 || std::abs(px - x) <= 0.5))
            trovata = true;
    }
    // Nothing after "trovata a" means that the word, or the page itself, was not found; otherwise
    // the pairs show how far off it was printed.
    QVERIFY2(trovata, qPrintable(u"\"%1\" attesa a (%2, %3), trovata a%4"_s.arg(parola).arg(x).arg(y).arg(viste)));
}

QTEST_MAIN(TestPosizioni)
#include "tst_stampa_posizioni.moc"
