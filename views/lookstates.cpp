#include "lookstates.h"

#include "ggraphicsitem.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStateMachine>

void LookStates::Build(GGraphicsItem *owner, QGraphicsItem *drawn, QStateMachine *&machine,
                       QPropertyAnimation *&animation, double zValue) const
{
    if (!drawn)
        return;
    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(opacity[0]);
    drawn->setGraphicsEffect(effect); // deletes the previous effect

    // The old machine assigns to the old effect: it goes before the new one starts.
    delete machine;
    // Owned by the item, so it never outlives the properties it drives.
    machine = new QStateMachine(owner);
    QState *states[3];
    for (int i = 0; i < 3; ++i) {
        states[i] = new QState(machine);
        states[i]->assignProperty(effect, "opacity", opacity[i]);
        for (const Extra &extra : extras)
            states[i]->assignProperty(owner, extra.name, extra.values[i]);
    }
    states[0]->addTransition(owner, &GGraphicsItem::ItemHover, states[1]);
    states[1]->addTransition(owner, &GGraphicsItem::ItemHover, states[0]);
    states[1]->addTransition(owner, &GGraphicsItem::ItemClicked, states[2]);
    states[2]->addTransition(owner, &GGraphicsItem::ItemClicked, states[1]);
    machine->setInitialState(states[0]);

    if (!animation)
        animation = new QPropertyAnimation;
    animation->stop();
    // A new effect replaced the old one: animate the one that is current.
    animation->setTargetObject(effect);
    animation->setPropertyName("opacity");
    machine->addDefaultAnimation(animation);

    drawn->setZValue(zValue);
    machine->start();
}
