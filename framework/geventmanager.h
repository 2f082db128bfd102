#pragma once

#include "action.h"
#include "gobject.h"

#include <map>
#include <mutex>

class GWidget;
class GDialog;
class GMainWindow;

// Runs after the last receiver of a post is done with it; frees the payload's record.
typedef void (*ActionDoneCallback)(QVariant *data);

// Tells the bus which base's asynchronous pre-handler to call.
enum SubscriberKind {
    SubscriberObject = 1,
    SubscriberWidget = 2,
    SubscriberDialog = 3,
    SubscriberMainWindow = 4
};

struct Subscription
{
    bool async;
    QObject *receiver;
    int receiverClass;
};

// The program-wide publish/subscribe hub for actions. Every delivery goes through the
// receiver's event queue, so HandleAction never runs inside Post, even on the poster's
// own thread. Asynchronous subscribers first run HandleActionAsync on the global pool.
class GEventManager : public GObject
{
    Q_OBJECT

public:
    // How long a worker waits in PostAndWait for the GUI thread.
    static constexpr int WaitTimeoutMs = 3000;

    static GEventManager *Instance();
    // Deletes the bus; 0, or 0x50000 when there is none.
    static int Destroy();

    void Subscribe(int kind, GObject *receiver, bool async = false);
    void Subscribe(int kind, GWidget *receiver, bool async = false);
    void Subscribe(int kind, GDialog *receiver, bool async = false);
    void Subscribe(int kind, GMainWindow *receiver, bool async = false);
    // Removes the first subscription of that kind held by receiver.
    void Unsubscribe(int kind, QObject *receiver);

    void Post(const Action &action, ActionDoneCallback done = nullptr);
    // Hands the action to one widget's HandleAction and waits for it, at most
    // WaitTimeoutMs when called off the GUI thread. True when the handler ran.
    bool PostAndWait(GWidget *receiver, const Action &action);
    // Queues the prebuilt kind-36 action to one object.
    void PostRefresh(GObject *receiver);

    // Waits until no asynchronous delivery to the receiver is queued or running, each counted
    // from its post until its event is gone: dropped by the pre-handler, or re-posted and then
    // delivered or dropped (so a done callback it held back has run). False when some are left
    // after timeoutMs. A GUI-thread caller waiting for a receiver whose pre-handler re-posts
    // to the GUI thread waits the whole timeout: nothing delivers the event meanwhile.
    static bool WaitForAsync(const QObject *receiver, int timeoutMs);

    void HandleAction(const Action &action) override;

private:
    GEventManager();
    ~GEventManager() override;

    void AddSubscription(int kind, QObject *receiver, int receiverClass, bool async);

    std::multimap<int, Subscription> m_table;
    std::mutex m_mutex;
    Action m_refresh;
};
