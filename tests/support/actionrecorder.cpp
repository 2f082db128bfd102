/*
 * Implements ActionRecorder: the constructor subscribes to each chosen kind on the GEventManager
 * singleton, and the destructor unsubscribes the same kinds. Both delivery paths go through
 * Record, which keeps the mutex only while touching shared state and runs the kind's copier and
 * the forward callback outside it. This lets the test thread query while pool threads record.
 * WaitFor polls Count while pumping the caller's event loop, so deliveries to that thread can
 * arrive during the wait.
 */
#include "actionrecorder.h"

#include "geventmanager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

ActionRecorder::ActionRecorder(const QList<int> &kinds, bool async)
    : m_kinds(kinds)
{
    for (int kind : m_kinds)
        GEventManager::Instance()->Subscribe(kind, this, async);
}

ActionRecorder::~ActionRecorder()
{
    for (int kind : m_kinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
}

void ActionRecorder::SetCopier(int kind, const Copier &copier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_copiers[kind] = copier;
}

void ActionRecorder::SetForward(const Forward &forward)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forward = forward;
}

// The copier and the forward are copied out under the lock and called after releasing it. A
// callback that calls back into the recorder therefore cannot deadlock on the non-recursive mutex.
void ActionRecorder::Record(const Action &action, bool onPool)
{
    RecordedAction record;
    record.kind = action.kind;
    record.sender = action.sender;
    record.senderClass = action.senderClass;
    record.target = action.target;
    record.data = action.data;
    record.onPool = onPool;
    Copier copier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_copiers.find(action.kind);
        if (found != m_copiers.end())
            copier = found->second;
    }
    if (copier)
        record.fields = copier(action);
    Forward forward;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Appending before forwarding means a forward callback already sees this action in the
        // counts.
        m_actions.append(record);
        forward = m_forward;
    }
    if (forward)
        forward(action);
}

void ActionRecorder::HandleAction(const Action &action)
{
    Record(action, false);
}

bool ActionRecorder::HandleActionAsync(const Action &action)
{
    Record(action, true);
    return false;
}

QList<RecordedAction> ActionRecorder::Actions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_actions;
}

RecordedAction ActionRecorder::At(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An out-of-range index yields a default RecordedAction (kind 0, null pointers) rather than
    // failing.
    return m_actions.value(index);
}

QList<int> ActionRecorder::Kinds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<int> kinds;
    for (const RecordedAction &action : m_actions)
        kinds.append(action.kind);
    return kinds;
}

int ActionRecorder::Count(int kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const RecordedAction &action : m_actions)
        count += action.kind == kind ? 1 : 0;
    return count;
}

int ActionRecorder::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_actions.size();
}

// Matches kinds greedily as a subsequence of the recorded kinds: recorded {1, 5, 2, 3} contains
// {1, 2, 3} but not {2, 1}. An empty list always matches.
bool ActionRecorder::InOrder(const QList<int> &kinds) const
{
    const QList<int> recorded = Kinds();
    int next = 0;
    for (int kind : recorded) {
        if (next < kinds.size() && kinds.at(next) == kind)
            ++next;
    }
    return next == kinds.size();
}

bool ActionRecorder::WaitFor(int kind, int count, int timeoutMs) const
{
    // The count is checked before the deadline, so a count already reached returns true even with
    // a zero timeout. Each round processes events for up to 10 ms, then sleeps 2 ms.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (Count(kind) >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

void ActionRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.clear();
}
