/*
 * Binds the program's items to Qt graphics items. Each wrapper class forwards its sceneEvent to an
 * owning GGraphicsItem, which places the Qt item on the view's scene and turns pointer events into
 * signals or bus actions. Outside edit mode, releases and hovers become ItemClicked and ItemHover.
 * In edit mode, presses, releases, double clicks and moves are raised as actions carrying scene
 * positions. The view's pointerPressed flag is shared by all items of one view.
 */
#include "ggraphicsitem.h"

#include "ggraphicsview.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneHoverEvent>

GGraphicsItem::GGraphicsItem(GGraphicsView *view)
    : view(view)
{}

void GGraphicsItem::Activate() {}

void GGraphicsItem::SetState(int value)
{
    state = value;
}

// Moves a top-left position so an item of the given size lies inside the scene rect. For a rect
// from 0,0 to 100,100, position (90,-10) and size 30x20: the position clamps to (90,0), its far
// corner (120,20) clamps to (100,20), and the result is (70,0).
QPointF GGraphicsItem::BoundPosition(QPointF position, QSizeF size)
{
    if (!view)
        return position;
    const QRectF r = view->sceneRect();
    auto clamp = [&r](QPointF p) {
        return QPointF(std::min(std::max(p.x(), r.left()), r.right()),
                       std::min(std::max(p.y(), r.top()), r.bottom()));
    };
    QPointF p = position;
    if (!r.contains(p))
        p = clamp(p);
    QPointF q = p + QPointF(size.width(), size.height());
    if (r.contains(q))
        return p;
    q = clamp(q) - QPointF(size.width(), size.height());
    // An item larger than the scene keeps its near edges on it, never left of or above it.
    return QPointF(std::max(q.x(), r.left()), std::max(q.y(), r.top()));
}

bool GGraphicsItem::AddToScene(QGraphicsItem *qtItem, const QPointF &position)
{
    // Without a view the Qt item is still remembered, for MyPos and the cursors, but it is neither
    // placed nor set to take hovers.
    if (!view) {
        item = qtItem;
        return false;
    }
    if (!view->scene() || !qtItem)
        return false;
    // An item already on a scene is left there rather than added again.
    if (!qtItem->scene())
        view->scene()->addItem(qtItem);
    qtItem->setAcceptHoverEvents(true);
    qtItem->setPos(position);
    item = qtItem;
    return true;
}

QPointF GGraphicsItem::MyPos() const
{
    return item ? item->pos() : QPointF();
}

void GGraphicsItem::SetMyPos(const QPointF &pos)
{
    if (item)
        item->setPos(pos);
}

void GGraphicsItem::Raise(int kind, const QVariant &data)
{
    Q_EMIT RaiseAction(Action(kind, static_cast<GObject *>(this), data));
}

bool GGraphicsItem::SceneEvent(QEvent *event)
{
    // A null view counts as out of edit mode, so the edit branch below can use view freely.
    if (!view || !view->editMode) {
        switch (event->type()) {
        case QEvent::GraphicsSceneMouseRelease:
            Q_EMIT ItemClicked();
            // Returning false keeps the wrapped graphic item's own handling from running, while a
            // proxy widget still gets the event through its base class.
            return false;
        case QEvent::GraphicsSceneHoverEnter:
            // The flag makes a repeated enter raise nothing.
            if (hovered)
                return false;
            hovered = true;
            if (item)
                item->setCursor(Qt::PointingHandCursor);
            Q_EMIT ItemHover(true);
            return false;
        case QEvent::GraphicsSceneHoverLeave:
            if (hovered) {
                hovered = false;
                if (item)
                    item->setCursor(Qt::OpenHandCursor);
                Q_EMIT ItemHover(false);
            }
            return false;
        default:
            return false;
        }
    }

    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        // Only the first item of the view to see a press raises it, until a release clears the
        // flag.
        if (!view->pointerPressed) {
            view->pointerPressed = true;
            Raise(ActionItemPressed, QVariant::fromValue(this));
            Raise(ActionPointClicked, static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
        }
        break;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // A release with no press recorded on the view raises a point click of its own.
        if (view->pointerPressed)
            view->pointerPressed = false;
        else
            Raise(ActionPointClicked, static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
        break;
    case QEvent::GraphicsSceneMouseDoubleClick:
        Raise(ActionPointDoubleClicked,
              static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
        break;
    case QEvent::GraphicsSceneHoverMove:
        Raise(ActionPointerMoved, static_cast<QGraphicsSceneHoverEvent *>(event)->scenePos());
        break;
    default:
        break;
    }
    // Edit mode consumes every scene event, so a proxied widget receives none.
    return true;
}

bool gQGraphicsItem::sceneEvent(QEvent *event)
{
    return owner ? owner->SceneEvent(event) : QGraphicsItem::sceneEvent(event);
}

bool gQGraphicsPixmap::sceneEvent(QEvent *event)
{
    return owner ? owner->SceneEvent(event) : QGraphicsPixmapItem::sceneEvent(event);
}

bool gQGraphicsPolygon::sceneEvent(QEvent *event)
{
    return owner ? owner->SceneEvent(event) : QGraphicsPolygonItem::sceneEvent(event);
}

bool gQGraphicsSimpleText::sceneEvent(QEvent *event)
{
    return owner ? owner->SceneEvent(event) : QGraphicsSimpleTextItem::sceneEvent(event);
}

bool gQGraphicsProxyWidget::sceneEvent(QEvent *event)
{
    if (owner && owner->SceneEvent(event))
        return true;
    return QGraphicsProxyWidget::sceneEvent(event);
}

GCustomItem::GCustomItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem)
    : GGraphicsItem(view)
    , gQGraphicsItem(parentItem)
{
    // Each constructor makes itself the wrapper's owner, then places the item at the given
    // position.
    SetOwner(this);
    AddToScene(GetItem(), position);
}

GPixmapItem::GPixmapItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem)
    : GGraphicsItem(view)
    , gQGraphicsPixmap(parentItem)
{
    SetOwner(this);
    AddToScene(GetItem(), position);
}

GPolygonItem::GPolygonItem(GGraphicsView *view, const QPointF &position,
                           QGraphicsItem *parentItem)
    : GGraphicsItem(view)
    , gQGraphicsPolygon(parentItem)
{
    SetOwner(this);
    AddToScene(GetItem(), position);
}

GTextItem::GTextItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem)
    : GGraphicsItem(view)
    , gQGraphicsSimpleText(parentItem)
{
    SetOwner(this);
    AddToScene(GetItem(), position);
}

GWidgetItem::GWidgetItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem)
    : GGraphicsItem(view)
    , proxy(new gQGraphicsProxyWidget(parentItem))
{
    proxy->SetOwner(this);
    AddToScene(proxy, position);
}

GWidgetItem::~GWidgetItem()
{
    if (proxy) {
        // The proxy routes events to us: it must not outlive its owner.
        proxy->SetOwner(nullptr);
        if (proxy->scene())
            proxy->scene()->removeItem(proxy);
        delete proxy;
        proxy = nullptr;
    }
}

void GWidgetItem::RedrawDialog()
{
    if (proxy && proxy->widget())
        proxy->widget()->update();
}
