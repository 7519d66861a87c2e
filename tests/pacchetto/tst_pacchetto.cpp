// The Debian package as an installer gets it: built by tools/pacchetto.sh
// from this build tree, read back with dpkg-deb, run from an extracted copy
// and checked by lintian.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one external command. A program that cannot start, runs out of time or crashes gives
// -1, so callers need only compare stato with 0.
struct TEsito
{
    int stato = -1; // -1: it did not end normally
    // After a failed start or a timeout err holds a short text from Esegui instead of the
    // program's own, so a failed check still has something to print.
    QByteArray out, err;
};

// Runs a program to its end and blocks meanwhile. No shell is involved: each argument arrives as
// it stands, so paths with spaces need no quoting.
TEsito Esegui(const QString& programma, const QStringList& argomenti,
              const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(programma, argomenti);
    if (!p.waitForStarted(10000))
        return {-1, {}, u"cannot start %1"_s.arg(programma).toUtf8()};
    // Nine minutes, since building the package goes through here too; the default of
    // waitForFinished is 30 seconds.
    if (!p.waitForFinished(540000)) {
        p.kill();
        // Waits for the killed process to go before p is destroyed, then keeps what it had printed
        // so far.
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), "did not end"};
    }
    // exitCode means something only after a normal exit, hence -1 for a crash.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Value of one control field from the output of dpkg-deb --info, or an empty string when the field
// is absent. The name goes into the pattern unescaped, so it must hold no regular expression
// characters.
QString Campo(const QByteArray& info, const QString& nome)
{
    // dpkg-deb indents the control file by one space, so a field starts after one space and its
    // continuation lines after two. " Depends: a,\n  b" is captured whole and simplified to "a,
    // b".
    const QRegularExpression re(u"^ %1: (.*(?:\\n  .*)*)$"_s.arg(nome), QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(info)).captured(1).simplified();
}

// Bare package names of a dependency field, with versions, architecture qualifiers and order
// dropped. "libc6 (>= 2.34), a | b:any" gives libc6, a and b: an alternative counts as much as a
// first choice.
QSet<QString> NomiPacchetti(const QString& dipendenze)
{
    QSet<QString> nomi;
    for (const QString& d : dipendenze.split(u',', Qt::SkipEmptyParts))
        for (const QString& alt : d.split(u'|'))
            nomi.insert(alt.trimmed().section(u' ', 0, 0).section(u':', 0, 0));
    return nomi;
}

} // namespace

// Qt Test runs initTestCase first and skips the other slots if it fails, so they can rely on the
// package being built, read and extracted. They only read the members it fills.
class TstPacchetto : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void intestazione();
    void dipendenzeDaiBinari();
    void contenuto_data();
    void contenuto();
    void voceDelDesktop();
    void manualeDaAiuto();
    void programmaEstratto();
    void lintian();

private:
    // Holds the package, the extracted tree and the printed PDF, and removes them all when the
    // test object goes.
    QTemporaryDir m_dir;
    // m_radice stands for the root directory of a machine with the package installed.
    QString m_deb, m_radice;
    QByteArray m_info, m_contenuto;
    QString Programma() const { return m_radice + u"/usr/lib/quarvo-attesta"_s; }
    // An installed program, not the tests' own program folder and helper.
    static QProcessEnvironment AmbienteInstallato();
};

// Works on a copy, so the test process keeps its own variables; the rest of the environment passes
// through unchanged.
QProcessEnvironment TstPacchetto::AmbienteInstallato()
{
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    a.remove(u"ATTESTA_PROGRAM_DIR"_s);
    a.remove(u"ATTESTA_AIUTO"_s);
    return a;
}

void TstPacchetto::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString uscita = m_dir.filePath(u"deb"_s);
    const TEsito e =
        Esegui(u"sh"_s, {QStringLiteral(ATTESTA_SORGENTI) + u"/tools/pacchetto.sh"_s, u"--albero"_s,
                         QStringLiteral(ATTESTA_ALBERO), u"-o"_s, uscita, u"--senza-lintian"_s});
    // Shows the tail of each stream, where a failed build usually says why.
    QVERIFY2(e.stato == 0, e.out.right(3000) + e.err.right(3000));
    const TEsito arch = Esegui(u"dpkg"_s, {u"--print-architecture"_s});
    // The script must follow Debian's file naming: version 1.2 on amd64 is expected as
    // quarvo-attesta_1.2_amd64.deb. trimmed() drops the line break that dpkg prints.
    m_deb = uscita + u"/quarvo-attesta_%1_%2.deb"_s.arg(QStringLiteral(ATTESTA_VERSIONE),
                                                        QString::fromUtf8(arch.out).trimmed());
    QVERIFY2(QFile::exists(m_deb), qPrintable(QDir(uscita).entryList().join(u' ')));
    const TEsito info = Esegui(u"dpkg-deb"_s, {u"--info"_s, m_deb});
    const TEsito contenuto = Esegui(u"dpkg-deb"_s, {u"--contents"_s, m_deb});
    m_radice = m_dir.filePath(u"radice"_s);
    // -x only unpacks the files: nothing gets installed, no maintainer script runs and root is not
    // needed.
    const TEsito estratto = Esegui(u"dpkg-deb"_s, {u"-x"_s, m_deb, m_radice});
    QVERIFY2(info.stato == 0 && contenuto.stato == 0 && estratto.stato == 0,
             info.err + contenuto.err + estratto.err);
    m_info = info.out;
    m_contenuto = contenuto.out;
}

void TstPacchetto::intestazione()
{
    QCOMPARE(Campo(m_info, u"Package"_s), u"quarvo-attesta"_s);
    QCOMPARE(Campo(m_info, u"Version"_s), QStringLiteral(ATTESTA_VERSIONE));
    // The package must carry the architecture of the machine that runs the test, so one marked
    // "all" fails.
    QCOMPARE(Campo(m_info, u"Architecture"_s),
             QString::fromUtf8(Esegui(u"dpkg"_s, {u"--print-architecture"_s}).out).trimmed());
    const QSet<QString> dipende = NomiPacchetti(Campo(m_info, u"Depends"_s));
    // What the binaries load without linking it: the platform plugins and
    // the fonts the forms are laid out with.
    for (const QString& p : {u"qt6-qpa-plugins"_s, u"fonts-dejavu-core"_s, u"fonts-liberation2"_s})
        QVERIFY2(dipende.contains(p), qPrintable(p));
}

// Every library that a binary of the package (program, helper, library or
// module) links comes from a package that Depends names (the direct ones:
// the rest follow from those).
void TstPacchetto::dipendenzeDaiBinari()
{
    const QSet<QString> dipende = NomiPacchetti(Campo(m_info, u"Depends"_s));
    QStringList percorsi;
    QStringList binari;
    // Goes into subfolders too, and picks binaries by content rather than by name or mode, so
    // modules without the executable bit are included.
    for (QDirIterator it(Programma(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        // The literal is split because E is a hexadecimal digit: written in one piece, the escape
        // would swallow it.
        if (f.open(QIODevice::ReadOnly) && f.read(4) == "\x7f"
                                                        "ELF")
            binari << f.fileName();
    }
    // Keeps the test from passing with next to nothing to check, for instance if the program
    // folder moved.
    QVERIFY2(binari.size() >= 3, qPrintable(binari.join(u' ')));
    for (const QString& bin : std::as_const(binari)) {
        const QString f = QFileInfo(bin).fileName();
        // readelf gives the names this binary asks for itself; ldd gives the paths but lists
        // indirect libraries as well. Taking names from the first and paths from the second leaves
        // only the direct ones.
        const TEsito dinamica = Esegui(u"readelf"_s, {u"-d"_s, bin});
        const TEsito ldd = Esegui(u"ldd"_s, {bin});
        QVERIFY2(dinamica.stato == 0 && ldd.stato == 0, dinamica.err + ldd.err);
        // Relies on the tag and the brackets alone, not on the words between them: "(NEEDED)
        // Shared library: [libz.so.1]" gives libz.so.1.
        static const QRegularExpression needed(u"\\(NEEDED\\).*\\[(.*)\\]"_s);
        for (auto m = needed.globalMatch(QString::fromUtf8(dinamica.out)); m.hasNext();) {
            const QString soname = m.next().captured(1);
            // Names such as libstdc++.so.6 hold characters with a meaning in patterns, hence the
            // escape.
            const QRegularExpression riga(u"^\\s*%1 => (\\S+)"_s.arg(QRegularExpression::escape(soname)),
                                          QRegularExpression::MultilineOption);
            const QString percorso = riga.match(QString::fromUtf8(ldd.out)).captured(1);
            QVERIFY2(!percorso.isEmpty(), qPrintable(f + u": "_s + soname + u" not found"_s));
            // Libraries in the program folder travel with the package itself and need no entry in
            // Depends.
            if (!percorso.startsWith(Programma()))
                percorsi << percorso;
        }
    }
    // Binaries share libraries, so each path is looked up once.
    percorsi.removeDuplicates();
    QVERIFY(!percorsi.isEmpty());
    for (const QString& percorso : percorsi) {
        // Merged /usr: dpkg may know the library under either name.
        const QString altro = percorso.startsWith(u"/usr/"_s) ? percorso.mid(4) : u"/usr"_s + percorso;
        // Tries the path as ldd printed it, then the other spelling. mid(4) keeps the slash, so
        // /usr/lib/x becomes /lib/x.
        TEsito s = Esegui(u"dpkg"_s, {u"-S"_s, percorso});
        if (s.stato != 0)
            s = Esegui(u"dpkg"_s, {u"-S"_s, altro});
        QVERIFY2(s.stato == 0, qPrintable(percorso + u" belongs to no package"_s));
        // "libc6:amd64: /lib/x" gives libc6, the same bare form that NomiPacchetti produces.
        const QString pacchetto = QString::fromUtf8(s.out).section(u':', 0, 0).trimmed();
        QVERIFY2(dipende.contains(pacchetto),
                 qPrintable(u"%1 (%2) missing from Depends"_s.arg(pacchetto, percorso)));
    }
}

void TstPacchetto::contenuto_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QString>("modo"); // the start of dpkg-deb's mode column
    QTest::newRow("program") << u"usr/lib/quarvo-attesta/QuarvoAttesta"_s << u"-rwxr-xr-x"_s;
    QTest::newRow("companion") << u"usr/lib/quarvo-attesta/attesta-cli"_s << u"-rwxr-xr-x"_s;
    QTest::newRow("helper") << u"usr/lib/quarvo-attesta/attesta-aiuto"_s << u"-rwxr-xr-x"_s;
    // For a link the listing shows the target too, and the row checks both. The targets are
    // relative, so they also resolve inside the extracted tree, which lets later slots start the
    // program through usr/bin.
    QTest::newRow("command") << u"usr/bin/QuarvoAttesta -> ../lib/quarvo-attesta/QuarvoAttesta"_s << u"l"_s;
    QTest::newRow("companion command")
        << u"usr/bin/attesta-cli -> ../lib/quarvo-attesta/attesta-cli"_s << u"l"_s;
    QTest::newRow("print template") << u"usr/lib/quarvo-attesta/Report/QuarvoAttesta.rtm"_s
                                    << u"-rw-r--r--"_s;
    QTest::newRow("catalog") << u"usr/lib/quarvo-attesta/Generi.xls"_s << u"-rw-r--r--"_s;
    QTest::newRow("example") << u"usr/lib/quarvo-attesta/esempi/Esempio.DTP"_s << u"-rw-r--r--"_s;
    QTest::newRow("desktop entry") << u"usr/share/applications/quarvo-attesta.desktop"_s << u"-rw-r--r--"_s;
    QTest::newRow("MIME type") << u"usr/share/mime/packages/quarvo-attesta.xml"_s << u"-rw-r--r--"_s;
    QTest::newRow("icon") << u"usr/share/icons/hicolor/48x48/apps/quarvo-attesta.png"_s << u"-rw-r--r--"_s;
    QTest::newRow("scalable icon") << u"usr/share/icons/hicolor/scalable/apps/quarvo-attesta.svg"_s
                                   << u"-rw-r--r--"_s;
    QTest::newRow("companion manual") << u"usr/share/man/man1/attesta-cli.1.gz"_s << u"-rw-r--r--"_s;
    QTest::newRow("program manual") << u"usr/share/man/man1/QuarvoAttesta.1.gz"_s << u"-rw-r--r--"_s;
    QTest::newRow("copyright") << u"usr/share/doc/quarvo-attesta/copyright"_s << u"-rw-r--r--"_s;
}

void TstPacchetto::contenuto()
{
    QFETCH(QString, percorso);
    QFETCH(QString, modo);
    // Also demands root/root as owner, so files packed under the building user's name fail. The
    // closing $ stops a longer path that merely begins like this one from matching.
    const QRegularExpression riga(u"^(\\S+) root/root .* \\./%1$"_s.arg(QRegularExpression::escape(percorso)),
                                  QRegularExpression::MultilineOption);
    const auto m = riga.match(QString::fromUtf8(m_contenuto));
    QVERIFY2(m.hasMatch(), qPrintable(percorso));
    QVERIFY2(m.captured(1).startsWith(modo), qPrintable(m.captured(1)));
}

// The entry starts the installed program, not a path of the staging folder.
void TstPacchetto::voceDelDesktop()
{
    QFile f(m_radice + u"/usr/share/applications/quarvo-attesta.desktop"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString voce = QString::fromUtf8(f.readAll());
    // The line breaks on both sides make this a whole-line match, so extra arguments or a longer
    // path would fail.
    QVERIFY2(voce.contains(u"\nExec=/usr/bin/QuarvoAttesta %F\n"_s), qPrintable(voce));
    QVERIFY2(voce.contains(u"\nTryExec=/usr/bin/QuarvoAttesta\n"_s), qPrintable(voce));
    QVERIFY(voce.contains(u"\nMimeType=application/x-quarvo-attesta;\n"_s));
    // QFileInfo follows the link, so a dangling one fails here.
    QVERIFY(QFileInfo(m_radice + u"/usr/bin/QuarvoAttesta"_s).isExecutable());
}

// The manual names every subcommand that the companion's help lists.
void TstPacchetto::manualeDaAiuto()
{
    const TEsito aiuto = Esegui(m_radice + u"/usr/bin/attesta-cli"_s, {u"--help"_s}, AmbienteInstallato());
    QCOMPARE(aiuto.stato, 0);
    // -c writes to standard output and leaves the extracted file as it is.
    const TEsito man = Esegui(u"gzip"_s, {u"-dc"_s, m_radice + u"/usr/share/man/man1/attesta-cli.1.gz"_s});
    QCOMPARE(man.stato, 0);
    // Manual sources write a literal hyphen as \-, which would hide names with a hyphen from the
    // search below.
    const QString testo = QString::fromUtf8(man.out).replace(u"\\-"_s, u"-"_s);
    QVERIFY(testo.contains(u"\n.TH ATTESTA-CLI \"1\""_s));
    // Without this heading the rest is empty, no command is found and the count at the end fails.
    const QString parte = QString::fromUtf8(aiuto.out).section(u"\nComandi:\n"_s, 1);
    // Takes names indented by exactly two spaces: "  print FILE" gives print, while deeper
    // continuation lines are passed over.
    static const QRegularExpression comando(u"^  ([a-z][a-z-]+)"_s, QRegularExpression::MultilineOption);
    int n = 0;
    for (auto m = comando.globalMatch(parte); m.hasNext(); ++n) {
        const QString c = m.next().captured(1);
        QVERIFY2(testo.contains(c), qPrintable(c));
    }
    QVERIFY(n >= 5);
}

// The extracted copy runs on its own folder: help, then the example's print
// with the catalogs, template and helper that the package carries.
void TstPacchetto::programmaEstratto()
{
    // Started through the link, the way a user would run it.
    const QString cli = m_radice + u"/usr/bin/attesta-cli"_s;
    const TEsito aiuto = Esegui(cli, {u"--help"_s}, AmbienteInstallato());
    QCOMPARE(aiuto.stato, 0);
    QVERIFY2(aiuto.out.startsWith("Uso: attesta-cli"), aiuto.out);
    const QString pdf = m_dir.filePath(u"esempio.pdf"_s);
    const TEsito stampa = Esegui(
        cli,
        {u"print"_s, Programma() + u"/esempi/Esempio.DTP"_s, u"--copie"_s, u"Committente"_s, u"-o"_s, pdf},
        AmbienteInstallato());
    QVERIFY2(stampa.stato == 0, stampa.err);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Looks at the PDF signature only, not at the pages.
    QVERIFY(f.read(5) == "%PDF-");
}

void TstPacchetto::lintian()
{
    // Errors make lintian exit with a failure, while warnings pass. If lintian is not installed,
    // stato is -1 and the test fails rather than being skipped.
    const TEsito e = Esegui(u"lintian"_s, {u"--fail-on"_s, u"error"_s, m_deb});
    QVERIFY2(e.stato == 0, e.out + e.err);
    // The first line of the output has no line break before it, so it needs its own test.
    QVERIFY2(!e.out.contains("\nE: ") && !e.out.startsWith("E: "), e.out);
}

// Needs no display: this process only starts others and reads files.
QTEST_GUILESS_MAIN(TstPacchetto)
#include "tst_pacchetto.moc"
