#pragma once

#include <QEvent>

// Qt hands events between threads under locks that ThreadSanitizer cannot see; these
// annotations tell it about the hand-over. They compile to nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define QUILLORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLORA_TSAN 1
#endif
#endif
#ifdef QUILLORA_TSAN
#include <sanitizer/tsan_interface.h>
inline void tsanRelease(void *p)
{
    __tsan_release(p);
}
inline void tsanAcquire(void *p)
{
    __tsan_acquire(p);
}
#else
inline void tsanRelease(void *) {}
inline void tsanAcquire(void *) {}
#endif

class Action;
class QObject;
struct ActionRecord;

// The Qt event that carries a bus action to one receiver. Receivers turn it into a
// HandleAction call on their own thread (see Dispatch). An event posted by
// GEventManager::Post holds a reference on the shared record of the post; dropping the
// last reference runs the poster's completion callback.
class GEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(2001);

    GEvent(const Action *action, QObject *receiver, int receiverClass, ActionRecord *record);
    ~GEvent() override;

    const Action *action() const { return m_action; }
    QObject *receiver() const { return m_receiver; }
    int receiverClass() const { return m_receiverClass; }

    // Calls handler(const Action &) when the event is a GEvent that may still be delivered.
    template<class Handler> static void Dispatch(QEvent *event, Handler &&handler)
    {
        tsanAcquire(event);
        if (event->type() != EventType)
            return;
        auto *bus = dynamic_cast<GEvent *>(event);
        if (!bus)
            return;
        if (const Action *a = bus->BeginDelivery()) {
            handler(*a);
            bus->EndDelivery();
        }
    }

    // Marks the hand-over to another thread (see tsanRelease).
    void Publish() { tsanRelease(this); }

    // Counts the event as an asynchronous delivery to its receiver until it is destroyed,
    // wherever that happens: dropped by the pre-handler, delivered after being re-posted, or
    // dropped with its receiver (GEventManager::WaitForAsync).
    void CountAsPending();

protected:
    // The action to hand to the receiver, or null when the delivery must not happen
    // (a waiter that gave up). EndDelivery follows every non-null BeginDelivery.
    virtual const Action *BeginDelivery() { return m_action; }
    virtual void EndDelivery() {}

private:
    const Action *m_action;
    QObject *m_receiver;
    int m_receiverClass;
    ActionRecord *m_record;
    bool m_pending = false;
};
