// One customer: a declaration's client fields follow the cover's while they
// still hold what the cover gave them, and a town typed with its province
// fills both.
#include "model/IFrameAttesta.h"
#include "model/UClienteFrontespizio.h"
#include "model/UDati.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the module fixed answers in place of the real pages: the Perito page counts as visible,
// the Ing page does not. segue hands it to TDati before the first step runs.
struct TFrameFinto : IFrameAttesta
{
    bool PaginaRispondenzaPeritoVisibile() const override { return true; }
    bool PaginaRispondenzaIngVisibile() const override { return false; }
};

// Letters other than F and A end up on TRispondenza, so R works without being checked. The result
// is a reference, which lets Esegui compare addresses to see which table it got.
TTabella& Tabella(TDati& d, QChar lettera)
{
    return lettera == u'F' ? d.TFrontespizio : lettera == u'A' ? d.TAttesta : d.TRispondenza;
}

// "F.Campo=testo" assigns a field of the cover (F), of the declaration of
// conformity (A) or of correspondence (R); "F.Campo~testo" types it one
// character at a time, as the page's edit writes it; "+A" and "+R" make the
// declaration's record the way a tick on the cover does.
void Esegui(TDati& d, const QString& passo)
{
    if (passo.startsWith(u'+')) {
        TTabella& t = Tabella(d, passo[1]);
        // The two declarations start differently: correspondence is closed, reopened and given a
        // new record, while conformity only goes into Edit, which also works when the table has no
        // record yet.
        if (&t == &d.TRispondenza) {
            t.Close();
            t.Open();
            t.Append();
        } else {
            t.Edit();
        }
        return;
    }
    // Only the first = or ~ separates, so the text after it may contain either sign. In
    // "F.Comune=Napoli (NA)" i is 8, the field name is the 6 characters from position 2, and the
    // rest is the value. Each step without a leading + needs one of the two signs.
    const qsizetype i = passo.indexOf(QRegularExpression(u"[=~]"_s));
    TTabella& t = Tabella(d, passo[0]);
    const QString campo = passo.mid(2, i - 2), testo = passo.mid(i + 1);
    // A record already in edit is reused, so successive steps pile up in the same unposted record.
    if (!t.Modificabile())
        t.Edit();
    if (passo[i] == u'=') {
        t.FieldByName(campo).SetAsString(testo);
        return;
    }
    // "Roma RM" makes seven assignments, from "R" to the whole text, so the cover's rules also run
    // on half-typed values such as "Roma R". An empty text after ~ assigns nothing, whereas after
    // = it clears the field.
    for (qsizetype n = 1; n <= testo.size(); ++n)
        t.FieldByName(campo).SetAsString(testo.left(n));
}

} // namespace

class TestClienteFrontespizio : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, and a failed check here keeps that row from
    // running.
    void init()
    {
        // No installer defaults: the declarations start empty.
        QVERIFY(m_dir.isValid());
    }

    // Steps run in the order listed. Only the fields named in "attesi" are compared, so a row says
    // nothing about the others.
    void segue_data()
    {
        QTest::addColumn<QStringList>("passi");
        QTest::addColumn<QStringList>("attesi"); // "A.Campo=valore"
        // One client name fills both Committente and Proprietario, and "Napoli (NA)" is split over
        // Comune and Provincia.
        QTest::newRow("nuova dichiarazione")
            << QStringList{u"F.Committente=Mario Rossi"_s, u"F.Indirizzo=Via Roma 1"_s,
                           u"F.Comune=Napoli (NA)"_s, u"+A"_s}
            << QStringList{u"A.Committente=Mario Rossi"_s, u"A.Proprietario=Mario Rossi"_s,
                           u"A.Comune=Napoli"_s, u"A.Provincia=NA"_s, u"A.Indirizzo=Via Roma 1"_s};
        // The declaration still holds the misspelt name the cover gave it, so the correction
        // passes through.
        QTest::newRow("correzione sul frontespizio")
            << QStringList{u"F.Committente=Mario Rosi"_s, u"+A"_s, u"F.Committente=Mario Rossi"_s}
            << QStringList{u"A.Committente=Mario Rossi"_s, u"A.Proprietario=Mario Rossi"_s};
        // Following has to survive each keystroke: after "A" the declaration must still count as
        // holding the cover's value, or it would stop at the first letter.
        QTest::newRow("dichiarazione spuntata prima, cliente scritto dopo")
            << QStringList{u"+A"_s, u"F.Committente~Anna Bianchi"_s, u"F.Comune~Roma RM"_s}
            << QStringList{u"A.Committente=Anna Bianchi"_s, u"A.Comune=Roma"_s, u"A.Provincia=RM"_s};
        // Fields follow one by one: Committente was changed by hand and stays, while Proprietario
        // still holds the cover's old name and moves on.
        QTest::newRow("modifica sulla dichiarazione ferma quel campo")
            << QStringList{u"F.Committente=Mario Rossi"_s, u"+A"_s, u"A.Committente=Rossi Mario Srl"_s,
                           u"F.Committente~Mario Rossi & C."_s}
            << QStringList{u"A.Committente=Rossi Mario Srl"_s, u"A.Proprietario=Mario Rossi & C."_s};
        // A province typed by hand does not stop the town from being filled; only Provincia keeps
        // its own value.
        QTest::newRow("provincia scritta sulla dichiarazione")
            << QStringList{u"+A"_s, u"A.Provincia=MI"_s, u"F.Comune=Napoli (NA)"_s}
            << QStringList{u"A.Comune=Napoli"_s, u"A.Provincia=MI"_s};
        // Citta supplies the town until Comune has a text, then Comune takes over. The lower-case
        // "(ss)" arrives as SS.
        QTest::newRow("città quando manca il comune")
            << QStringList{u"+A"_s, u"F.Citta=Sassari SS"_s, u"F.Comune=Alghero (ss)"_s}
            << QStringList{u"A.Comune=Alghero"_s, u"A.Provincia=SS"_s};
        QTest::newRow("comune tolto, torna la città")
            << QStringList{u"F.Citta=Olbia"_s, u"F.Comune=Tempio Pausania"_s, u"+A"_s, u"F.Comune="_s}
            << QStringList{u"A.Comune=Olbia"_s};
        // Indirizzo was empty when the declaration was made, and an empty field still follows.
        QTest::newRow("rispondenza") << QStringList{u"F.Committente=Bianchi"_s, u"+R"_s,
                                                    u"F.Committente=Bianchi Luca"_s,
                                                    u"F.Indirizzo=Via Po 3"_s}
                                     << QStringList{u"R.Committente=Bianchi Luca"_s,
                                                    u"R.Proprietario=Bianchi Luca"_s,
                                                    u"R.Indirizzo=Via Po 3"_s};
        QTest::newRow("rispondenza, modifica sulla dichiarazione")
            << QStringList{u"F.Committente=Bianchi"_s, u"+R"_s, u"R.Proprietario=Comune di Olbia"_s,
                           u"F.Committente=Bianchi Luca"_s}
            << QStringList{u"R.Committente=Bianchi Luca"_s, u"R.Proprietario=Comune di Olbia"_s};
    }
    void segue()
    {
        QFETCH(QStringList, passi);
        QFETCH(QStringList, attesi);
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        TDati d(o);
        // Must come before the steps, since a step starts the declaration's record and defaults
        // found elsewhere could fill fields the rows expect to come from the cover.
        d.SetPercorsoDefault(m_dir.filePath(u"QuarvoAttesta.ini"_s));
        TFrameFinto frame;
        d.SetFrameAttesta(&frame);
        for (const QString& p : passi)
            Esegui(d, p);
        for (const QString& a : attesi) {
            // Cuts at the first =, with the same positions as in Esegui: letter at 0, field name
            // from 2.
            const qsizetype uguale = a.indexOf(u'=');
            QCOMPARE(Tabella(d, a[0]).FieldByName(a.mid(2, uguale - 2)).AsString(), a.mid(uguale + 1));
        }
        // Following never posts: the declaration stays in edit, as pages leave it.
        QVERIFY(!d.Modificato());
    }

    // An empty "sigla" means the text was not split, and "comune" must then be the input
    // unchanged.
    void separaComuneProvincia_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("comune");
        QTest::addColumn<QString>("sigla");
        QTest::newRow("tra parentesi") << u"Napoli (NA)"_s << u"Napoli"_s << u"NA"_s;
        // Parentheses mark the province clearly enough for lower case to be accepted; the result
        // is in capitals.
        QTest::newRow("parentesi attaccate, minuscolo") << u"Napoli(na)"_s << u"Napoli"_s << u"NA"_s;
        QTest::newRow("dopo uno spazio")
            << u"San Giovanni in Fiore CS"_s << u"San Giovanni in Fiore"_s << u"CS"_s;
        // The separator goes away together with the spaces around it, so no trailing dash is left
        // on the town.
        QTest::newRow("dopo un trattino") << u"Napoli - NA"_s << u"Napoli"_s << u"NA"_s;
        QTest::newRow("dopo una virgola") << u"Napoli, NA"_s << u"Napoli"_s << u"NA"_s;
        QTest::newRow("con apostrofo") << u"Reggio nell'Emilia (RE)"_s << u"Reggio nell'Emilia"_s << u"RE"_s;
        QTest::newRow("tutto maiuscolo") << u"TEMPIO PAUSANIA SS"_s << u"TEMPIO PAUSANIA"_s << u"SS"_s;
        // A town whose name ends in a short word stays whole.
        QTest::newRow("minuscolo senza parentesi") << u"napoli na"_s << u"napoli na"_s << QString();
        // Splitting needs a town in front: a lone word or a lone "(NA)" stays as it is.
        QTest::newRow("una sola parola") << u"Vo"_s << u"Vo"_s << QString();
        QTest::newRow("solo la sigla") << u"(NA)"_s << u"(NA)"_s << QString();
        QTest::newRow("tre lettere") << u"Napoli (NAP)"_s << u"Napoli (NAP)"_s << QString();
        QTest::newRow("parentesi aperta") << u"Napoli (NA"_s << u"Napoli (NA"_s << QString();
        // Just one separator may stand before the province; with two the text is left whole.
        QTest::newRow("due trattini") << u"Napoli - - NA"_s << u"Napoli - - NA"_s << QString();
    }
    void separaComuneProvincia()
    {
        QFETCH(QString, testo);
        QFETCH(QString, comune);
        QFETCH(QString, sigla);
        const TComuneProvincia s = SeparaComuneProvincia(testo);
        QCOMPARE(s.comune, comune);
        // QCOMPARE treats a null QString and an empty one as equal, so the unsplit rows accept
        // either.
        QCOMPARE(s.sigla, sigla);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestClienteFrontespizio)
#include "tst_clientefrontespizio.moc"
