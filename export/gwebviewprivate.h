#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class GWebView;
class GWebViewPrivate;

// Makes the browser back-end of a view; the view owns what it returns.
typedef GWebViewPrivate *(*BrowserBackendFactory)(GWebView *view);

// The browser behind a GWebView. Every operation creates the browser on first use; element ids
// name elements of the page shown now (by id, else by name).
class GWebViewPrivate : public QObject
{
    Q_OBJECT

public:
    explicit GWebViewPrivate(GWebView *view);
    ~GWebViewPrivate() override;

    // True when the back-end counts the url as shown from now on (the view then skips a second
    // load of the same text).
    virtual bool Navigate(const QUrl &url) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void SetInputValue(const QString &elementId, const QString &text) = 0;
    virtual void UploadFile(const QString &elementId, const QString &filePath) = 0;
    virtual void PasteText(const QString &elementId, const QString &text) = 0;
    virtual bool ClickElement(const QString &elementId) = 0;
    virtual void Close() = 0;
    // Passes a progress report on to the view's signals, only what changed, progress first.
    virtual void OnProgress(int percent, bool loaded);
    // The address of the page shown now (after redirects); empty while none is.
    virtual QUrl CurrentUrl() const;

    int percent = 0;
    bool loaded = false;
    GWebView *view;
};

// The platform back-end for a view: the installed factory's, else one that shows nothing.
GWebViewPrivate *CreateBrowserBackend(GWebView *view);
// Puts a factory in use (null: the inert back-end again); returns the one before.
BrowserBackendFactory SetBrowserBackendFactory(BrowserBackendFactory factory);
// Before the QApplication exists: the process settings the browser reads when it starts (no
// sandbox when running as root; software rendering on the offscreen platform).
void PrepareBrowserEnvironment();
