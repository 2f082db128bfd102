#pragma once

#include "gtab.h"

class GWebView;
namespace Ui {
class GWebViewer;
}

// A tab that shows its document's "url" in a web view with a thin progress bar under it; the
// kinds that fill in a form of their page do it in AfterLoad, once the page has loaded.
class GWebViewer : public GTab
{
    Q_OBJECT

public:
    // The parent is not used: the tab bar or the welcome page places the tab. border draws the
    // light frame of the document tabs.
    GWebViewer(QWidget *parent, Document *document, bool border = false);
    ~GWebViewer() override;

    void HandleAction(const Action &action) override;
    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    void Load() override;
    // Reloads only when the new document names another url.
    void SetDocument(Document *document) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;
    void Close() override;

    virtual void LoadUrl(const QString &url);
    virtual QString GetUrl();
    // Runs once per finished load of the page.
    virtual void AfterLoad();

    GWebView *WebView() const;

public Q_SLOTS:
    void on_webView_loadFinished(bool loaded);

protected:
    // The document's property, decoded from UTF-8; empty without document or property.
    QString DocumentText(const char *key) const;

    Ui::GWebViewer *ui;
};
