/*
 * Draws one PDF page in a page view and records, for each view, the scene rectangle that view
 * showed when a page was last painted. The record lives in a static hash guarded by a mutex, so
 * VisibleArea can be called from worker threads while paint, which runs on the GUI thread, updates
 * it. ForgetView removes a view's entry when the view goes.
 */
#include "gpdfpageitem.h"

#include "ggraphicsview.h"
#include "gimageviewer.h"
#include "pdf.h"

#include <QHash>
#include <QPainter>

#include <mutex>

namespace {

std::mutex s_visibleLock;
QHash<GTab *, QRectF> &Visible()
{
    // A function-local static, made on first use, keyed by the view the rectangle belongs to.
    static QHash<GTab *, QRectF> visible;
    return visible;
}

} // namespace

GPdfPageItem::GPdfPageItem(GGraphicsView *view, const QPointF &position, GImageViewer *viewer,
                           Pdf *document, int page)
    : GCustomImageEventItem(view, position, viewer)
    , document(document)
    , page(page)
{
    // A null document gives an empty rectangle, and paint then draws nothing.
    const QSize size = document ? document->GetSize(page) : QSize(0, 0);
    rect = QRectF(0, 0, size.width(), size.height());
}

QRectF GPdfPageItem::boundingRect() const
{
    return rect;
}

void GPdfPageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    GImageViewer *viewer = Viewer();
    if (!document || !viewer)
        return;
    const QRectF shown = viewer->GetVisibleSceneRect();
    {
        std::lock_guard<std::mutex> locker(s_visibleLock);
        Visible().insert(viewer, shown);
    }
    GGraphicsView *view = viewer->GetGraphicsView();
    // A missing view or a zoom of 0 or less renders at 1.
    const double zoom = view && view->ZoomFactor() > 0 ? view->ZoomFactor() : 1.0;
    const QPixmap picture = document->RenderPage(page, zoom, zoom);
    if (picture.isNull())
        return;
    painter->save();
    // At zoom 2 a page 600 units wide renders about 1200 pixels wide and is drawn scaled by 0.5,
    // so it covers 600 scene units at full screen sharpness.
    painter->scale(1.0 / zoom, 1.0 / zoom);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(0, 0, picture);
    painter->restore();
}

QRectF GPdfPageItem::VisibleArea(GTab *tab)
{
    std::lock_guard<std::mutex> locker(s_visibleLock);
    // A view that never painted, or was forgotten, gets an empty rectangle.
    return Visible().value(tab);
}

void GPdfPageItem::ForgetView(GTab *tab)
{
    std::lock_guard<std::mutex> locker(s_visibleLock);
    Visible().remove(tab);
}
