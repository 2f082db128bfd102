#pragma once

#include "action.h"
#include "gevent.h"
#include "geventmanager.h"

#include <QAtomicInt>

#include <condition_variable>
#include <memory>
#include <mutex>

// One per post: the bus's copy of the action, shared by every event of that post.
struct ActionRecord
{
    ActionRecord(const Action &a, ActionDoneCallback cb, int refs)
        : action(a)
        , done(cb)
        , ref(refs)
    {
    }

    void Release()
    {
        if (!ref.deref()) {
            if (done)
                done(&action.data);
            delete this;
        }
    }

    Action action;
    ActionDoneCallback done;
    QAtomicInt ref;
};

// Shared between a waiting worker and its queued event; it outlives whichever of the
// two goes first, so a late delivery never touches the waiter's stack.
struct WaitState
{
    enum State { Pending, Running, Done, Abandoned };

    std::mutex mutex;
    std::condition_variable condition;
    State state = Pending;
    bool handled = false;
};

class GWaitEvent : public GEvent
{
public:
    GWaitEvent(const Action *action, QObject *receiver, std::shared_ptr<WaitState> state);
    ~GWaitEvent() override;

protected:
    const Action *BeginDelivery() override;
    void EndDelivery() override;

private:
    std::shared_ptr<WaitState> m_state;
};
