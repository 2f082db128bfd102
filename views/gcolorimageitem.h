#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

// A picture filled with a three-stop linear colour gradient: a panel background.
class GColorImageItem : public GPixmapItem
{
    Q_OBJECT

public:
    using GColorImageItemProp = ::GColorImageItemProp;

    GColorImageItem(GGraphicsView *view, const QPointF &position);

    void HandleAction(const Action &) override {}
    bool ApplySettings(StyleBag *settings) override;
};
