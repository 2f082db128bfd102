/*
 * Reports the glyph under the pointer and, with corner actions on, presses in a row's top-right
 * hot spot, as Actions carrying the row's GlyphRole data. hoveredIndex is kept by move and leave
 * events, and a press must land on that row.
 */
#include "gsymbollist.h"

#include <QMouseEvent>

GSymbolList::GSymbolList(bool cornerAction, QWidget *parent)
    : QListView(parent)
    , cornerAction(cornerAction)
{
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(true);
}

GSymbolList::GSymbolList(QWidget *parent)
    : GSymbolList(false, parent)
{
}

QVariant GSymbolList::GlyphAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model())
        return QVariant();
    return model()->data(index, GlyphRole);
}

void GSymbolList::Raise(int kind, const QVariant &glyph)
{
    Action action;
    action.kind = kind;
    action.sender = this;
    action.senderClass = SenderWidget;
    action.data = glyph;
    Q_EMIT RaiseAction(action);
}

void GSymbolList::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index == hoveredIndex)
        return;
    hoveredIndex = index;
    Raise(ActionSymbolHovered, GlyphAt(hoveredIndex));
}

void GSymbolList::leaveEvent(QEvent *)
{
    hoveredIndex = QModelIndex();
    Raise(ActionSymbolHovered, QVariant());
}

void GSymbolList::mousePressEvent(QMouseEvent *event)
{
    if (!cornerAction || !hoveredIndex.isValid())
        return;
    if (indexAt(event->pos()) != hoveredIndex)
        return;
    const QRect r = visualRect(hoveredIndex);
    const QPoint p = event->pos();
    // With a row whose right edge is 199 and top is 40, a press at (190, 45) gives 9 and 5, both
    // under 16, so the glyph is removed; at (180, 45) the 19 misses.
    if (r.right() - p.x() < 16 && p.y() - r.top() < 16)
        Raise(ActionRemoveGlyphFromWord, GlyphAt(hoveredIndex));
}
