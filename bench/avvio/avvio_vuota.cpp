// An empty Qt window, shown the same way as the program's main window.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1045, 580);
    w.show();
    QTimer::singleShot(0, &w, [] {
        std::printf("mostrata\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
