// Autosave and recovery with real processes of the program: a run killed
// with SIGKILL leaves its copies, the next start offers them, "Ripristina"
// brings back what was typed under the document's own name, "Elimina"
// removes them, and a copy that cannot be read is set aside.
#include "UProcessoProva.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString Ripristino()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo/Ripristino"_s;
}

QByteArray Impronta(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The recovery copies on disk, set-aside ones excluded.
QStringList Copie()
{
    QStringList copie;
    QDirIterator it(Ripristino(), {u"*.DTP"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.contains(u"/Messi da parte/"_s))
            copie << f;
    }
    return copie;
}

QProcessEnvironment Ambiente(const QString& chiave = {}, const QString& valore = {})
{
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    if (!chiave.isEmpty())
        a.insert(chiave, valore);
    return a;
}

} // namespace

class TestRipristino : public QObject
{
    Q_OBJECT
private slots:
    void init() { QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo"_s).removeRecursively(); }

    void uccisoERipristinato()
    {
        QTemporaryDir dir;
        const QString modificato = CopiaEsempio(dir, u"Impianto Rossi.DTP"_s);
        const QString intatto = CopiaEsempio(dir, u"Intatto.DTP"_s);
        const QByteArray prima = Impronta(modificato);
        QString letto;
        {
            TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {intatto, modificato});
            QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
            QCOMPARE(p.Chiedi("scrivi Committente  e figli", u"scritto"_s), u"scritto"_s);
            letto = p.Chiedi("leggi Committente", u"campo "_s);
            QVERIFY2(letto.endsWith(u" e figli"_s), qPrintable(letto));
            // Only the tab with changes is copied, and never over its file.
            const QString autosalvato = p.Chiedi("autosalva", u"autosalvato"_s);
            QVERIFY2(autosalvato.startsWith(u"autosalvato n=1 copia="_s + Ripristino()), qPrintable(autosalvato));
            QCOMPARE(Copie().size(), 1);
            QCOMPARE(Impronta(modificato), prima);
            QVERIFY(!QFileInfo::exists(modificato + u".bak"_s));
            // Unchanged since: nothing new to write.
            QCOMPARE(p.Chiedi("autosalva", u"autosalvato"_s).section(u' ', 1, 1), u"n=1"_s);
            p.Uccidi();
        }
        QCOMPARE(Copie().size(), 1);

        TProcessoProva p(QStringLiteral(AVVIO_EDITOR));
        const QString dialogo = p.Attendi(u"dialogo"_s);
        QCOMPARE(dialogo, u"dialogo righe=1 nomi=%1 messi="_s.arg(modificato));
        QCOMPARE(p.Chiedi("ripristina 0", u"ripristinato"_s), u"ripristinato"_s);
        const QStringList stato = p.Stato();
        // The recovered document in a tab of its own, beside no other.
        QVERIFY2(stato.first().contains(u"schede=1"_s), qPrintable(stato.join(u'\n')));
        QCOMPARE(stato[1], u"scheda 0 modificato=1 sola=0 nome="_s + modificato);
        QCOMPARE(p.Chiedi("leggi Committente", u"campo "_s), letto);
        // The copy is the new tab's own until it is saved or closed.
        QCOMPARE(Copie().size(), 1);
        QCOMPARE(p.Chiedi("salva", u"salvato"_s), u"salvato 1"_s);
        QCOMPARE(Copie().size(), 0);
        QVERIFY(Impronta(modificato) != prima);
        p.Comando("esci");
        QCOMPARE(p.Fine(), 0);

        TProcessoProva dopo(QStringLiteral(AVVIO_EDITOR));
        QVERIFY(!dopo.Attendi(u"mostrata"_s).isEmpty());
        dopo.Comando("stato");
        QVERIFY(!dopo.Attendi(u"stato"_s).isEmpty());
        QVERIFY(!dopo.Righe().join(u'\n').contains(u"dialogo"_s));
    }

    void eliminato()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Da buttare.DTP"_s);
        {
            TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc});
            QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
            p.Chiedi("scrivi Oggetto  bis", u"scritto"_s);
            QVERIFY(p.Chiedi("autosalva", u"autosalvato"_s).contains(u"n=1"_s));
            p.Uccidi();
        }
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR));
        QVERIFY(p.Attendi(u"dialogo"_s).contains(u"righe=1"_s));
        QCOMPARE(p.Chiedi("elimina 0", u"domanda="_s),
                 u"domanda=Eliminare la copia di ripristino di \"%1\"? Le modifiche che contiene andranno perse."_s
                     .arg(doc));
        QVERIFY(!p.Attendi(u"eliminato"_s).isEmpty());
        QCOMPARE(Copie().size(), 0);
        // Nothing restored: the start page, no tab.
        const QStringList stato = p.Stato();
        QVERIFY2(stato.size() == 1 && stato[0].contains(u"schede=0"_s), qPrintable(stato.join(u'\n')));
    }

    // Closing a modified tab without saving takes its copy away too.
    void chiusuraNormale()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Chiuso.DTP"_s);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc}, Ambiente(u"PROVA_DOMANDA"_s, u"no"_s));
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        p.Chiedi("scrivi Oggetto  ter", u"scritto"_s);
        QVERIFY(p.Chiedi("autosalva", u"autosalvato"_s).contains(u"n=1"_s));
        QCOMPARE(Copie().size(), 1);
        QCOMPARE(p.Chiedi("chiudi", u"domanda="_s), u"domanda=Documento modificato. Vuoi salvare le variazioni?"_s);
        QCOMPARE(p.Attendi(u"chiusa"_s), u"chiusa 1"_s);
        QCOMPARE(Copie().size(), 0);
    }

    void copiaIllegibile()
    {
        // What a run that died in the middle of nowhere left: no lock held.
        const QString sessione = Ripristino() + u"/4242-deadbeef"_s;
        QDir().mkpath(sessione);
        {
            QFile f(sessione + u"/1.DTP"_s);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<?xml version=\"1.0\"?><Quarvo_Att");
            QFile ini(sessione + u"/1.ini"_s);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Ripristino]\nDocumento=/dati/Rovinato.DTP\n");
        }
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR));
        const QString dialogo = p.Attendi(u"dialogo"_s);
        QVERIFY2(dialogo.startsWith(u"dialogo righe=0 nomi= messi="_s), qPrintable(dialogo));
        const QStringList messi = QDir(Ripristino() + u"/Messi da parte"_s).entryList(QDir::Files);
        QCOMPARE(messi.size(), 1);
        QVERIFY2(messi.first().startsWith(u"Rovinato "_s), qPrintable(messi.first()));
        QVERIFY(dialogo.contains(u"/dati/Rovinato.DTP: "_s + Ripristino() + u"/Messi da parte/"_s + messi.first()));
        QVERIFY(!p.Chiedi("chiudidialogo", u"dialogo chiuso"_s).isEmpty());
        // Set aside, never deleted; the empty folder of the dead run is gone.
        QVERIFY(QFileInfo::exists(Ripristino() + u"/Messi da parte/"_s + messi.first()));
        QVERIFY(!QFileInfo::exists(sessione));
    }

    // The copies of a run that is still going are not offered to another.
    void sessioneViva()
    {
        QTemporaryDir dir;
        const QString doc = CopiaEsempio(dir, u"Vivo.DTP"_s);
        TProcessoProva p(QStringLiteral(AVVIO_EDITOR), {doc});
        QVERIFY(!p.Attendi(u"mostrata"_s).isEmpty());
        p.Chiedi("scrivi Oggetto  quater", u"scritto"_s);
        QVERIFY(p.Chiedi("autosalva", u"autosalvato"_s).contains(u"n=1"_s));
        // Another run of the same user with its own instance file.
        QProcessEnvironment altro = QProcessEnvironment::systemEnvironment();
        QTemporaryDir runtime;
        altro.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Quarvo/IstanzaAttesta.txt"_s);
        TProcessoProva q(QStringLiteral(AVVIO_EDITOR), {}, altro);
        QVERIFY(!q.Attendi(u"mostrata"_s).isEmpty());
        q.Comando("stato");
        QVERIFY(!q.Attendi(u"stato"_s).isEmpty());
        QVERIFY(!q.Righe().join(u'\n').contains(u"dialogo"_s));
        QCOMPARE(Copie().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRipristino)
#include "tst_Ripristino.moc"
