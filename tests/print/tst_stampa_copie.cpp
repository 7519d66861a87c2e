// Printouts without repetition: the copies of a print come from one layout
// and share every page that does not show the recipient, a picture is
// embedded once however many pages show it, and a template whose page breaks
// could depend on the recipient gets one exact layout per copy.
#include "docfile/TDocumento.h"
#include "model/TTabella.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"
#include "print/TReport.h"
#include "print/UStampa.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <poppler-qt6.h>
#include <set>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace Qt::StringLiterals;

namespace {

QStringList TestiPagine(const QString& percorso)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(percorso);
    QStringList testi;
    for (int i = 0; doc && i < doc->numPages(); ++i)
        testi << doc->page(i)->text(QRectF()).simplified();
    return testi;
}

// Every word of a page with its box, rounded to a hundredth of a point.
QStringList ParolePagina(Poppler::Document& doc, int pagina)
{
    QStringList parole;
    for (const auto& box : doc.page(pagina)->textList()) {
        const QRectF b = box->boundingBox();
        parole << u"%1 %2 %3 %4 %5"_s.arg(box->text())
                      .arg(b.x(), 0, 'f', 2)
                      .arg(b.y(), 0, 'f', 2)
                      .arg(b.width(), 0, 'f', 2)
                      .arg(b.height(), 0, 'f', 2);
    }
    return parole;
}

struct TPagineQpdf
{
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pagine;

    explicit TPagineQpdf(const QString& percorso)
    {
        pdf.processFile(QFile::encodeName(percorso).constData());
        pagine = QPDFPageDocumentHelper(pdf).getAllPages();
    }

    QPDFObjGen Contenuto(int i)
    {
        return pagine[size_t(i)].getObjectHandle().getKey("/Contents").getObjGen();
    }

    // The picture objects of the whole file, and how many pages show one.
    std::set<QPDFObjGen> Immagini(int* pagineConImmagine)
    {
        std::set<QPDFObjGen> immagini;
        *pagineConImmagine = 0;
        for (QPDFPageObjectHelper& p : pagine) {
            bool una = false;
            for (auto& [nome, x] : p.getImages()) {
                immagini.insert(x.getObjGen());
                una = true;
            }
            *pagineConImmagine += una ? 1 : 0;
        }
        return immagini;
    }
};

QByteArray Png(int w, int h, QColor colore)
{
    QImage immagine(w, h, QImage::Format_RGB32);
    immagine.fill(colore);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    immagine.save(&b, "PNG");
    return b.data();
}

// A recipient on the first page only, or in a growing memo; three pages of
// text after it; a logo from a blob field and the page count on every page.
QByteArray Modello(bool destinatarioCresce)
{
    const QByteArray destinatario = destinatarioCresce
                                        ? R"(<memo x="0" y="10" w="120" field="Destinatario" mode="grow"/>)"
                                        : R"(<data x="0" y="10" w="120" field="Destinatario"/>)";
    const QByteArray testata = R"(<pageheader height="20">
      <image x="150" y="0" w="40" h="10" source="PipelineDati" field="Logo" stretch="1"/>
    </pageheader>)";
    return R"(<report name="Copie" font="Verdana" size="8">
  <section name="Prima" pipeline="PipelineDati">)" +
           testata + R"(
    <detail height="20">)" +
           destinatario + R"(</detail>
  </section>
  <section name="Righe" pipeline="PipelineRighe">)" +
           testata + R"(
    <detail height="5"><data x="0" y="0" w="100" field="Testo"/></detail>
    <pagefooter height="6">
      <text x="150" y="1">Pagina</text>
      <pagenumber x="165" y="1" w="5" align="right"/>
      <text x="171" y="1">di</text>
      <pagecount x="175" y="1"/>
    </pagefooter>
  </section>
</report>)";
}

struct TDatiCopie
{
    TTabella Dati{u"Dati"_s};
    TTabella Righe{u"Righe"_s};

    TDatiCopie()
    {
        Dati.AddField(u"Destinatario"_s, TTipoCampo::Memo);
        Dati.AddField(u"Logo"_s, TTipoCampo::Blob);
        Dati.Open();
        Dati.Append();
        Dati.FieldByName(u"Logo"_s).SetAsBytes(Png(120, 30, Qt::darkGreen));
        Dati.Post();
        Righe.AddField(u"Testo"_s, TTipoCampo::String, 60);
        Righe.Open();
        // 120 rows of 5 mm: three pages.
        for (int i = 1; i <= 120; ++i) {
            Righe.Append();
            Righe.FieldByName(u"Testo"_s).SetAsString(u"Riga %1"_s.arg(i));
            Righe.Post();
        }
    }

    void Destinatario(const QString& testo)
    {
        Dati.Edit();
        Dati.FieldByName(u"Destinatario"_s).SetAsString(testo);
        Dati.Post();
    }

    void Collega(TReport& r)
    {
        r.ImpostaPipeline(u"PipelineDati"_s, &Dati, TLettura::Corrente);
        r.ImpostaPipeline(u"PipelineRighe"_s, &Righe);
    }
};

QVector<QHash<QString, QString>> Copie(const QStringList& destinatari)
{
    QVector<QHash<QString, QString>> copie;
    for (const QString& d : destinatari)
        copie.append({{u"PipelineDati.Destinatario"_s, d}});
    return copie;
}

} // namespace

class TestStampaCopie : public QObject
{
    Q_OBJECT

private slots:
    // One layout for both copies: the first page twice, one per recipient,
    // the three pages of rows once; the logo of every page embedded once.
    void layoutCondiviso()
    {
        TDatiCopie d;
        TReport r;
        r.CaricaDaTesto(Modello(false), u"copie.rtm"_s);
        d.Collega(r);
        QTemporaryDir cartella;
        const QString file = cartella.filePath(u"copie.pdf"_s);
        QList<int> preparate;
        const QVector<QVector<int>> pagine =
            r.StampaCopiePdf(file, Copie({u"Committente"_s, u"Comune"_s}), true, [&](int copia) {
                preparate << copia;
                d.Destinatario(u"Committente"_s);
            });
        QCOMPARE(preparate, QList<int>{0});
        QCOMPARE(pagine, (QVector<QVector<int>>{{0, 2, 3, 4}, {1, 2, 3, 4}}));
        const QStringList testi = TestiPagine(file);
        QCOMPARE(testi.size(), 5);
        QVERIFY2(testi[0].contains(u"Committente"_s) && !testi[0].contains(u"Comune"_s),
                 qPrintable(testi[0]));
        QVERIFY2(testi[1].contains(u"Comune"_s) && !testi[1].contains(u"Committente"_s),
                 qPrintable(testi[1]));
        // The page count of one copy, on the pages the copies share.
        QVERIFY(testi[2].contains(u"Pagina 2 di 4"_s));
        QVERIFY(testi[4].contains(u"Riga 120"_s) && testi[4].contains(u"Pagina 4 di 4"_s));

        TPagineQpdf q(file);
        int conImmagine = 0;
        QCOMPARE(q.Immagini(&conImmagine).size(), size_t(1));
        QCOMPARE(conImmagine, 5);
    }

    // A recipient that could move a page break: each copy is laid out on its
    // own, from its own print tables, and counts its own pages.
    void layoutPerCopia()
    {
        TDatiCopie d;
        TReport r;
        r.CaricaDaTesto(Modello(true), u"copie.rtm"_s);
        d.Collega(r);
        QStringList lungo;
        for (int i = 1; i <= 100; ++i)
            lungo << u"Destinatario riga %1"_s.arg(i);
        const QStringList destinatari = {u"Comune"_s, lungo.join(u"\r\n"_s)};
        QTemporaryDir cartella;
        const QString file = cartella.filePath(u"copie.pdf"_s);
        QList<int> preparate;
        const QVector<QVector<int>> pagine = r.StampaCopiePdf(file, Copie(destinatari), true, [&](int copia) {
            preparate << copia;
            d.Destinatario(destinatari[copia]);
        });
        QCOMPARE(preparate, (QList<int>{0, 1}));
        QCOMPARE(pagine.size(), 2);
        QCOMPARE(pagine[0], (QVector<int>{0, 1, 2, 3}));
        QVERIFY2(pagine[1].size() == 5 && pagine[1].first() == 4,
                 qPrintable(QString::number(pagine[1].size())));
        const QStringList testi = TestiPagine(file);
        QCOMPARE(testi.size(), 9);
        QVERIFY(testi[3].contains(u"Pagina 4 di 4"_s));
        QVERIFY(testi[4].contains(u"Destinatario riga 1 "_s));
        QVERIFY(testi[8].contains(u"Pagina 5 di 5"_s));
        // One picture for the whole file, whichever layout drew it.
        TPagineQpdf q(file);
        int conImmagine = 0;
        QCOMPARE(q.Immagini(&conImmagine).size(), size_t(1));
        QCOMPARE(conImmagine, 9);
    }

    // The example in two copies: each copy reads exactly as the same copy
    // printed alone; only the pages that show "Copia per" differ between the
    // copies, the others are one page shown twice; the logo and the linked
    // drawing are embedded once.
    void esempioInDueCopie()
    {
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        TDocumento doc(o);
        QCOMPARE(doc.Apri(CartellaProgramma() + u"/esempi/Esempio.DTP"_s), TDocumento::TEsito::Caricato);
        QTemporaryDir cartella;
        auto stampa = [&](const QStringList& copie, const QString& nome) {
            const QString uscita = cartella.filePath(nome);
            TStampa s(doc.Dati(), {{}, [&](const QString& unito) { QFile::copy(unito, uscita); }});
            s.Esegui(copie);
            return uscita;
        };
        const QString due = stampa({u"Committente"_s, u"Comune"_s}, u"due.pdf"_s);
        const QString committente = stampa({u"Committente"_s}, u"committente.pdf"_s);
        const QString comune = stampa({u"Comune"_s}, u"comune.pdf"_s);

        std::unique_ptr<Poppler::Document> d2 = Poppler::Document::load(due),
                                           d1a = Poppler::Document::load(committente),
                                           d1b = Poppler::Document::load(comune);
        QVERIFY(d2 && d1a && d1b);
        const int n = d1a->numPages();
        QCOMPARE(d2->numPages(), 2 * n);
        QCOMPARE(d1b->numPages(), n);
        for (int i = 0; i < n; ++i) {
            QCOMPARE(ParolePagina(*d2, i), ParolePagina(*d1a, i));
            QCOMPARE(ParolePagina(*d2, n + i), ParolePagina(*d1b, i));
        }

        TPagineQpdf q(due);
        QStringList diverse;
        for (int i = 0; i < n; ++i)
            if (q.Contenuto(i) != q.Contenuto(n + i))
                diverse << d2->page(i)->text(QRectF()).simplified().left(40);
        // The cover and the form carry the recipient; the linked drawing is
        // the same file after every copy.
        QCOMPARE(diverse.size(), 2);
        int conImmagine = 0;
        const size_t immagini = q.Immagini(&conImmagine).size();
        QVERIFY2(conImmagine >= 8, qPrintable(QString::number(conImmagine)));
        QCOMPARE(immagini, size_t(1));
    }
};

QTEST_MAIN(TestStampaCopie)
#include "tst_stampa_copie.moc"
