/*
 * Drives a side-bar text balloon through three looks (normal, hovered, clicked) with a Qt state
 * machine. ApplySettings builds everything from the gInfoSettings style: a colorize effect, a
 * state per look setting text, colour and strength, and signal transitions on the style's source
 * that slide the balloon's "mypos" between the looks' places. The four slides and the tint
 * animation are fields the item owns and reuses across calls, while the machine is rebuilt each
 * time. HandleAction replays a hover, a click and a leave by emitting the balloon's own signals.
 */
#include "ginfoitem.h"

#include "stylekeys.h"

#include <QGraphicsColorizeEffect>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QStateMachine>

namespace {

// A slide of the balloon's "mypos" from one place to another, replacing the previous one.
QPropertyAnimation *Slide(QPropertyAnimation *&field, QObject *target, QPointF from, QPointF to,
                          int duration)
{
    // Deleting the previous slide here is only sound because ApplySettings has already deleted the
    // machine whose transitions referred to it.
    delete field;
    field = new QPropertyAnimation(target, "mypos");
    field->setStartValue(from);
    field->setEndValue(to);
    // A negative duration is clamped to 0, so the slide jumps straight to its end.
    field->setDuration(qMax(0, duration));
    return field;
}

} // namespace

GInfoItem::GInfoItem(GGraphicsView *view, const QPointF &position)
    : GTextItem(view, position, nullptr)
{
}

GInfoItem::~GInfoItem()
{
    // The machine drives the animations and this item's properties: it goes first.
    delete machine;
    delete hoverIn;
    delete hoverOut;
    delete clickIn;
    delete clickOut;
    // The tint is deleted last; it only ever targets the effect, which the item removes itself.
    delete tint;
}

QGraphicsColorizeEffect *GInfoItem::Effect() const
{
    return static_cast<QGraphicsColorizeEffect *>(graphicsEffect());
}

bool GInfoItem::Sliding() const
{
    // The four slides are checked, not the tint, so a pure strength change does not count as
    // sliding.
    for (const QPropertyAnimation *slide : {hoverIn, hoverOut, clickIn, clickOut}) {
        if (slide && slide->state() == QAbstractAnimation::Running)
            return true;
    }
    return false;
}

void GInfoItem::HandleAction(const Action &action)
{
    // Only a toggled button replays the sequence; every other action is ignored.
    if (action.kind != ActionButtonToggled)
        return;
    Q_EMIT ItemHover(true);
    Q_EMIT ItemClicked();
    Q_EMIT ItemHover(false);
}

bool GInfoItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gInfoSettings, value);
    // A missing key gives a default-constructed style, so the balloon is still built, with empty
    // texts.
    const GInfoItemProp style = qvariant_cast<GInfoItemProp>(value);

    setFont(style.font);
    setText(style.normalText);

    // The old machine drives the old effect: it goes before the effect is replaced.
    delete machine;
    machine = nullptr;
    auto *effect = new QGraphicsColorizeEffect;
    effect->setColor(style.normalColor);
    effect->setStrength(style.normalStrength);
    // The machine was deleted above, so no transition can still be animating the effect being
    // dropped here.
    setGraphicsEffect(effect); // deletes the previous effect

    machine = new QStateMachine(this);
    // Index 0 is the normal look, 1 the hovered one, 2 the clicked one; the transitions below rely
    // on this order.
    const QString texts[3] = {style.normalText, style.hoverText, style.clickText};
    const QColor colours[3] = {style.normalColor, style.hoverColor, style.clickColor};
    const double strengths[3] = {style.normalStrength, style.hoverStrength, style.clickStrength};
    QState *states[3];
    for (int i = 0; i < 3; ++i) {
        states[i] = new QState(machine);
        states[i]->assignProperty(this, "mytext", texts[i]);
        states[i]->assignProperty(effect, "color", colours[i]);
        states[i]->assignProperty(effect, "strength", strengths[i]);
    }
    // Without a source no transitions are added and the machine stays in the normal look.
    if (QObject *source = style.source) {
        auto add = [&](QState *from, QState *to, const char *signal, QPropertyAnimation *slide) {
            QSignalTransition *transition = from->addTransition(source, signal, to);
            transition->addAnimation(slide);
        };
        // The bool of ItemHover is not looked at: each emission toggles between normal and
        // hovered, and in the clicked look hover signals change nothing.
        add(states[0], states[1], SIGNAL(ItemHover(bool)),
            Slide(hoverIn, this, style.normalPos, style.hoverPos, style.hoverDuration));
        add(states[1], states[0], SIGNAL(ItemHover(bool)),
            Slide(hoverOut, this, style.hoverPos, style.normalPos, style.hoverDuration));
        add(states[1], states[2], SIGNAL(ItemClicked()),
            Slide(clickIn, this, style.hoverPos, style.clickPos, style.clickDuration));
        add(states[2], states[1], SIGNAL(ItemClicked()),
            Slide(clickOut, this, style.clickPos, style.hoverPos, style.clickDuration));
    }
    machine->setInitialState(states[0]);

    // The tint survives rebuilds; it is stopped and retargeted instead of being recreated.
    if (!tint)
        tint = new QPropertyAnimation;
    // A new effect replaced the old one: the tint follows the current one.
    tint->stop();
    tint->setTargetObject(effect);
    tint->setPropertyName("strength");
    // As a default animation the tint eases the effect's strength on every transition, while text
    // and colour switch at once.
    machine->addDefaultAnimation(tint);

    // A z-value of 1 lifts the balloon above siblings left at the default of 0.
    setZValue(1);
    machine->start();
    return true;
}
