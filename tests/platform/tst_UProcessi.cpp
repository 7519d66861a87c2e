/*
 * Starts real shell scripts from a temporary folder to check how programs are launched and waited
 * for, how an executable is read from a desktop entry, and how the viewer of a file is found. The
 * script written once by initTestCase leaves its record beside itself, where each eseguiEAttendi
 * row reads it back. The last test steers the lookup through process-wide environment variables,
 * so a test placed after it would see their final values.
 */
#include "platform/UProcessi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void ScriviEseguibile(const QString& percorso, const QByteArray& testo)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProcessi : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    // The script builds the name of its record from $0, so the record lands in m_dir whatever the
    // working folder is.
    void initTestCase()
    {
        // A program that records its folder and its arguments, one per line,
        // after a pause (so that returning early would show).
        ScriviEseguibile(m_dir.filePath(u"registra"_s),
                         "#!/bin/sh\nsleep 0.3\npwd > \"$0.out\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" "
                         ">> \"$0.out\"; done\n");
    }

    void eseguiEAttendi_data()
    {
        QTest::addColumn<QString>("parametri");
        QTest::addColumn<QByteArray>("argomenti");
        // The quotes group words and are then dropped: the path with its two spaces arrives as one
        // argument, -dNOPAUSE as the second.
        QTest::newRow("virgolette") << u"\"C:/Documenti e file/a.pdf\" -dNOPAUSE"_s
                                    << QByteArray("C:/Documenti e file/a.pdf\n-dNOPAUSE\n");
        // Seven words must come back as seven unchanged lines; a shell would have expanded $HOME
        // and the asterisk and run the commands.
        QTest::newRow("niente shell")
            << u"$HOME ; rm -rf x `id` *"_s << QByteArray("$HOME\n;\nrm\n-rf\nx\n`id`\n*\n");
        QTest::newRow("nessuno") << QString() << QByteArray();
    }
    void eseguiEAttendi()
    {
        QFETCH(QString, parametri);
        QFETCH(QByteArray, argomenti);
        const QString programma = m_dir.filePath(u"registra"_s);
        // Without this, a launch that did nothing could pass on the record of the row before.
        QFile::remove(programma + u".out"_s);
        QVERIFY(EseguiEAttendi(programma, parametri, TModoFinestra::Nascosta));
        // The first line proves that the program ran in its own folder. The path is canonical
        // because pwd reports the real folder even when the temporary one is reached through a
        // link.
        QCOMPARE(Leggi(programma + u".out"_s),
                 QDir(m_dir.path()).canonicalPath().toUtf8() + '\n' + argomenti);
    }

    void eseguiProgrammaMancante()
    {
        QVERIFY(!EseguiEAttendi(m_dir.filePath(u"manca"_s), QStringList{u"x"_s}));
        QVERIFY(!EseguiEAttendi(QString(), QString()));
    }

    void eseguibileDaVoceDesktop_data()
    {
        QTest::addColumn<QByteArray>("voce");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("assoluto") << QByteArray("[Desktop Entry]\nName=X\nExec=/bin/sh %U\n") << u"/bin/sh"_s;
        // A bare name is searched in PATH, so the expected value is looked up too: sh is not in
        // the same place on every system.
        QTest::newRow("nel PATH") << QByteArray("[Desktop Entry]\nExec=sh --new %f\n")
                                  << QStandardPaths::findExecutable(u"sh"_s);
        QTest::newRow("tra virgolette")
            << QByteArray("[Desktop Entry]\nExec=\"/bin/sh\" %f\n") << u"/bin/sh"_s;
        QTest::newRow("altra sezione") << QByteArray("[Desktop Action New]\nExec=/bin/sh\n") << QString();
        QTest::newRow("non esiste") << QByteArray("[Desktop Entry]\nExec=/non/esiste %f\n") << QString();
        QTest::newRow("vuota") << QByteArray("[Desktop Entry]\nExec=\n") << QString();
        // The length is explicit because the first byte is zero: without it the array would be
        // empty and the row would test nothing.
        QTest::newRow("spazzatura") << QByteArray("\x00\xff[\n=\n", 6) << QString();
    }
    void eseguibileDaVoceDesktop()
    {
        QFETCH(QByteArray, voce);
        QFETCH(QString, atteso);
        QCOMPARE(EseguibileDaVoceDesktop(voce), atteso);
    }

    // The desktop's default through xdg-mime, and the override for PDF files.
    void programmaAssociato()
    {
        const QString bin = m_dir.filePath(u"bin"_s);
        QDir().mkpath(bin);
        QDir().mkpath(m_dir.filePath(u"dati/applications"_s));
        // Stands in for the desktop's own tool and answers only for PDF, so the .txt lookup below
        // gets no desktop entry and must return an empty string.
        ScriviEseguibile(bin + u"/xdg-mime"_s, "#!/bin/sh\n[ \"$1 $2\" = \"query default\" ] && [ \"$3\" = "
                                               "application/pdf ] && echo visore.desktop\n");
        ScriviEseguibile(bin + u"/visore"_s, "#!/bin/sh\n");
        QFile voce(m_dir.filePath(u"dati/applications/visore.desktop"_s));
        QVERIFY(voce.open(QIODevice::WriteOnly));
        voce.write("[Desktop Entry]\nType=Application\nExec=visore %f\n");
        voce.close();
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"dati"_s)));
        const QString pdf = m_dir.filePath(u"stampa.pdf"_s);

        // Unset and empty differ here: unset asks the desktop, empty means no viewer at all, and a
        // path is returned in place of the desktop's choice.
        qunsetenv("ATTESTA_PDF_VIEWER");
        QCOMPARE(ProgrammaAssociato(pdf), bin + u"/visore"_s);
        QCOMPARE(ProgrammaAssociato(m_dir.filePath(u"nota.txt"_s)), QString());
        qputenv("ATTESTA_PDF_VIEWER", "");
        QCOMPARE(ProgrammaAssociato(pdf), QString());
        qputenv("ATTESTA_PDF_VIEWER", "/bin/sh");
        QCOMPARE(ProgrammaAssociato(pdf), u"/bin/sh"_s);
        qputenv("ATTESTA_PDF_VIEWER", "");
        qputenv("PATH", path);
    }
};

QTEST_GUILESS_MAIN(TestProcessi)
#include "tst_UProcessi.moc"
