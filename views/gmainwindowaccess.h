#pragma once

#include <QSize>
#include <QString>

class Document;
class GImageViewer;
class GSelectItem;
class GTab;
class GWidget;
class QWidget;

// What the side panels, forms and dialogs need of the main window, without including it: the
// widget to parent their dialogs to, the tab bar that routes their actions, the current page.
// The application installs the one implementation when its window is made and removes it when
// the window goes; without one every answer is empty, so a panel's test needs no main window
// (it installs a small access of its own).
class GMainWindowAccess
{
public:
    GMainWindowAccess() = default;
    virtual ~GMainWindowAccess();
    GMainWindowAccess(const GMainWindowAccess &) = delete;
    GMainWindowAccess &operator=(const GMainWindowAccess &) = delete;

    // Puts access in use (the caller keeps it); null removes it. Returns the one before.
    static GMainWindowAccess *Install(GMainWindowAccess *access);
    static GMainWindowAccess *Instance();

    // Null-safe shortcuts: the answers of the installed access, or nothing without one.
    static QWidget *Window();
    static GWidget *Tabs();
    static GTab *CurrentPage();
    static Document *CurrentDocument();
    // The current page when it is a document view, else null.
    static GImageViewer *CurrentImageViewer();
    // The current page's selection area with that serial, else null (GImageViewer::FindArea).
    static GSelectItem *CurrentArea(quint64 serial);
    // 0 x 0 without a window.
    static QSize ViewSize();
    // The folder project and document commands start in; empty without a window.
    static QString &Folder();

    virtual QWidget *MainWidget() = 0;
    // The tab bar: panels connect their RaiseAction to it so page actions reach the page.
    virtual GWidget *TabBar() = 0;
    virtual GTab *CurrentTab() = 0;
    // The current page's size less 10 each way, 500 x 500 without a page.
    virtual QSize CurrentViewSize() = 0;
    virtual QString &CurrentFolder() = 0;
};
