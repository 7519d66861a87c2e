// An empty Qt window of the main window's size, shown and measured exactly
// as QuarvoAttesta is with its hidden "--misura-avvio" option.
#include "app/UMisuraAvvio.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1045, 580);
    w.show();
    if (app.arguments().contains(QLatin1StringView(MisuraAvvio::Opzione)))
        MisuraAvvio::EsciAlPrimoDisegno(w);
    return app.exec();
}
