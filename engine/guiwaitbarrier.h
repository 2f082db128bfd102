#pragma once

#include <QMetaType>
#include <atomic>
#include <condition_variable>
#include <mutex>

class QVariant;

// Lets a worker wait until the GUI thread has handled everything posted before a barrier
// action (80). Shared between the waiting worker and the pending action: whoever lets go
// last frees it, so a GUI thread that reaches the action after the worker stopped waiting
// still finds it alive.
class GuiWaitBarrier
{
public:
    // A new barrier held once by the caller.
    static GuiWaitBarrier *Create();
    void Acquire();
    void Release();

    // GUI side of action 80: counts the barrier as reached and wakes the waiter.
    void Reach();

    std::mutex mutex;
    std::condition_variable condition;
    unsigned long waitMs = 0;
    int posted = 0;  // barrier actions posted so far (under mutex)
    int reached = 0; // of them, handled by the GUI thread (under mutex)

private:
    GuiWaitBarrier() = default;
    ~GuiWaitBarrier() = default;

    std::atomic<int> m_holders{1};
};

Q_DECLARE_METATYPE(GuiWaitBarrier *)

// Completion callback of action 80: lets go of the action's hold on the barrier.
void ReleaseGuiWaitBarrier(QVariant *data);
