// The program as it is (start-up, main window, real document frames,
// autosave and recovery), driven through its standard input by the tests of
// hand-over, recovery and locks. It reports on its standard output what a
// test needs to see. Commands, one a line:
//   stato | scrivi CAMPO TESTO (a field of the cover) | leggi CAMPO | autosalva | salva
//   salvacome PERCORSO | chiudi | esci | ripristina N | elimina N | chiudidialogo
// The question about a document in use is answered by $PROVA_INUSO
// ("sola", "comunque", else "annulla"); every other question by Yes, or by
// No when $PROVA_DOMANDA is "no".
#include "UComandiProva.h"
#include "app/TAutosalvataggio.h"
#include "app/TDichiarazioni.h"
#include "app/UAvvio.h"
#include "app/UDialogoRipristino.h"
#include "app/UDomandaInUso.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "editor/UFrameAttesta.h"
#include "model/UDati.h"
#include "reports/UEditoriRelazione.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the whole editor and lets a test steer it by text lines. Start-up passes the main window to
// the last callback in main, which hooks it to the command reader. Comandi queues each line on the
// event loop, then Esegui acts on the current tab or on the recovery dialog and reports through
// Scrivi. Scrivi turns line breaks into '|' and flushes at once: the reader splits output by
// lines, and a pipe would otherwise hold the text back.
void Scrivi(const QString& riga)
{
    QString una = riga;
    una.replace(u'\n', u'|');
    std::printf("%s\n", una.toUtf8().constData());
    std::fflush(stdout);
}

// The cast gives null when the current tab yields no TFrameAttesta. Esegui tests for that before
// any command that needs a document.
TFrameAttesta* Corrente(TFMainAttesta& w)
{
    return qobject_cast<TFrameAttesta*>(TFMainAttesta::FindFrame(w.Dichiarazioni(), w.Dichiarazioni()->currentIndex()));
}

// The header's "schede=" count tells the reader how many "scheda" lines to wait for. The name
// closes its line, so spaces in it cannot upset the other fields.
void Stato(TFMainAttesta& w, const QString& evento)
{
    QTabWidget* d = w.Dichiarazioni();
    Scrivi(u"%1 handle=%2 schede=%3 corrente=%4"_s.arg(evento).arg(w.Handle()).arg(d->count()).arg(d->currentIndex()));
    for (int i = 0; i < d->count(); ++i) {
        auto* f = qobject_cast<TFrameAttesta*>(TFMainAttesta::FindFrame(d, i));
        if (f)
            Scrivi(u"scheda %1 modificato=%2 sola=%3 nome=%4"_s.arg(i)
                       .arg(int(f->Modificato()))
                       .arg(int(f->SolaLettura()))
                       .arg(f->NomeFile()));
    }
}

// Sees the recovery dialog only while it is the active modal window; with another modal box on top
// the result is null.
TFDialogoRipristino* Dialogo()
{
    return qobject_cast<TFDialogoRipristino*>(QApplication::activeModalWidget());
}

void Esegui(TFMainAttesta& w, const QString& comando)
{
    // "scrivi Oggetto Quadro nuovo" gives verbo "scrivi" and resto "Oggetto Quadro nuovo"; the
    // branch below splits resto again into field "Oggetto" and text "Quadro nuovo".
    const QString verbo = comando.section(u' ', 0, 0);
    const QString resto = comando.section(u' ', 1);
    TFrameAttesta* f = Corrente(w);
    auto* autosalva = w.findChild<TAutosalvataggio*>();
    if (verbo == u"esci"_s) {
        w.close();
    } else if (verbo == u"stato"_s) {
        if (Dialogo())
            Scrivi(u"dialogo aperto"_s);
        Stato(w, u"stato"_s);
    } else if (verbo == u"scrivi"_s && f) {
        const QString campo = resto.section(u' ', 0, 0);
        for (QLineEdit* e : f->findChildren<QLineEdit*>())
            if (e->property("campo").toString() == campo &&
                e->property("sorgente").toString() == u"DSFrontespizio"_s && e->isEnabled()) {
                // Key events are sent to the edit itself, so the text enters as typing would and
                // not through the dataset.
                e->setFocus();
                QTest::keyClicks(e, resto.section(u' ', 1));
                Scrivi(u"scritto"_s);
                return;
            }
        Scrivi(u"campo assente"_s);
    } else if (verbo == u"leggi"_s && f) {
        Scrivi(u"campo %1=%2"_s.arg(resto, f->Dati()->TFrontespizio.FieldByName(resto).AsString()));
    } else if (verbo == u"autosalva"_s && autosalva) {
        // SalvaOra can return with copies still being written; the wait comes before the reply, so
        // a test may look at the folder as soon as it reads it.
        const int n = autosalva->SalvaOra();
        autosalva->AttendiScritture();
        Scrivi(u"autosalvato n=%1 copia=%2"_s.arg(n).arg(f ? autosalva->CopiaDi(f) : QString()));
    } else if (verbo == u"salva"_s && f) {
        bool fatto = false;
        EseguiProteggendo([&] { fatto = f->FileSalvaExecute(); });
        Scrivi(u"salvato %1"_s.arg(int(fatto)));
    } else if (verbo == u"salvacome"_s && f) {
        // The file chooser is replaced by a function returning the given path, so no dialog opens.
        // The path is captured by copy because the function may be called after this command has
        // ended.
        f->SetSceltaFile([resto](const TImpostazioniDialogo&, QWidget*) { return resto; });
        bool fatto = false;
        EseguiProteggendo([&] { fatto = f->FileSalvaComeExecute(); });
        Scrivi(u"salvatocome %1"_s.arg(int(fatto)));
    } else if (verbo == u"chiudi"_s) {
        Scrivi(u"chiusa %1"_s.arg(int(w.DichiarazioniClosePage(w.Dichiarazioni()->currentIndex()))));
    } else if (verbo == u"ripristina"_s && Dialogo()) {
        // A missing or unreadable number becomes 0 here.
        Dialogo()->Seleziona({resto.toInt()});
        Dialogo()->RipristinaClick();
        Scrivi(u"ripristinato"_s);
    } else if (verbo == u"elimina"_s && Dialogo()) {
        Dialogo()->Seleziona({resto.toInt()});
        Dialogo()->EliminaClick();
        Scrivi(u"eliminato"_s);
    } else if (verbo == u"chiudidialogo"_s && Dialogo()) {
        Dialogo()->reject();
    } else {
        // Known verbs end here too when their condition fails, such as "salva" with no document or
        // "ripristina 0" with no dialog open.
        Scrivi(u"comando ignoto "_s + comando);
    }
}

void Comandi(TFMainAttesta& w)
{
    LeggiComandi(&w, [&w](const QByteArray& riga) {
        // A command may open a modal box: it runs after this handler.
        QTimer::singleShot(0, &w, [&w, comando = QString::fromUtf8(riga)] { Esegui(w, comando); });
    });
    // The recovery dialog is announced once when it appears.
    auto* sorveglia = new QTimer(&w);
    // The pointer is shared because the handler cannot change its own captures. QPointer clears
    // itself when the dialog is destroyed, so a later dialog is announced even if it gets the same
    // address.
    auto visto = std::make_shared<QPointer<QWidget>>();
    QObject::connect(sorveglia, &QTimer::timeout, &w, [visto] {
        TFDialogoRipristino* d = Dialogo();
        if (!d || *visto == d)
            return;
        *visto = d;
        // Gone only once the recovery has finished with its folders.
        QObject::connect(d, &QObject::destroyed, [] { Scrivi(u"dialogo chiuso"_s); });
        QStringList nomi;
        for (const TVoceRipristino& v : d->Voci())
            nomi << v.Nome;
        const auto* messi = d->findChild<QLabel*>(u"lMessiDaParte"_s);
        // Two entries A and B give "dialogo righe=2 nomi=A;B messi=", with nothing after the last
        // sign when the label is absent or hidden.
        Scrivi(u"dialogo righe=%1 nomi=%2 messi=%3"_s.arg(d->Voci().size())
                   .arg(nomi.join(u';'), messi && !messi->isHidden() ? messi->text() : QString()));
    });
    // Polling still works while the dialog runs its own modal loop, since timers keep firing
    // there.
    sorveglia->start(50);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before start-up, so that questions asked during it are answered as well. The variable is
    // read at each question, and any value other than exactly "no" means Yes.
    ImpostaRisponditore({[](const QString& t) { Scrivi(u"messaggio="_s + t); },
                         [](const QString& t, TRisposta) {
                             Scrivi(u"domanda="_s + t);
                             return qgetenv("PROVA_DOMANDA") == "no" ? TRisposta::No : TRisposta::Si;
                         },
                         [](const QString& t) { Scrivi(u"errore="_s + t); }});
    ImpostaRisponditoreInUso([](const QString& t) {
        Scrivi(u"inuso="_s + t);
        const QByteArray r = qgetenv("PROVA_INUSO");
        return r == "sola" ? TSceltaInUso::SolaLettura : r == "comunque" ? TSceltaInUso::Comunque : TSceltaInUso::Annulla;
    });
    return AvviaAttesta(
        argc, argv,
        [](QWidget* pagina) -> TFrameDocumento* {
            auto* frame = new TFrameAttesta(pagina);
            CollegaEditoriRelazione(*frame);
            return frame;
        },
        [](TFMainAttesta& w) {
            QObject::connect(&w, &TFMainAttesta::PortataInPrimoPiano, &w, [&w] { Stato(w, u"primopiano"_s); });
            Comandi(w);
            // Delayed until the event loop runs, so the first report comes after this callback has
            // returned.
            QTimer::singleShot(0, &w, [&w] { Stato(w, u"mostrata"_s); });
        });
}
