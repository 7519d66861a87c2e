// Fitting before cutting: a one-line field and a memo with texts that just
// fit, run one word over, twice over and to 300 characters. The size chosen,
// what prints, what is cut and the record of the cut.
#include "model/TTabella.h"
#include "print/TReport.h"
#include "print/UAdatta.h"
#include "print/UMisura.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A line in 26.5 mm and a memo of 60 x 7 mm (two lines at 8 point), both 8
// point, on one page; the line is centred, as "Operante nel settore" is.
const QByteArray Modello = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Prova" font="Verdana" size="8">
  <section name="Copia">
    <section name="Dichiarazione" pipeline="PipelineAttesta">
      <detail height="40">
        <data name="riga" x="33.9" y="10" w="26.5" style="b" align="center" underline="1" field="Settore"/>
        <memo name="memo" x="20" y="20" w="60" h="7" field="Note"/>
      </detail>
    </section>
  </section>
</report>
)";

constexpr double LarghezzaRiga = 26.5, LarghezzaMemo = 60, AltezzaMemo = 7;

TCarattere Carattere(double punti, bool grassetto)
{
    TCarattere c;
    c.Punti = punti;
    c.Grassetto = grassetto;
    return c;
}

const QStringList Parole = {u"impianti"_s, u"elettrici"_s, u"civili"_s, u"industriali"_s,
                            u"e"_s,        u"speciali"_s,  u"di"_s,     u"automazione"_s};

// The first n words of the list, over and over.
QString Prime(int n)
{
    QStringList t;
    for (int i = 0; i < n; ++i)
        t << Parole[i % Parole.size()];
    return t.join(u' ');
}

// Whether the text takes more than `righe` lines of `larghezza` mm at 8 point.
bool Oltre(const QString& testo, double larghezza, int righe, bool grassetto)
{
    if (righe == 1)
        return LarghezzaTesto(testo, Carattere(8, grassetto)) > larghezza;
    return SpezzaRighe(testo, Carattere(8, grassetto), larghezza).size() > righe;
}

// The most words that fit `righe` lines of `larghezza` mm at 8 point.
int QuanteParole(double larghezza, int righe, bool grassetto)
{
    int n = 1;
    while (!Oltre(Prime(n + 1), larghezza, righe, grassetto))
        ++n;
    return n;
}

QString Trecento()
{
    QString t;
    while (t.size() < 300)
        t += u"cavo FG16OR16 0,6/1 kV 3G2,5 "_s;
    return t.left(300);
}

QString Semplice(const QString& t)
{
    return t.simplified();
}

struct TEsito
{
    TImpaginato pagine;
    QList<TPrimitiva> righe, memo; // the text primitives of each element
};

TEsito Stampa(const QString& settore, const QString& note)
{
    TTabella t(u"PrintAttesta"_s);
    t.AddField(u"Settore"_s, TTipoCampo::String, 400);
    t.AddField(u"Note"_s, TTipoCampo::Memo);
    t.Open();
    t.Append();
    t.FieldByName(u"Settore"_s).SetAsString(settore);
    t.FieldByName(u"Note"_s).SetAsString(note);
    t.Post();
    TReport r;
    r.CaricaDaTesto(Modello);
    r.ImpostaPipeline(u"PipelineAttesta"_s, &t);
    TEsito e;
    e.pagine = r.Impagina();
    for (const TPrimitiva& p : e.pagine.Pagine.value(0).Primitive)
        if (p.Tipo == TTipoPrimitiva::Testo)
            (p.Nome == u"riga"_s ? e.righe : e.memo).append(p);
    return e;
}

} // namespace

class TestAdatta : public QObject
{
    Q_OBJECT

private slots:
    void riga_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("rimpicciolita");
        QTest::addColumn<bool>("tagliata");
        const int n = QuanteParole(LarghezzaRiga, 1, true);
        QTest::newRow("entra appena") << Prime(n) << false << false;
        QTest::newRow("una parola in più") << Prime(n + 1) << true << false;
        int doppio = n;
        while (LarghezzaTesto(Prime(doppio), Carattere(8, true)) < 2 * LarghezzaRiga)
            ++doppio;
        QTest::newRow("il doppio") << Prime(doppio) << true << true;
        QTest::newRow("300 caratteri") << Trecento() << true << true;
    }

    void riga()
    {
        QFETCH(QString, testo);
        QFETCH(bool, rimpicciolita);
        QFETCH(bool, tagliata);
        const TEsito e = Stampa(testo, QString());
        QCOMPARE(e.righe.size(), 1);
        const TPrimitiva& p = e.righe.first();
        // Position, width and alignment are the box's whatever the size.
        QCOMPARE(p.Box.x(), 33.9);
        QCOMPARE(p.Box.width(), LarghezzaRiga);
        QCOMPARE(p.Allinea, TAllineamento::Centro);
        QVERIFY(p.Carattere.Grassetto);
        const double punti = p.Carattere.Punti;
        QCOMPARE(punti < 8, rimpicciolita);
        QVERIFY(punti >= PuntiMinimi);
        QVERIFY(LarghezzaTesto(p.Testo, p.Carattere) <= LarghezzaRiga + 0.01);
        if (punti < 8 && !tagliata) // the largest size that holds it
            QVERIFY(LarghezzaTesto(testo, Carattere(punti + 0.5, true)) > LarghezzaRiga);
        // The smaller text keeps the baseline of the row.
        QVERIFY(qAbs(p.Box.top() + Ascendente(p.Carattere) - (10 + Ascendente(Carattere(8, true)))) < 1e-6);
        if (!tagliata) {
            QCOMPARE(p.Testo, testo);
            QVERIFY(e.pagine.Tagli.isEmpty());
            return;
        }
        QCOMPARE(punti, PuntiMinimi);
        QCOMPARE(e.pagine.Tagli.size(), 1);
        const TTaglio& t = e.pagine.Tagli.first();
        QCOMPARE(t.Sezione, u"Dichiarazione"_s);
        QCOMPARE(t.Pagina, 1);
        QCOMPARE(t.Sorgente, u"PipelineAttesta"_s);
        QCOMPARE(t.Campo, u"Settore"_s);
        QCOMPARE(t.Elemento, u"riga"_s);
        QCOMPARE(t.Record, 0);
        QCOMPARE(t.Punti, PuntiMinimi);
        // What printed and what was cut make the whole text, cut after a word.
        QCOMPARE(Semplice(p.Testo + u' ' + t.Testo), Semplice(testo));
        QVERIFY(testo.startsWith(p.Testo + u' '));
        QVERIFY(!t.Testo.isEmpty());
        // One more word would not have fitted.
        const QString conUnaParola = p.Testo + u' ' + t.Testo.section(u' ', 0, 0);
        QVERIFY(LarghezzaTesto(conUnaParola, p.Carattere) > LarghezzaRiga);
    }

    void memo_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("rimpicciolita");
        QTest::addColumn<bool>("tagliata");
        const int n = QuanteParole(LarghezzaMemo, 2, false);
        QTest::newRow("entra appena") << Prime(n) << false << false;
        QTest::newRow("una parola in più") << Prime(n + 1) << true << false;
        QTest::newRow("il doppio") << Prime(2 * n) << true << true;
        QTest::newRow("300 caratteri") << Trecento() << true << true;
    }

    void memo()
    {
        QFETCH(QString, testo);
        QFETCH(bool, rimpicciolita);
        QFETCH(bool, tagliata);
        const TEsito e = Stampa(QString(), testo);
        QVERIFY(!e.memo.isEmpty());
        const double punti = e.memo.first().Carattere.Punti;
        QCOMPARE(punti < 8, rimpicciolita);
        QVERIFY(punti >= PuntiMinimi);
        QStringList stampate;
        for (const TPrimitiva& p : e.memo) {
            QCOMPARE(p.Carattere.Punti, punti);
            QCOMPARE(p.Box.x(), 20.0);
            QCOMPARE(p.Box.width(), LarghezzaMemo);
            // Every line inside the box.
            QVERIFY(p.Box.bottom() <= 20 + AltezzaMemo + 0.01);
            stampate << p.Testo;
        }
        const int righe = int(std::floor((AltezzaMemo + 0.01) / AltezzaRiga(Carattere(punti, false))));
        if (!tagliata) {
            QCOMPARE(Semplice(stampate.join(u' ')), Semplice(testo));
            QVERIFY(e.pagine.Tagli.isEmpty());
            if (punti < 8)
                QVERIFY(SpezzaRighe(testo, Carattere(punti + 0.5, false), LarghezzaMemo).size() >
                        std::floor((AltezzaMemo + 0.01) / AltezzaRiga(Carattere(punti + 0.5, false))));
            return;
        }
        QCOMPARE(punti, PuntiMinimi);
        QCOMPARE(e.memo.size(), righe);
        QCOMPARE(e.pagine.Tagli.size(), 1);
        const TTaglio& t = e.pagine.Tagli.first();
        QCOMPARE(t.Campo, u"Note"_s);
        QCOMPARE(t.Elemento, u"memo"_s);
        QCOMPARE(t.Pagina, 1);
        QCOMPARE(Semplice(stampate.join(u' ') + u' ' + t.Testo), Semplice(testo));
    }

    // A text that fits at its size is the same primitive as before: nothing
    // moves where nothing overflows.
    void cheEntraNonCambia()
    {
        const TEsito e = Stampa(u"elettrico"_s, u"due parole"_s);
        QCOMPARE(e.righe.size(), 1);
        QCOMPARE(e.righe.first().Box, QRectF(33.9, 10, 26.5, AltezzaRiga(Carattere(8, true))));
        QCOMPARE(e.righe.first().Carattere.Punti, 8.0);
        QCOMPARE(e.memo.size(), 1);
        QCOMPARE(e.memo.first().Box, QRectF(20, 20, 60, AltezzaRiga(Carattere(8, false))));
        QVERIFY(e.pagine.Tagli.isEmpty());
    }

    // A single word wider than the box even at 6 point is cut inside the word.
    void parolaLunga()
    {
        const QString parola = u"elettromeccanicotermoidraulicoantideflagrante"_s;
        const TRigaAdattata r = AdattaRiga(parola, Carattere(8, false), 20);
        QCOMPARE(r.Punti, PuntiMinimi);
        QVERIFY(!r.Stampato.isEmpty());
        QCOMPARE(r.Stampato + r.Tagliato, parola);
        QVERIFY(LarghezzaTesto(r.Stampato, Carattere(6, false)) <= 20.01);
    }
};

QTEST_MAIN(TestAdatta)
#include "tst_adatta.moc"
