// "Dati della ditta...": the dialog writes the keys the declarations read;
// opening another firm's document never changes them, and a declaration the
// user confirms changes them only with the dialog's box on.
#include "UProvaFrame.h"
#include "docfile/TDocumento.h"
#include "editor/UDialogoDitta.h"
#include "editor/UPaginaFrontespizio.h"
#include "model/UDefaultInstallatore.h"
#include "platform/TFileIni.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray Contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document of another firm, saved where no defaults file of the test is.
QString DocumentoDiAltraDitta(const QTemporaryDir& dir)
{
    const QString altro = dir.filePath(u"altra ditta.DTP"_s);
    TDocumento doc;
    doc.Dati().SetPercorsoDefault(dir.filePath(u"altrove.ini"_s));
    TTabella& a = doc.Dati().TAttesta;
    a.Append();
    a.FieldByName(u"RagioneSociale"_s).SetAsString(u"Concorrente Spa"_s);
    a.FieldByName(u"PartitaIVA"_s).SetAsString(u"09876543210"_s);
    a.Post();
    TTabella& f = doc.Dati().TFrontespizio;
    if (f.IsEmpty())
        f.Append();
    else if (!f.Modificabile())
        f.Edit();
    f.FieldByName(u"DichiarazioneDiConformita"_s).SetAsBoolean(true);
    f.Post();
    doc.Salva(altro, true);
    return altro;
}

} // namespace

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

    // Another firm's document, opened without touching it, leaves the
    // defaults file as it was, byte for byte, whatever the box says: by the
    // data module alone, and by a tab that opens it, shows it and posts what
    // is pending (as the exit does).
    void aprireNonScriveIDatiDellaDitta_data()
    {
        QTest::addColumn<bool>("aggiorna");
        QTest::addColumn<bool>("scheda");
        QTest::newRow("casella accesa") << true << false;
        QTest::newRow("casella spenta") << false << false;
        QTest::newRow("casella accesa, scheda") << true << true;
    }
    void aprireNonScriveIDatiDellaDitta()
    {
        QFETCH(bool, aggiorna);
        QFETCH(bool, scheda);
        QTemporaryDir dir;
        const QString altro = DocumentoDiAltraDitta(dir);
        // The defaults as the user's own hand left them (spaces, comments).
        const QString ini = NelProgramma(u"QuarvoAttesta.ini"_s);
        const QByteArray nostro = "; dati della mia ditta\n[Attesta]\nRagioneSociale = Elettro Srl\n"
                                  "PartitaIVA=01234567890\n[Opzioni]\nAggiornaDitta=" +
                                  QByteArray(aggiorna ? "S" : "N") + "\n";
        ScriviFile(ini, nostro);
        if (scheda) {
            TRegistroMessaggi reg;
            TProvaFrame p;
            QVERIFY(p.f->Apri(altro));
            QCOMPARE(p.d().TAttesta.FieldByName(u"RagioneSociale"_s).AsString(), u"Concorrente Spa"_s);
            p.f->PostaModifichePendenti();
        } else {
            TDocumento doc;
            doc.Dati().SetPercorsoDefault(ini);
            QCOMPARE(doc.Apri(altro), TDocumento::TEsito::Caricato);
        }
        QCOMPARE(Contenuto(ini), nostro);
        // The next new declaration starts with the user's own firm.
        TDati dati;
        dati.TAttesta.Append();
        QCOMPARE(dati.TAttesta.FieldByName(u"RagioneSociale"_s).AsString(), u"Elettro Srl"_s);
        dati.TAttesta.Cancel();
    }

    // A declaration the user confirms writes its firm's data with the box on
    // (only when they differ), and never with it off.
    void confermaScriveConLaCasellaAccesa_data()
    {
        QTest::addColumn<bool>("aggiorna");
        QTest::addColumn<QString>("ragioneSociale");
        QTest::addColumn<bool>("scritto");
        QTest::newRow("accesa, dati nuovi") << true << u"Nuova Elettrica Snc"_s << true;
        QTest::newRow("accesa, stessi dati") << true << u"Elettro Srl"_s << false;
        QTest::newRow("spenta, dati nuovi") << false << u"Nuova Elettrica Snc"_s << false;
    }
    void confermaScriveConLaCasellaAccesa()
    {
        QFETCH(bool, aggiorna);
        QFETCH(QString, ragioneSociale);
        QFETCH(bool, scritto);
        const QString ini = NelProgramma(u"QuarvoAttesta.ini"_s);
        QFile::remove(ini);
        {
            // The user's firm as "Dati della ditta..." writes it.
            TDialogoDitta d(ini, ini);
            qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"RagioneSociale"_s))->setText(u"Elettro Srl"_s);
            d.findChild<QCheckBox*>(u"cbAggiorna"_s)->setChecked(aggiorna);
            d.Scrivi();
        }
        const QByteArray prima = Contenuto(ini);
        TRegistroMessaggi reg;
        TProvaFrame p;
        p.f->PageFrontespizio->ui.cbDichiarazioneDiConformita->click();
        TTabella& a = p.d().TAttesta;
        QVERIFY(a.Modificabile());
        QCOMPARE(a.FieldByName(u"RagioneSociale"_s).AsString(), u"Elettro Srl"_s);
        a.FieldByName(u"RagioneSociale"_s).SetAsString(ragioneSociale);
        p.f->PostaModifichePendenti();
        QCOMPARE(reg.messaggi, QStringList());
        if (scritto) {
            QCOMPARE(TFileIni(ini).LeggiStringa(u"Attesta"_s, u"RagioneSociale"_s, {}), ragioneSociale);
        } else {
            QCOMPARE(Contenuto(ini), prima);
        }
    }

    // The letterhead: proposed from the firm's data while the file has none,
    // following them while left as proposed; the user's own lines stay.
    void intestazioneProposta()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"QuarvoAttesta.ini"_s);
        ScriviFile(ini, "[Attesta]\nRagioneSociale=Elettro Srl\nIndirizzoSede=Via Roma\nNumeroSede=5\n"
                        "ComuneSede=Olbia\nProvinciaSede=SS\nTelefonoSede=0789 1234\nPartitaIVA=05512340489\n"
                        "CIAA=S\nCittaCIAA=Sassari\nNumeroCIAA=SS-99\n");
        TDialogoDitta d(ini, ini);
        auto riga = [&d](int n) {
            return qobject_cast<QLineEdit*>(d.Editore(u"Intestazione"_s, u"Riga%1"_s.arg(n)));
        };
        QCOMPARE(riga(1)->text(), u"Elettro Srl"_s);
        QCOMPARE(riga(2)->text(), u"Via Roma 5 - Olbia (SS)"_s);
        QCOMPARE(riga(3)->text(), u"Tel. 0789 1234 - P. IVA 05512340489"_s);
        QCOMPARE(riga(4)->text(), u"C.C.I.A.A. di Sassari n. SS-99"_s);
        auto* ragione = qobject_cast<QLineEdit*>(d.Editore(u"Attesta"_s, u"RagioneSociale"_s));
        ragione->setText(u"Elettro Sarda Srl"_s);
        QCOMPARE(riga(1)->text(), u"Elettro Sarda Srl"_s);
        riga(1)->setText(u"ELETTRO SARDA"_s);
        ragione->setText(u"Altro nome"_s);
        QCOMPARE(riga(1)->text(), u"ELETTRO SARDA"_s);
        d.findChild<QPushButton*>(u"Componi"_s)->click();
        QCOMPARE(riga(1)->text(), u"Altro nome"_s);
        riga(1)->setText(u"ELETTRO SARDA"_s);
        d.Scrivi();
        const TFileIni f(ini);
        QCOMPARE(f.LeggiStringa(u"Intestazione"_s, u"Riga1"_s, {}), u"ELETTRO SARDA"_s);
        QCOMPARE(f.LeggiStringa(u"Intestazione"_s, u"Riga4"_s, {}), u"C.C.I.A.A. di Sassari n. SS-99"_s);
        // From now on the section is the user's: no proposal.
        ScriviFile(ini, Contenuto(ini).replace("RagioneSociale=Altro nome", "RagioneSociale=Terzo"));
        TDialogoDitta di_nuovo(ini, ini);
        QCOMPARE(qobject_cast<QLineEdit*>(di_nuovo.Editore(u"Intestazione"_s, u"Riga1"_s))->text(),
                 u"ELETTRO SARDA"_s);
    }

    // A new cover takes the letterhead; a document read from a file keeps its own.
    void nuovoFrontespizioDallaDitta()
    {
        QTemporaryDir dir;
        const QString altro = DocumentoDiAltraDitta(dir);
        ScriviFile(
            NelProgramma(u"QuarvoAttesta.ini"_s),
            "[Intestazione]\nRiga1=ELETTRO SARDA S.R.L.\nRiga2=Via Roma 5\nRiga3=\nRiga4=C.C.I.A.A. n. 1\n");
        TRegistroMessaggi reg;
        TProvaFrame p;
        TTabella& f = p.d().TFrontespizio;
        QCOMPARE(f.FieldByName(u"Riferimento1"_s).AsString(), u"ELETTRO SARDA S.R.L."_s);
        QCOMPARE(f.FieldByName(u"Riferimento2"_s).AsString(), u"Via Roma 5"_s);
        QVERIFY(f.FieldByName(u"Riferimento3"_s).IsNull());
        QCOMPARE(f.FieldByName(u"Riferimento4"_s).AsString(), u"C.C.I.A.A. n. 1"_s);
        QVERIFY(!p.f->Modificato()); // nothing for the user to save yet
        QVERIFY(p.f->Apri(altro));
        QVERIFY(p.d().TFrontespizio.FieldByName(u"Riferimento1"_s).IsNull());
        QVERIFY(!p.f->Modificato());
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
