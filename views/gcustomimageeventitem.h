#pragma once

#include "ggraphicsitem.h"

class GImageViewer;

// The page behaviour of GImageEventItem for a page that paints itself: subclasses give
// the bounding rectangle and the painting.
class GCustomImageEventItem : public GCustomItem
{
    Q_OBJECT

public:
    GCustomImageEventItem(GGraphicsView *view, const QPointF &position, GImageViewer *viewer);

    // Re-raises pointer moves.
    void HandleAction(const Action &action) override;
    // Subclasses paint; the base has nothing to apply.
    bool ApplySettings(StyleBag *settings) override;
    void SetState(int state) override;
    bool SceneEvent(QEvent *event) override;
    virtual void AcceptDrops(const char *mimeType);

    GImageViewer *Viewer() const { return viewer; }
    const char *DropType() const { return dropType; }

private:
    GImageViewer *viewer;
    const char *dropType = nullptr;
};
