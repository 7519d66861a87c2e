#include "app/TDocumentiRecenti.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestDocumentiRecenti : public QObject
{
    Q_OBJECT
private slots:
    void ordineLimiteEDoppioni()
    {
        QTemporaryDir dir;
        TDocumentiRecenti r(dir.filePath(u"recenti.txt"_s));
        QVERIFY(r.Elenco().isEmpty());
        for (int i = 0; i < 12; ++i)
            r.Aggiungi(dir.filePath(u"doc%1.DTP"_s.arg(i)));
        QStringList atteso;
        for (int i = 11; i >= 2; --i)
            atteso << dir.filePath(u"doc%1.DTP"_s.arg(i));
        QCOMPARE(r.Elenco(), atteso);
        // Opening one again moves it first, once, whatever its spelling.
        r.Aggiungi(dir.path() + u"/sub/../doc5.DTP"_s);
        QCOMPARE(r.Elenco().first(), dir.filePath(u"doc5.DTP"_s));
        QCOMPARE(r.Elenco().size(), 10);
        QCOMPARE(r.Elenco().count(dir.filePath(u"doc5.DTP"_s)), 1);
        r.Rimuovi(dir.filePath(u"doc5.DTP"_s));
        QCOMPARE(r.Elenco().size(), 9);
        QVERIFY(!r.Elenco().contains(dir.filePath(u"doc5.DTP"_s)));
    }

    // A file damaged or written by hand gives what makes sense of it.
    void fileRovinato()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"recenti.txt"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("relativo.DTP\n\n/a/b.DTP\n/a/b.DTP\n" + QByteArray(9000, 'x') + "\n/c/d.DTP\n\xff\xfe\n");
        f.close();
        TDocumentiRecenti r(file);
        QCOMPARE(r.Elenco(), (QStringList{u"/a/b.DTP"_s, u"/c/d.DTP"_s}));
        // A folder that cannot be written leaves the list as it was.
        TDocumentiRecenti altrove(u"/proc/non/si/scrive.txt"_s);
        altrove.Aggiungi(u"/a/b.DTP"_s);
        QVERIFY(altrove.Elenco().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocumentiRecenti)
#include "tst_TDocumentiRecenti.moc"
