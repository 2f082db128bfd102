/*
 * Draws a scene toggle button whose fill and opacity follow a three-state machine built in
 * ApplySettings from a style entry. ItemHover and ItemClicked drive the machine. ItemClicked also
 * flips the toggled flag through OnClick, which raises ActionButtonToggled. HandleAction replays
 * the same signals, and ApplySettings may run again to rebuild the effect and the machine.
 */
#include "gbuttonitem.h"

#include "stylekeys.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QSignalTransition>
#include <QStateMachine>

GButtonItem::GButtonItem(GGraphicsView *view, quint8 id, const QPointF &position)
    : GPolygonItem(view, position, nullptr)
    , buttonId(id)
{
    // Every click, whether from the pointer or from HandleAction, reaches OnClick through this
    // connection.
    connect(this, &GGraphicsItem::ItemClicked, this, &GButtonItem::OnClick);
}

GButtonItem::~GButtonItem()
{
    // The machine assigns to this item's properties: stop it before the item goes.
    delete machine;
    delete animation;
}

void GButtonItem::HandleAction(const Action &action)
{
    if (action.kind != ActionButtonToggled)
        return;
    // An outside toggle drives the look and the state exactly like a pointer click.
    Q_EMIT ItemHover(true);
    Q_EMIT ItemClicked();
    Q_EMIT ItemHover(false);
}

void GButtonItem::OnClick()
{
    toggled = !toggled;
    // The new value travels as the action's data, so receivers read the state after the flip.
    Q_EMIT RaiseAction(Action(ActionButtonToggled, static_cast<GObject *>(this), toggled));
}

bool GButtonItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gButtonSettings, value);
    const GButtonItemProp style = qvariant_cast<GButtonItemProp>(value);

    setPolygon(style.polygon);
    setBrush(QBrush(style.normalColor));
    setPen(Qt::NoPen);

    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(style.normalOpacity);
    setGraphicsEffect(effect); // deletes the previous effect

    const QRectF box = style.polygon.boundingRect();
    auto brushOf = [&](const QColor &c) {
        // Kind 1 fades from the colour at the centre to transparent at half the box width, so a
        // polygon 40 wide gets a radius of 20.
        if (style.brushKind != 1)
            return QBrush(c);
        QRadialGradient gradient(box.center(), box.width() / 2);
        gradient.setColorAt(0, c);
        gradient.setColorAt(1, Qt::transparent);
        return QBrush(gradient);
    };

    // Re-applying settings discards the old machine and its states, which still point at the
    // replaced effect.
    delete machine;
    // Owned by the item (not the view), so it goes with the button.
    machine = new QStateMachine(this);
    auto *normal = new QState(machine);
    auto *hovered = new QState(machine);
    auto *clicked = new QState(machine);
    normal->assignProperty(effect, "opacity", style.normalOpacity);
    normal->assignProperty(this, "mybrush", brushOf(style.normalColor));
    hovered->assignProperty(effect, "opacity", style.hoverOpacity);
    hovered->assignProperty(this, "mybrush", brushOf(style.hoverColor));
    clicked->assignProperty(effect, "opacity", style.clickOpacity);
    clicked->assignProperty(this, "mybrush", brushOf(style.clickColor));
    // The transitions ignore the hover flag: any ItemHover moves between normal and hovered, any
    // ItemClicked moves between hovered and clicked, and clicked has no hover transition.
    normal->addTransition(this, &GGraphicsItem::ItemHover, hovered);
    hovered->addTransition(this, &GGraphicsItem::ItemHover, normal);
    hovered->addTransition(this, &GGraphicsItem::ItemClicked, clicked);
    clicked->addTransition(this, &GGraphicsItem::ItemClicked, hovered);
    machine->setInitialState(normal);

    if (!animation)
        animation = new QPropertyAnimation;
    // The effect was replaced: the animation must follow the current one.
    animation->setTargetObject(effect);
    animation->setPropertyName("opacity");
    // Only opacity is animated; the brush assignments take effect at once.
    machine->addDefaultAnimation(animation);

    setZValue(1.0);
    machine->start();
    return true;
}
