#include "gwebenginebrowser.h"
#include "quillora.h"
#include "startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    InstallWebEngineBackend();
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

    std::unique_ptr<Quillora> window(Startup::CreateMainWindow());
    const int exitCode = app.exec();
    Startup::StopWork(window.get());
    // The window, its pages and panels go while the plug-ins and the bus still exist.
    window.reset();
    Startup::Shutdown();
    return exitCode;
}
