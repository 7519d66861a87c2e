// attesta-cli on a file that is no document: the program's own message on
// standard error, whatever the command, and exit 2 as before.
#include "../docfile/UAperturaFallita.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct TUscita
{
    int stato = -1;
    QByteArray out, err;
};

TUscita Esegui(const QStringList& argomenti)
{
    QProcess p;
    // As root it would read a file of nobody's: it runs as a user would.
    p.setChildProcessModifier([] { TSenzaLetturaDiRoot::NelFiglio(); });
    p.start(QStringLiteral(ATTESTA_CLI), argomenti);
    if (!p.waitForFinished(60000))
        qFatal("attesta-cli did not end");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace

class TestAperturaFallitaCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void comandi_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("messaggio");
        for (const TCasoApertura& c : CasiAperturaFallita(m_dir.path()))
            QTest::newRow(c.nome) << c.percorso << c.messaggio;
    }
    void comandi()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, messaggio);
        const QByteArray err = (messaggio + u"\n"_s).toUtf8();

        // The check's findings go to standard output; this is no finding.
        const TUscita check = Esegui({u"check"_s, percorso});
        QCOMPARE(check.stato, 2);
        QCOMPARE(check.err, err);
        QCOMPARE(check.out, QByteArray());

        // The dump lists it among the open's messages too, as scripts read them.
        const TUscita dump = Esegui({u"dump"_s, percorso});
        QCOMPARE(dump.stato, 2);
        QCOMPARE(dump.err, err);
        QCOMPARE(QJsonDocument::fromJson(dump.out).object()[u"messages"_s].toArray(), QJsonArray{messaggio});

        const QString copia = m_dir.filePath(u"copia.DTP"_s);
        const TUscita resave = Esegui({u"resave"_s, percorso, copia});
        QCOMPARE(resave.stato, 2);
        QCOMPARE(resave.err, err);
        QVERIFY(!QFile::exists(copia));

        const TUscita print = Esegui({u"print"_s, percorso, u"-o"_s, m_dir.filePath(u"stampa.pdf"_s)});
        QCOMPARE(print.stato, 2);
        QCOMPARE(print.err, err);
    }
};

QTEST_MAIN(TestAperturaFallitaCli)
#include "tst_aperturafallita_cli.moc"
