#include "gmainwindow.h"
#include "startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::SetIdentity();
    Startup::AddApplicationFonts();
    Startup::ShowSplash();
    Startup::RegisterDocumentTypes();
    Startup::RegisterProjectElements();
    Startup::LoadSettings();
    Startup::EnterBuiltinPlugins();
    Startup::LoadPluginLibraries();
    Startup::FinalizeGlyphManager();
    Startup::RegisterHtmlTemplates();

    int exitCode = 0;
    {
        // The window outlives shutdown: its destructor still reaches the subsystems.
        std::unique_ptr<GMainWindow> window(Startup::CreateMainWindow());
        exitCode = app.exec();
        Startup::Shutdown();
    }
    return exitCode;
}
