#include "ggraphicsview.h"

#include <QGraphicsSceneWheelEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace {
// Single-precision constants, compared against the double zoom product.
constexpr float ZoomStep = 1.25f;
constexpr float ZoomMax = 4.0f;
constexpr float ZoomMin = 0.3f;
} // namespace

GGraphicsView::GGraphicsView(QWidget *parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    const int w = width();
    const int h = height();
    setSceneRect(0, 0, w, h);
    centerOn(w / 2, h / 2);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // The filter re-centres before the resize; the anchor makes Qt keep that centre
    // once the viewport has its new size.
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    installEventFilter(this);
}

// The visible area is the viewport's, not the whole widget's: frame and scroll bars
// would otherwise shift the centre and make every zoom step drift.
QPointF GGraphicsView::VisibleCentre() const
{
    return mapToScene(viewport()->rect()).boundingRect().center();
}

bool GGraphicsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        centerOn(VisibleCentre());
        return false;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        Zoom(mapToScene(wheel->position().toPoint()), wheel->angleDelta().y());
        return false;
    }
    case QEvent::GraphicsSceneWheel: {
        auto *wheel = static_cast<QGraphicsSceneWheelEvent *>(event);
        Zoom(wheel->scenePos(), wheel->delta());
        return true;
    }
    default:
        return false;
    }
}

void GGraphicsView::Zoom(const QPointF &point, int delta)
{
    const QPoint pixel = mapFromScene(point);
    const QPointF centre = VisibleCentre();
    if (delta > 0) {
        if (zoom * ZoomStep > ZoomMax)
            return;
        scale(ZoomStep, ZoomStep);
        zoom *= ZoomStep;
    } else {
        if (zoom / ZoomStep < ZoomMin)
            return;
        scale(1.0 / ZoomStep, 1.0 / ZoomStep);
        zoom /= ZoomStep;
    }
    const QPointF moved = mapToScene(pixel);
    centerOn(point - moved + centre);
}
