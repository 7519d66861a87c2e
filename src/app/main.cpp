#include "app/UAvvio.h"
#include "editor/UFrameAttesta.h"

int main(int argc, char** argv)
{
    return AvviaAttesta(argc, argv,
                        [](QWidget* pagina) -> TFrameDocumento* { return new TFrameAttesta(pagina); });
}
