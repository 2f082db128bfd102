#pragma once

#include "gimageitem.h"

#include <QPointer>

// A picture that passes its clicks on to the item it is attached to, so a click on a
// button's picture counts as a click on the button.
class GImageButtonItem : public GImageItem
{
    Q_OBJECT

public:
    GImageButtonItem(GGraphicsView *view, const QPointF &position);

    // Like GImageItem, and the value's parent item becomes the click target.
    bool ApplySettings(StyleBag *settings) override;

    GGraphicsItem *Target() const { return target.data(); }

public Q_SLOTS:
    void OnClick();

private:
    QPointer<GGraphicsItem> target;
};
