/*
 * A main window base that answers actions as GObject does: custom events go to GEvent::Dispatch,
 * with HandleAction as the handler.
 */
#include "gmainwindow.h"

#include "gevent.h"

GMainWindow::GMainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags())
{
}

bool GMainWindow::HandleActionAsync(const Action &)
{
    return true;
}

void GMainWindow::customEvent(QEvent *event)
{
    GEvent::Dispatch(event, [this](const Action &action) { HandleAction(action); });
}
