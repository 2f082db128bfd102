#pragma once

// The states of the main window's side bar that tests wait for before they look at it.

#include "gbuttonitem.h"
#include "gbuttonview.h"
#include "gdialogitem.h"
#include "ginfoitem.h"

#include <QGraphicsOpacityEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPropertyAnimation>

namespace SideBarDriver {

// A panel (of the side bar or of the wizard) at the end of its slide and fade: shown, opaque
// and at its place when open is true, else hidden.
inline bool PanelAtRest(GDialogItem *item, bool open, QPointF place)
{
    QGraphicsProxyWidget *proxy = item->Proxy();
    if (item->ShowAnimation()->state() == QAbstractAnimation::Running
        || item->HideAnimation()->state() == QAbstractAnimation::Running
        || item->OpacityAnimation()->state() == QAbstractAnimation::Running || item->Shown() != open
        || proxy->isVisible() != open)
        return false;
    return !open || (proxy->pos() == place && item->Effect()->opacity() >= 1.0);
}

// Every panel where its record says, no balloon sliding, and the project balloon, which
// starts its slide half a second after it is made, arrived at the bar's foot.
inline bool AtRest(GButtonView *bar)
{
    for (ButtonDialog *bd : bar->Records()) {
        if (!PanelAtRest(bd->dialogItem, bd->open, bd->target))
            return false;
    }
    if (bar->ProjectBalloon() && bar->ProjectBalloon()->x() < 0)
        return false;
    for (QGraphicsItem *item : bar->scene()->items()) {
        auto *balloon = dynamic_cast<GInfoItem *>(item);
        if (balloon && balloon->Sliding())
            return false;
    }
    return true;
}

// The record of the button with that identifier, or null.
inline ButtonDialog *Record(GButtonView *bar, int identifier)
{
    for (ButtonDialog *bd : bar->Records()) {
        if (bd->button->ButtonId() == identifier)
            return bd;
    }
    return nullptr;
}

// Where a point of a widget on a side-bar panel lies in the side bar's viewport.
inline QPoint InSideBar(QWidget *widget, QPoint at, QGraphicsView **view)
{
    QWidget *panel = widget->window();
    QGraphicsProxyWidget *proxy = panel->graphicsProxyWidget();
    *view = proxy->scene()->views().first();
    return (*view)->mapFromScene(proxy->mapToScene(widget->mapTo(panel, at)));
}

// The same point on the screen.
inline QPoint OnScreen(QWidget *widget, QPoint at)
{
    QGraphicsView *view = nullptr;
    const QPoint inBar = InSideBar(widget, at, &view);
    return view->viewport()->mapToGlobal(inBar);
}

} // namespace SideBarDriver
