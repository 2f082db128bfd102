/*
 * Holds the single installed main-window access in an atomic pointer and answers the static
 * shortcuts through it. Each shortcut reads the pointer once and returns an empty answer when
 * nothing is installed, so callers from any thread see either a whole access or none. The
 * destructor takes an access out only when it is the installed one.
 */
#include "gmainwindowaccess.h"

#include "gimageviewer.h"
#include "gtab.h"

#include <atomic>

namespace {
std::atomic<GMainWindowAccess *> installed{nullptr};
} // namespace

GMainWindowAccess::~GMainWindowAccess()
{
    // An access that goes while still installed must not be reached afterwards.
    GMainWindowAccess *self = this;
    // Only clears the slot when it still holds this access; a different access installed meanwhile
    // stays in place.
    installed.compare_exchange_strong(self, nullptr);
}

GMainWindowAccess *GMainWindowAccess::Install(GMainWindowAccess *access)
{
    // Returns the previous access so a caller can put it back later.
    return installed.exchange(access);
}

GMainWindowAccess *GMainWindowAccess::Instance()
{
    return installed.load();
}

QWidget *GMainWindowAccess::Window()
{
    GMainWindowAccess *access = Instance();
    return access ? access->MainWidget() : nullptr;
}

GWidget *GMainWindowAccess::Tabs()
{
    GMainWindowAccess *access = Instance();
    return access ? access->TabBar() : nullptr;
}

GTab *GMainWindowAccess::CurrentPage()
{
    GMainWindowAccess *access = Instance();
    return access ? access->CurrentTab() : nullptr;
}

Document *GMainWindowAccess::CurrentDocument()
{
    GTab *page = CurrentPage();
    return page ? page->GetDocument() : nullptr;
}

GImageViewer *GMainWindowAccess::CurrentImageViewer()
{
    return qobject_cast<GImageViewer *>(CurrentPage());
}

GSelectItem *GMainWindowAccess::CurrentArea(quint64 serial)
{
    GImageViewer *view = CurrentImageViewer();
    return view ? view->FindArea(serial) : nullptr;
}

QSize GMainWindowAccess::ViewSize()
{
    GMainWindowAccess *access = Instance();
    return access ? access->CurrentViewSize() : QSize(0, 0);
}

QString &GMainWindowAccess::Folder()
{
    static QString none;
    GMainWindowAccess *access = Instance();
    if (!access) {
        // The empty folder is returned by non-const reference, so it is cleared on every call in
        // case a caller wrote into it.
        none.clear();
        return none;
    }
    return access->CurrentFolder();
}
