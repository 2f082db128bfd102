/*
 * Default action plumbing: the async hook keeps every delivery, and custom events go to
 * GEvent::Dispatch with HandleAction.
 */
#include "gobject.h"

#include "gevent.h"

GObject::GObject(QObject *parent)
    : QObject(parent)
{
}

bool GObject::HandleActionAsync(const Action &)
{
    return true;
}

void GObject::customEvent(QEvent *event)
{
    GEvent::Dispatch(event, [this](const Action &action) { HandleAction(action); });
}
