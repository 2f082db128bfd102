/*
 * Holds what every browser back-end shares: a factory slot choosing the back-end each new view
 * gets, progress state turning back-end reports into the view's signals, an inert back-end used
 * when no factory is installed or it returns null, and process settings applied before the browser
 * starts.
 */
#include "gwebviewprivate.h"

#include "gwebview.h"

#include <QtGlobal>

#include <unistd.h>

namespace {

// Used where no browser is installed (tests of other parts, tools): loads and fills nothing.
class GInertBrowser : public GWebViewPrivate
{
public:
    using GWebViewPrivate::GWebViewPrivate;

    bool Navigate(const QUrl &) override { return false; }
    void Resize(int, int) override {}
    void SetInputValue(const QString &, const QString &) override {}
    void UploadFile(const QString &, const QString &) override {}
    void PasteText(const QString &, const QString &) override {}
    bool ClickElement(const QString &) override { return false; }
    void Close() override {}
};

// Read each time a view is created, so views made before a factory is installed keep their earlier
// back-end.
BrowserBackendFactory installedFactory = nullptr;

} // namespace

GWebViewPrivate::GWebViewPrivate(GWebView *view)
    : QObject(nullptr)
    , view(view)
{
}

GWebViewPrivate::~GWebViewPrivate() = default;

void GWebViewPrivate::OnProgress(int newPercent, bool newLoaded)
{
    // percent and loaded start at 0 and false, so a first report of 0 and not loaded emits
    // nothing.
    if (newPercent != percent) {
        percent = newPercent;
        if (view)
            Q_EMIT view->loadProgress(newPercent);
    }
    if (newLoaded != loaded) {
        loaded = newLoaded;
        if (view)
            Q_EMIT view->loadFinished(newLoaded);
    }
}

QUrl GWebViewPrivate::CurrentUrl() const
{
    return QUrl();
}

GWebViewPrivate *CreateBrowserBackend(GWebView *view)
{
    if (installedFactory)
        if (GWebViewPrivate *backend = installedFactory(view))
            return backend;
    return new GInertBrowser(view);
}

BrowserBackendFactory SetBrowserBackendFactory(BrowserBackendFactory factory)
{
    BrowserBackendFactory before = installedFactory;
    installedFactory = factory;
    return before;
}

void PrepareBrowserEnvironment()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen"
        && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
