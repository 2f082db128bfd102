/*
 * Turns posted custom events into HandleAction calls through GEvent::Dispatch; asynchronous
 * deliveries are accepted by default.
 */
#include "gwidget.h"

#include "gevent.h"

GWidget::GWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

bool GWidget::HandleActionAsync(const Action &)
{
    return true;
}

void GWidget::customEvent(QEvent *event)
{
    GEvent::Dispatch(event, [this](const Action &action) { HandleAction(action); });
}
