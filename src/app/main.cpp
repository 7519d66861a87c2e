#include "app/UAvvio.h"
#include "app/UFrameDocumento.h"

// The document frame is the editor's; until it links, the shell runs with an
// empty page so the program starts.
#include <QLabel>
#include <QVBoxLayout>

namespace {
class TFrameVuoto : public TFrameDocumento
{
public:
    using TFrameDocumento::TFrameDocumento;
    void MyCreate(QWidget*) override {}
    void MyDestroy() override {}
    bool Modificato() const override { return false; }
    bool FileSalvaExecute() override { return true; }
    void PostaModifichePendenti() override {}
};
} // namespace

int main(int argc, char** argv)
{
    return AvviaAttesta(argc, argv, [](QWidget* pagina) -> TFrameDocumento* { return new TFrameVuoto(pagina); });
}
