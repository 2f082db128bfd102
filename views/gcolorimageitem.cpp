/*
 * Paints a three-colour linear gradient into a new pixmap sized from the style and shows it; each
 * ApplySettings paints the picture again.
 */
#include "gcolorimageitem.h"

#include "stylekeys.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

GColorImageItem::GColorImageItem(GGraphicsView *view, const QPointF &position)
    : GPixmapItem(view, position, nullptr)
{
}

bool GColorImageItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gColorImageSettings, value);
    const GColorImageItemProp style = qvariant_cast<GColorImageItemProp>(value);
    // An unset size paints an empty picture rather than asking for a negative one.
    QPixmap picture(qMax(0, style.size.width()), qMax(0, style.size.height()));
    picture.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QLinearGradient gradient(style.start, style.finalStop);
        // The middle colour sits 43% along the gradient line: from (0,0) to (0,300) it falls at y
        // 129.
        gradient.setColorAt(0, style.color1);
        gradient.setColorAt(0.43, style.color2);
        gradient.setColorAt(1.0, style.color3);
        painter.setBrush(gradient);
        // The rectangle runs from (0,0) to one pixel short of the picture's width and height.
        painter.drawRect(QRectF(QPointF(0, 0), QPointF(picture.width() - 1, picture.height() - 1)));
    }
    setPixmap(picture);
    return true;
}
