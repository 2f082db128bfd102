#pragma once

#include "gwidget.h"

#include <QSize>

class Document;
class GTab;
class GTabWidget;
class QHBoxLayout;
namespace Norvane {
class Language;
}

// The main window's document area: one page per open view, the welcome page first and never
// closed. It opens views for added and web documents, removes the views of removed documents,
// announces the current page and routes editing actions to the page that shows their target
// document (or, without a target, to the current page).
class GTabBar : public GWidget
{
    Q_OBJECT

public:
    explicit GTabBar(QWidget *parent = nullptr);
    ~GTabBar() override;

    GTab *CurrentTab() const;
    Document *CurrentDocument() const;
    // The current page's size less 10 each way, 500 x 500 without a page.
    QSize CurrentViewSize() const;
    void SetCurrentLayerVisible(int layer, bool visible);
    // The first page showing doc (index -1 and null when none).
    GTab *FindTab(const Document *doc, int *index) const;
    GTab *FindTabByKind(int kind, int *index) const;

    GTabWidget *TabWidget() const { return tabMain; }
    bool IsLocked() const { return locked; }

public Q_SLOTS:
    void AddTab(GTab *tab, bool showClose = true);
    void RemoveTab(Document *doc);
    void HandleAction(const Action &action) override;
    void on_tabMain_currentChanged(int index);
    void on_tabMain_tabCloseRequested(int index);

private:
    void SetupForm();
    // Takes the page out of the widget and hands it to the deferred deletion; its project
    // document is detached first, so nothing reaches the page through it any more.
    void DropPage(GTab *page);
    void OpenView(Document *document);
    void ShowDownload(Norvane::Language *language);

    QHBoxLayout *GTabLayout = nullptr;
    GTabWidget *tabMain = nullptr;
    GTab *activePage = nullptr;
    bool locked = false;
};
