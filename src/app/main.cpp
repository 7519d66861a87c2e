#include "app/UAvvio.h"
#include "app/UMainAttesta.h"
#include "editor/UDialogoDitta.h"
#include "editor/UFrameAttesta.h"
#include "reports/UEditoriRelazione.h"

int main(int argc, char** argv)
{
    return AvviaAttesta(
        argc, argv,
        [](QWidget* pagina) -> TFrameDocumento* {
            auto* frame = new TFrameAttesta(pagina);
            CollegaEditoriRelazione(*frame);
            return frame;
        },
        [](TFMainAttesta& finestra) { finestra.DatiDitta = MostraDatiDitta; });
}
