/*
 * A page item that re-raises pointer moves and, except in state 2, sends scene events to
 * PageEvents along with its viewer and accepted drop type.
 */
#include "gcustomimageeventitem.h"

#include "pageevents_p.h"

GCustomImageEventItem::GCustomImageEventItem(GGraphicsView *view, const QPointF &position,
                                             GImageViewer *viewer)
    : GCustomItem(view, position, nullptr)
    , viewer(viewer)
{
    kind = ItemKindPage;
}

void GCustomImageEventItem::HandleAction(const Action &action)
{
    if (action.kind == ActionPointerMoved)
        Q_EMIT RaiseAction(action);
}

bool GCustomImageEventItem::ApplySettings(StyleBag *)
{
    return true;
}

void GCustomImageEventItem::SetState(int value)
{
    GCustomItem::SetState(value);
    // The base takes the state first; PageEvents then sets the cursor for it.
    PageEvents::ShowCursor(GetItem(), value);
}

bool GCustomImageEventItem::SceneEvent(QEvent *event)
{
    if (state == 2)
        return GCustomItem::SceneEvent(event);
    return PageEvents::Handle(this, viewer, dropType, event);
}

void GCustomImageEventItem::AcceptDrops(const char *mimeType)
{
    dropType = mimeType;
    // A null type stops drops; any other type turns them on and is handed to PageEvents.
    setAcceptDrops(mimeType != nullptr);
}
