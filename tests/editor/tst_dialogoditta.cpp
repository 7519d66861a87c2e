// "Dati della ditta...": the dialog writes the keys the declarations read,
// and with its box off, opening another firm's document leaves them alone.
#include "UProvaFrame.h"
#include "docfile/TDocumento.h"
#include "editor/UDialogoDitta.h"
#include "model/UDefaultInstallatore.h"
#include "platform/TFileIni.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestDialogoDitta : public QObject
{
    Q_OBJECT
private slots:
    void scriveIDatiCheLeDichiarazioniLeggono()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"QuarvoAttesta.ini"_s);
        ScriviFile(ini, "[Attesta]\nSettore=Elettrico\n; commento\n[Logo]\nAdatta=N\n");
        {
            TDialogoDitta d(ini, ini);
            auto* settore = qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"Settore"_s));
            QVERIFY(settore);
            QCOMPARE(settore->text(), u"Elettrico"_s);
            // A missing key shows the default the declaration would take.
            QCOMPARE(qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"DescrCIAA2"_s))->text(),
                     u"Camera C.I.A.A. di"_s);
            qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"RagioneSociale"_s))->setText(u"Elettro Srl"_s);
            qobject_cast<QCheckBox*>(d.Editore(u"Attesta"_s, u"CIAA"_s))->setChecked(true);
            qobject_cast<QLineEdit*>(d.Editore(u"RispondenzaIng"_s, u"Responsabile"_s))->setText(u"Ing. Bianchi"_s);
            QVERIFY(d.findChild<QCheckBox*>(u"cbAggiorna"_s)->isChecked()); // on by default
            d.accept();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        const TFileIni f(ini);
        QCOMPARE(f.LeggiStringa(u"Attesta"_s, u"RagioneSociale"_s, {}), u"Elettro Srl"_s);
        QCOMPARE(f.LeggiStringa(u"Attesta"_s, u"CIAA"_s, {}), u"S"_s);
        QCOMPARE(f.LeggiStringa(u"Logo"_s, u"Adatta"_s, {}), u"N"_s); // other sections kept

        TDati dati;
        dati.SetPercorsoDefault(ini);
        dati.TAttesta.Append();
        QCOMPARE(dati.TAttesta.FieldByName(u"RagioneSociale"_s).AsString(), u"Elettro Srl"_s);
        QVERIFY(dati.TAttesta.FieldByName(u"CIAA"_s).AsBoolean());
        QCOMPARE(dati.TAttesta.FieldByName(u"Settore"_s).AsString(), u"Elettrico"_s);
        dati.TAttesta.Cancel();
    }

    void conLaCasellaSpentaIDatiRestano_data()
    {
        QTest::addColumn<bool>("aggiorna");
        QTest::newRow("accesa") << true;
        QTest::newRow("spenta") << false;
    }
    void conLaCasellaSpentaIDatiRestano()
    {
        QFETCH(bool, aggiorna);
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"QuarvoAttesta.ini"_s);
        // Another firm's document.
        const QString altro = dir.filePath(u"altra ditta.DTP"_s);
        {
            TDocumento doc;
            doc.Dati().SetPercorsoDefault(dir.filePath(u"altrove.ini"_s));
            TTabella& a = doc.Dati().TAttesta;
            a.Append();
            a.FieldByName(u"RagioneSociale"_s).SetAsString(u"Concorrente Spa"_s);
            a.Post();
            doc.Salva(altro, true);
        }
        {
            TDialogoDitta d(ini, ini);
            qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"RagioneSociale"_s))->setText(u"Elettro Srl"_s);
            d.findChild<QCheckBox*>(u"cbAggiorna"_s)->setChecked(aggiorna);
            d.Scrivi();
        }
        QCOMPARE(DefaultInstallatore::LeggiAggiornaDitta(ini), aggiorna);
        TDocumento doc;
        doc.Dati().SetPercorsoDefault(ini);
        QCOMPARE(doc.Apri(altro), TDocumento::TEsito::Caricato);
        QCOMPARE(TFileIni(ini).LeggiStringa(u"Attesta"_s, u"RagioneSociale"_s, {}),
                 aggiorna ? u"Concorrente Spa"_s : u"Elettro Srl"_s);
        // The dialog opens again with the box as it was left.
        TDialogoDitta d(ini, ini);
        QCOMPARE(d.findChild<QCheckBox*>(u"cbAggiorna"_s)->isChecked(), aggiorna);
    }

    void fileNonScrivibile()
    {
        TRegistroMessaggi reg;
        TDialogoDitta d(u"/proc/nessuno.ini"_s, u"/proc/nessuno.ini"_s);
        qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"RagioneSociale"_s))->setText(u"Elettro Srl"_s);
        d.accept(); // stays open with what was typed
        QCOMPARE(reg.errori.size(), 1);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"RagioneSociale"_s))->text(), u"Elettro Srl"_s);
    }
};

QTEST_MAIN(TestDialogoDitta)
#include "tst_dialogoditta.moc"
