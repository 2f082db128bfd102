#include "geventmanager.h"

#include "gdialog.h"
#include "geventmanager_p.h"
#include "gmainwindow.h"
#include "gwidget.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>

namespace {

std::mutex instanceMutex;
std::atomic<GEventManager *> instance{nullptr};

// Asynchronous deliveries not finished, by receiver. Kept apart from the bus, which may go
// before the last of them ends.
std::mutex pendingMutex;
std::condition_variable pendingChanged;
std::map<const QObject *, int> pending;

void AddPending(const QObject *receiver)
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    ++pending[receiver];
}

void EndPending(const QObject *receiver)
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    auto it = pending.find(receiver);
    if (it != pending.end() && --it->second == 0) {
        pending.erase(it);
        pendingChanged.notify_all();
    }
}

// Runs the receiver's pre-handler through the base its class names; posts the event on
// when the handler agrees, else drops it (and with it the event's share of the record).
void deliverAsync(GEvent *event)
{
    tsanAcquire(event);
    const Action &action = *event->action();
    QObject *receiver = event->receiver();
    bool deliver = true;
    switch (event->receiverClass()) {
    case SubscriberObject:
        deliver = static_cast<GObject *>(receiver)->HandleActionAsync(action);
        break;
    case SubscriberWidget:
        deliver = static_cast<GWidget *>(receiver)->HandleActionAsync(action);
        break;
    case SubscriberDialog:
        deliver = static_cast<GDialog *>(receiver)->HandleActionAsync(action);
        break;
    case SubscriberMainWindow:
        deliver = static_cast<GMainWindow *>(receiver)->HandleActionAsync(action);
        break;
    default:
        deliver = false;
        break;
    }
    if (deliver) {
        // What the pre-handler wrote must be visible to HandleAction.
        event->Publish();
        QCoreApplication::postEvent(receiver, event);
    } else {
        delete event;
    }
}

// Runs one asynchronous pre-handler on the global pool.
class AsyncDelivery : public QRunnable
{
public:
    explicit AsyncDelivery(GEvent *event)
        : m_event(event)
    {
        tsanRelease(this);
    }

    void run() override
    {
        tsanAcquire(this);
        // The event ends its count when it goes, here or after its re-posted delivery.
        deliverAsync(m_event);
    }

private:
    GEvent *m_event;
};

} // namespace

GEvent::GEvent(const Action *action, QObject *receiver, int receiverClass, ActionRecord *record)
    : QEvent(EventType)
    , m_action(action)
    , m_receiver(receiver)
    , m_receiverClass(receiverClass)
    , m_record(record)
{
    Publish();
}

GEvent::~GEvent()
{
    // Destroyed by whichever thread delivered or dropped it last.
    tsanAcquire(this);
    if (m_record)
        m_record->Release();
    // After the done callback: a waiter for the receiver finds its request freed.
    if (m_pending)
        EndPending(m_receiver);
}

void GEvent::CountAsPending()
{
    AddPending(m_receiver);
    m_pending = true;
}

GWaitEvent::GWaitEvent(const Action *action, QObject *receiver, std::shared_ptr<WaitState> state)
    : GEvent(action, receiver, SubscriberWidget, nullptr)
    , m_state(std::move(state))
{
    // The base published the event before m_state was set: publish the whole event again.
    Publish();
}

GWaitEvent::~GWaitEvent()
{
    // Dropped undelivered (receiver gone): let the waiter go on at once.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->state == WaitState::Pending) {
        m_state->state = WaitState::Done;
        m_state->condition.notify_all();
    }
}

const Action *GWaitEvent::BeginDelivery()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->state != WaitState::Pending)
        return nullptr; // the waiter gave up; its action no longer exists
    m_state->state = WaitState::Running;
    return action();
}

void GWaitEvent::EndDelivery()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->state = WaitState::Done;
    m_state->handled = true;
    m_state->condition.notify_all();
}

GEventManager::GEventManager()
    : m_refresh(ActionRefreshItem, this, QVariant(true))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

GEventManager::~GEventManager() = default;

GEventManager *GEventManager::Instance()
{
    GEventManager *bus = instance.load(std::memory_order_acquire);
    if (bus)
        return bus;
    std::lock_guard<std::mutex> lock(instanceMutex);
    bus = instance.load(std::memory_order_relaxed);
    if (!bus) {
        bus = new GEventManager;
        instance.store(bus, std::memory_order_release);
    }
    return bus;
}

int GEventManager::Destroy()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    GEventManager *bus = instance.exchange(nullptr);
    if (!bus)
        return 0x50000;
    delete bus;
    return 0;
}

void GEventManager::Subscribe(int kind, GObject *receiver, bool async)
{
    AddSubscription(kind, receiver, SubscriberObject, async);
}

void GEventManager::Subscribe(int kind, GWidget *receiver, bool async)
{
    AddSubscription(kind, receiver, SubscriberWidget, async);
}

void GEventManager::Subscribe(int kind, GDialog *receiver, bool async)
{
    AddSubscription(kind, receiver, SubscriberDialog, async);
}

void GEventManager::Subscribe(int kind, GMainWindow *receiver, bool async)
{
    AddSubscription(kind, receiver, SubscriberMainWindow, async);
}

void GEventManager::AddSubscription(int kind, QObject *receiver, int receiverClass, bool async)
{
    if (!receiver)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Equal keys keep insertion order, so subscribers of a kind are reached in the
    // order they subscribed.
    m_table.insert(m_table.upper_bound(kind), {kind, Subscription{async, receiver, receiverClass}});
}

void GEventManager::Unsubscribe(int kind, QObject *receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto range = m_table.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.receiver == receiver) {
            m_table.erase(it);
            return;
        }
    }
}

void GEventManager::Post(const Action &action, ActionDoneCallback done)
{
    auto *record = new ActionRecord(action, done, 1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto range = m_table.equal_range(action.kind);
        for (auto it = range.first; it != range.second; ++it) {
            const Subscription &s = it->second;
            record->ref.ref();
            auto *event = new GEvent(&record->action, s.receiver, s.receiverClass, record);
            if (s.async) {
                event->CountAsPending();
                QThreadPool::globalInstance()->start(new AsyncDelivery(event));
            } else {
                event->Publish();
                QCoreApplication::postEvent(s.receiver, event);
            }
        }
    }
    record->Release();
}

bool GEventManager::PostAndWait(GWidget *receiver, const Action &action)
{
    if (!receiver)
        return false;
    QThread *current = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || current == app->thread() || current == receiver->thread()) {
        receiver->HandleAction(action);
        return true;
    }

    auto state = std::make_shared<WaitState>();
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitTimeoutMs);
    std::unique_lock<std::mutex> lock(state->mutex);
    auto *event = new GWaitEvent(&action, receiver, state);
    event->Publish(); // the action and the event, written here, are read by the receiver
    QCoreApplication::postEvent(receiver, event);
    // Loop on the state, not on the wake-up: a spurious wake-up must not end the wait.
    while (state->state != WaitState::Done) {
        if (state->state == WaitState::Running) {
            // The handler is using our action right now: it must finish before we return.
            state->condition.wait(lock);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            state->state = WaitState::Abandoned;
            return false;
        } else {
            state->condition.wait_until(lock, deadline);
        }
    }
    return state->handled;
}

void GEventManager::PostRefresh(GObject *receiver)
{
    if (!receiver)
        return;
    // The event owns its own copy, so it stays valid even if the bus goes first.
    auto *record = new ActionRecord(m_refresh, nullptr, 1);
    auto *event = new GEvent(&record->action, receiver, SubscriberObject, record);
    event->Publish();
    QCoreApplication::postEvent(receiver, event);
}

bool GEventManager::WaitForAsync(const QObject *receiver, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(pendingMutex);
    return pendingChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [receiver] { return pending.count(receiver) == 0; });
}

void GEventManager::HandleAction(const Action &) {}
