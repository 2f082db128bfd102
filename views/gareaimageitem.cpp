/*
 * Shows an image area as an unmovable, selectable polygon filled with the area's picture as a
 * texture. ApplySettings takes the area and the selection pen from the style bag, rebuilds the
 * outline and hands the three opacities to LookStates, which builds the machine and animation this
 * item deletes. Clicks toggle the clicked flag through MyItemClicked, and SetState(0) undoes a
 * click by emitting ItemClicked again.
 */
#include "gareaimageitem.h"

#include "geventmanager.h"
#include "lookstates.h"
#include "qimagearea.h"
#include "stylekeys.h"

#include <QCursor>
#include <QPropertyAnimation>
#include <QStateMachine>

GAreaImageItem::GAreaImageItem(GGraphicsView *view, const QPointF &position)
    : GPolygonItem(view, position, nullptr)
{
    kind = ItemKindImageArea;
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &GGraphicsItem::ItemClicked, this, &GAreaImageItem::MyItemClicked);
}

GAreaImageItem::~GAreaImageItem()
{
    delete machine;
    delete animation;
}

bool GAreaImageItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gAreaImageSettings, value);
    const GAreaImageItemProp style = qvariant_cast<GAreaImageItemProp>(value);
    area = style.area;
    selectionPen = style.pen;

    QPolygonF outline;
    if (area) {
        for (const GlyphPoint *p = area->Points(); p; p = p->next)
            outline << QPointF(p->x, p->y);
    }
    // The item sits at the outline's top-left and keeps the polygon relative to it: points
    // (10,20), (30,20), (30,40) give pos (10,20) and polygon (0,0), (20,0), (20,20).
    const QPointF corner = outline.boundingRect().topLeft();
    setPos(corner);
    setPolygon(outline.translated(-corner));

    QBrush fill = brush();
    if (area)
        fill.setTexture(area->Picture());
    setBrush(fill);
    setPen(Qt::NoPen);

    LookStates looks;
    looks.opacity[0] = style.normalOpacity;
    looks.opacity[1] = style.hoverOpacity;
    looks.opacity[2] = style.clickOpacity;
    looks.Build(this, GetItem(), machine, animation, style.zValue);
    return true;
}

void GAreaImageItem::Activate()
{
    GEventManager::Instance()->Post(
        Action(ActionRemoveAreaImage, static_cast<GObject *>(this), QVariant::fromValue(area)));
}

void GAreaImageItem::SetState(int value)
{
    if (value == 0) {
        if (!clicked)
            return;
        setPen(Qt::NoPen);
        // Back through the look states: clicked -> hover -> normal.
        Q_EMIT ItemClicked();
        Q_EMIT ItemHover(false);
    } else if (value == 3) {
        setPen(selectionPen);
    }
}

void GAreaImageItem::MyItemClicked()
{
    // Only the click that sets the flag raises ActionAreaImageClicked; the next click just clears
    // it.
    const bool was = clicked;
    clicked = !clicked;
    if (!was)
        Raise(ActionAreaImageClicked, QVariant::fromValue<GGraphicsItem *>(this));
}
