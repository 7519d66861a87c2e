// The whole text of a file in writable memory: mapped when big, read when
// small; writes never reach the file.
#include "platform/TFileInMemoria.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstTFileInMemoria : public QObject
{
    Q_OBJECT
private slots:
    void leggeSenzaToccareIlFile_data();
    void leggeSenzaToccareIlFile();
    void fileMancante();
    void fileAccorciatoDaAltri();
};

void TstTFileInMemoria::leggeSenzaToccareIlFile_data()
{
    QTest::addColumn<qsizetype>("dimensione");
    QTest::newRow("vuoto") << qsizetype(0);
    QTest::newRow("piccolo") << qsizetype(1000);
    QTest::newRow("mappato") << qsizetype(TFileInMemoria::kSogliaMappa + 12345);
}

void TstTFileInMemoria::leggeSenzaToccareIlFile()
{
    QFETCH(qsizetype, dimensione);
    QTemporaryDir dir;
    const QString nome = dir.filePath(u"documento.dtp"_s);
    QByteArray contenuto(dimensione, Qt::Uninitialized);
    for (qsizetype i = 0; i < dimensione; ++i)
        contenuto[i] = char('A' + i % 26);
    QFile f(nome);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    f.close();

    TFileInMemoria m;
    QVERIFY(m.Leggi(nome));
    QCOMPARE(m.Dimensione(), std::size_t(dimensione));
    QCOMPARE(QByteArray(m.Dati(), qsizetype(m.Dimensione())), contenuto);
    if (dimensione > 0) {
        m.Dati()[0] = '#';
        m.Dati()[dimensione - 1] = '#';
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), contenuto);
}

void TstTFileInMemoria::fileMancante()
{
    QTemporaryDir dir;
    TFileInMemoria m;
    QVERIFY(!m.Leggi(dir.filePath(u"manca.dtp"_s)));
    QVERIFY(!m.Errore().isEmpty());
    QCOMPARE(m.Dimensione(), std::size_t(0));
    QVERIFY(!m.Leggi(dir.path())); // a folder is no document
}

void TstTFileInMemoria::fileAccorciatoDaAltri()
{
    // Another program empties a big document while it is being read: the
    // text in memory stays whole and readable, and the process lives.
    QTemporaryDir dir;
    const QString nome = dir.filePath(u"documento.dtp"_s);
    const QByteArray contenuto(qsizetype(TFileInMemoria::kSogliaMappa * 2), 'x');
    QFile f(nome);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    f.close();
    TFileInMemoria m;
    QVERIFY(m.Leggi(nome));
    QVERIFY(QFile::resize(nome, 0));
    qint64 somma = 0;
    for (std::size_t i = 0; i < m.Dimensione(); i += 4096)
        somma += m.Dati()[i];
    QCOMPARE(somma, qint64('x') * qint64((m.Dimensione() + 4095) / 4096));
    QCOMPARE(m.Dimensione(), std::size_t(contenuto.size()));
}

QTEST_GUILESS_MAIN(TstTFileInMemoria)
#include "tst_TFileInMemoria.moc"
