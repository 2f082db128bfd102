/*
 * Shows a picture from the image style, taking a document's pixmap first, then a given pixmap,
 * then a file path; then it sets the z level and attaches the item to a parent.
 */
#include "gimageitem.h"

#include "document.h"
#include "stylekeys.h"

#include <QPixmap>

GImageItem::GImageItem(GGraphicsView *view, const QPointF &position)
    : GPixmapItem(view, position, nullptr)
{
}

void GImageItem::HandleAction(const Action &action)
{
    if (action.kind == ActionPointerMoved)
        Q_EMIT RaiseAction(action);
}

bool GImageItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gImageSettings, value);
    const GImageItemProp style = qvariant_cast<GImageItemProp>(value);
    if (style.document) {
        setPixmap(style.document->GetPixmap());
    } else if (style.pixmap) {
        setPixmap(*style.pixmap);
    } else {
        QPixmap picture;
        if (!picture.load(style.path))
            return false;
        setPixmap(picture);
    }
    setZValue(style.zValue);
    // An item is never made its own parent, and a parent without a scene item is skipped.
    if (style.parent && style.parent->GetItem() && style.parent->GetItem() != this)
        setParentItem(style.parent->GetItem());
    return true;
}
