/*
 * Tells whether a clear-all request may remove a selection area.
 */
#include "gselectionview.h"

#include "gselectitem.h"

bool GSelectionView::IsIdleArea(const GSelectItem *area)
{
    return area && area->SelectionState() <= SelectionDrawing;
}
