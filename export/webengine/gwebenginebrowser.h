#pragma once

#include "gwebviewprivate.h"

#include <QPointer>
#include <QVariant>

class GWebEnginePage;
class QWebEngineView;

// The browser back-end on QtWebEngine: a web engine view filling the GWebView, made on first
// use. Page operations run as scripts in a world of their own, so the page's scripts cannot
// redefine what they call; every argument reaches the script as a JSON literal.
class GWebEngineBrowser : public GWebViewPrivate
{
public:
    explicit GWebEngineBrowser(GWebView *view);
    ~GWebEngineBrowser() override;

    bool Navigate(const QUrl &url) override;
    void Resize(int width, int height) override;
    void SetInputValue(const QString &elementId, const QString &text) override;
    void UploadFile(const QString &elementId, const QString &filePath) override;
    void PasteText(const QString &elementId, const QString &text) override;
    bool ClickElement(const QString &elementId) override;
    void Close() override;
    QUrl CurrentUrl() const override;

    // Makes the engine view unless there is one or the browser was closed; false without one.
    bool EnsureBrowser();
    // Runs the script and waits for its result at most timeoutMs; invalid when none came.
    QVariant RunScript(const QString &script, int timeoutMs = 5000);

    // Files larger than this are not handed to a page.
    static const qint64 MaxUploadBytes = 128 * 1024 * 1024;

private:
    void OnLoadStarted();
    void OnLoadProgress(int progress);
    void OnLoadFinished(bool ok);

    QPointer<QWebEngineView> browser;
    QPointer<GWebEnginePage> page;
    bool closed = false;
    // Reports start with the first navigation of the program's own, never for the blank start.
    bool armed = false;
    // The current navigation has been reported finished: later reports wait for the next start.
    bool finished = false;
};

// Puts the QtWebEngine back-end in use for every GWebView made from now on.
void InstallWebEngineBackend();
// Before the QApplication exists: the process settings QtWebEngine needs (shared OpenGL
// contexts; no sandbox when running as root; software rendering on the offscreen platform).
void PrepareWebEngine();
