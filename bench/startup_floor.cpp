// The floor of bench_startup: the least a Qt 5 widget program does to put a window on the
// screen. Its size is our main window's, so that both paint as many pixels.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Startup Floor"));
    window.resize(1005, 705);
    window.show();
    return app.exec();
}
