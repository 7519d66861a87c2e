// The signing-key dialog: a wrong password keeps it open with the message
// and an empty PIN field; a token's module and chosen certificate are kept
// in the user's settings and proposed again.
#include "../firma/UTokenProva.h"
#include "editor/UDialogoEsporta.h"
#include "editor/UDialogoFirma.h"
#include "firma/TFirmatario.h"
#include "firma/UImpostazioniFirma.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDialogoFirma : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TChiaveProva kCa, kNr, kDs;
    TCertProva ca, nr, ds;

    // With ATTESTA_SCHERMATE set to a folder the dialogs are saved there as pictures.
    static void Salva(QWidget& w, const QString& nome)
    {
        const QString cartella = qEnvironmentVariable("ATTESTA_SCHERMATE");
        if (!cartella.isEmpty())
            QVERIFY(w.grab().save(QDir(cartella).filePath(nome + u".png"_s)));
    }

    template <class T> static T* Campo(QObject& dialogo, const char* nome)
    {
        T* w = dialogo.findChild<T*>(QString::fromLatin1(nome));
        if (!w)
            qFatal("missing %s", nome);
        return w;
    }

private slots:
    void initTestCase();
    void passwordErrataPoiGiusta();
    void cartaRicordata();
    void dialogoEsporta();
    void sceltaEsportaRicordata();
};

void TestDialogoFirma::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(!ModuloSoftHsm().isEmpty());
    CreaCertificato(ca, "CA Prova", kCa, nullptr, nullptr, -1, 3650, "critical,keyCertSign", true);
    CreaCertificato(nr, "Mario Rossi", kNr, ca.x, kCa.k, -1, 365, "critical,nonRepudiation", false);
    CreaCertificato(ds, "Mario Rossi (autenticazione)", kDs, ca.x, kCa.k, -1, 365,
                    "critical,digitalSignature", false);
}

void TestDialogoFirma::passwordErrataPoiGiusta()
{
    const QString p12 = m_dir.filePath(u"firma.p12"_s);
    ScriviProva(p12, Pkcs12("segreta", kNr.k, nr.x, {ca.x}));
    TFDialogoFirma d;
    Campo<QRadioButton>(d, "rbFile")->setChecked(true);
    Campo<QLineEdit>(d, "edFile")->setText(p12);
    QLineEdit* pin = Campo<QLineEdit>(d, "edPin");
    QCOMPARE(pin->echoMode(), QLineEdit::Password);
    pin->setText(u"sbagliata"_s);
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(Campo<QLabel>(d, "lblErrore")->text().contains(u"non è corretta"_s));
    QVERIFY(pin->text().isEmpty());
    QVERIFY(!d.PrendiFirmatario());
    Salva(d, u"firma-dialogo"_s);

    pin->setText(u"segreta"_s);
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(pin->text().isEmpty());
    const auto f = d.PrendiFirmatario();
    QVERIFY(f);
    QCOMPARE(f->Certificato().Titolare, u"Mario Rossi"_s);

    // Signing again, after a restart too: the file comes back, only the
    // password is asked again, and it was never written.
    {
        QFile ini(TImpostazioniFirma::Percorso());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray testo = ini.readAll();
        QVERIFY(!testo.contains("segreta") && !testo.contains("sbagliata"));
    }
    TFDialogoFirma di_nuovo;
    QVERIFY(Campo<QRadioButton>(di_nuovo, "rbFile")->isChecked());
    QCOMPARE(Campo<QLineEdit>(di_nuovo, "edFile")->text(), p12);
    QVERIFY(Campo<QLineEdit>(di_nuovo, "edFile")->isEnabled());
    QVERIFY(Campo<QLineEdit>(di_nuovo, "edPin")->text().isEmpty());
    Campo<QLineEdit>(di_nuovo, "edPin")->setText(u"segreta"_s);
    di_nuovo.accept();
    QCOMPARE(di_nuovo.result(), int(QDialog::Accepted));
}

void TestDialogoFirma::cartaRicordata()
{
    CreaTokenProva(m_dir.path(), u"carta"_s, {{nr.x, kNr.k, "01"}, {ds.x, kDs.k, "02"}});
    {
        TFDialogoFirma d;
        Campo<QRadioButton>(d, "rbCarta")->setChecked(true);
        Campo<QLineEdit>(d, "edModulo")->setText(ModuloSoftHsm());
        Campo<QLineEdit>(d, "edPin")->setText(u"123456"_s);
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.PrendiFirmatario()->Certificato().Titolare, u"Mario Rossi"_s);
    }
    TImpostazioniFirma impostazioni = TImpostazioniFirma::Leggi();
    QCOMPARE(impostazioni.ModuloPkcs11, ModuloSoftHsm());
    QCOMPARE(impostazioni.UltimoCertificato, ImprontaProva(nr.x));
    {
        QFile ini(TImpostazioniFirma::Percorso());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("123456"));
    }

    // The certificate chosen last wins over the non-repudiation rule.
    impostazioni.UltimoCertificato = ImprontaProva(ds.x);
    QVERIFY(impostazioni.Scrivi());
    TFDialogoFirma d;
    QVERIFY(Campo<QRadioButton>(d, "rbCarta")->isChecked()); // the way signed last
    QCOMPARE(Campo<QLineEdit>(d, "edModulo")->text(), ModuloSoftHsm());
    Campo<QLineEdit>(d, "edPin")->setText(u"123456"_s);
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.PrendiFirmatario()->Certificato().Titolare, u"Mario Rossi (autenticazione)"_s);
}

// SUAP proposed among the ten recipients of the print, unsigned by default.
void TestDialogoFirma::dialogoEsporta()
{
    TFDialogoEsporta d(u"/tmp/Pratica Bianchi"_s);
    QComboBox* copia = Campo<QComboBox>(d, "cbCopia");
    QCOMPARE(copia->count(), 10);
    QCOMPARE(d.Copia(), u"SUAP"_s);
    QVERIFY(!d.Firma());
    QCOMPARE(d.Cartella(), u"/tmp/Pratica Bianchi"_s);
    Campo<QCheckBox>(d, "chkFirma")->setChecked(true);
    QVERIFY(d.Firma());
    Salva(d, u"esporta-pratica"_s);
}

// The folder, the copy and the signature box of the last export come back;
// a folder is never proposed for another document, whose export would
// replace it.
void TestDialogoFirma::sceltaEsportaRicordata()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"sotto"_s) && QDir(dir.path()).mkpath(u"Consegne"_s));
    const QString a = dir.filePath(u"A.DTP"_s), b = dir.filePath(u"sotto/B.DTP"_s);
    {
        const auto d = DialogoEsportaPer(a);
        QCOMPARE(d->Cartella(), dir.filePath(u"A - pratica"_s));
        QCOMPARE(d->Copia(), u"SUAP"_s);
        QVERIFY(!d->Firma());
        Campo<QLineEdit>(*d, "edCartella")->setText(dir.filePath(u"Consegne/Rossi"_s));
        Campo<QComboBox>(*d, "cbCopia")->setCurrentText(u"Comune"_s);
        Campo<QCheckBox>(*d, "chkFirma")->setChecked(true);
        RicordaSceltaEsporta(*d, a);
    }
    const auto dopo = DialogoEsportaPer(a); // as after a restart: read from the file
    QCOMPARE(dopo->Cartella(), dir.filePath(u"Consegne/Rossi"_s));
    QCOMPARE(dopo->Copia(), u"Comune"_s);
    QVERIFY(dopo->Firma());
    const auto altro = DialogoEsportaPer(b);
    QCOMPARE(altro->Cartella(), dir.filePath(u"Consegne/B - pratica"_s));
    QCOMPARE(altro->Copia(), u"Comune"_s);
    // Back beside the document: the next one goes beside its own.
    Campo<QLineEdit>(*altro, "edCartella")->setText(dir.filePath(u"sotto/B - pratica"_s));
    RicordaSceltaEsporta(*altro, b);
    QCOMPARE(DialogoEsportaPer(a)->Cartella(), dir.filePath(u"A - pratica"_s));
    QCOMPARE(DialogoEsportaPer(b)->Cartella(), dir.filePath(u"sotto/B - pratica"_s));
}

QTEST_MAIN(TestDialogoFirma)
#include "tst_dialogo_firma.moc"
