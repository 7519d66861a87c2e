// Autosave in one process, with stand-in frames that hold real documents:
// which documents are copied and when a copy goes; the folders of other runs.
#include "TFrameProva.h"
#include "app/TAutosalvataggio.h"
#include "app/TApplicazione.h"
#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct TBanco
{
    // Declared first and so destroyed last: the folder outlives the autosave that writes in it.
    QTemporaryDir dir;
    QList<TFrameProva*> frame;
    std::unique_ptr<TAutosalvataggio> a;

    explicit TBanco(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto* f = new TFrameProva;
            f->MyCreate(nullptr);
            frame << f;
        }
        Nuovo();
    }
    ~TBanco()
    {
        // The autosave goes before the frames, because its callback hands out pointers to them. No
        // document is reported as closed here, so this also stands for a run that ends with its
        // documents open.
        a.reset();
        for (TFrameProva* f : frame)
            delete f;
    }
    void Nuovo()
    {
        a = std::make_unique<TAutosalvataggio>(
            [this] {
                // Built afresh at each call, so it follows changes to `frame`. The copying is
                // needed because a list of TFrameProva pointers does not convert to a list of base
                // pointers.
                QList<TFrameDocumento*> l;
                for (TFrameProva* f : frame)
                    l << f;
                return l;
            },
            dir.filePath(u"Ripristino"_s));
    }
    // One round, waited for.
    int Giro()
    {
        // Counts the documents that have a current copy, not the files written: a round with
        // nothing new still gives 1 for one modified document.
        const int n = a->SalvaOra();
        a->AttendiScritture();
        return n;
    }
    static void Scrivi(TFrameProva* f, const QString& oggetto)
    {
        TTabella& t = f->Documento()->Dati().TFrontespizio;
        if (!t.Modificabile())
            t.Edit();
        t.FieldByName(u"Oggetto"_s).SetAsString(oggetto);
        f->modificato = true;
    }
};

QString Oggetto(const QString& file)
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    TDocumento d(std::make_unique<TDati>(o));
    // An unreadable copy gives a marker text, so the comparison in the test fails with a clear
    // value.
    if (d.Apri(file) == TDocumento::TEsito::NonValido)
        return u"<illeggibile>"_s;
    return d.Dati().TFrontespizio.FieldByName(u"Oggetto"_s).AsString();
}

} // namespace

class TestAutosalvataggio : public QObject
{
    Q_OBJECT
private slots:
    void soloIModificati()
    {
        TBanco b(2);
        QCOMPARE(b.Giro(), 0);
        QVERIFY(!QFileInfo::exists(b.a->Cartella())); // nothing made for nothing
        TBanco::Scrivi(b.frame[1], u"Quadro nuovo"_s);
        // One document is modified, so each round adds one signal; its second argument tells
        // whether the file was written. The three rounds give true, false, true.
        QSignalSpy finite(b.a.get(), &TAutosalvataggio::CopiaFinita);
        QCOMPARE(b.Giro(), 1);
        QCOMPARE(finite.count(), 1);
        QVERIFY(finite[0][1].toBool());
        QVERIFY(b.a->CopiaDi(b.frame[0]).isEmpty());
        const QString copia = b.a->CopiaDi(b.frame[1]);
        QCOMPARE(Oggetto(copia), u"Quadro nuovo"_s);
        QVERIFY(!QFileInfo::exists(copia + u".bak"_s));
        // The typed record is still being typed.
        QCOMPARE(b.frame[1]->Documento()->Dati().TFrontespizio.State(), TStato::Insert);
        // Nothing new: not written again; something new: written.
        const QDateTime ora = QFileInfo(copia).lastModified();
        QCOMPARE(b.Giro(), 1);
        QVERIFY(!finite[1][1].toBool());
        QCOMPARE(QFileInfo(copia).lastModified(), ora);
        TBanco::Scrivi(b.frame[1], u"Quadro nuovo bis"_s);
        b.Giro();
        QVERIFY(finite[2][1].toBool());
        QCOMPARE(Oggetto(copia), u"Quadro nuovo bis"_s);
    }

    void copiaTolta_data()
    {
        QTest::addColumn<QString>("come");
        QTest::newRow("salvato o riaperto") << u"usato"_s;
        QTest::newRow("scheda chiusa") << u"chiuso"_s;
        QTest::newRow("non più modificato") << u"pulito"_s;
    }
    // The first two cases must remove the copy at once, with no round in between; the third is
    // noticed only by the next round.
    void copiaTolta()
    {
        QFETCH(QString, come);
        TBanco b(1);
        TFrameProva* f = b.frame[0];
        TBanco::Scrivi(f, u"x"_s);
        b.Giro();
        const QString copia = b.a->CopiaDi(f);
        QVERIFY(QFileInfo::exists(copia));
        if (come == u"usato"_s) {
            emit f->FileUsato(u"/d/A.DTP"_s);
        } else if (come == u"chiuso"_s) {
            b.a->DocumentoChiuso(f);
        } else {
            f->modificato = false;
            b.Giro();
        }
        QVERIFY(!QFileInfo::exists(copia));
        // Dropping the four characters of ".DTP" leads from "X.DTP" to "X.ini", the companion file
        // that must go with the copy.
        QVERIFY(!QFileInfo::exists(copia.chopped(4) + u".ini"_s));
    }

    // Saved while its copy was being written: the copy is gone once written.
    void salvatoDuranteLaScrittura()
    {
        TBanco b(1);
        TFrameProva* f = b.frame[0];
        TBanco::Scrivi(f, u"x"_s);
        // No wait here on purpose: the signal below has to arrive while the write may still be
        // pending.
        QCOMPARE(b.a->SalvaOra(), 1);
        emit f->FileUsato(u"/d/A.DTP"_s);
        b.a->AttendiScritture();
        QVERIFY(b.a->CopiaDi(f).isEmpty());
        QCOMPARE(QDir(b.a->Cartella()).entryList({u"*.DTP"_s}, QDir::Files).size(), 0);
        QStringList dtp;
        // Copies lie in a folder for each run, so the search goes one level below the root as
        // well.
        for (const QFileInfo& d : QDir(b.a->Cartella()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            dtp << QDir(d.filePath()).entryList({u"*.DTP"_s}, QDir::Files);
        QVERIFY2(dtp.isEmpty(), qPrintable(dtp.join(u',')));
    }

    // A run that ended with its documents open leaves them to the next; a
    // run still going keeps its own.
    void altreEsecuzioni()
    {
        QTemporaryDir dir;
        TBanco b(1);
        TBanco::Scrivi(b.frame[0], u"Condominio"_s);
        b.frame[0]->Documento()->SetNomeFile(u"/dati/Condominio.DTP"_s);
        b.Giro();
        const QString copia = b.a->CopiaDi(b.frame[0]);
        const QString sessione = QFileInfo(copia).path();

        TAutosalvataggio altra([] { return QList<TFrameDocumento*>(); }, b.a->Cartella());
        QVERIFY(altra.Raccogli(nullptr).isEmpty()); // the first run is alive
        // Lets go of what this object holds, before it collects again further down.
        altra.Rilascia();

        // The first run ends without closing its document.
        b.a.reset();
        QVERIFY(QFileInfo::exists(copia));
        QStringList messi;
        const QList<TVoceRipristino> voci = altra.Raccogli(&messi);
        QCOMPARE(voci.size(), 1);
        QVERIFY(messi.isEmpty());
        QCOMPARE(voci[0].Copia, copia);
        QCOMPARE(voci[0].Nome, u"/dati/Condominio.DTP"_s);
        // Held by this run while it decides: a third does not see it.
        TAutosalvataggio terza([] { return QList<TFrameDocumento*>(); }, altra.Cartella());
        QVERIFY(terza.Raccogli(nullptr).isEmpty());

        // "Ripristina" into a frame: the copy becomes that frame's own.
        auto* f = new TFrameProva;
        f->MyCreate(nullptr);
        b.frame << f;
        // Returns the frame that took the copy, or null if it could not be opened. Ripristina ties
        // the copy to this frame, although the list callback of `altra` is empty.
        altra.ApriCopia = [f](const TVoceRipristino& v) {
            return f->ApriRipristino(v.Copia, v.Nome) ? f : nullptr;
        };
        QVERIFY(altra.Ripristina(voci[0]));
        QCOMPARE(f->NomeFile(), u"/dati/Condominio.DTP"_s);
        QVERIFY(f->Modificato());
        QVERIFY(!QFileInfo::exists(copia));
        QCOMPARE(Oggetto(altra.CopiaDi(f)), u"Condominio"_s);
        altra.Rilascia();
        QVERIFY(!QFileInfo::exists(sessione)); // the dead run's folder is gone
    }

    void cartellaImpossibile()
    {
        QTemporaryDir dir;
        // A plain file stands where a parent folder is needed, so creating the folder below it
        // fails whatever the user's permissions are.
        QFile file(dir.filePath(u"file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList messaggi;
        ImpostaRisponditore({[&](const QString& t) { messaggi << t; }, {}, {}});
        auto* f = new TFrameProva;
        f->MyCreate(nullptr);
        TBanco::Scrivi(f, u"x"_s);
        {
            TAutosalvataggio a([f] { return QList<TFrameDocumento*>{f}; }, file.fileName() + u"/Ripristino"_s);
            QCOMPARE(a.SalvaOra(), 0);
            QCOMPARE(a.SalvaOra(), 0);
        }
        // The answerer refers to the local `messaggi`, so it is replaced before that list goes out
        // of scope.
        ImpostaRisponditore({});
        delete f;
        // Said once, not at every round.
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi[0].startsWith(u"Il salvataggio automatico non riesce a scrivere la copia di ripristino"_s),
                 qPrintable(messaggi[0]));
    }
};

int main(int argc, char** argv)
{
    // The program's own application class is created here, which QTEST_MAIN would not do. The exit
    // code is the number of failed tests.
    TApplicazione app(argc, argv);
    TestAutosalvataggio t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_Autosalvataggio.moc"
