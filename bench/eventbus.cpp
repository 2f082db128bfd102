// Delivery rate of the event bus against raw Qt event posting. Each iteration posts
// 100,000 actions and runs the event loop until every one has been handled.
#include "geventmanager.h"
#include "gobject.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

// Each iteration posts this many actions and waits until this many have been handled, so the
// items-processed figure counts posts per second.
constexpr int Posts = 100000;

class Subscriber : public GObject
{
public:
    explicit Subscriber(bool decline = false)
        : m_decline(decline)
    {}
    // Answers true unless the subscriber was built with decline; no benchmark here passes decline.
    bool HandleActionAsync(const Action &) override { return !m_decline; }
    void HandleAction(const Action &action) override
    {
        benchmark::DoNotOptimize(action.data);
        ++handled;
    }
    // Reset at the start of every iteration and read by drain through a reference.
    int handled = 0;

private:
    bool m_decline;
};

// The raw Qt baseline: an event carrying the same record the bus copies per post.
class RawEvent : public QEvent
{
public:
    // The Action is copied into each event, matching the copy the bus makes per post. The type
    // User + 100 is what RawReceiver::customEvent filters on.
    explicit RawEvent(const Action &a)
        : QEvent(static_cast<QEvent::Type>(QEvent::User + 100))
        , action(a)
    {}
    Action action;
};

class RawReceiver : public QObject
{
public:
    void customEvent(QEvent *event) override
    {
        if (event->type() == QEvent::User + 100) {
            benchmark::DoNotOptimize(static_cast<RawEvent *>(event)->action.data);
            ++handled;
        }
    }
    int handled = 0;
};

// The counter is taken by reference so the loop sees the increments the handlers make. If fewer
// than expected actions are ever delivered, this never returns.
void drain(const int &handled, int expected)
{
    while (handled < expected)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_RawPostEvent(benchmark::State &state)
{
    RawReceiver receiver;
    const Action action(ActionRecognizeStatus, static_cast<GObject *>(nullptr), QVariant(0u));
    for (auto _ : state) {
        receiver.handled = 0;
        for (int i = 0; i < Posts; ++i)
            QCoreApplication::postEvent(&receiver, new RawEvent(action));
        drain(receiver.handled, Posts);
    }
    state.SetItemsProcessed(state.iterations() * Posts);
}

void BM_BusSync(benchmark::State &state)
{
    GEventManager *bus = GEventManager::Instance();
    Subscriber receiver;
    // Unlike BM_BusAsync, this subscribes without the third argument and uses
    // ActionRecognizeStatus; the timed loops are otherwise the same.
    bus->Subscribe(ActionRecognizeStatus, &receiver);
    const Action action(ActionRecognizeStatus, &receiver, QVariant(0u));
    for (auto _ : state) {
        receiver.handled = 0;
        for (int i = 0; i < Posts; ++i)
            bus->Post(action);
        drain(receiver.handled, Posts);
    }
    // Removes the stack subscriber from the singleton bus before it goes out of scope.
    bus->Unsubscribe(ActionRecognizeStatus, &receiver);
    state.SetItemsProcessed(state.iterations() * Posts);
}

void BM_BusAsync(benchmark::State &state)
{
    GEventManager *bus = GEventManager::Instance();
    Subscriber receiver;
    // The extra true and the ActionRecognize type are the only differences from BM_BusSync.
    bus->Subscribe(ActionRecognize, &receiver, true);
    const Action action(ActionRecognize, &receiver, QVariant(0u));
    for (auto _ : state) {
        receiver.handled = 0;
        for (int i = 0; i < Posts; ++i)
            bus->Post(action);
        drain(receiver.handled, Posts);
    }
    bus->Unsubscribe(ActionRecognize, &receiver);
    state.SetItemsProcessed(state.iterations() * Posts);
}

} // namespace

BENCHMARK(BM_RawPostEvent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Work still queued on the global thread pool is waited for before the bus singleton is
    // destroyed.
    QThreadPool::globalInstance()->waitForDone();
    GEventManager::Destroy();
    return 0;
}
