/*
 * Routes the page picture's scene events to PageEvents with its viewer and drop type, except in
 * state 2, which the viewer sets while an area is drawn; there the plain picture handling applies.
 */
#include "gimageeventitem.h"

#include "pageevents_p.h"

GImageEventItem::GImageEventItem(GGraphicsView *view, const QPointF &position, GImageViewer *viewer)
    : GImageItem(view, position)
    , viewer(viewer)
{
}

void GImageEventItem::SetState(int value)
{
    GImageItem::SetState(value);
    PageEvents::ShowCursor(GetItem(), value);
}

bool GImageEventItem::SceneEvent(QEvent *event)
{
    if (state == 2)
        return GImageItem::SceneEvent(event);
    return PageEvents::Handle(this, viewer, dropType, event);
}

void GImageEventItem::AcceptDrops(const char *mimeType)
{
    dropType = mimeType;
    setAcceptDrops(mimeType != nullptr);
}
