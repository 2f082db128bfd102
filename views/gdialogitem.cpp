/*
 * Wraps a panel widget in a proxy that slides and fades between a hidden and a shown position.
 * ApplySettings rebuilds the opacity effect, a two-state machine and both slide animations on
 * every call; the close item's ItemClicked toggles between the states and runs the show or hide
 * slide. SlideTo and SlideFrom re-aim the slides before the next toggle. Reveal and Conceal switch
 * the proxy's visibility, and the shown flag keeps a late Conceal from hiding a panel that was
 * shown again.
 */
#include "gdialogitem.h"

#include "stylekeys.h"

#include <QGraphicsOpacityEffect>
#include <QGraphicsProxyWidget>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QStateMachine>
#include <QWidget>

GDialogItem::GDialogItem(GGraphicsView *view, const QPointF &position)
    : GWidgetItem(view, position, nullptr)
{
}

GDialogItem::~GDialogItem()
{
    // The machine and the slides drive the proxy: they go before it does.
    delete machine;
    delete showSlide;
    delete hideSlide;
    delete fade;
}

QGraphicsOpacityEffect *GDialogItem::Effect() const
{
    // The effect is the opacity effect ApplySettings installs; null without a proxy.
    return Proxy() ? static_cast<QGraphicsOpacityEffect *>(Proxy()->graphicsEffect()) : nullptr;
}

double GDialogItem::Zvalue() const
{
    return Proxy() ? Proxy()->zValue() : 0;
}

// The state machine writes this through the Zvalue property: 0 when hidden, 5 when shown.
void GDialogItem::setZvalue(double value)
{
    if (Proxy())
        Proxy()->setZValue(value);
}

void GDialogItem::Reveal()
{
    shown = true;
    if (QGraphicsProxyWidget *p = Proxy()) {
        p->setVisible(true);
        p->setEnabled(true);
    }
}

// Only once the hide slide is over: the fading panel stays visible on its way out.
void GDialogItem::Conceal()
{
    if (shown)
        return;
    if (QGraphicsProxyWidget *p = Proxy()) {
        if (p->widget() && p->widget()->hasFocus())
            p->widget()->clearFocus();
        // Disabled and hidden, the panel takes no input; its focus is dropped before that.
        p->setEnabled(false);
        p->setVisible(false);
    }
}

bool GDialogItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QGraphicsProxyWidget *p = Proxy();
    if (!p)
        return false;
    QVariant value;
    settings->Get(StyleKey::gDialogSettings, value);
    const GDialogItemProp style = qvariant_cast<GDialogItemProp>(value);

    // The same widget is not set again.
    if (style.widget && p->widget() != style.widget)
        p->setWidget(style.widget);
    p->setZValue(style.zValue);
    p->setPos(style.hiddenPos);

    // The old machine drives the old effect and slides: it goes first.
    delete machine;
    machine = nullptr;
    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(style.hiddenOpacity);
    p->setGraphicsEffect(effect); // deletes the previous effect

    // Both states belong to the machine, which this item owns and deletes.
    machine = new QStateMachine(this);
    hiddenState = new QState(machine);
    auto *shownState = new QState(machine);
    hiddenState->assignProperty(effect, "opacity", style.hiddenOpacity);
    hiddenState->assignProperty(this, "Zvalue", 0.0);
    shownState->assignProperty(effect, "opacity", style.shownOpacity);
    shownState->assignProperty(this, "Zvalue", 5.0);

    delete showSlide;
    showSlide = new QPropertyAnimation(p, "pos");
    showSlide->setStartValue(style.hiddenPos);
    showSlide->setEndValue(style.shownPos);
    showSlide->setDuration(qMax(0, style.duration));
    connect(showSlide, &QAbstractAnimation::finished, this, &GWidgetItem::RedrawDialog);
    delete hideSlide;
    hideSlide = new QPropertyAnimation(p, "pos");
    hideSlide->setStartValue(style.shownPos);
    hideSlide->setEndValue(style.hiddenPos);
    hideSlide->setDuration(qMax(0, style.duration));
    connect(hideSlide, &QAbstractAnimation::finished, this, &GWidgetItem::RedrawDialog);
    connect(hideSlide, &QAbstractAnimation::finished, this, &GDialogItem::Conceal);

    // With no close item there are no transitions, and the panel stays hidden.
    if (QObject *source = style.closeItem) {
        hiddenState->addTransition(source, SIGNAL(ItemClicked()), shownState)
            ->addAnimation(showSlide);
        shownState->addTransition(source, SIGNAL(ItemClicked()), hiddenState)
            ->addAnimation(hideSlide);
    }
    connect(shownState, &QState::entered, this, &GDialogItem::Reveal);
    connect(hiddenState, &QState::entered, this, [this] {
        // Clears shown first, so the hide slide's finish can conceal the panel.
        shown = false;
        // Without a running slide (the start, a zero duration) the panel goes at once.
        if (!hideSlide || hideSlide->state() != QAbstractAnimation::Running)
            Conceal();
    });
    machine->setInitialState(hiddenState);

    // The fade is created once and reused across calls.
    if (!fade)
        fade = new QPropertyAnimation;
    // A new effect replaced the old one: the fade follows the current one.
    fade->stop();
    fade->setTargetObject(effect);
    fade->setPropertyName("opacity");
    // The fade animates the effect's opacity on each transition; the Zvalue assignment has no
    // matching animation and applies at once.
    machine->addDefaultAnimation(fade);

    // The panel starts concealed until the first toggle.
    shown = false;
    Conceal();
    p->setZValue(0.5);
    machine->start();
    return true;
}

namespace {

// Showing slides from one point to the other, hiding slides back.
void AimSlides(QPropertyAnimation *show, QPropertyAnimation *hide, QPointF from, QPointF to)
{
    show->setStartValue(from);
    show->setEndValue(to);
    hide->setStartValue(to);
    hide->setEndValue(from);
}

} // namespace

void GDialogItem::SlideTo(QPointF a)
{
    if (!showSlide || !hideSlide || !Proxy())
        return;
    // Shows from where the proxy is now to a, and hiding returns to that spot; GButtonView calls
    // this to move an open panel to its new slot.
    AimSlides(showSlide, hideSlide, Proxy()->pos(), a);
}

void GDialogItem::SlideFrom(QPointF a)
{
    if (!showSlide || !hideSlide || !Proxy())
        return;
    // Shows from a to where the proxy is now; GButtonView calls this before a panel opens, with
    // the end of the stack or the bottom of the buttons.
    AimSlides(showSlide, hideSlide, a, Proxy()->pos());
}

void GDialogItem::Resize(int width, int height)
{
    // Negative sizes become 0.
    if (Proxy())
        Proxy()->resize(qMax(0, width), qMax(0, height));
}
