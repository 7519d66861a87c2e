#include "app/UAvvio.h"
#include "app/UMainAttesta.h"
#include "app/UPrimoDisegno.h"
#include "editor/UDialogoDitta.h"
#include "editor/UFrameAttesta.h"
#include "platform/UCartellaPrivata.h"
#include "reports/UEditoriRelazione.h"

namespace {

// What an earlier run left: viewer copies of a run that crashed, files of
// the per-user folder made open to others. Looked at once the window is
// painted, and again at the end for the files this run made.
struct TPulizia
{
    static void Inizio()
    {
        PulisciCopieOrfane();
        ProteggiCartellaUtente();
    }
    ~TPulizia() { ProteggiCartellaUtente(); }
};

} // namespace

int main(int argc, char** argv)
{
    const TPulizia pulizia;
    return AvviaAttesta(
        argc, argv,
        [](QWidget* pagina) -> TFrameDocumento* {
            auto* frame = new TFrameAttesta(pagina);
            CollegaEditoriRelazione(*frame);
            return frame;
        },
        [](TFMainAttesta& finestra) {
            finestra.DatiDitta = MostraDatiDitta;
            DopoPrimoDisegno(&finestra, &finestra, &TPulizia::Inizio);
        });
}
