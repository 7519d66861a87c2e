// "Scadenze dei prossimi 60 giorni" on the start page, read on its own
// thread from the per-user archive of this test's home: overdue first in
// red, then by date, nothing beyond 60 days; Enter opens the document.
#include "UImpiantiProva.h"
#include "app/UScadenzeIniziali.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Writes five sample documents into a temporary folder, indexes them through TArchivio, then lets
// a TScadenzeIniziali page load and checks what it lists. Indexing has to come before the page is
// created, because the page only shows what the archive already holds. The rows expected are found
// by position in the sample list, and a signal spy catches the request to open a document.
class TestScadenzeIniziali : public QObject
{
    Q_OBJECT

private slots:
    void elencoEOrdine()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDate oggi = QDate::currentDate();
        const QString cantiere = u"Impianto elettrico di cantiere edile."_s;
        const QList<TImpiantoProva> impianti = {
            {u"lontano"_s, u"Commercio"_s, oggi.addYears(-1), {}},
            {u"manutenzione"_s, u"Civile"_s, oggi.addMonths(-11), {{u"E"_s, u"Controllo annuale."_s}}},
            {u"negozio-scaduto"_s, u"Commercio"_s, oggi.addYears(-6).addDays(-10), {}},
            {u"cantiere-scaduto"_s, u"Industriale"_s, oggi.addYears(-3), {{u"A"_s, cantiere}}},
            {u"abitazione"_s, u"Civile"_s, oggi.addYears(-10), {}},
        };
        QStringList file;
        // The size is taken before the append, so each document gets its own index as number and
        // file[2] is negozio-scaduto.
        for (const TImpiantoProva& i : impianti)
            file << ScriviImpianto(dir.path(), i, int(file.size()));
        {
            // The block drops this database connection before the page opens the archive for
            // itself.
            TDatabaseArchivio db(TArchivio::DatabaseLocale());
            TArchivio(db).Indicizza({dir.path()});
        }

        TScadenzeIniziali pagina;
        QSignalSpy aperti(&pagina, &TScadenzeIniziali::DocumentoRichiesto);
        pagina.show();
        // Loading ends on another thread, so the list is polled while events run; comparing at
        // once would see it empty.
        QTRY_VERIFY(!pagina.Mostrati().isEmpty());
        QCOMPARE(pagina.Mostrati(), (QStringList{file[2] + u" scaduta"_s, file[3] + u" scaduta"_s,
                                                 file[1] + u" in scadenza"_s}));
        QTreeWidget* elenco = pagina.Elenco();
        const QColor rosso(0xC0, 0x00, 0x00);
        QCOMPARE(elenco->topLevelItem(0)->foreground(3).color(), rosso);
        QCOMPARE(elenco->topLevelItem(1)->foreground(0).color(), rosso);
        QVERIFY(elenco->topLevelItem(2)->foreground(0).color() != rosso);
        QCOMPARE(elenco->topLevelItem(2)->text(2), u"Manutenzione dell'impianto"_s);

        elenco->setFocus();
        // Enter acts on the current row. Row 1 is cantiere-scaduto, so the signal must carry
        // file[3].
        elenco->setCurrentItem(elenco->topLevelItem(1));
        QTest::keyClick(elenco, Qt::Key_Return);
        QCOMPARE(aperti.size(), 1);
        QCOMPARE(aperti[0][0].toString(), file[3]);
    }
};

QTEST_MAIN(TestScadenzeIniziali)
#include "tst_ScadenzeIniziali.moc"
