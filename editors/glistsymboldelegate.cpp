/*
 * Two delegates for symbol pictures. GListSymbolDelegate paints the QPixmap a cell's display value
 * points at. When the cell is selected it scales the picture by the ratio of the selected size to
 * the normal size and may add a corner icon loaded once at construction. It reports the selected
 * size for every cell. GSymbolCellDelegate leaves painting to its base class and only caps the
 * picture size at the cell less the style's focus margin.
 */
#include "glistsymboldelegate.h"

#include "styleregistry.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int ClearIconResource = 10;
constexpr int CornerSize = 16;
} // namespace

GListSymbolDelegate::GListSymbolDelegate(int width, int height, int selectedWidth,
                                         int selectedHeight, bool cornerIcon)
    : width(width)
    , height(height)
    , selectedWidth(selectedWidth)
    , selectedHeight(selectedHeight)
    , cornerIcon(cornerIcon)
{
    // The icon is loaded only when corner icons are wanted and is stretched to a CornerSize
    // square, whatever its own proportions.
    if (cornerIcon) {
        cornerPixmap
            = QPixmap(StyleRegistry::ResourcePath(ClearIconResource))
                  .scaled(CornerSize, CornerSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
}

void GListSymbolDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // Null both for a null picture and for a value that is no pointer at all.
    void *pointer = index.data(Qt::DisplayRole).value<void *>();
    if (!pointer)
        return;

    // Scaling works on this copy and leaves the model's pixmap as it is.
    QPixmap picture = *static_cast<const QPixmap *>(pointer);
    QSize size = picture.size();
    bool drawCorner = cornerIcon;
    if (option.state & QStyle::State_Selected) {
        // Equal normal and selected sizes mean no enlargement and no corner icon. Otherwise a
        // 32x32 normal and 48x48 selected size turns a 40x40 picture into 60x60. A normal size
        // that is not positive skips the scaling, so it never divides by zero.
        if (width == selectedWidth && height == selectedHeight) {
            drawCorner = false;
        } else if (width > 0 && height > 0) {
            size.setWidth(int(size.width() * (float(selectedWidth) / float(width))));
            size.setHeight(int(size.height() * (float(selectedHeight) / float(height))));
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    } else {
        // Unselected cells never show the corner icon.
        drawCorner = false;
    }

    const QRect &r = option.rect;
    // A picture larger than its cell (the pack's signs are larger than the lists' cells) is
    // shrunk into it, keeping its proportions, so it shows whole.
    if (size.width() > r.width() || size.height() > r.height())
        size = size.scaled(r.size(), Qt::KeepAspectRatio);
    painter->save();
    // Centred using the inclusive width: a 50-wide cell and a 30-wide size start 10 pixels in. The
    // target uses size, which after the shrink may be smaller than the picture, so drawPixmap
    // scales the picture into it.
    painter->drawPixmap(QRect(r.left() + (r.right() - r.left() - size.width() + 1) / 2,
                              r.top() + (r.bottom() - r.top() - size.height() + 1) / 2,
                              size.width(), size.height()),
                        picture);
    if (drawCorner)
        painter->drawPixmap(QRect(r.right() - CornerSize, r.top(), CornerSize, CornerSize),
                            cornerPixmap);
    painter->restore();
}

QSize GListSymbolDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (!index.isValid())
        return QSize(-1, -1);
    // Cells keep one size whether selected or not, so the layout does not shift when the selection
    // moves.
    return QSize(selectedWidth, selectedHeight);
}

void GSymbolCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->features & QStyleOptionViewItem::HasDecoration))
        return;
    // The style keeps this margin on either side of an item's picture.
    const QWidget *widget = option->widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A 40x40 cell with a focus margin of 2 gives a margin of 3 and a 34x34 cap. A cell too small
    // for both margins gives an invalid room, and the size is left as it is.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QSize room = option->rect.size() - QSize(2 * margin, 2 * margin);
    if (room.isValid())
        option->decorationSize = option->decorationSize.boundedTo(room);
}
