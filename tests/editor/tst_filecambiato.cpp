// "Salva" over a file that another program changed since the document read
// or wrote it asks first, and each answer does what it says.
#include "UProvaFrame.h"
#include "app/UDomandaFileCambiato.h"
#include "docfile/TDocumento.h"
#include "editor/UPaginaFrontespizio.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

// Checks how a save notices that the file on disk is no longer the one the document last read or
// wrote. Cambia plays the other program and alters the content, the times or both, while a
// callback set in init records each question and gives the queued answer. The table test crosses
// these changes with a document that was saved and one that was opened, then compares the file,
// its backup and the tab with the bytes found on disk just before the save. The other tests cover
// a file that has disappeared and a document recovered from a copy.
Q_DECLARE_METATYPE(TSceltaFileCambiato)

namespace {

// Returns an empty array if the file cannot be opened, so a missing file fails the contains()
// checks just as one with the wrong content does.
QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What another program does to the file while the document is open.
enum class TModificaEsterna { Nessuno, AltroContenuto, StessaDimensioneEData, SoloLaData };

// Must return void, because QCOMPARE leaves the function with a plain return when it fails; that
// ends this helper, not the test that called it.
void Cambia(const QString& percorso, TModificaEsterna cambio)
{
    const QByteArray prima = Leggi(percorso);
    // Read before any writing, because the write replaces the modification time that two of the
    // cases start from.
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(percorso).constData(), &st), 0);
    switch (cambio) {
    case TModificaEsterna::Nessuno:
        return;
    case TModificaEsterna::AltroContenuto:
        ScriviFile(percorso, "<Quarvo_Attesta>scritto da un altro programma</Quarvo_Attesta>");
        return;
    case TModificaEsterna::StessaDimensioneEData: {
        // The same size, and the old modification time put back.
        QByteArray dopo = prima;
        // Both names have five letters, so the size stays the same; the check below would also
        // catch a change in length.
        dopo.replace("Rossi", "Verdi");
        QCOMPARE(dopo.size(), prima.size());
        ScriviFile(percorso, dopo);
        // utimensat expects the access time first and the modification time second.
        const timespec tempi[2] = {st.st_atim, st.st_mtim};
        // With size and modification time back to their old values, neither gives the change away,
        // yet the table expects the question to be asked.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(percorso).constData(), tempi, 0), 0);
        return;
    }
    case TModificaEsterna::SoloLaData: {
        // A sync client that writes the very same bytes again, later.
        ScriviFile(percorso, prima);
        timespec tempi[2] = {st.st_atim, st.st_mtim};
        // Moves only the modification time, one minute ahead of the old one. The bytes are equal,
        // so the table expects no question.
        tempi[1].tv_sec += 60;
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(percorso).constData(), tempi, 0), 0);
        return;
    }
    }
}

} // namespace

// QtTest keeps the table columns as variants, which need the type registered. The macro has to
// stand outside any namespace and after the enum it names.
Q_DECLARE_METATYPE(TModificaEsterna)

class TestFileCambiato : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRegistroMessaggi> reg;
    std::unique_ptr<QTemporaryDir> cartella;
    QStringList domande;
    QList<TSceltaFileCambiato> risposte;

private slots:
    void init()
    {
        reg = std::make_unique<TRegistroMessaggi>();
        cartella = std::make_unique<QTemporaryDir>();
        domande.clear();
        risposte.clear();
        // A question nobody expected finds the queue empty and gets Annulla, so the save is
        // refused and the test fails instead of overwriting quietly.
        ImpostaRisponditoreFileCambiato([this](const QString& t) {
            domande << t;
            return risposte.isEmpty() ? TSceltaFileCambiato::Annulla : risposte.takeFirst();
        });
    }
    void cleanup()
    {
        // The callback points to this test object, so it is taken out and does not stay installed
        // between tests.
        ImpostaRisponditoreFileCambiato({});
        reg.reset();
        cartella.reset();
    }

    void salva_data()
    {
        QTest::addColumn<bool>("aperto"); // the stamp of a read, else of a write
        QTest::addColumn<TModificaEsterna>("cambio");
        QTest::addColumn<TSceltaFileCambiato>("risposta");
        QTest::addColumn<bool>("domanda");
        using C = TModificaEsterna;
        using R = TSceltaFileCambiato;
        // Runs the six cases twice: once for a document whose file it wrote itself, once for a
        // document that was opened from it.
        for (bool aperto : {false, true}) {
            const char* da = aperto ? "aperto" : "salvato";
            QTest::addRow("%s, Sovrascrivi", da) << aperto << C::AltroContenuto << R::Sovrascrivi << true;
            QTest::addRow("%s, Salva come", da) << aperto << C::AltroContenuto << R::SalvaCome << true;
            QTest::addRow("%s, Annulla", da) << aperto << C::AltroContenuto << R::Annulla << true;
            QTest::addRow("%s, stessa dimensione e data", da)
                << aperto << C::StessaDimensioneEData << R::Annulla << true;
            // No question is due here, and Annulla makes a wrong one visible: the save would be
            // refused where the test expects it to succeed.
            QTest::addRow("%s, solo la data", da) << aperto << C::SoloLaData << R::Annulla << false;
            QTest::addRow("%s, nessun cambio", da) << aperto << C::Nessuno << R::Annulla << false;
        }
    }
    void salva()
    {
        QFETCH(bool, aperto);
        QFETCH(TModificaEsterna, cambio);
        QFETCH(TSceltaFileCambiato, risposta);
        QFETCH(bool, domanda);
        const QString file = cartella->filePath(u"Pratica1.DTP"_s);
        const QString copia = cartella->filePath(u"Pratica1 bis.DTP"_s);
        TProvaFrame p;
        QStringList dialoghi;
        p.f->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
            dialoghi << d.NomeFile;
            return copia;
        });
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        p.f->Salva(file, true);
        // Declared out here because f points into this second frame until the end of the test.
        std::unique_ptr<TProvaFrame> altra;
        TFrameAttesta* f = p.f;
        // The second frame has only read the file, so its idea of the file comes from opening;
        // without it f stays the frame that wrote the file.
        if (aperto) {
            altra = std::make_unique<TProvaFrame>();
            QVERIFY(altra->f->Apri(file));
            f = altra->f;
            f->SetSceltaFile([&](const TImpostazioniDialogo& d, QWidget*) {
                dialoghi << d.NomeFile;
                return copia;
            });
        }
        Cambia(file, cambio);
        // Read after the change, so it is the other program's version, which has to survive in the
        // file itself or in the backup.
        const QByteArray suDisco = Leggi(file);
        f->PageFrontespizio->ui.edCommittente->setFocus();
        // Typed after the outside change: "Rossi" becomes "Rossi e figli", a text that none of the
        // versions written by Cambia contains.
        QTest::keyClicks(f->PageFrontespizio->ui.edCommittente, u" e figli"_s);
        QVERIFY(f->Modificato());

        risposte << risposta;
        const bool salvato = f->FileSalvaExecute();
        QCOMPARE(domande, domanda ? QStringList{u"Il file Pratica1.DTP è stato modificato da un altro programma "
                                                u"dopo l'apertura. Sovrascriverlo?"_s}
                                  : QStringList());
        // Without a question the save must behave as if overwriting had been chosen. The row "solo
        // la data" carries Annulla but has domanda false, so it is checked as Sovrascrivi.
        const TSceltaFileCambiato effetto = domanda ? risposta : TSceltaFileCambiato::Sovrascrivi;
        switch (effetto) {
        case TSceltaFileCambiato::Sovrascrivi:
            QVERIFY(salvato);
            QVERIFY(Leggi(file).contains("Rossi e figli"));
            QCOMPARE(f->NomeFile(), file);
            if (cambio != TModificaEsterna::Nessuno) // the other program's version stays in the backup
                QCOMPARE(Leggi(file + u".bak"_s), suDisco);
            break;
        case TSceltaFileCambiato::SalvaCome:
            QVERIFY(salvato);
            QCOMPARE(dialoghi, QStringList{file}); // the dialog proposes the file itself
            QCOMPARE(Leggi(file), suDisco);
            QVERIFY(Leggi(copia).contains("Rossi e figli"));
            QCOMPARE(f->NomeFile(), copia);
            break;
        case TSceltaFileCambiato::Annulla:
            QVERIFY(!salvato);
            QCOMPARE(Leggi(file), suDisco);
            // After a refusal the changes are still unsaved, so the tab must go on saying so.
            QVERIFY(f->Modificato());
            break;
        }
        // A file dialog may appear only if the user asked for another name.
        QVERIFY(dialoghi.isEmpty() || effetto == TSceltaFileCambiato::SalvaCome);
        // After a cancel the file still differs from what the document knows, so the next save
        // would ask again and the check below does not apply.
        if (!salvato)
            return;
        // Saved, the file is the document's again: the next save asks nothing.
        domande.clear();
        QTest::keyClicks(f->PageFrontespizio->ui.edCommittente, u"!"_s);
        QVERIFY(f->FileSalvaExecute());
        QCOMPARE(domande, QStringList());
    }

    // A file deleted meanwhile is written again without a question.
    void fileTolto()
    {
        const QString file = cartella->filePath(u"Via.DTP"_s);
        TProvaFrame p;
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
        p.f->Salva(file, true);
        QVERIFY(QFile::remove(file));
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"!"_s);
        // The queue is empty, so a question here would be answered with Annulla and this save
        // would return false.
        QVERIFY(p.f->FileSalvaExecute());
        QCOMPARE(domande, QStringList());
        QVERIFY(Leggi(file).contains("Rossi!"));
    }

    // A recovered copy stands for its original file as that is at the
    // recovery: saving there asks nothing, a later change is caught.
    void ripristinoRicordaIlFileOriginale()
    {
        const QString file = cartella->filePath(u"Originale.DTP"_s);
        const QString copia = cartella->filePath(u"copia.DTP"_s);
        {
            TProvaFrame p;
            QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"Rossi"_s);
            p.f->Salva(file, true);
            p.f->Salva(copia, false);
        }
        TProvaFrame p;
        // The content comes from the copy, but the document takes the name of the original, so the
        // next save goes there.
        QVERIFY(p.f->ApriRipristino(copia, file));
        QCOMPARE(p.f->NomeFile(), file);
        // The recovered text has not yet been saved to the original, so the document counts as
        // modified from the start.
        QVERIFY(p.f->Modificato());
        QVERIFY(p.f->FileSalvaExecute()); // the original as it was at the recovery
        QCOMPARE(domande, QStringList());
        Cambia(file, TModificaEsterna::AltroContenuto);
        QTest::keyClicks(p.f->PageFrontespizio->ui.edCommittente, u"!"_s);
        // The change came after the save above, so the question is asked; the empty queue answers
        // Annulla and the save is refused.
        QVERIFY(!p.f->FileSalvaExecute());
        QCOMPARE(domande.size(), 1);
    }
};

QTEST_MAIN(TestFileCambiato)
#include "tst_filecambiato.moc"
