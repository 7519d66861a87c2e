// Layout of the cover and of the declaration of conformity: primitives
// dumped as text against expected files, words read back from the PDF
// against the positions of the printed form, page counts, check boxes and
// the faults a print can meet.
#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "print/TReport.h"
#include "print/UFirme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

const QString Modello = QStringLiteral(ATTESTA_BIN_DIR "/Report/QuarvoAttesta.rtm");

QString Dati(const QString& nome)
{
    return QStringLiteral(ATTESTA_TEST_DATA "/layout/") + nome;
}

// Adds the text fields and then the check-box fields. It has to run before Open(), as the
// constructor below does for both tables.
void Campi(TTabella& t, const QStringList& testi, const QStringList& booleani = {})
{
    for (const QString& c : testi)
        t.AddField(c, TTipoCampo::String, 255);
    for (const QString& c : booleani)
        t.AddField(c, TTipoCampo::Boolean);
}

// The fields the two sections read, filled as a real declaration would be.
struct TDocumento
{
    TTabella Frontespizio{u"TFrontespizio"_s};
    TTabella Attesta{u"PrintAttesta"_s};

    // Shared by all instances and passed to Campi() as the boolean fields of Attesta; the
    // constructor then gives a value to some of them only.
    static inline const QStringList BooleaniAttesta = {
        u"CIAA"_s,        u"Albo"_s,      u"NuovoImpianto"_s, u"Trasformazione"_s, u"Ampliamento"_s,
        u"Manutenzione"_s, u"Industriale"_s, u"Civile"_s,      u"Commercio"_s,      u"AltriUsi"_s,
        u"Art5"_s,        u"Norme"_s,     u"Art6"_s,          u"Controllo"_s,      u"Art7"_s,
        u"Relazione"_s,   u"Schema"_s,    u"DichPrec"_s,      u"Copia"_s,          u"Attestazione"_s};

    // Fills one record in each table, in the order fields, Open, Append, values, Post. Tests that
    // need other values reopen the posted record with Edit().
    TDocumento()
    {
        Campi(Frontespizio, {u"Committente"_s, u"Indirizzo"_s, u"CAPComune"_s, u"Oggetto"_s, u"Oggetto1"_s,
                             u"DescrLavori"_s, u"ZonaLavori"_s, u"TipoDocumento"_s, u"Riferimento"_s,
                             u"Riferimento1"_s, u"Riferimento2"_s, u"Riferimento3"_s, u"Riferimento4"_s});
        // A memo, because its value holds two lines separated by a carriage return and a line
        // feed.
        Frontespizio.AddField(u"AltroStampa"_s, TTipoCampo::Memo);
        Frontespizio.AddField(u"Logo"_s, TTipoCampo::Blob);
        Frontespizio.Open();
        Frontespizio.Append();
        // Field names are plain ASCII literals, while values arrive as QString, so accented text
        // such as "conformità" is kept.
        auto f = [&](const char* c, const QString& v) { Frontespizio.FieldByName(QString::fromLatin1(c)).SetAsString(v); };
        f("Committente", u"Mario Rossi"_s);
        f("Indirizzo", u"Via Roma 12"_s);
        f("CAPComune", u"20100 Milano (MI)"_s);
        f("Oggetto", u"Impianto elettrico"_s);
        f("Oggetto1", u"Appartamento al piano terzo"_s);
        f("DescrLavori", u"Rifacimento completo"_s);
        f("ZonaLavori", u"Via Roma 12, Milano"_s);
        f("TipoDocumento", u"DICHIARAZIONE DI CONFORMITA'"_s);
        f("Riferimento", u"Rif. 2026/041"_s);
        f("Riferimento1", u"Elettro Bianchi srl"_s);
        f("Riferimento2", u"Via Dante 3 - 20100 Milano"_s);
        f("Riferimento3", u"Tel. 02 1234567"_s);
        f("Riferimento4", u"P.IVA 01234567890"_s);
        f("AltroStampa", u"Dichiarazione di conformità\r\nRelazione tecnica"_s);
        // A logo smaller than its box, 40 x 10 mm at 96 dpi.
        QImage logo(151, 38, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        // The density gives the picture its size in millimetres: 151 / 3780 m is about 39.9 mm and
        // 38 / 3780 m about 10.1 mm. It is saved in the PNG, so a change here moves the logo in
        // the expected cover.
        logo.setDotsPerMeterX(3780);
        logo.setDotsPerMeterY(3780);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        logo.save(&png, "PNG");
        Frontespizio.FieldByName(u"Logo"_s).SetAsBytes(png.data());
        Frontespizio.Post();

        Campi(Attesta, {u"Sottoscritto"_s, u"RagioneSociale"_s, u"Settore"_s, u"IndirizzoSede"_s, u"NumeroSede"_s,
                        u"ComuneSede"_s, u"ProvinciaSede"_s, u"TelefonoSede"_s, u"PartitaIVA"_s, u"DescrCIAA"_s,
                        u"DescrCIAA2"_s, u"CittaCIAA"_s, u"NumeroCIAA"_s, u"DescrAlbo"_s, u"DescrAlbo2"_s,
                        u"CittaAlbo"_s, u"NumeroAlbo"_s, u"Impianto1"_s, u"Impianto2"_s, u"DescrAltro"_s,
                        u"Committente"_s, u"Comune"_s, u"Provincia"_s, u"Indirizzo"_s, u"Proprietario"_s,
                        u"DescrAltriUsi"_s, u"DescrArt5"_s, u"DescrNorme"_s, u"DescrArt6"_s, u"DescrArt7"_s,
                        u"DescrRelazione"_s, u"DescrSchema"_s, u"DescrDichPrec"_s, u"Allegato1"_s,
                        u"Allegato2"_s, u"CopiaPer"_s, u"Responsabile"_s, u"Dichiarante"_s},
              BooleaniAttesta);
        Attesta.AddField(u"Data"_s, TTipoCampo::Date);
        Attesta.Open();
        Attesta.Append();
        auto a = [&](const char* c, const QString& v) { Attesta.FieldByName(QString::fromLatin1(c)).SetAsString(v); };
        a("Sottoscritto", u"Luigi Bianchi"_s);
        a("RagioneSociale", u"Elettro Bianchi srl"_s);
        a("Settore", u"Elettrico"_s);
        a("IndirizzoSede", u"Via Dante"_s);
        a("NumeroSede", u"3"_s);
        a("ComuneSede", u"Milano"_s);
        a("ProvinciaSede", u"MI"_s);
        a("TelefonoSede", u"02 1234567"_s);
        a("PartitaIVA", u"01234567890"_s);
        a("DescrCIAA", u"iscritta nel registro delle imprese (d.P.R. 7/12/1995, n. 581)"_s);
        a("DescrCIAA2", u"della Camera C.I.A.A. di"_s);
        a("CittaCIAA", u"Milano"_s);
        a("NumeroCIAA", u"123456"_s);
        a("Committente", u"Mario Rossi"_s);
        a("Comune", u"Milano"_s);
        a("Provincia", u"MI"_s);
        a("DescrNorme", u"CEI 64-8"_s);
        a("Responsabile", u"Luigi Bianchi"_s);
        a("Dichiarante", u"Luigi Bianchi"_s);
        Attesta.FieldByName(u"Data"_s).SetAsDate(QDate(2026, 3, 14));
        // These boxes are ticked, Albo is explicitly false and the others are never assigned, so
        // the expected form covers set, false and unassigned fields.
        for (const char* c : {"CIAA", "NuovoImpianto", "Civile", "Norme", "Art6", "Controllo", "Relazione", "Schema"})
            Attesta.FieldByName(QString::fromLatin1(c)).SetAsBoolean(true);
        Attesta.FieldByName(u"Albo"_s).SetAsBoolean(false);
        Attesta.Post();
    }

    // Passes the addresses of the two tables, so this object has to outlive every layout or print
    // of the report. The tests declare it before the report and load the template before calling
    // this.
    void Collega(TReport& r)
    {
        r.ImpostaPipeline(u"PipelineIntestazione"_s, &Frontespizio, TLettura::Corrente);
        r.ImpostaPipeline(u"PipelineAttesta"_s, &Attesta);
    }
};

// Compares line by line and stops at the first difference, giving its number and both texts. QFAIL
// leaves only this function: the test is marked as failed, but its caller goes on.
void ConfrontaConAtteso(const QString& atteso, const QString& ottenuto)
{
    QFile f(Dati(atteso));
    const QByteArray uscita = qgetenv("ATTESTA_LAYOUT_OUT");
    // With ATTESTA_LAYOUT_OUT set to a folder, the dump is also written there under the expected
    // file's name. This comes before the expected file is opened, so a first version can be
    // produced while that file is still absent.
    if (!uscita.isEmpty()) {
        QFile o(QString::fromLocal8Bit(uscita) + u'/' + atteso);
        if (o.open(QIODevice::WriteOnly))
            o.write(ottenuto.toUtf8());
    }
    if (!f.open(QIODevice::ReadOnly))
        QFAIL(qPrintable(u"Manca il file atteso "_s + f.fileName()));
    const QStringList attese = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList righe = ottenuto.split(u'\n');
    // Runs to the longer of the two lists; value() gives an empty string past the end. A third
    // line present on one side only is thus compared with "" and reported unless it is blank, so a
    // final newline makes no difference.
    for (int i = 0; i < std::max(attese.size(), righe.size()); ++i) {
        const QString a = attese.value(i), o = righe.value(i);
        if (a != o)
            QFAIL(qPrintable(u"%1 riga %2:\n  attesa:   %3\n  ottenuta: %4"_s.arg(atteso).arg(i + 1).arg(a, o)));
    }
}

// Words of a PDF page with their boxes in millimetres from the page corner.
struct TParola
{
    QString Testo;
    QRectF Box;
};

// Pages count from 0. A PDF that can't be loaded or a page past the end gives an empty list, which
// callers see as words not found.
QVector<TParola> Parole(const QString& pdf, int pagina)
{
    QVector<TParola> parole;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    if (!doc || pagina >= doc->numPages())
        return parole;
    std::unique_ptr<Poppler::Page> p = doc->page(pagina);
    // Poppler measures in points, 72 to the inch, so one point is 0.3528 mm and a 595-point width
    // becomes 209.9 mm.
    const double mm = 25.4 / 72.0;
    for (const auto& box : p->textList()) {
        const QRectF b = box->boundingBox();
        parole.append({box->text(), QRectF(b.x() * mm, b.y() * mm, b.width() * mm, b.height() * mm)});
    }
    return parole;
}

// Returns -1 for a file that can't be loaded, which can't be mistaken for a page count.
int ContaPagine(const QString& pdf)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    return doc ? doc->numPages() : -1;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void copertina()
    {
        TDocumento d;
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        // Hiding the declaration takes its legend away too: one page is left of the three that the
        // full report has.
        r.MostraSezione(u"Dichiarazione_di_conformita"_s, false);
        TImpaginato p = r.Impagina();
        QCOMPARE(p.Pagine.size(), 1);
        ConfrontaConAtteso(u"copertina.txt"_s, TReport::DumpPrimitive(p));
        // The cover's "Adatta" option stretches the logo to its box.
        r.ImpostaStretch(u"ppDBImage1"_s, true);
        const TImpaginato adattato = r.Impagina();
        // A reference into adattato, which is why the result is kept in a variable. The logo is
        // the first primitive of the cover.
        const TPrimitiva& logo = adattato.Pagine[0].Primitive[0];
        QCOMPARE(logo.Nome, u"ppDBImage1"_s);
        QVERIFY(logo.Adatta);
    }

    void dichiarazione()
    {
        TDocumento d;
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        TImpaginato p = r.Impagina();
        // Cover, form, legend: the form is page 2 of 3.
        QCOMPARE(p.Pagine.size(), 3);
        QCOMPARE(p.Pagine[1].Sezione, u"Dichiarazione_di_conformita"_s);
        QCOMPARE(p.Pagine[2].Sezione, u"Dichiarazione_di_conforimita_Legenda"_s);
        ConfrontaConAtteso(u"dichiarazione.txt"_s, TReport::DumpPrimitive(p));
    }

    // One row per word. Heights written as a sum are the top of a band plus the offset inside it,
    // so moving a band changes the first term in all its rows.
    void posizioniPdf_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("parola");
        QTest::addColumn<double>("x");   // left edge from the left margin; centre when centred
        QTest::addColumn<double>("y");   // top of the text's box from the top margin
        QTest::addColumn<bool>("centro");
        // Cover: header at the top of the page, body at 128.3, footer at 284.3 - 54.2.
        QTest::newRow("Committente") << 0 << u"Committente"_s << 159.8 << 36.0 << false;
        QTest::newRow("Oggetto") << 0 << u"Oggetto"_s << 166.2 << 61.6 << false;
        QTest::newRow("Zona") << 0 << u"Zona"_s << 161.7 << 95.0 << false;
        QTest::newRow("Tipo") << 0 << u"Tipo"_s << 10.1 << 116.7 << false;
        QTest::newRow("Elenco") << 0 << u"Elenco"_s << 10.8 << 128.3 + 3.4 << false;
        QTest::newRow("Copia per") << 0 << u"Copia"_s << 88.4 << 128.3 + 50.3 << false;
        // A negative x leaves the horizontal position unchecked. The height here is 230.1 + 29.9 =
        // 260.0 from the top margin, or 266.35 mm from the top of the page.
        QTest::newRow("Riferimento1") << 0 << u"Bianchi"_s << -1.0 << 230.1 + 29.9 << false;
        // Declaration of conformity, page 2.
        QTest::newRow("titolo") << 1 << u"DICHIARAZIONE"_s << -1.0 << 11.1 << false;
        QTest::newRow("Il sottoscritto") << 1 << u"sottoscritto"_s << -1.0 << 21.2 << false;
        QTest::newRow("Operante") << 1 << u"Operante"_s << 1.9 << 32.3 << false;
        QTest::newRow("Inteso") << 1 << u"Inteso"_s << 2.1 << 62.7 + 1.3 << false;
        QTest::newRow("Commissionato") << 1 << u"Commissionato"_s << 2.1 << 79.9 << false;
        // For centred text the middle of the box is compared, (88.1 + 106.6) / 2 = 97.35, so a
        // font that is slightly wider or narrower doesn't shift the result.
        QTest::newRow("DICHIARA") << 1 << u"DICHIARA"_s << (88.1 + 106.6) / 2 << 111.7 << true;
        QTest::newRow("Allegati obbligatori") << 1 << u"obbligatori"_s << -1.0 << 161.9 << false;
        QTest::newRow("Allegati facoltativi") << 1 << u"facoltativi"_s << -1.0 << 199.5 << false;
        QTest::newRow("DECLINA") << 1 << u"DECLINA"_s << (89.4 + 105.4) / 2 << 215.4 << true;
        QTest::newRow("Data:") << 1 << u"Data:"_s << 2.1 << 233.9 << false;
        QTest::newRow("data") << 1 << u"14/03/2026"_s << 13.5 << 233.9 << false;
        QTest::newRow("AVVERTENZE") << 1 << u"AVVERTENZE"_s << 2.1 << 244.5 << false;
        QTest::newRow("Firma") << 1 << u"Firma"_s << 2.1 << 260.4 << false;
        QTest::newRow("Pagina") << 1 << u"Pagina"_s << 156.1 << 267.4 + 8.5 << false;
        QTest::newRow("piede") << 1 << u"conformità"_s << -1.0 << 267.4 + 2.9 << false;
        // Legend, page 3.
        QTest::newRow("LEGENDA") << 2 << u"LEGENDA"_s << 1.9 << 23.8 << false;
        QTest::newRow("legenda Pagina") << 2 << u"Pagina"_s << 156.1 << 267.4 + 8.5 << false;
    }

    void posizioniPdf()
    {
        QFETCH(int, pagina);
        QFETCH(QString, parola);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, centro);
        // Static, so the first row prints the report and the others read the same file. The tables
        // and the report can go at the end of the block because just the PDF is needed afterwards.
        static QString pdf;
        if (pdf.isEmpty()) {
            TDocumento d;
            TReport r;
            r.Carica(Modello);
            d.Collega(r);
            pdf = QDir::temp().filePath(u"posizioni.pdf"_s);
            r.StampaPdf(pdf);
        }
        // Poppler measures from the page corner and the table from the margin, so the margin is
        // taken off both coordinates.
        const double margine = 6.35;
        bool trovata = false;
        QString viste;
        // A word can occur more than once on a page, so one occurrence in the right place is
        // enough. All the positions seen are collected for the failure message.
        for (const TParola& p : Parole(pdf, pagina)) {
            if (p.Testo != parola)
                continue;
            const double px = (centro ? p.Box.center().x() : p.Box.left()) - margine;
            const double py = p.Box.top() - margine;
            viste += u" (%1, %2)"_s.arg(px, 0, 'f', 2).arg(py, 0, 'f', 2);
            // The tolerance is half a millimetre each way: for "Data:", expected at 233.9, tops
            // from 233.4 to 234.4 pass.
            if (std::abs(py - y) <= 0.5 && (x < 0 || std::abs(px - x) <= 0.5))
                trovata = true;
        }
        QVERIFY2(trovata, qPrintable(u"\"%1\" attesa a (%2, %3), trovata a%4"_s.arg(parola).arg(x).arg(y).arg(viste)));
    }

    // PDF/A-1b: output intent, XMP identification, every font embedded and no
    // soft mask, also with a logo that has an alpha channel.
    void pdfA()
    {
        TDocumento d;
        QImage logo(100, 40, QImage::Format_ARGB32);
        // An alpha of 100 out of 255 makes the logo translucent, the kind of picture that would
        // normally be written with a soft mask.
        logo.fill(QColor(0, 0, 255, 100));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        logo.save(&png, "PNG");
        // Replaces the logo in the record the constructor posted; the other fields keep their
        // values.
        d.Frontespizio.Edit();
        d.Frontespizio.FieldByName(u"Logo"_s).SetAsBytes(png.data());
        d.Frontespizio.Post();
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        const QString pdf = QDir::temp().filePath(u"pdfa.pdf"_s);
        r.StampaPdf(pdf);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray byte = f.readAll();
        QVERIFY(byte.contains("/OutputIntents"));
        QVERIFY(byte.contains("GTS_PDFA1"));
        QVERIFY(byte.contains("pdfaid:part"));
        // Looks for a reference to a mask object, such as "/SMask 12 0 R", so "/SMask /None" would
        // not count. Latin-1 maps each byte to one character, which lets the expression run over
        // binary data.
        QVERIFY(!QRegularExpression(u"/SMask \\d+ 0 R"_s).match(QString::fromLatin1(byte)).hasMatch());
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
        QVERIFY(doc);
        const auto fonts = doc->fonts();
        // Without this check an empty font list would pass the loop below without testing
        // anything.
        QVERIFY(!fonts.isEmpty());
        for (const Poppler::FontInfo& font : fonts)
            QVERIFY2(font.isEmbedded(), qPrintable(font.name()));
    }

    void pagineENumeri()
    {
        TDocumento d;
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        const QString pdf = QDir::temp().filePath(u"pagine.pdf"_s);
        r.StampaPdf(pdf);
        QCOMPARE(ContaPagine(pdf), 3);
        for (int pagina : {1, 2}) {
            QStringList piede;
            // Keeps the words lower than 267.4 + 6.35 + 7 = 280.75 mm from the page corner.
            // "Pagina" starts at about 282.25 and stays in, while the footer's text line at about
            // 276.65 is left out.
            for (const TParola& p : Parole(pdf, pagina))
                if (p.Box.top() > 267.4 + 6.35 + 7)
                    piede << p.Testo;
            // The index counts from 0 and the printed number from 1, so index 1 has to read
            // "Pagina 2 di 3".
            QCOMPARE(piede.join(u' '), u"Pagina %1 di 3"_s.arg(pagina + 1));
        }
        // Without the cover the declaration counts from 1.
        TReport solo;
        solo.Carica(Modello);
        d.Collega(solo);
        solo.MostraSezione(u"Intestazione_Documento"_s, false);
        QCOMPARE(solo.Impagina().Pagine.size(), 2);
    }

    void caselle_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<bool>("spuntata");
        QTest::newRow("vero") << QVariant(true) << true;
        QTest::newRow("falso") << QVariant(false) << false;
        // An invalid QVariant stands for a null field, which has to print as an empty box.
        QTest::newRow("nullo") << QVariant() << false;
    }

    void caselle()
    {
        QFETCH(QVariant, valore);
        QFETCH(bool, spuntata);
        TDocumento d;
        d.Attesta.Edit();
        // toBool() on an invalid value gives false, so without this branch the null row would
        // repeat the false one.
        if (valore.isValid())
            d.Attesta.FieldByName(u"Art5"_s).SetAsBoolean(valore.toBool());
        else
            d.Attesta.FieldByName(u"Art5"_s).Clear();
        d.Attesta.Post();
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        TImpaginato p = r.Impagina();
        const TPrimitiva* casella = nullptr;
        // The box for Art5 is recognised by its height on the form, 128.9 mm, so moving it in the
        // template means changing this number. The pointer refers to a primitive inside p, which
        // must stay alive while it is used.
        for (const TPrimitiva& x : p.Pagine[1].Primitive)
            if (x.Tipo == TTipoPrimitiva::Casella && qFuzzyCompare(x.Box.y(), 128.9))
                casella = &x;
        QVERIFY(casella);
        QCOMPARE(casella->Spuntata, spuntata);
        // The box is a quarter of an inch wide and high: 25.4 / 4 = 6.35 mm.
        QCOMPARE(casella->Box.size(), QSizeF(6.35, 6.35));
    }

    void copiaPer_data()
    {
        QTest::addColumn<QString>("copiaPer");
        QTest::addColumn<QString>("didascalia");
        QTest::newRow("senza") << QString() << u"Copia dichiarazione"_s;
        QTest::newRow("Comune") << u"Comune"_s << u"Copia dichiarazione per Comune"_s;
    }

    // The recipient after "Copia per" on the cover and at the foot of the
    // form, and in the outline caption of the copy.
    void copiaPer()
    {
        QFETCH(QString, copiaPer);
        QFETCH(QString, didascalia);
        TDocumento d;
        d.Attesta.Edit();
        d.Attesta.FieldByName(u"CopiaPer"_s).SetAsString(copiaPer);
        d.Attesta.Post();
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        // Set before Impagina() because the outline captions are made during the layout. The table
        // is passed along so that the caption can include the recipient.
        r.OnOutlineNodeCreate = [&](QString& s) { ReportDocumentoOutlineNodeCreate(s, &d.Attesta); };
        TImpaginato p = r.Impagina();
        // The size of 7 points sets the recipient apart from other text that reads the same. The
        // two expected hits are the cover and the foot of the form; with no recipient, no empty
        // text of that size may be produced.
        int trovati = 0;
        for (const TPagina& pagina : p.Pagine)
            for (const TPrimitiva& x : pagina.Primitive)
                if (x.Tipo == TTipoPrimitiva::Testo && x.Testo == copiaPer && x.Carattere.Punti == 7)
                    ++trovati;
        QCOMPARE(trovati, copiaPer.isEmpty() ? 0 : 2);
        // The outline has one node for the copy, with the cover and the declaration below it and
        // the legend as the declaration's last child.
        QCOMPARE(p.Outline.Figli.size(), 1);
        const TNodoOutline& copia = p.Outline.Figli[0];
        QCOMPARE(copia.Didascalia, didascalia);
        QCOMPARE(copia.Figli[0].Didascalia, u"Frontespizio"_s);
        QCOMPARE(copia.Figli[1].Didascalia, u"Dichiarazione di conformita"_s);
        // Outline pages count from 1, so this is the page found at index 1 of Pagine.
        QCOMPARE(copia.Figli[1].Pagina, 2);
        // The caption is derived from the section name, so it repeats the spelling "conforimita"
        // used there; the two have to change together.
        QCOMPARE(copia.Figli[1].Figli.last().Didascalia, u"Dichiarazione di conforimita legenda"_s);
    }

    void didascalieOutline_data()
    {
        QTest::addColumn<QString>("ingresso");
        QTest::addColumn<QString>("attesa");
        // The letter and dash in front of a group's name are dropped.
        QTest::newRow("gruppo") << u"A - Relazione tecnica"_s << u"Relazione tecnica"_s;
        // Underscores become spaces and the capitals after the first letter are lowered, so
        // "_Materiali_Semplificata" ends as " materiali semplificata".
        QTest::newRow("sezione") << u"Relazione_Materiali_Semplificata"_s << u"Relazione materiali semplificata"_s;
        QTest::newRow("trattino") << u"D - Scadenziario delle verifiche"_s << u"Scadenziario delle verifiche"_s;
    }

    void didascalieOutline()
    {
        QFETCH(QString, ingresso);
        QFETCH(QString, attesa);
        // The caption is rewritten in place. These names need no recipient, so the table may be
        // null.
        ReportDocumentoOutlineNodeCreate(ingresso, nullptr);
        QCOMPARE(ingresso, attesa);
    }

    // Firma2.jpg only: the area above "Il dichiarante" alone shows a picture;
    // replacing the file changes the next run.
    void firme()
    {
        const QString cartella = QDir::temp().filePath(u"firme"_s);
        QDir().mkpath(cartella);
        QImage firma(120, 30, QImage::Format_RGB32);
        firma.fill(Qt::darkBlue);
        QVERIFY(firma.save(cartella + u"/Firma2.jpg"_s, "JPG"));
        TDocumento d;
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        // Runs at the start of each layout, which is how a signature file changed between two runs
        // is picked up.
        r.BeforePrint = [&](TReport& rep) { ReportDocumentoBeforePrint(rep, cartella); };
        // Lays the report out again at each call and lists name and pixel size of the pictures on
        // the form. The cover's logo is on page index 0 and so stays out of the list.
        auto immagini = [&] {
            QStringList nomi;
            const TImpaginato pagine = r.Impagina();
            for (const TPrimitiva& x : pagine.Pagine[1].Primitive)
                if (x.Tipo == TTipoPrimitiva::Immagine)
                    nomi << u"%1 %2x%3"_s.arg(x.Nome).arg(x.Immagine.width()).arg(x.Immagine.height());
            return nomi.join(u", "_s);
        };
        QCOMPARE(immagini(), u"ppFirma2 120x30"_s);
        QImage altra(60, 20, QImage::Format_RGB32);
        altra.fill(Qt::black);
        QVERIFY(altra.save(cartella + u"/Firma2.jpg"_s, "JPG"));
        QVERIFY(altra.save(cartella + u"/Firma1.jpg"_s, "JPG"));
        // The order is that of the primitives on the page. The new size of ppFirma2, 60x20 instead
        // of 120x30, shows that the picture of the first run was not kept.
        QCOMPARE(immagini(), u"ppFirma1 60x20, ppFirma2 60x20"_s);
    }

    void inputErrati()
    {
        TDocumento d;
        TReport r;
        const QString manca = QDir::temp().filePath(u"Report/Manca.rtm"_s);
        try {
            r.Carica(manca);
            // Reached only if Carica() returns normally, so a missing template that raised no
            // error would fail the test.
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QCOMPARE(e.Messaggio(), u"File non trovato: "_s + manca);
        }

        // A signature that is not a picture stops the run and writes no file.
        const QString cartella = QDir::temp().filePath(u"firmaerrata"_s);
        QDir().mkpath(cartella);
        QFile falsa(cartella + u"/Firma3.jpg"_s);
        QVERIFY(falsa.open(QIODevice::WriteOnly));
        falsa.write("non sono una fotografia");
        falsa.close();
        // The same report that failed to load is used again: a failed Carica() must not prevent a
        // later one.
        r.Carica(Modello);
        d.Collega(r);
        r.BeforePrint = [&](TReport& rep) { ReportDocumentoBeforePrint(rep, cartella); };
        const QString pdf = QDir::temp().filePath(u"errata.pdf"_s);
        try {
            r.StampaPdf(pdf);
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            // The message has to name the file, so that the user knows which of the signatures to
            // replace.
            QVERIFY2(e.Messaggio().contains(u"Firma3.jpg"_s), qPrintable(e.Messaggio()));
        }
        QVERIFY(!QFile::exists(pdf));
    }

    void modelliErrati_data()
    {
        // Each row holds a template with one mistake and the piece of the message that has to lead
        // to it: the line, the element, the value, the block or the style.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("parte");
        QTest::newRow("non xml") << QByteArray("<report><section name=\"A\">") << u"riga 1"_s;
        QTest::newRow("elemento") << QByteArray("<report>\n<section name=\"A\"><detail height=\"5\"><cerchio/>"
                                                "</detail></section></report>")
                                  << u"<cerchio>"_s;
        QTest::newRow("numero") << QByteArray("<report><section name=\"A\"><detail height=\"cinque\"/>"
                                              "</section></report>")
                                << u"\"cinque\""_s;
        QTest::newRow("blocco") << QByteArray("<report><section name=\"A\"><detail><use block=\"X\"/></detail>"
                                              "</section></report>")
                                << u"\"X\""_s;
        QTest::newRow("stile") << QByteArray("<report><section name=\"A\"><detail><checkbox field=\"F\" "
                                             "style=\"Tondo\"/></detail></section></report>")
                               << u"Tondo"_s;
    }

    void modelliErrati()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, parte);
        TReport r;
        try {
            // The second argument is the name shown in errors; there is no file behind it, yet the
            // message has to contain it.
            r.CaricaDaTesto(xml, u"prova.rtm"_s);
            QFAIL("nessun errore");
        } catch (const EErrore& e) {
            QVERIFY2(e.Messaggio().contains(u"prova.rtm"_s) && e.Messaggio().contains(parte), qPrintable(e.Messaggio()));
        }
        // After an error the report must count as not loaded, so that a template read halfway
        // can't be printed.
        QVERIFY(!r.Caricato());
    }
};

// Layout and printing need fonts, and so a GUI application, which a guiless main would not create.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
