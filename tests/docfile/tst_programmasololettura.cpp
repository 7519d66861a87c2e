// An installed program's folder cannot be written: documents still open,
// post and save, and the files the program keeps beside itself (installer
// defaults, catalog caches) go to the per-user folder instead.
//
// The test runs itself again in a mount namespace of its own where the
// program folder is mounted read-only, which holds for root too.
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const char* const kDentro = "ATTESTA_PROGRAMMA_SOLA_LETTURA";
constexpr int kNonPreparabile = 77;
} // namespace

class TstProgrammaSolaLettura : public QObject
{
    Q_OBJECT
private slots:
    void lavoroSenzaScrivereNelProgramma();

private:
    void Scenario();
};

void TstProgrammaSolaLettura::lavoroSenzaScrivereNelProgramma()
{
    if (qEnvironmentVariableIsSet(kDentro)) {
        Scenario();
        return;
    }
    const QString programma = CartellaProgramma();
    QProcess figlio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDentro), u"1"_s);
    figlio.setProcessEnvironment(env);
    figlio.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0) {
        const QString script = u"mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit %1; "
                               u"exec \"$2\" lavoroSenzaScrivereNelProgramma"_s.arg(kNonPreparabile);
        figlio.start(u"unshare"_s, {u"-m"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, programma,
                                    QCoreApplication::applicationFilePath()});
    } else {
        QFile::setPermissions(programma, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        figlio.start(QCoreApplication::applicationFilePath(), {u"lavoroSenzaScrivereNelProgramma"_s});
    }
    QVERIFY(figlio.waitForFinished(300000));
    const QByteArray uscita = figlio.readAll();
    if (geteuid() != 0)
        QFile::setPermissions(programma, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (figlio.exitCode() == kNonPreparabile)
        QSKIP("no read-only mount here (unshare needs CAP_SYS_ADMIN)");
    QVERIFY2(figlio.exitStatus() == QProcess::NormalExit && figlio.exitCode() == 0, uscita.constData());
}

void TstProgrammaSolaLettura::Scenario()
{
    const QString programma = CartellaProgramma();
    const QDir utente(CartellaUtente());
    QVERIFY(!CartellaScrivibile(programma));
    const QStringList primaNelProgramma = QDir(programma).entryList(QDir::Files);

    // A new document loads its catalogs and caches them for the next one.
    QStringList avvisi;
    TDati::TOpzioni o;
    o.avviso = [&](const QString& t) { avvisi << t; };
    TDocumento doc(o);
    QVERIFY2(doc.Dati().ErroreCataloghi().isEmpty(), qPrintable(doc.Dati().ErroreCataloghi()));
    QVERIFY(doc.Dati().Norme.RecordCount() > 0);
    for (const QString& cache : {u"Norme.bin"_s, u"Relazioni.bin"_s, u"Generi.bin"_s})
        QVERIFY2(utente.exists(cache), qPrintable(cache));

    // Posting the declaration keeps the company data in the per-user folder.
    TDati& d = doc.Dati();
    d.TAttesta.Append();
    d.TAttesta.FieldByName(u"Sottoscritto"_s).SetAsString(u"Mario Rossi"_s);
    d.TAttesta.FieldByName(u"RagioneSociale"_s).SetAsString(u"Rossi Impianti"_s);
    d.TAttesta.Post();
    QCOMPARE(avvisi, QStringList());
    QVERIFY(utente.exists(u"QuarvoAttesta.ini"_s));
    QCOMPARE(d.PercorsoDefault(), utente.filePath(u"QuarvoAttesta.ini"_s));

    // Save and open work as anywhere else.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"impianto.DTP"_s);
    doc.Salva(file, true);
    TDocumento letto(o);
    QCOMPARE(letto.Apri(file), TDocumento::TEsito::Caricato);
    QCOMPARE(letto.Dati().TAttesta.FieldByName(u"Sottoscritto"_s).AsString(), u"Mario Rossi"_s);

    // The next declaration is offered the same company data, read back
    // from the per-user folder; caches are read from there too.
    TDocumento nuovo(o);
    nuovo.Dati().TAttesta.Append();
    QCOMPARE(nuovo.Dati().TAttesta.FieldByName(u"RagioneSociale"_s).AsString(), u"Rossi Impianti"_s);
    QCOMPARE(avvisi, QStringList());
    QCOMPARE(QDir(programma).entryList(QDir::Files), primaNelProgramma);
}

QTEST_GUILESS_MAIN(TstProgrammaSolaLettura)
#include "tst_programmasololettura.moc"
