#include "requestholds.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <map>
#include <mutex>

namespace {

struct Holds
{
    std::mutex lock;
    std::map<const void *, int> requests;
    std::map<const void *, std::function<void()>> discarded;
};

Holds &State()
{
    static Holds holds;
    return holds;
}

// Work waiting for the GUI thread. It is handed over under this lock rather than inside
// Qt's queued call, whose own locking the thread checker cannot see.
struct GuiQueue
{
    std::mutex lock;
    std::deque<std::function<void()>> work;
};

GuiQueue &PendingOnGui()
{
    static GuiQueue queue;
    return queue;
}

// Deletion happens on the GUI thread, after whatever the engine queued there for it. Each
// queued call runs the oldest waiting piece, so the order of the calls is kept.
void RunOnGuiThread(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    {
        GuiQueue &queue = PendingOnGui();
        std::lock_guard<std::mutex> locker(queue.lock);
        queue.work.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            std::function<void()> next;
            {
                GuiQueue &queue = PendingOnGui();
                std::lock_guard<std::mutex> locker(queue.lock);
                if (queue.work.empty())
                    return;
                next = std::move(queue.work.front());
                queue.work.pop_front();
            }
            if (next)
                next();
        },
        Qt::QueuedConnection);
}

} // namespace

void RequestHolds::Hold(const void *object)
{
    if (!object)
        return;
    Holds &holds = State();
    std::lock_guard<std::mutex> locker(holds.lock);
    ++holds.requests[object];
}

void RequestHolds::Release(const void *object)
{
    if (!object)
        return;
    std::function<void()> deleter;
    {
        Holds &holds = State();
        std::lock_guard<std::mutex> locker(holds.lock);
        auto it = holds.requests.find(object);
        if (it == holds.requests.end())
            return;
        if (--it->second > 0)
            return;
        holds.requests.erase(it);
        auto gone = holds.discarded.find(object);
        if (gone == holds.discarded.end())
            return;
        deleter = std::move(gone->second);
        holds.discarded.erase(gone);
    }
    RunOnGuiThread(std::move(deleter));
}

bool RequestHolds::Pending(const void *object)
{
    if (!object)
        return false;
    Holds &holds = State();
    std::lock_guard<std::mutex> locker(holds.lock);
    return holds.requests.count(object) != 0;
}

void RequestHolds::Discard(const void *object, std::function<void()> deleter)
{
    if (!object)
        return;
    {
        Holds &holds = State();
        std::lock_guard<std::mutex> locker(holds.lock);
        if (holds.requests.count(object)) {
            holds.discarded[object] = std::move(deleter);
            return;
        }
    }
    deleter();
}
