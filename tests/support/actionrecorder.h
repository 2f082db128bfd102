#pragma once

// Records the actions of chosen kinds that the event bus delivers, so a test can assert
// what was posted, by whom, for which target, and in which order.
//
//     ActionRecorder recorder({ActionAccountChanged, ActionLoginState});
//     recorder.SetCopier(ActionAccountChanged, [](const Action &a) {
//         return QVariantMap{{"status", a.data.value<GlyphUser *>()->status}};
//     });
//     ... post ...
//     QVERIFY(recorder.WaitFor(ActionAccountChanged));
//     QCOMPARE(recorder.Kinds(), (QList<int>{59, 60}));
//     QCOMPARE(recorder.At(0).fields.value("status").toInt(), 0);
//
// Request records in a payload are freed by the poster's completion callback once the last
// receiver is done, so copy what the test needs in a copier: it runs at delivery. Without a
// copier the payload QVariant is kept as it came (safe for value payloads only).
//
// Link `quillora_actionrecorder` (it brings quillora_framework).

#include "gobject.h"

#include <QList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <mutex>

struct RecordedAction
{
    int kind = 0;
    QObject *sender = nullptr;
    int senderClass = 0;
    QObject *target = nullptr;
    QVariant data;       // the payload as delivered
    QVariantMap fields;  // what the kind's copier took from the payload
    bool onPool = false; // recorded by the asynchronous handler on a pool thread

    // The action as it was delivered, to hand it on later (its payload must still be alive).
    Action ToAction() const
    {
        Action action;
        action.kind = kind;
        action.sender = sender;
        action.senderClass = senderClass;
        action.target = target;
        action.data = data;
        return action;
    }
};

class ActionRecorder : public GObject
{
    Q_OBJECT

public:
    typedef std::function<QVariantMap(const Action &)> Copier;
    typedef std::function<void(const Action &)> Forward;

    // Subscribes to the kinds; async records on the bus's pool thread instead of the GUI
    // thread (and then drops the GUI delivery).
    explicit ActionRecorder(const QList<int> &kinds, bool async = false);
    ~ActionRecorder() override;

    void SetCopier(int kind, const Copier &copier);
    // Runs on every action once it is recorded, while its payload is still alive: hands
    // results on the way the main window would (on the pool thread for an async recorder).
    void SetForward(const Forward &forward);

    QList<RecordedAction> Actions() const;
    RecordedAction At(int index) const;
    // The recorded kinds in delivery order.
    QList<int> Kinds() const;
    int Count(int kind) const;
    int Count() const;
    // True when the kinds occur in this order among the recorded ones (others may lie between).
    bool InOrder(const QList<int> &kinds) const;
    // Spins the caller's event loop until count actions of that kind were recorded.
    bool WaitFor(int kind, int count = 1, int timeoutMs = 5000) const;
    void Clear();

    void HandleAction(const Action &action) override;
    bool HandleActionAsync(const Action &action) override;

private:
    void Record(const Action &action, bool onPool);

    QList<int> m_kinds;
    mutable std::mutex m_mutex;
    std::map<int, Copier> m_copiers;
    Forward m_forward;
    QList<RecordedAction> m_actions;
};
