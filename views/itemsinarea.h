#pragma once

#include <QList>
#include <QMetaType>
#include <QRectF>

#include <list>

class GGraphicsItem;
class GSelectItem;
class QGraphicsItem;

// Request of ActionItemsInArea, answered on the GUI thread: the scene items intersecting a
// page rectangle. The same road reads a selection area's page rectangle for a worker,
// which must not touch the scene itself.
struct ItemsInArea
{
    QRectF area;
    QList<QGraphicsItem *> items;
    // When not 0, the GUI thread also picks out the owners of the items of this ItemKind,
    // so the asking worker never reads a scene item.
    int itemKind = 0;
    std::list<GGraphicsItem *> owners;
    // Set to ask for the page rectangle of a selection area (null: the current one).
    bool wantSelectionRect = false;
    GSelectItem *selection = nullptr;
    QRectF selectionRect;
};

Q_DECLARE_METATYPE(ItemsInArea *)
