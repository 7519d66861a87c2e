// The real message boxes, answered by key presses.
#include "app/UMessaggi.h"
#include "platform/EErrore.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TRisposta)

namespace {

struct TVisto
{
    QString titolo, testo, predefinito;
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QStringList pulsanti;
};

// Once the box is up, records it and presses `tasto` on it.
void PremiQuandoAperto(TVisto& visto, Qt::Key tasto)
{
    QTimer::singleShot(0, [&visto, tasto] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        visto.titolo = box->windowTitle();
        visto.testo = box->text();
        visto.icona = box->icon();
        visto.predefinito = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* b : box->buttons())
            if (b->isVisible())
                visto.pulsanti << b->text();
        QTest::keyClick(box, tasto);
    });
}

} // namespace

class TestMessaggi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The Italian texts of Qt's buttons come with the main window; here
        // the English ones are enough to tell the buttons apart.
        ImpostaRisponditore({});
    }

    void domanda_data()
    {
        QTest::addColumn<TRisposta>("predefinita");
        QTest::addColumn<int>("tasto");
        QTest::addColumn<TRisposta>("attesa");
        QTest::newRow("Invio, predefinito Si") << TRisposta::Si << int(Qt::Key_Return) << TRisposta::Si;
        QTest::newRow("Invio, predefinito No") << TRisposta::No << int(Qt::Key_Return) << TRisposta::No;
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
        QCOMPARE(visto.titolo, u"Confirm"_s);
        QCOMPARE(visto.testo, u"Vuoi veramente uscire dal programma?"_s);
        QCOMPARE(visto.icona, QMessageBox::Question);
        QCOMPARE(visto.pulsanti.size(), 2);
        QCOMPARE(visto.predefinito, visto.pulsanti[predefinita == TRisposta::Si ? 0 : 1]);
    }

    void messaggioEErrore()
    {
        TVisto messaggio;
        PremiQuandoAperto(messaggio, Qt::Key_Return);
        MostraMessaggio(u"Fatto"_s);
        QCOMPARE(messaggio.icona, QMessageBox::Information);
        QCOMPARE(messaggio.pulsanti.size(), 1);

        TVisto errore;
        PremiQuandoAperto(errore, Qt::Key_Return);
        QVERIFY(!EseguiProteggendo([] { throw EErrore(u"Impossibile caricare i quadri del documento"_s); }));
        QCOMPARE(errore.titolo, u"Quarvo Attesta"_s);
        QCOMPARE(errore.testo, u"Impossibile caricare i quadri del documento"_s);
        QCOMPARE(errore.icona, QMessageBox::Critical);
        QVERIFY(EseguiProteggendo([] {}));
    }

    void risponditore()
    {
        QStringList visti;
        ImpostaRisponditore({[&](const QString& t) { visti << u"m:"_s + t; },
                             [&](const QString& t, TRisposta p) {
                                 visti << u"d:"_s + t;
                                 return p;
                             },
                             [&](const QString& t) { visti << u"e:"_s + t; }});
        MostraMessaggio(u"a"_s);
        QCOMPARE(DomandaConferma(u"b"_s, TRisposta::No), TRisposta::No);
        EseguiProteggendo([] { throw std::runtime_error("c"); });
        ImpostaRisponditore({});
        QCOMPARE(visti, (QStringList{u"m:a"_s, u"d:b"_s, u"e:c"_s}));
    }
};

QTEST_MAIN(TestMessaggi)
#include "tst_UMessaggi.moc"
