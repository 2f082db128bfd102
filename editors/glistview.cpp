/*
 * Handles each press as usual, then ignores it so the parent receives it.
 */
#include "glistview.h"

#include <QMouseEvent>

void GListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    event->ignore();
}
