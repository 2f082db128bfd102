#pragma once

#include <QRectF>

#include <list>

class GGraphicsItem;
class GSelectItem;

// What the processing engine needs of a document view that holds selection areas: where an
// area lies on the page and which areas lie inside a page rectangle. The document views
// implement it beside their tab base; the engine finds it through the document's tab.
//
// Both operations are called from the engine's worker threads. An implementation must not
// read the scene there: it asks the GUI thread (as GetItemsInArea does through the bus) or
// answers from a copy of the geometry that the GUI thread keeps up to date.
class GSelectionView
{
public:
    // The area's page rectangle in whole units; null stands for the current area, and
    // without one the result is the empty rectangle.
    virtual QRectF GetSelectionRect(GSelectItem *area) = 0;
    // Empties out, then fills it with the selection areas inside the page rectangle.
    virtual void GetSelectionsInArea(const QRectF &area, std::list<GGraphicsItem *> &out) = 0;

    // Whether an area may be removed by a request to clear all areas (action 16): only
    // areas without a queued or running job (state 3 or less) may go; the others stay
    // until their job removes them.
    static bool IsIdleArea(const GSelectItem *area);

    virtual ~GSelectionView() = default;
};
