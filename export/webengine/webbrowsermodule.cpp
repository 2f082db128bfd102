#include "gwebenginebrowser.h"

// The way in when the program loads the browser as a module, on its first web page: puts the
// QtWebEngine back-end in use for every GWebView made from then on.
extern "C" Q_DECL_EXPORT void QuilloraInstallWebBrowser()
{
    InstallWebEngineBackend();
}
