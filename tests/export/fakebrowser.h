#pragma once

#include "gwebview.h"
#include "gwebviewprivate.h"

#include <QStringList>

// A browser back-end that records what the view asks of it, one line per call, and lets the
// test play the browser's progress reports and the page's address.
class FakeBrowser : public GWebViewPrivate
{
public:
    explicit FakeBrowser(GWebView *view)
        : GWebViewPrivate(view)
    {
    }

    bool Navigate(const QUrl &url) override
    {
        calls << QStringLiteral("navigate ") + url.toString(QUrl::FullyEncoded);
        if (followNavigation)
            current = url;
        return acceptNavigation;
    }
    void Resize(int width, int height) override
    {
        calls << QStringLiteral("resize %1 %2").arg(width).arg(height);
    }
    void SetInputValue(const QString &id, const QString &text) override
    {
        calls << QStringLiteral("value ") + id + QLatin1Char(' ') + text;
    }
    void UploadFile(const QString &id, const QString &path) override
    {
        calls << QStringLiteral("upload ") + id + QLatin1Char(' ') + path;
    }
    void PasteText(const QString &id, const QString &text) override
    {
        calls << QStringLiteral("paste ") + id + QLatin1Char(' ') + text;
    }
    bool ClickElement(const QString &id) override
    {
        calls << QStringLiteral("click ") + id;
        return clickResult;
    }
    void Close() override { calls << QStringLiteral("close"); }
    QUrl CurrentUrl() const override { return current; }

    // The calls other than resizes, which layouts make at will.
    QStringList PageCalls() const { return calls.filter(QRegExp(QStringLiteral("^(?!resize)"))); }

    // The engine's reports of one complete load.
    void FinishLoad()
    {
        OnProgress(0, false);
        OnProgress(100, true);
    }

    static GWebViewPrivate *Make(GWebView *view) { return new FakeBrowser(view); }
    static FakeBrowser *Of(GWebView *view) { return static_cast<FakeBrowser *>(view->Backend()); }

    QStringList calls;
    bool acceptNavigation = false;
    bool followNavigation = true;
    bool clickResult = true;
    QUrl current;
};
