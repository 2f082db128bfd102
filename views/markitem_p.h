#pragma once

#include "lookstates.h"
#include "stylerecords.h"

#include <QPointF>
#include <QtGlobal>

// What the glyph and word items on a page share: dragging, clicking, colouring by score
// and their own opacities.
namespace MarkItem {

// A press exactly at the item's origin counts as none.
inline bool Pressed(const QPointF &p)
{
    return !qFuzzyIsNull(p.x()) || !qFuzzyIsNull(p.y());
}

// A release this close to its press is a click; further away it ends a drag.
inline bool IsClick(const QPointF &pressScenePos, const QPointF &releaseScenePos)
{
    const QPointF d = releaseScenePos - pressScenePos;
    return qAbs(d.x()) < 5 && qAbs(d.y()) < 5;
}

// The colour slot of a score from 0 to 100 among count slots.
inline int ScoreColorIndex(int score, int count)
{
    count = qBound(1, count, StyleColorSlots);
    return qBound(0, score / (100 / count), count - 1);
}

// The normal, hover and clicked opacities: the object's own where it has them (clicked
// looks as normal), else the style's.
template<class Object, class Style>
void SetOpacities(LookStates &looks, const Object *object, const Style &style)
{
    if (object->HasOpacity()) {
        looks.opacity[0] = object->NormalOpacity() / 100.0;
        looks.opacity[1] = object->HoverOpacity() / 100.0;
        looks.opacity[2] = object->NormalOpacity() / 100.0;
    } else {
        looks.opacity[0] = style.normalOpacity;
        looks.opacity[1] = style.hoverOpacity;
        looks.opacity[2] = style.clickOpacity;
    }
}

} // namespace MarkItem
