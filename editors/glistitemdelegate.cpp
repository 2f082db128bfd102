/*
 * Renders each row's text through a throwaway QLabel, styled with the even or odd style plus the
 * selected style when selected, into a transparent pixmap kept per row and selection state. Both
 * sizeHint and paint go through RowPixmap, so whichever the view calls first builds the picture
 * and the other reuses it; ClearCache and the destructor free every picture.
 */
#include "glistitemdelegate.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

GListItemDelegate::GListItemDelegate(const QString &evenStyle, const QString &oddStyle,
                                     const QString &selectedStyle, QObject *parent)
    : QStyledItemDelegate(parent)
    , evenStyle(evenStyle)
    , oddStyle(oddStyle)
    , selectedStyle(selectedStyle)
{
}

GListItemDelegate::~GListItemDelegate()
{
    ClearCache();
}

void GListItemDelegate::ClearCache()
{
    for (QPixmap *picture : normalCache)
        delete picture;
    for (QPixmap *picture : selectedCache)
        delete picture;
    normalCache.clear();
    selectedCache.clear();
}

QPixmap *GListItemDelegate::RowPixmap(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Both caches grow together with null slots, so a row valid in one is valid in the other; row
    // 5 with 3 entries resizes both to 6.
    const size_t row = size_t(index.row());
    if (row >= normalCache.size()) {
        normalCache.resize(row + 1, nullptr);
        selectedCache.resize(row + 1, nullptr);
    }
    const bool selected = option.state & QStyle::State_Selected;
    std::vector<QPixmap *> &cache = selected ? selectedCache : normalCache;
    if (cache[row])
        return cache[row];

    QLabel label;
    // Rows 1, 3, 5 take the odd style; the selected style is appended after it, so its rules come
    // later in the same sheet.
    label.setStyleSheet(row % 2 ? oddStyle : evenStyle);
    if (selected)
        label.setStyleSheet(label.styleSheet() + selectedStyle);
    label.setTextFormat(Qt::PlainText);
    label.setText(index.data(Qt::DisplayRole).toString());
    label.resize(label.sizeHint());

    auto *picture = new QPixmap(label.size());
    // The transparent fill keeps whatever the label leaves unpainted see-through.
    picture->fill(Qt::transparent);
    label.render(picture, QPoint(0, 0), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
    cache[row] = picture;
    return picture;
}

void GListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QPixmap *picture = RowPixmap(option, index);
    const QRect &r = option.rect;
    painter->save();
    // Left-aligned and centred vertically: a cell from top 10 to bottom 29 with a 14-pixel picture
    // draws it at 39 / 2 - 7 = 12.
    painter->drawPixmap(r.left(), (r.top() + r.bottom()) / 2 - picture->height() / 2, *picture);
    painter->restore();
}

QSize GListItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    if (!index.isValid())
        return QSize(-1, -1);
    // Asking for the size also builds and caches the picture.
    return RowPixmap(option, index)->size();
}
