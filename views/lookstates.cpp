/*
 * Builds the normal, hover and clicked looks of page items lazily. Build resets the item to its
 * normal look. It then finds or makes the item's one LookTrigger child and arms it with the looks
 * and with pointers to the item's machine and animation fields. The first ItemHover or ItemClicked
 * after arming makes the state machine and writes it back through those pointers. The trigger then
 * stays disarmed until the next Build.
 */
#include "lookstates.h"

#include "ggraphicsitem.h"
#include "looktrigger_p.h"

#include <QPropertyAnimation>
#include <QStateMachine>

LookTrigger::LookTrigger(GGraphicsItem *owner, QGraphicsItem *drawn)
    : QObject(owner)
    , owner(owner)
    , drawn(drawn)
{
    connect(owner, &GGraphicsItem::ItemHover, this, [this] { Start(1); });
    // A click has no transition out of the normal look, so a first click starts the machine in
    // normal.
    connect(owner, &GGraphicsItem::ItemClicked, this, [this] { Start(0); });
}

void LookTrigger::Arm(const LookStates &value, QStateMachine **m, QPropertyAnimation **a)
{
    looks = value;
    machine = m;
    animation = a;
    armed = true;
}

qreal LookTrigger::Opacity() const
{
    return drawn->opacity();
}

void LookTrigger::SetOpacity(qreal value)
{
    drawn->setOpacity(value);
}

void LookTrigger::Start(int initial)
{
    if (!armed)
        return;
    // Disarmed, so later signals go only to the machine made below.
    armed = false;
    *machine = new QStateMachine(owner);
    QState *states[3];
    for (int i = 0; i < 3; ++i) {
        states[i] = new QState(*machine);
        states[i]->assignProperty(this, "opacity", looks.opacity[i]);
        for (const LookStates::Extra &extra : qAsConst(looks.extras))
            states[i]->assignProperty(owner, extra.name, extra.values[i]);
    }
    states[0]->addTransition(owner, &GGraphicsItem::ItemHover, states[1]);
    states[1]->addTransition(owner, &GGraphicsItem::ItemHover, states[0]);
    states[1]->addTransition(owner, &GGraphicsItem::ItemClicked, states[2]);
    states[2]->addTransition(owner, &GGraphicsItem::ItemClicked, states[1]);
    (*machine)->setInitialState(states[initial]);
    // The animation is made once and reused by every later machine.
    if (!*animation)
        *animation = new QPropertyAnimation;
    (*animation)->setTargetObject(this);
    (*animation)->setPropertyName("opacity");
    (*machine)->addDefaultAnimation(*animation);
    (*machine)->start();
}

void LookStates::Build(GGraphicsItem *owner, QGraphicsItem *drawn, QStateMachine *&machine,
                       QPropertyAnimation *&animation, double zValue) const
{
    if (!drawn)
        return;
    // The old machine goes before the normal look is set again.
    delete machine;
    machine = nullptr;
    if (animation)
        animation->stop();
    drawn->setOpacity(opacity[0]);
    for (const Extra &extra : extras)
        owner->setProperty(extra.name, extra.values[0]);

    // An existing trigger is reused, so repeated Build calls never stack triggers and their
    // connections.
    auto *trigger = owner->findChild<LookTrigger *>(QString(), Qt::FindDirectChildrenOnly);
    if (!trigger)
        trigger = new LookTrigger(owner, drawn);
    trigger->Arm(*this, &machine, &animation);
    // The z value is set on every Build, whether or not a trigger existed.
    drawn->setZValue(zValue);
}
