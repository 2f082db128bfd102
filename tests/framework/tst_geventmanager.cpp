/*
 * Tests GEventManager, the singleton bus that queues each posted Action for every subscriber of
 * its kind. Post never delivers inline, and each subscriber gets HandleAction later on its own
 * thread. An async subscriber first gets HandleActionAsync on a pool thread, where true re-posts
 * the action to its queue and false drops it. An optional done callback runs once, after the last
 * delivery ends, or straight away when nobody is subscribed. PostAndWait delivers to one receiver
 * and blocks until it is handled or WaitTimeoutMs passes, and WaitForAsync waits for a receiver's
 * pending async delivery.
 */
#include "geventmanager.h"
#include "gwidget.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Written from pool and worker threads, hence atomic; init resets both before every test.
std::atomic<int> doneCount{0};
std::atomic<QThread *> doneThread{nullptr};

void countDone(QVariant *data)
{
    doneThread = QThread::currentThread();
    ++doneCount;
    // The payload's request record is freed here, as real posters do.
    delete static_cast<int *>(data->value<void *>());
}

// Records what reaches it; its pre-handler answer is chosen by the test.
class Receiver : public GObject
{
    Q_OBJECT

public:
    explicit Receiver(QList<QString> *log = nullptr, const QString &name = QString())
        : m_log(log)
        , m_name(name)
    {
    }

    // Runs on a pool thread for async subscriptions, which is why its fields are atomic. Its
    // answer decides whether HandleAction follows.
    bool HandleActionAsync(const Action &) override
    {
        asyncThread = QThread::currentThread();
        ++asyncCalls;
        return acceptAsync;
    }

    void HandleAction(const Action &action) override
    {
        handled.append(action.kind);
        lastData = action.data;
        lastSender = action.sender;
        handleThread = QThread::currentThread();
        if (m_log)
            m_log->append(m_name);
    }

    // Written only by HandleAction on the receiver's thread, so these need no atomics.
    QList<int> handled;
    QVariant lastData;
    QObject *lastSender = nullptr;
    QThread *handleThread = nullptr;
    std::atomic<QThread *> asyncThread{nullptr};
    std::atomic<int> asyncCalls{0};
    std::atomic<bool> acceptAsync{true};

private:
    QList<QString> *m_log;
    QString m_name;
};

class WidgetReceiver : public GWidget
{
    Q_OBJECT

public:
    void HandleAction(const Action &action) override
    {
        ++calls;
        // Writes 42 through the pointer carried in data so a PostAndWait caller can read an
        // answer. An empty payload yields null and is skipped.
        if (auto *answer = static_cast<int *>(action.data.value<void *>()))
            *answer = 42;
    }

    int calls = 0;
};

// Runs a function on its own thread, so the GUI thread can answer or ignore it.
class Worker : public QThread
{
public:
    explicit Worker(std::function<void()> f)
        : m_f(std::move(f))
    {
    }
    void run() override { m_f(); }

private:
    std::function<void()> m_f;
};

QVariant heapPayload()
{
    // Boxes a heap int as void*. countDone deletes it, so every Post with this payload needs its
    // done callback to run exactly once.
    return QVariant::fromValue(static_cast<void *>(new int(7)));
}

} // namespace

class tst_GEventManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        doneCount = 0;
        doneThread = nullptr;
    }
    void cleanup()
    {
        // Finishes pool work, then delivers queued events before destroying the bus, so nothing
        // left from one test reaches the next.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        GEventManager::Destroy();
    }

    void doneRunsOnceAfterLastDelivery_data();
    void doneRunsOnceAfterLastDelivery();
    void deliveryFollowsSubscriptionOrder();
    void asyncPreHandler_data();
    void asyncPreHandler();
    void asyncRepostCountedUntilGone_data();
    void asyncRepostCountedUntilGone();
    void doubleSubscription();
    void postAndWaitOnGuiThread();
    void postAndWaitFromWorker();
    void postAndWaitTimesOut();
    void postRefresh();
    void instanceAfterDestroy();
    void concurrentPosts();
};

void tst_GEventManager::doneRunsOnceAfterLastDelivery_data()
{
    QTest::addColumn<int>("syncSubscribers");
    QTest::addColumn<int>("asyncSubscribers");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("three") << 3 << 0;
    QTest::newRow("three, one async") << 2 << 1;
}

void tst_GEventManager::doneRunsOnceAfterLastDelivery()
{
    QFETCH(int, syncSubscribers);
    QFETCH(int, asyncSubscribers);
    GEventManager *bus = GEventManager::Instance();
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 0; i < syncSubscribers + asyncSubscribers; ++i) {
        receivers.push_back(std::make_unique<Receiver>());
        // The last asyncSubscribers receivers subscribe with the async flag and the rest
        // synchronously.
        bus->Subscribe(ActionRecognize, receivers.back().get(), i >= syncSubscribers);
    }
    Receiver bystander;
    bus->Subscribe(ActionTranslate, &bystander);

    bus->Post(Action(ActionRecognize, &bystander, heapPayload()), countDone);

    // Nothing is delivered inside Post, even to subscribers on this very thread.
    for (auto &r : receivers)
        QVERIFY(r->handled.isEmpty());
    // With no subscribers the callback has already run, on the posting thread, before Post
    // returned.
    if (receivers.empty()) {
        QCOMPARE(doneCount.load(), 1);
        QCOMPARE(doneThread.load(), QThread::currentThread());
        return;
    }
    QCOMPARE(doneCount.load(), 0);

    // QTRY keeps the event loop running until every receiver has one delivery. The done count is 1
    // then and is still 1 after a further 20 ms.
    QTRY_VERIFY(std::all_of(receivers.begin(), receivers.end(),
                            [](auto &r) { return r->handled.size() == 1; }));
    QCOMPARE(doneCount.load(), 1);
    for (auto &r : receivers) {
        QCOMPARE(r->handled.first(), int(ActionRecognize));
        QCOMPARE(r->lastSender, &bystander);
        QCOMPARE(r->handleThread, QThread::currentThread());
        bus->Unsubscribe(ActionRecognize, r.get());
    }
    QVERIFY(bystander.handled.isEmpty());
    QTest::qWait(20);
    QCOMPARE(doneCount.load(), 1);
}

void tst_GEventManager::deliveryFollowsSubscriptionOrder()
{
    GEventManager *bus = GEventManager::Instance();
    QList<QString> log;
    // Delivery follows the order of subscription for the kind, not of declaration, so two posts
    // log b, a, c twice and other never logs.
    Receiver a(&log, "a"), b(&log, "b"), c(&log, "c"), other(&log, "x");
    bus->Subscribe(ActionAddGlyphs, &b);
    bus->Subscribe(ActionTabChanged, &other);
    bus->Subscribe(ActionAddGlyphs, &a);
    bus->Subscribe(ActionAddGlyphs, &c);
    bus->Post(Action(ActionAddGlyphs, &a));
    bus->Post(Action(ActionAddGlyphs, &a));
    QTRY_COMPARE(log.size(), 6);
    QCOMPARE(log, (QList<QString>{"b", "a", "c", "b", "a", "c"}));
}

void tst_GEventManager::asyncPreHandler_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("declined") << false;
}

void tst_GEventManager::asyncPreHandler()
{
    QFETCH(bool, accept);
    GEventManager *bus = GEventManager::Instance();
    Receiver engine;
    engine.acceptAsync = accept;
    bus->Subscribe(ActionRecognize, &engine, true);
    bus->Post(Action(ActionRecognize, &engine, heapPayload()), countDone);

    QTRY_COMPARE(doneCount.load(), 1);
    QCOMPARE(engine.asyncCalls.load(), 1);
    // HandleActionAsync runs off the GUI thread, while an accepted action reaches HandleAction
    // back on the GUI thread.
    QVERIFY(engine.asyncThread.load() != QThread::currentThread());
    if (accept) {
        QCOMPARE(engine.handled, QList<int>{ActionRecognize});
        QCOMPARE(engine.handleThread, QThread::currentThread());
    } else {
        // Draining the queue shows that a declined action was never re-posted.
        QCoreApplication::sendPostedEvents();
        QVERIFY(engine.handled.isEmpty());
        // Whoever drops the last reference runs it: the pool thread, or the poster when
        // the pool thread was quicker than Post's own release.
        QVERIFY(doneThread.load() == engine.asyncThread.load()
                || doneThread.load() == QThread::currentThread());
    }
}

void tst_GEventManager::asyncRepostCountedUntilGone_data()
{
    QTest::addColumn<bool>("receiverStays");
    QTest::newRow("delivered") << true;
    QTest::newRow("receiver deleted") << false;
}

void tst_GEventManager::asyncRepostCountedUntilGone()
{
    // A pre-handler that accepts re-posts the event to the receiver's queue: the delivery
    // still counts while the event waits there, and ends with it.
    QFETCH(bool, receiverStays);
    GEventManager *bus = GEventManager::Instance();
    auto receiver = std::make_unique<Receiver>();
    // Kept as a plain pointer so WaitForAsync can still be asked about this receiver after it is
    // deleted.
    const Receiver *key = receiver.get();
    bus->Subscribe(ActionRecognize, receiver.get(), true);
    bus->Post(Action(ActionRecognize, receiver.get(), heapPayload()), countDone);
    // Waited for without running this thread's events, which would deliver the event.
    QDeadlineTimer deadline(10000);
    while (receiver->asyncCalls.load() == 0 && !deadline.hasExpired())
        std::this_thread::yield();
    QCOMPARE(receiver->asyncCalls.load(), 1);

    // This thread, the receiver's, is held here: nothing can deliver the re-posted event.
    QVERIFY(!GEventManager::WaitForAsync(key, 300));
    QVERIFY(receiver->handled.isEmpty());
    QCOMPARE(doneCount.load(), 0);

    if (receiverStays) {
        QTRY_COMPARE(receiver->handled, QList<int>{ActionRecognize});
    } else {
        bus->Unsubscribe(ActionRecognize, receiver.get());
        receiver.reset(); // its queued event goes with it
    }
    // Once the event is delivered, or discarded with its receiver, the wait succeeds even with 0
    // ms, and done has run exactly once in both rows.
    QVERIFY(GEventManager::WaitForAsync(key, 0));
    QCOMPARE(doneCount.load(), 1);
    if (receiver)
        bus->Unsubscribe(ActionRecognize, receiver.get());
}

void tst_GEventManager::doubleSubscription()
{
    GEventManager *bus = GEventManager::Instance();
    Receiver r, stranger;
    bus->Subscribe(ActionTextLocated, &r);
    // Subscribing twice stores two entries: one post is delivered twice, and each Unsubscribe
    // removes a single entry.
    bus->Subscribe(ActionTextLocated, &r);
    bus->Unsubscribe(ActionTextLocated, &stranger); // not subscribed: no effect
    bus->Unsubscribe(ActionRecognize, &r);          // other kind: no effect

    bus->Post(Action(ActionTextLocated, &r));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.handled.size(), 2);

    bus->Unsubscribe(ActionTextLocated, &r);
    bus->Post(Action(ActionTextLocated, &r));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.handled.size(), 3);

    bus->Unsubscribe(ActionTextLocated, &r);
    bus->Post(Action(ActionTextLocated, &r));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.handled.size(), 3);
}

void tst_GEventManager::postAndWaitOnGuiThread()
{
    WidgetReceiver view;
    int answer = 0;
    // On the GUI thread PostAndWait handles the action before returning, so answer is already 42.
    // A null receiver returns false.
    QVERIFY(GEventManager::Instance()->PostAndWait(
        &view, Action(ActionItemsInArea, &view, QVariant::fromValue<void *>(&answer))));
    QCOMPARE(view.calls, 1);
    QCOMPARE(answer, 42);
    QVERIFY(!GEventManager::Instance()->PostAndWait(nullptr, Action()));
}

void tst_GEventManager::postAndWaitFromWorker()
{
    WidgetReceiver view;
    std::atomic<int> answer{0};
    std::atomic<bool> answered{false};
    // The worker posts to a widget living on the GUI thread and blocks. QTRY_VERIFY keeps this
    // thread's loop running so the widget can answer.
    Worker worker([&] {
        int local = 0;
        Action action(ActionItemsInArea, &view, QVariant::fromValue<void *>(&local));
        answered = GEventManager::Instance()->PostAndWait(&view, action);
        // Passed out through an atomic for the GUI thread to read once the worker has finished.
        answer = local;
    });
    worker.start();
    QTRY_VERIFY(worker.isFinished());
    QVERIFY(answered.load());
    QCOMPARE(answer.load(), 42);
    QCOMPARE(view.calls, 1);
}

void tst_GEventManager::postAndWaitTimesOut()
{
    WidgetReceiver view;
    std::atomic<bool> answered{true};
    QElapsedTimer clock;
    Worker worker([&] {
        // Everything the late event could reach lives on this stack and dies with it.
        int local = 0;
        Action action(ActionItemsInArea, &view, QVariant::fromValue<void *>(&local));
        answered = GEventManager::Instance()->PostAndWait(&view, action);
    });
    clock.start();
    worker.start();
    // The GUI thread does not run its loop, so the waiter must give up on its own.
    QVERIFY(worker.wait(10000));
    QVERIFY(!answered.load());
    QVERIFY(clock.elapsed() >= GEventManager::WaitTimeoutMs - 50);

    // The late delivery must neither call the handler nor touch the gone waiter.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(view.calls, 0);
}

void tst_GEventManager::postRefresh()
{
    GEventManager *bus = GEventManager::Instance();
    Receiver item;
    // Queues an ActionRefreshItem carrying true for the item; a null item is accepted.
    bus->PostRefresh(&item);
    bus->PostRefresh(nullptr);
    QVERIFY(item.handled.isEmpty());
    // The queued refresh must stay valid even when the bus goes first.
    GEventManager::Destroy();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(item.handled, QList<int>{ActionRefreshItem});
    QCOMPARE(item.lastData, QVariant(true));
}

void tst_GEventManager::instanceAfterDestroy()
{
    Receiver r;
    GEventManager::Instance()->Subscribe(ActionTabChanged, &r);
    // The first Destroy returns 0 and a second one, with no bus left, returns another value.
    // Instance then builds a fresh bus with no subscribers, so done runs at once and r gets
    // nothing.
    QCOMPARE(GEventManager::Destroy(), 0);
    QCOMPARE(GEventManager::Destroy(), 0x50000);
    GEventManager::Instance()->Post(Action(ActionTabChanged, &r, heapPayload()), countDone);
    QCOMPARE(doneCount.load(), 1); // the new bus has no subscribers
    QCoreApplication::sendPostedEvents();
    QVERIFY(r.handled.isEmpty());
}

void tst_GEventManager::concurrentPosts()
{
    GEventManager *bus = GEventManager::Instance();
    Receiver gui, engine;
    bus->Subscribe(ActionTranslate, &gui);
    bus->Subscribe(ActionTranslate, &engine, true);
    // 4 threads post 200 actions each. Every action reaches gui directly and engine through its
    // pre-handler, so both counts and done must reach 800.
    const int threads = 4, posts = 200;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t) {
        // Captures by reference; bus and posts outlive every worker, and all workers are waited
        // for below.
        workers.push_back(std::make_unique<Worker>([&] {
            for (int i = 0; i < posts; ++i)
                bus->Post(Action(ActionTranslate, &gui, heapPayload()), countDone);
        }));
        workers.back()->start();
    }
    for (auto &w : workers)
        QVERIFY(w->wait(10000));
    // The asynchronous deliveries still come back from the pool while this thread runs them.
    QTRY_COMPARE(doneCount.load(), threads * posts);
    QCOMPARE(gui.handled.size(), threads * posts);
    QCOMPARE(engine.handled.size(), threads * posts);
    QCOMPARE(engine.asyncCalls.load(), threads * posts);
}

QTEST_MAIN(tst_GEventManager)
#include "tst_geventmanager.moc"
