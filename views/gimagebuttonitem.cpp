/*
 * Passes clicks on a picture to its target item: ApplySettings takes the target from the image
 * style, and OnClick re-emits the target's ItemClicked.
 */
#include "gimagebuttonitem.h"

#include "stylekeys.h"

GImageButtonItem::GImageButtonItem(GGraphicsView *view, const QPointF &position)
    : GImageItem(view, position)
{
    connect(this, &GGraphicsItem::ItemClicked, this, &GImageButtonItem::OnClick);
}

bool GImageButtonItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gImageSettings, value);
    target = qvariant_cast<GImageItemProp>(value).parent;
    GImageItem::ApplySettings(settings);
    return true;
}

void GImageButtonItem::OnClick()
{
    // A picture that is its own target would re-emit its own click.
    if (target && target != this)
        Q_EMIT target->ItemClicked();
}
