// The program's own start-up with the real document frame; it says "mostrata"
// once the main window has been shown and then ends.
#include "app/UAvvio.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "editor/UFrameAttesta.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    ImpostaRisponditore({[](const QString&) {}, [](const QString&, TRisposta) { return TRisposta::No; },
                         [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); }});
    return AvviaAttesta(
        argc, argv, [](QWidget* pagina) -> TFrameDocumento* { return new TFrameAttesta(pagina); },
        [](TFMainAttesta& w) {
            QTimer::singleShot(0, &w, [] {
                std::printf("mostrata\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        });
}
