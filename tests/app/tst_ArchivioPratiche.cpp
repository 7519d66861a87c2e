// "Archivio pratiche": the list fills as the user types, Enter opens the
// chosen document, "Nuova da questa" asks for a new one from it, and a
// shared archive that cannot be reached leaves the local index answering.
#include "UPraticheProva.h"
#include "UServerPostgres.h"
#include "app/UArchivioPratiche.h"
#include "app/UImpostazioniArchivio.h"
#include "archivio/TArchivio.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestArchivioPratiche : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_berte; // the one document of a client named Bertè

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int n = 0; n < 12; ++n) {
            const TPratica p = PraticaNumero(n);
            const QString f = m_dir.filePath(u"P%1.DTP"_s.arg(n));
            ScriviPratica(f, p);
            if (p.committente.endsWith(u"Bertè"_s))
                m_berte = f;
        }
        QVERIFY(!m_berte.isEmpty());
        TDatabaseArchivio db(TArchivio::DatabaseLocale());
        TArchivio a(db);
        QCOMPARE(a.Indicizza({m_dir.path()}).nuovi, 12);
    }

    void cercaMentreScrive()
    {
        TFArchivioPratiche w(nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* ricerca = w.findChild<QLineEdit*>(u"Ricerca"_s);
        auto* lista = w.findChild<QTreeWidget*>(u"Risultati"_s);
        QCOMPARE(lista->topLevelItemCount(), 12);
        QTest::keyClicks(ricerca, u"berte"_s);
        QTRY_COMPARE(lista->topLevelItemCount(), 1);
        QCOMPARE(w.Risultati().first().file, m_berte);
        QSignalSpy apri(&w, &TFArchivioPratiche::ApriRichiesto);
        QTest::keyClick(ricerca, Qt::Key_Return);
        QCOMPARE(apri.size(), 1);
        QCOMPARE(apri.first().first().toString(), m_berte);
        QSignalSpy nuova(&w, &TFArchivioPratiche::NuovaDaQuestaRichiesta);
        w.findChild<QPushButton*>(u"NuovaDaQuesta"_s)->click();
        QCOMPARE(nuova.size(), 1);
        QCOMPARE(nuova.first().first().toString(), m_berte);
        ricerca->clear();
        QTest::keyClicks(ricerca, u"zzyzx"_s);
        QTRY_COMPARE(lista->topLevelItemCount(), 0);
    }

    void condivisoIrraggiungibile()
    {
        TImpostazioniArchivio imp;
        imp.host = m_dir.filePath(u"nessun-server"_s); // a socket folder with no server
        imp.database = u"ditta"_s;
        imp.utente = u"ufficio"_s;
        imp.Scrivi();
        TFArchivioPratiche w(nullptr);
        auto* lista = w.findChild<QTreeWidget*>(u"Risultati"_s);
        auto* stato = w.findChild<QLabel*>(u"Stato"_s);
        // The local index answers at once, while the server is tried away
        // from the window; then the window says it was not reached.
        QCOMPARE(lista->topLevelItemCount(), 12);
        QVERIFY2(stato->text().contains(u"ricerca nell'archivio locale"_s), qPrintable(stato->text()));
        QTRY_VERIFY2(stato->text().contains(u"non raggiungibile"_s), qPrintable(stato->text()));
        QCOMPARE(lista->topLevelItemCount(), 12);
        TImpostazioniArchivio().Scrivi();
    }

    void condivisoMuto()
    {
        // A server that takes the connection and never answers (a frozen
        // machine on the office network): the window opens on the local
        // index at once, and says so when the attempt gives up.
        QTemporaryDir cartella;
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(s >= 0);
        sockaddr_un indirizzo{};
        indirizzo.sun_family = AF_UNIX;
        const QByteArray percorso = QFile::encodeName(cartella.filePath(u".s.PGSQL.5432"_s));
        QVERIFY(size_t(percorso.size()) < sizeof indirizzo.sun_path);
        std::memcpy(indirizzo.sun_path, percorso.constData(), size_t(percorso.size()));
        QCOMPARE(::bind(s, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo), 0);
        QCOMPARE(::listen(s, 8), 0);
        TImpostazioniArchivio imp;
        imp.host = cartella.path();
        imp.database = u"ditta"_s;
        imp.utente = u"ufficio"_s;
        imp.Scrivi();
        {
            TFArchivioPratiche w(nullptr);
            auto* stato = w.findChild<QLabel*>(u"Stato"_s);
            QCOMPARE(w.findChild<QTreeWidget*>(u"Risultati"_s)->topLevelItemCount(), 12);
            QVERIFY2(stato->text().contains(u"in corso"_s), qPrintable(stato->text()));
            QTRY_VERIFY2_WITH_TIMEOUT(stato->text().contains(u"non raggiungibile"_s), qPrintable(stato->text()),
                                      15000);
        }
        ::close(s);
        TImpostazioniArchivio().Scrivi();
    }

    void condivisoCade()
    {
        // The shared server answers, then goes away while the window is
        // open: the next search says so and the local index answers at once.
        TServerPostgres pg;
        QVERIFY2(pg.Avviato(), qPrintable(pg.Log()));
        const QString uri = pg.NuovoDatabase();
        QTemporaryDir ufficio;
        for (int n = 0; n < 13; ++n)
            ScriviPratica(ufficio.filePath(u"U%1.DTP"_s.arg(n)), PraticaNumero(n));
        {
            TDatabaseArchivio db(uri);
            TArchivio a(db);
            QCOMPARE(a.Indicizza({ufficio.path()}).nuovi, 13);
        }
        TImpostazioniArchivio imp;
        imp.host = pg.Cartella();
        imp.database = QUrl(uri).path().mid(1);
        imp.utente = u"postgres"_s;
        imp.Scrivi();
        TFArchivioPratiche w(nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* lista = w.findChild<QTreeWidget*>(u"Risultati"_s);
        auto* stato = w.findChild<QLabel*>(u"Stato"_s);
        QTRY_COMPARE(lista->topLevelItemCount(), 13);
        QVERIFY2(!stato->text().contains(u"locale"_s), qPrintable(stato->text()));
        pg.Ferma();
        QTest::keyClicks(w.findChild<QLineEdit*>(u"Ricerca"_s), u"berte"_s);
        QTRY_COMPARE(lista->topLevelItemCount(), 1);
        QCOMPARE(w.Risultati().first().file, m_berte); // the local copy, not the office's
        QVERIFY2(stato->text().contains(u"ricerca nell'archivio locale"_s), qPrintable(stato->text()));
        TImpostazioniArchivio().Scrivi();
    }
};

QTEST_MAIN(TestArchivioPratiche)
#include "tst_ArchivioPratiche.moc"
