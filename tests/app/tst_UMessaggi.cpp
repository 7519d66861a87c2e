// The real message boxes, answered by key presses; and a walk through every
// kind of box the program shows, for Italian titles and buttons.
#include "app/UDomandaFileCambiato.h"
#include "app/UDomandaInUso.h"
#include "app/UMessaggi.h"
#include "docfile/TBloccoDocumento.h"
#include "platform/EErrore.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets a QVariant hold the type, which addColumn, newRow and QFETCH need to carry it through the
// data tables.
Q_DECLARE_METATYPE(TRisposta)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// What a box showed, copied while it is up. The test reads it after the modal call has returned,
// when the box can no longer be asked.
struct TVisto
{
    QString titolo, testo, predefinito, fuga;
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QStringList pulsanti;
};

// Once the box is up, records it and presses `tasto` on it.
void PremiQuandoAperto(TVisto& visto, Qt::Key tasto)
{
    // The timer fires only inside an event loop, here the one the modal box runs. So this must be
    // armed before the call that opens the box, which does not return until a key answers it.
    // `visto` is held by reference and must outlive that call.
    QTimer::singleShot(0, [&visto, tasto] {
        // Polls, because the box may not yet be the active modal widget on the first turn of the
        // loop.
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        visto.titolo = box->windowTitle();
        visto.testo = box->text();
        visto.icona = box->icon();
        visto.predefinito = box->defaultButton() ? box->defaultButton()->text() : QString();
        // A hidden escape button counts as none and leaves `fuga` empty. The text keeps any '&',
        // unlike the entries of `pulsanti`.
        visto.fuga =
            box->escapeButton() && box->escapeButton()->isVisible() ? box->escapeButton()->text() : QString();
        for (QAbstractButton* b : box->buttons())
            if (b->isVisible())
                visto.pulsanti << b->text().remove(u'&');
        // In the order of the buttons' roles, not of the style's layout.
        std::sort(visto.pulsanti.begin(), visto.pulsanti.end(), [](const QString& a, const QString& b) {
            // The position in this list is the sort key: Annulla, No, Sì have keys 2, 1, 0 and
            // come out as Sì, No, Annulla. A label not listed, such as OK, gets -1 and goes first.
            const QStringList ordine = {u"Sì"_s, u"No"_s, u"Annulla"_s};
            return ordine.indexOf(a) < ordine.indexOf(b);
        });
        // Last, because the key closes the box and its buttons would then no longer count as
        // visible.
        QTest::keyClick(box, tasto);
    });
}

// The texts Qt gives its boxes and buttons when no translation is loaded.
const QStringList kInglese = {
    u"Confirm"_s, u"Yes"_s,   u"Cancel"_s,           u"Close"_s,     u"Save"_s,     u"Discard"_s,
    u"Apply"_s,   u"Reset"_s, u"Restore Defaults"_s, u"Abort"_s,     u"Retry"_s,    u"Ignore"_s,
    u"Open"_s,    u"Help"_s,  u"Yes to All"_s,       u"No to All"_s, u"Save All"_s, u"Information"_s,
    u"Warning"_s, u"Error"_s, u"Question"_s};

} // namespace

// Tests of real boxes share one pattern: arm PremiQuandoAperto, make the blocking call, then
// compare its result and the TVisto. Only `risponditore` replaces the boxes with handlers.
class TestMessaggi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No translation of Qt is installed here: the boxes must be Italian
        // on their own, as they are before the main window exists.
        ImpostaRisponditore({});
        // These two questions have responders of their own. With all of them empty the real boxes
        // come up.
        ImpostaRisponditoreFileCambiato({});
        ImpostaRisponditoreInUso({});
    }

    void domanda_data()
    {
        QTest::addColumn<TRisposta>("predefinita");
        QTest::addColumn<int>("tasto");
        QTest::addColumn<TRisposta>("attesa");
        QTest::newRow("Invio, predefinito Si") << TRisposta::Si << int(Qt::Key_Return) << TRisposta::Si;
        QTest::newRow("Invio, predefinito No") << TRisposta::No << int(Qt::Key_Return) << TRisposta::No;
        // The default is Sì, yet Escape gives Nessuna: leaving the box is not taken as either
        // answer.
        QTest::newRow("Esc") << TRisposta::Si << int(Qt::Key_Escape) << TRisposta::Nessuna;
    }
    void domanda()
    {
        QFETCH(TRisposta, predefinita);
        QFETCH(int, tasto);
        QFETCH(TRisposta, attesa);
        TVisto visto;
        PremiQuandoAperto(visto, Qt::Key(tasto));
        QCOMPARE(DomandaConferma(u"Vuoi veramente uscire dal programma?"_s, predefinita), attesa);
        QCOMPARE(visto.titolo, u"Conferma"_s);
        QCOMPARE(visto.testo, u"Vuoi veramente uscire dal programma?"_s);
        QCOMPARE(visto.icona, QMessageBox::Question);
        QCOMPARE(visto.pulsanti, (QStringList{u"Sì"_s, u"No"_s}));
        // Sì is at 0 and No at 1 after the sort, so the row with default No compares with
        // pulsanti[1]. The check above returns on a mismatch, so both entries exist here.
        QCOMPARE(visto.predefinito.remove(u'&'), visto.pulsanti[predefinita == TRisposta::Si ? 0 : 1]);
    }

    // The question before a modified document goes: Sì saves, No drops the
    // changes, Annulla (and Escape) keeps the document open.
    void salvareModifiche_data()
    {
        QTest::addColumn<int>("tasto");
        QTest::addColumn<TRisposta>("attesa");
        QTest::newRow("Invio") << int(Qt::Key_Return) << TRisposta::Si;
        // The bare letter, without Alt, is enough to choose No.
        QTest::newRow("N") << int(Qt::Key_N) << TRisposta::No;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << TRisposta::Nessuna;
    }
    void salvareModifiche()
    {
        QFETCH(int, tasto);
        QFETCH(TRisposta, attesa);
        TVisto visto;
        PremiQuandoAperto(visto, Qt::Key(tasto));
        QCOMPARE(DomandaSalvareModifiche(), attesa);
        QCOMPARE(visto.testo, u"Documento modificato. Vuoi salvare le variazioni?"_s);
        QCOMPARE(visto.pulsanti, (QStringList{u"Sì"_s, u"No"_s, u"Annulla"_s}));
        QCOMPARE(visto.predefinito.remove(u'&'), u"Sì"_s);
        // Compared as it stands, so the label of Annulla must carry no '&'.
        QCOMPARE(visto.fuga, u"Annulla"_s);
    }

    void messaggioEErrore()
    {
        TVisto messaggio;
        PremiQuandoAperto(messaggio, Qt::Key_Return);
        MostraMessaggio(u"Fatto"_s);
        QCOMPARE(messaggio.icona, QMessageBox::Information);
        QCOMPARE(messaggio.pulsanti, QStringList{u"OK"_s});

        TVisto errore;
        PremiQuandoAperto(errore, Qt::Key_Return);
        // The exception stops at EseguiProteggendo, which shows its text in an error box and
        // returns false.
        QVERIFY(!EseguiProteggendo([] { throw EErrore(u"Impossibile caricare i quadri del documento"_s); }));
        QCOMPARE(errore.titolo, u"Quarvo Attesta"_s);
        QCOMPARE(errore.testo, u"Impossibile caricare i quadri del documento"_s);
        QCOMPARE(errore.icona, QMessageBox::Critical);
        // Nothing is armed to press a key here, so work that succeeds must return true without
        // opening a box.
        QVERIFY(EseguiProteggendo([] {}));
    }

    // Every entry point through which the program speaks to the user: each
    // box has a title, none of it or of its buttons is English, and where
    // the caller can go back the way out is "Annulla".
    void italiano_data()
    {
        // Each row stores its call as a function, so that one test body can run them all.
        // `conAnnulla` says whether the box must offer Annulla.
        QTest::addColumn<std::function<void()>>("mostra");
        QTest::addColumn<bool>("conAnnulla");
        const auto file = u"/home/mario/Pratiche/Rossi.DTP"_s;
        QTest::newRow("MostraMessaggio")
            << std::function<void()>([] { MostraMessaggio(u"Fatto"_s); }) << false;
        QTest::newRow("MostraErrore") << std::function<void()>([] { MostraErrore(u"Errore"_s); }) << false;
        // A plain std::runtime_error, to show that the guard does not stop only EErrore.
        QTest::newRow("EseguiProteggendo")
            << std::function<void()>([] { EseguiProteggendo([] { throw std::runtime_error("x"); }); })
            << false;
        QTest::newRow("DomandaConferma")
            << std::function<void()>([] { DomandaConferma(u"Continuare?"_s, TRisposta::Si); }) << false;
        QTest::newRow("DomandaConferma con titolo") << std::function<void()>([] {
            DomandaConferma(u"Aggiungere?"_s, TRisposta::Si, nullptr, u"Importa"_s);
        }) << false;
        QTest::newRow("DomandaSiNoAnnulla")
            << std::function<void()>([] { DomandaSiNoAnnulla(u"Salvare?"_s, TRisposta::No); }) << true;
        QTest::newRow("DomandaSalvareModifiche")
            << std::function<void()>([] { DomandaSalvareModifiche(); }) << true;
        // `file` is captured by value because the function runs after italiano_data has returned.
        QTest::newRow("DomandaFileCambiato")
            << std::function<void()>([file] { DomandaFileCambiato(file); }) << true;
        QTest::newRow("DomandaDocumentoInUso") << std::function<void()>([file] {
            TTitolareBlocco altro;
            altro.Utente = u"lbianchi"_s;
            altro.Host = u"ufficio-2"_s;
            DomandaDocumentoInUso(file, altro);
        }) << true;
    }
    void italiano()
    {
        QFETCH(std::function<void()>, mostra);
        QFETCH(bool, conAnnulla);
        TVisto visto;
        // Escape has to close every one of these boxes, even those without Annulla, or `mostra`
        // would not return.
        PremiQuandoAperto(visto, Qt::Key_Escape);
        mostra();
        QVERIFY(!visto.titolo.isEmpty());
        QVERIFY2(!kInglese.contains(visto.titolo), qPrintable(visto.titolo));
        QVERIFY(!visto.pulsanti.isEmpty());
        // "No" and "OK" are not in kInglese, since the Italian boxes use them too. Only a whole
        // label equal to an entry fails.
        for (const QString& p : std::as_const(visto.pulsanti))
            QVERIFY2(!kInglese.contains(p), qPrintable(p));
        // Works both ways: a box with no way back must not offer Annulla either.
        QCOMPARE(visto.pulsanti.contains(u"Annulla"_s), conAnnulla);
        if (conAnnulla)
            QCOMPARE(visto.fuga, u"Annulla"_s);
    }

    void risponditore()
    {
        // One list for all three handlers, so it also proves the order of the calls. The prefix
        // tells message (m), question (d) and error (e) apart.
        QStringList visti;
        ImpostaRisponditore({[&](const QString& t) { visti << u"m:"_s + t; },
                             [&](const QString& t, TRisposta p) {
                                 visti << u"d:"_s + t;
                                 // Handing back the default makes it visible to the test:
                                 // DomandaSalvareModifiche takes no argument, and the Sì it
                                 // returns below is the default it passed.
                                 return p;
                             },
                             [&](const QString& t) { visti << u"e:"_s + t; }});
        MostraMessaggio(u"a"_s);
        QCOMPARE(DomandaConferma(u"b"_s, TRisposta::No), TRisposta::No);
        QCOMPARE(DomandaSalvareModifiche(), TRisposta::Si);
        // what() of the exception reaches the error handler, giving "e:c".
        EseguiProteggendo([] { throw std::runtime_error("c"); });
        // The handlers refer to `visti`, a local, so they are removed before it goes.
        ImpostaRisponditore({});
        QCOMPARE(visti, (QStringList{u"m:a"_s, u"d:b"_s,
                                     u"d:Documento modificato. Vuoi salvare le variazioni?"_s, u"e:c"_s}));
    }
};

QTEST_MAIN(TestMessaggi)
#include "tst_UMessaggi.moc"
