/*
 * Prepares the browser environment before the application object exists, installs the lazily
 * loaded browser module, then runs startup and returns its result.
 */
#include "gwebviewprivate.h"
#include "startup.h"
#include "webbrowserloader.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareBrowserEnvironment();
    QApplication app(argc, argv);
    InstallLazyWebBrowser(WebBrowserModulePath());
    return Startup::Run();
}
