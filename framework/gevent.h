#pragma once

#include <QEvent>

#include <atomic>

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
        if (event->type() != EventType)
            return;
        auto *bus = dynamic_cast<GEvent *>(event);
        if (!bus)
            return;
        bus->Consume();
        if (const Action *a = bus->BeginDelivery()) {
            handler(*a);
            bus->EndDelivery();
        }
    }

    // The event crosses threads through Qt's queues: Publish before handing it on and
    // Consume on taking it make everything written before visible after.
    void Publish() { m_published.store(true, std::memory_order_release); }
    void Consume() const { m_published.load(std::memory_order_acquire); }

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
    std::atomic<bool> m_published{false};
};
