// The "Scadenziario" window over the per-user archive of this test's home:
// the filters by month, town and kind of check, and the customer list it
// exports from what they let through.
#include "UImpiantiProva.h"
#include "app/UScadenziario.h"
#include "model/UListaMateriali.h"
#include "scadenze/UEsportaScadenze.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Indexes two installations once, in initTestCase, and then drives a TFScadenziario through its
// three combo boxes, comparing the filtered deadlines after each choice. The installation dates
// are computed from today, so the expected lists hold on whatever day the test runs. Filters add
// up, which is why each is put back to its first entry before the next one is tried. The last
// filtered list goes through the CSV export and back through the materials reader.
class TestScadenziario : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    static QStringList Nomi(const QList<TScadenza>& elenco)
    {
        QStringList n;
        for (const TScadenza& s : elenco)
            n << QFileInfo(s.file).completeBaseName() + u' ' + s.Verifica();
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDate mese = QDate::currentDate().addMonths(2);
        // Day 10 exists in every month, so adding months never clips the date. Commercio plus five
        // years falls on this day, officina one month later, and the yearly check of negozio is
        // already overdue.
        const QDate primo(mese.year(), mese.month(), 10);
        // PraticaNumero(0) is in Firenze, (1) in Pistoia (see UPraticheProva).
        const QList<TImpiantoProva> impianti = {
            {u"negozio"_s, u"Commercio"_s, primo.addYears(-5), {{u"E"_s, u"Controllo annuale."_s}}},
            {u"officina"_s, u"Industriale"_s, primo.addYears(-5).addMonths(1), {}},
        };
        int n = 0;
        // The running number also picks the town: negozio gets 0, Firenze, and officina 1,
        // Pistoia.
        for (const TImpiantoProva& i : impianti)
            ScriviImpianto(m_dir.path(), i, n++);
        TDatabaseArchivio db(TArchivio::DatabaseLocale());
        TArchivio(db).Indicizza({m_dir.path()});
    }

    void filtri()
    {
        TFScadenziario finestra;
        QCOMPARE(Nomi(finestra.Filtrate()),
                 (QStringList{u"negozio manutenzione"_s, u"negozio terra"_s, u"officina terra"_s}));
        auto* mese = finestra.findChild<QComboBox*>(u"FiltroMese"_s);
        auto* comune = finestra.findChild<QComboBox*>(u"FiltroComune"_s);
        auto* tipo = finestra.findChild<QComboBox*>(u"FiltroVerifica"_s);
        QVERIFY(mese && comune && tipo);

        mese->setCurrentIndex(mese->findData(u"scadute"_s));
        QCOMPARE(Nomi(finestra.Filtrate()), QStringList{u"negozio manutenzione"_s});
        // The month entries are keyed as yyyy-MM. Officina falls due the month after, so it drops
        // out.
        mese->setCurrentIndex(mese->findData(QDate::currentDate().addMonths(2).toString(u"yyyy-MM"_s)));
        QCOMPARE(Nomi(finestra.Filtrate()), QStringList{u"negozio terra"_s});
        mese->setCurrentIndex(0);

        // Deadlines come sorted by date, so the last one is officina and its town excludes
        // negozio.
        const QString citta = finestra.Filtrate().last().comune;
        comune->setCurrentIndex(comune->findData(citta));
        QCOMPARE(Nomi(finestra.Filtrate()), QStringList{u"officina terra"_s});
        comune->setCurrentIndex(0);

        tipo->setCurrentIndex(tipo->findData(u"manutenzione"_s));
        QCOMPARE(tipo->currentText(), u"Manutenzione dell'impianto"_s);
        const QList<TScadenza> filtrate = finestra.Filtrate();
        QCOMPARE(Nomi(filtrate), QStringList{u"negozio manutenzione"_s});
        const TListaMateriali csv = LeggiListaMaterialiCsv(ScadenzeInCsv(filtrate), u"clienti.csv"_s);
        QCOMPARE(csv.righe.size(), 1);
        // The export writes the full label of the check, not the short key used in the filter
        // data.
        QCOMPARE(csv.righe[0][5], u"Manutenzione dell'impianto"_s);
    }
};

QTEST_MAIN(TestScadenziario)
#include "tst_Scadenziario.moc"
