#pragma once

#include "gimageitem.h"

class GImageViewer;

// The page picture of a document tab: its cursor follows the viewer's drawing mode, a
// press on the empty page releases the viewer's current item, the wheel zooms, and
// dictionary words can be dropped on it.
class GImageEventItem : public GImageItem
{
    Q_OBJECT

public:
    GImageEventItem(GGraphicsView *view, const QPointF &position, GImageViewer *viewer);

    void SetState(int state) override;
    bool SceneEvent(QEvent *event) override;
    // Drops of this type are accepted from now on; null accepts none.
    virtual void AcceptDrops(const char *mimeType);

    GImageViewer *Viewer() const { return viewer; }
    const char *DropType() const { return dropType; }

private:
    GImageViewer *viewer;
    const char *dropType = nullptr;
};
