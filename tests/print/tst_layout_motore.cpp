// The banded engine on a small layout: groups from a new page with their
// header repeated, a body that continues on the next page, page numbers over
// the whole run, hidden and empty sections, and the painted PDF.
#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "print/TReport.h"

#include <QDir>
#include <QTest>
#include <QTextDocument>
#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

const QString Modello = QStringLiteral(ATTESTA_TEST_DATA "/layout/motore.rtm");
constexpr double FondoUtile = 297.0 - 2 * 6.35 - 6; // above the page footer

struct TRighe
{
    TTabella Righe{u"Righe"_s};
    TTabella Vuota{u"Vuota"_s};

    TRighe()
    {
        Righe.AddField(u"Gruppo"_s, TTipoCampo::String, 60);
        Righe.AddField(u"Numero"_s, TTipoCampo::Integer);
        Righe.AddField(u"Testo"_s, TTipoCampo::Memo);
        Righe.Open();
        Vuota.AddField(u"Testo"_s, TTipoCampo::String, 10);
        Vuota.Open();
    }

    void Aggiungi(const QString& gruppo, int numero, const QString& testo)
    {
        Righe.Append();
        Righe.FieldByName(u"Gruppo"_s).SetAsString(gruppo);
        Righe.FieldByName(u"Numero"_s).SetAsInteger(numero);
        Righe.FieldByName(u"Testo"_s).SetAsString(testo);
        Righe.Post();
    }

    void Collega(TReport& r)
    {
        r.ImpostaPipeline(u"PipelineRighe"_s, &Righe);
        r.ImpostaPipeline(u"PipelineVuota"_s, &Vuota);
    }
};

QStringList Testi(const TPagina& p)
{
    QStringList t;
    for (const TPrimitiva& x : p.Primitive)
        if (x.Tipo == TTipoPrimitiva::Testo)
            t << x.Testo;
    return t;
}

} // namespace

class TestLayoutMotore : public QObject
{
    Q_OBJECT

private slots:
    void gruppiECrescita()
    {
        TRighe d;
        d.Aggiungi(u"A"_s, 1, u"Primo paragrafo"_s);
        QStringList lunghe;
        for (int i = 1; i <= 120; ++i)
            lunghe << u"riga %1"_s.arg(i);
        d.Aggiungi(u"A"_s, 2, lunghe.join(u"\r\n"_s));
        d.Aggiungi(u"C"_s, 1, u"Gruppo C"_s);
        d.Righe.First();

        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        TImpaginato p = r.Impagina();
        QCOMPARE(p.Pagine.size(), 3);

        QStringList continuate;
        for (int i = 0; i < p.Pagine.size(); ++i) {
            const QStringList t = Testi(p.Pagine[i]);
            // Page header, then the group header again on every page of the group.
            QCOMPARE(t.value(0), u"Testata di pagina"_s);
            QCOMPARE(t.value(1), i < 2 ? u"A"_s : u"C"_s);
            QVERIFY(t.join(u' ').endsWith(u"Pagina %1 di 3"_s.arg(i + 1)));
            for (const TPrimitiva& x : p.Pagine[i].Primitive) {
                if (x.Tipo == TTipoPrimitiva::Testo && x.Testo.startsWith(u"riga "_s)) {
                    continuate << x.Testo;
                    QVERIFY2(x.Box.bottom() <= FondoUtile + 0.01, qPrintable(x.Testo));
                    QVERIFY(x.Box.top() >= 10 + 8 - 0.01);
                }
            }
        }
        // Every line of the long paragraph once, in order, over two pages.
        QCOMPARE(continuate, lunghe);
        QVERIFY(Testi(p.Pagine[0]).contains(u"riga 1"_s));
        QVERIFY(Testi(p.Pagine[1]).contains(u"riga 120"_s));
        // Hidden and empty sections print nothing.
        QVERIFY(!Testi(p.Pagine[2]).contains(u"mai"_s));
        // The cursor is back where it was.
        QCOMPARE(d.Righe.RecNo(), 0);

        const TNodoOutline& righe = p.Outline.Figli[0].Figli[0];
        QCOMPARE(righe.Didascalia, u"Righe"_s);
        QCOMPARE(righe.Figli.size(), 3); // page 1, group A (page 2), group C (page 3)
        QCOMPARE(righe.Figli[1].Didascalia, u"A"_s);
        QCOMPARE(righe.Figli[2].Didascalia, u"C"_s);
        QCOMPARE(righe.Figli[2].Pagina, 3);
    }

    // A band that does not fit on the rest of the page moves to the next one;
    // nothing prints over the page footer.
    void bandaSullaPaginaSeguente()
    {
        TRighe d;
        for (int i = 1; i <= 80; ++i)
            d.Aggiungi(u"A"_s, i, u"riga %1"_s.arg(i));
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        TImpaginato p = r.Impagina();
        QCOMPARE(p.Pagine.size(), 2);
        QStringList righe;
        double precedente = 0;
        for (const TPagina& pagina : p.Pagine) {
            precedente = 0;
            for (const TPrimitiva& x : pagina.Primitive) {
                if (x.Tipo != TTipoPrimitiva::Testo || !x.Testo.startsWith(u"riga "_s))
                    continue;
                righe << x.Testo;
                QVERIFY(x.Box.top() >= precedente + 5 - 0.01); // one band of 5 mm each
                QVERIFY(x.Box.bottom() <= FondoUtile + 0.01);
                precedente = x.Box.top();
            }
        }
        QCOMPARE(righe.size(), 80);
        QCOMPARE(righe.last(), u"riga 80"_s);
    }

    void sezioniEVisibilita()
    {
        TReport r;
        r.Carica(Modello);
        QCOMPARE(r.Sezioni(), (QStringList{u"Tutto"_s, u"Righe"_s, u"Nascosta"_s, u"Vuota"_s}));
        QVERIFY(!r.SezioneVisibile(u"Nascosta"_s));
        r.MostraSezione(u"Nascosta"_s, true);
        TRighe d;
        d.Collega(r);
        TImpaginato p = r.Impagina();
        // No record: the group section prints its page once with empty fields;
        // the shown section takes a page of its own.
        QCOMPARE(p.Pagine.size(), 2);
        QVERIFY(Testi(p.Pagine[1]).contains(u"mai"_s));
        r.MostraSezione(u"Tutto"_s, false);
        QCOMPARE(r.Impagina().Pagine.size(), 0);
        QVERIFY_THROWS_EXCEPTION(EErrore, r.MostraSezione(u"Inesistente"_s, true));
        // Loading again resets what the last print had set.
        r.Carica(Modello);
        QVERIFY(r.SezioneVisibile(u"Tutto"_s));
        QVERIFY(!r.SezioneVisibile(u"Nascosta"_s));
    }

    // Each record from a new page; a long rich text continues on the next
    // page, the fixed row stays on the first; a damaged text stops the run.
    void riccoCheCresce()
    {
        TTabella quadri(u"TQuadri"_s);
        quadri.AddField(u"Titolo"_s, TTipoCampo::String, 100);
        quadri.AddField(u"Norme"_s, TTipoCampo::Memo);
        quadri.Open();
        QByteArray lungo = "{\\rtf1\\ansi ";
        for (int i = 1; i <= 60; ++i)
            lungo += "Paragrafo " + QByteArray::number(i) + "\\par ";
        lungo += "}";
        for (const QByteArray& norme : {lungo, QByteArray("{\\rtf1 Breve}")}) {
            quadri.Append();
            quadri.FieldByName(u"Titolo"_s).SetAsString(u"QUADRO"_s);
            quadri.FieldByName(u"Norme"_s).SetAsBytes(norme);
            quadri.Post();
        }
        TReport r;
        r.Carica(QStringLiteral(ATTESTA_TEST_DATA "/layout/ricco.rtm"));
        r.ImpostaPipeline(u"PipelineQuadri"_s, &quadri);
        TImpaginato p = r.Impagina();
        QCOMPARE(p.Pagine.size(), 3);
        const QString testo = TReport::DumpPrimitive(p);
        const QStringList pagine = testo.split(u"pagina "_s, Qt::SkipEmptyParts);
        QCOMPARE(pagine.size(), 3);
        QVERIFY(pagine[0].contains(u"\"Paragrafo 1\""_s));
        QVERIFY(pagine[0].contains(u"\"Data\""_s));
        QVERIFY(pagine[1].contains(u"\"Paragrafo 60\""_s));
        QVERIFY(!pagine[1].contains(u"\"Data\""_s));
        QVERIFY(pagine[2].contains(u"\"Breve\""_s));
        // Every paragraph once.
        for (int i = 1; i <= 60; ++i)
            QCOMPARE(testo.count(u"\"Paragrafo %1\""_s.arg(i)), 1);
        // The continued text starts at the top of the band, above the footer.
        for (const TPrimitiva& x : p.Pagine[1].Primitive)
            if (x.Tipo == TTipoPrimitiva::TestoRicco) {
                QCOMPARE(x.Box.top(), 0.0);
                QVERIFY(x.Box.bottom() <= 284.3 - 29.1 + 0.01);
            }

        quadri.Edit();
        quadri.FieldByName(u"Norme"_s).SetAsBytes("{\\rtf1 Norma {\\b aperto");
        quadri.Post();
        // A damaged text prints what could be read and stops nothing.
        const TImpaginato danneggiato = r.Impagina();
        QVERIFY(!danneggiato.Pagine.isEmpty());
        bool letto = false;
        for (const TPagina& pg : danneggiato.Pagine)
            for (const TPrimitiva& x : pg.Primitive)
                letto = letto || (x.Tipo == TTipoPrimitiva::TestoRicco && x.Documento &&
                                  x.Documento->toPlainText().contains(u"Norma aperto"_s));
        QVERIFY(letto);
    }

    void pdf()
    {
        TRighe d;
        d.Aggiungi(u"A"_s, 1, u"Prima"_s);
        d.Aggiungi(u"B"_s, 2, u"Seconda"_s);
        TReport r;
        r.Carica(Modello);
        d.Collega(r);
        const QString file = QDir::temp().filePath(u"motore.pdf"_s);
        r.StampaPdf(file);
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(file);
        QVERIFY(doc);
        QCOMPARE(doc->numPages(), 2);
        std::unique_ptr<Poppler::Page> pagina = doc->page(1);
        QCOMPARE(pagina->pageSizeF().toSize(), QSize(595, 842)); // A4 in points
        QVERIFY(pagina->text(QRectF()).contains(u"Seconda"_s));
        // Nothing left beside the file.
        QCOMPARE(QDir::temp().entryList({u"motore.pdf*"_s}, QDir::Files), QStringList{u"motore.pdf"_s});
    }
};

QTEST_MAIN(TestLayoutMotore)
#include "tst_layout_motore.moc"
