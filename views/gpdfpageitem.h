#pragma once

#include "gcustomimageeventitem.h"

#include <QRectF>

class GTab;
class Pdf;

// One page of a PDF document in a page view: it paints its page rendered at the view's
// zoom, one picture pixel to one screen pixel, and behaves as a page picture otherwise.
class GPdfPageItem : public GCustomImageEventItem
{
    Q_OBJECT

public:
    // The rectangle is (0, 0) and the page's size in the document at this moment.
    GPdfPageItem(GGraphicsView *view, const QPointF &position, GImageViewer *viewer, Pdf *document,
                 int page);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    Pdf *GetDocument() const { return document; }
    int Page() const { return page; }

    // The part of the layout a PDF view showed when it last painted a page: any thread may
    // ask it (the engine does), while only the GUI thread may look at the view itself.
    static QRectF VisibleArea(GTab *tab);
    // A view that goes forgets what it showed.
    static void ForgetView(GTab *tab);

private:
    Pdf *document;
    int page;
    QRectF rect;
};
