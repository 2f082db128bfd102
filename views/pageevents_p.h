#pragma once

#include <QEvent>

class GGraphicsItem;
class GImageViewer;
class QGraphicsItem;

// What the page picture items do with the scene's events outside drawing mode: a press on
// the empty page releases the viewer's current item and falls through to the view's hand
// drag, the wheel zooms, and dictionary words dropped on the page are placed there.
namespace PageEvents {
// The answer of the item's SceneEvent for an event outside drawing mode.
bool Handle(GGraphicsItem *owner, GImageViewer *viewer, const char *dropType, QEvent *event);
// Drawing mode (state 2) shows the pointing hand, anything else the open hand.
void ShowCursor(QGraphicsItem *drawn, int state);
} // namespace PageEvents
