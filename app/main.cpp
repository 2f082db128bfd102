#include "gwebenginebrowser.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    InstallWebEngineBackend();
    return Startup::Run();
}
