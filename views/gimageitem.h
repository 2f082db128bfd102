#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

// A picture on a scene (a document's page, a given pixmap or a file) at a z level,
// optionally attached to another item.
class GImageItem : public GPixmapItem
{
    Q_OBJECT

public:
    using GImageItemProp = ::GImageItemProp;

    GImageItem(GGraphicsView *view, const QPointF &position);

    // Re-raises pointer moves so that they reach whoever the item is connected to.
    void HandleAction(const Action &action) override;
    // Shows the "gImageSettings" picture; false without a bag or for a file that does not
    // load (the previous picture stays).
    bool ApplySettings(StyleBag *settings) override;
};
