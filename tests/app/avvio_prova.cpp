// The program's start-up with a stand-in document frame. It reports on its
// standard output what a test needs to see, and obeys commands read from its
// standard input: "esci", "minimizza", "nascondi", "stato".
#include "TFrameProva.h"
#include "UComandiProva.h"
#include "app/UAvvio.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "platform/TFinestraMessaggi.h"

#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Starts the program with a TFrameProva for each document frame, so that tests can watch the
// window without real documents. The last callback in main connects the window's signals to
// printed lines and starts the command reader; both report through Scrivi, which flushes each line
// so that a test waiting on the pipe gets it at once.
void Scrivi(const QString& riga)
{
    std::printf("%s\n", riga.toUtf8().constData());
    std::fflush(stdout);
}

void Stato(TFMainAttesta& w, const QString& evento)
{
    Scrivi(u"%1 handle=%2 schede=%3 minimizzata=%4 visibile=%5"_s.arg(evento)
               .arg(w.Handle())
               .arg(w.findChild<QTabWidget*>()->count())
               .arg(int(w.isMinimized()))
               .arg(int(w.isVisible())));
}

void Comandi(TFMainAttesta& w)
{
    // Commands run directly inside the read handler, not queued. An unknown word is ignored
    // without a reply, and only "stato" prints an answer of its own.
    LeggiComandi(&w, [&w](const QByteArray& comando) {
        if (comando == "esci")
            w.close();
        else if (comando == "minimizza")
            w.showMinimized();
        else if (comando == "nascondi")
            w.hide();
        else if (comando == "stato")
            Stato(w, u"stato"_s);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Texts are printed instead of shown, and each question is answered Yes, so no box waits for a
    // user.
    ImpostaRisponditore({[](const QString& t) { Scrivi(u"messaggio="_s + t); },
                         [](const QString& t, TRisposta) {
                             Scrivi(u"domanda="_s + t);
                             return TRisposta::Si;
                         },
                         [](const QString& t) { Scrivi(u"errore="_s + t); }});
    return AvviaAttesta(
        argc, argv, [](QWidget* pagina) -> TFrameDocumento* { return new TFrameProva(pagina); },
        [](TFMainAttesta& w) {
            QObject::connect(&w, &TFMainAttesta::PortataInPrimoPiano, &w,
                             [&w] { Stato(w, u"primopiano"_s); });
            QObject::connect(w.Finestra(), &TFinestraMessaggi::MessaggioRicevuto, &w,
                             [](const TMessaggioFinestra& m) {
                                 Scrivi(u"messaggio=%1 %2 %3"_s.arg(m.Messaggio).arg(m.WParam).arg(m.LParam));
                             });
            Comandi(w);
            // Runs from the event loop, once this callback has returned.
            QTimer::singleShot(0, &w, [&w] { Stato(w, u"mostrata"_s); });
        });
}
