/*
 * Implements page selection areas: a rectangle and a polygon share a base that numbers each area,
 * keeps its state atomically and moves or resizes it under the mouse. While drawing, point actions
 * reach HandleAction, which sets pointA and pointB and calls ApplySettings(nullptr) to reshape the
 * area and paint its pixmap through PaintShape. Workers report job stages through
 * SetSelectionState, which updates the interaction flags on the item's thread and posts a refresh;
 * locked states paint a stage label.
 */
#include "gselectitem.h"

#include "geventmanager.h"
#include "ggraphicsview.h"
#include "norvane/glyphpoints.h"
#include "norvane/records.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
// Message-table ids of the stage labels, by selection state 4..9.
constexpr int StateLabel[] = {85, 85, 86, 87, 88, 89};

// A scene coordinate as an unsigned page pixel: truncated, never negative, never past
// the page (a negative double converted to unsigned is undefined).
unsigned ToPagePixel(double v, double limit)
{
    // This also catches NaN. Example: -3.2 gives 0, 12.9 gives 12, and 812.7 with limit 800 gives
    // 800; a negative limit clamps nothing above.
    if (!(v > 0))
        return 0;
    if (limit >= 0 && v > limit)
        v = limit;
    return unsigned(v);
}

using GlyphPoints::AppendPoint;

// It is pre-incremented for each area, so the first area gets 1 and 0 is left to mean none.
std::atomic<quint64> lastSerial{0};
} // namespace

GSelectItem *GSelectItem::Create(const char *shape, GGraphicsView *view, const QPointF &position,
                                 GGraphicsItem *parent)
{
    // Compares pointers, not text: only the StyleKey constants themselves match.
    if (shape == StyleKey::Rectangle)
        return new GSelectArea(view, position, parent);
    if (shape == StyleKey::Polygon)
        return new GSelectPoly(view, position, parent);
    return nullptr;
}

// Granularity 0.1 also sets the border band used by HitTestBorder; z 100 here becomes 1000 at the
// first ShowPixmap.
GSelectItem::GSelectItem(GGraphicsView *view, const QPointF &position, GGraphicsItem *parent)
    : GPixmapItem(view, position, parent ? parent->GetItem() : nullptr)
    , serial(++lastSerial)
{
    kind = ItemKindSelection;
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, false);
    setCursor(Qt::PointingHandCursor);
    setBoundingRegionGranularity(0.1);
    setZValue(100);
    if (parent)
        ConnectActions(parent, this);
}

QVariant GSelectItem::Naming(const GSelectItem *area)
{
    return NamingSerial(area ? area->serial : 0);
}

QVariant GSelectItem::NamingSerial(quint64 serial)
{
    return serial ? QVariant::fromValue<quint64>(serial) : QVariant();
}

quint64 GSelectItem::Named(const QVariant &data)
{
    // Only a ULongLong variant, such as NamingSerial makes, names an area; an int or text gives 0.
    return data.userType() == QMetaType::ULongLong ? data.toULongLong() : 0;
}

bool GSelectItem::NamesOther(const QVariant &data, quint64 serial)
{
    // Example: data naming 7 gives false for serial 7 and true for 8; empty data gives false.
    const quint64 named = Named(data);
    return named && named != serial;
}

bool GSelectItem::OnGuiThread() const
{
    return QThread::currentThread() == thread();
}

void GSelectItem::ShowProcessing(GLiniarGradient &gradient, const std::function<void()> &settle)
{
    // Flags are applied first, then ActionAreaDrawn is raised; addPoint is cleared before settle
    // so the repaint cannot append a polygon's last vertex a second time.
    ApplyInteraction();
    Q_EMIT RaiseAction(Action(ActionAreaDrawn, static_cast<GObject *>(this), Naming(this)));
    addPoint = false;
    settle();
    gradient = Gradient(StyleKey::SelectProcessing);
    ApplySettings(nullptr);
}

void GSelectItem::SetSelected(bool selected)
{
    // Deselecting posts nothing.
    if (selected)
        GEventManager::Instance()->Post(
            Action(ActionAreaSelected, static_cast<GObject *>(this), Naming(this)));
}

void GSelectItem::Activate()
{
    // Activation asks for the area's removal through a posted action; nothing is deleted here.
    GEventManager::Instance()->Post(
        Action(ActionRemoveArea, static_cast<GObject *>(this), Naming(this)));
}

void GSelectItem::SetSelectionState(int value)
{
    // Queued and Accepted may arrive after a worker has moved on, so they are stored only while
    // the state is at most Accepted. Example: at Locating (6), a late Queued (4) leaves the state
    // at 6.
    if (value == SelectionQueued || value == SelectionAccepted) {
        // A worker may already have moved the job further: never step back from it.
        int current = selectionState.load();
        while (current <= SelectionAccepted
               && !selectionState.compare_exchange_weak(current, value)) {
        }
    } else {
        selectionState.store(value);
    }
    const int now = selectionState.load();
    if (now >= SelectionQueued && now <= SelectionTranslating) {
        if (OnGuiThread())
            ApplyInteraction();
        // The restyle and repaint run on the GUI thread, which also applies the flags
        // when the call came from a worker.
        GEventManager::Instance()->PostRefresh(this);
        return;
    }
    if (OnGuiThread())
        ApplyInteraction();
    else
        QMetaObject::invokeMethod(
            this, [this] { ApplyInteraction(); }, Qt::QueuedConnection);
}

void GSelectItem::ApplyInteraction()
{
    const int s = selectionState.load();
    // Drawing and locked states turn movement off, which makes SceneEvent decline the mouse;
    // selectable is changed only for locked states.
    if (s == SelectionDrawing) {
        setAcceptHoverEvents(false);
        setFlag(QGraphicsItem::ItemIsMovable, false);
    } else if (s >= SelectionQueued && s <= SelectionTranslating) {
        setAcceptHoverEvents(false);
        setFlag(QGraphicsItem::ItemIsSelectable, false);
        setFlag(QGraphicsItem::ItemIsMovable, false);
    } else {
        setAcceptHoverEvents(true);
        setFlag(QGraphicsItem::ItemIsMovable, true);
    }
}

void GSelectItem::FinishDrawing()
{
    selectionState.store(SelectionIdle);
    ApplyInteraction();
    SetSelected(true);
}

void GSelectItem::ShowPixmap(const QPixmap &pixmap)
{
    setPixmap(pixmap);
    setZValue(1000);
}

GLiniarGradient GSelectItem::Gradient(const char *key)
{
    // A registry value of another type gives a default gradient, as qvariant_cast does.
    return qvariant_cast<GLiniarGradient>(StyleRegistry::Get(key));
}

void GSelectItem::PaintShape(QPixmap &pixmap, const GLiniarGradient &gradient, int pen,
                             const std::function<void(QPainter &)> &draw)
{
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient brush(gradient.start, gradient.finalStop);
    brush.setColorAt(0, gradient.startColor);
    brush.setColorAt(1, gradient.stopColor);
    painter.setBrush(brush);
    painter.setPen(QColor(Qt::GlobalColor(pen)));
    draw(painter);
    // These are copies because PaintStateLabel resizes the font; the style's gradient keeps its
    // own.
    QFont font = gradient.labelFont;
    QColor color = gradient.labelColor;
    PaintStateLabel(&painter, QRectF(pixmap.rect()), &font, &color);
}

void GSelectItem::PaintStateLabel(QPainter *painter, QRectF rect, QFont *font, QColor *color)
{
    const int s = selectionState.load();
    // States 4..9 index StateLabel from 0 to 5; other states draw no label.
    if (s < SelectionQueued || s > SelectionTranslating || !painter || !font || !color)
        return;
    const QString text = StyleRegistry::Text(StateLabel[s - SelectionQueued], "Quillora");
    if (text.isEmpty())
        return;
    // Height 30 gives 10 pixels, 120 gives 25, and 2 gives 1.
    font->setPixelSize(std::clamp(int(rect.height() / 3), 1, 25));
    painter->save();
    painter->setFont(*font);
    painter->setPen(*color);
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

bool GSelectItem::SceneEvent(QEvent *event)
{
    if (GGraphicsItem::SceneEvent(event))
        return true;
    // Drawing and locked states clear ItemIsMovable, so their mouse events are returned unhandled.
    if (!(flags() & QGraphicsItem::ItemIsMovable))
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        // pointA is the grab point in item coordinates; HitTestBorder also sets edges for the
        // drag.
        pointA = mouse->pos();
        int cursor = Qt::PointingHandCursor;
        const bool border = HitTestBorder(pointA.x(), pointA.y(), &cursor);
        selectionState.store(border ? SelectionResizing : SelectionMoving);
        setCursor(Qt::CursorShape(cursor));
        SetSelected(true);
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        const int s = selectionState.load();
        if (s != SelectionMoving && s != SelectionResizing)
            return true;
        // Resize: pointB is the pointer's step, ApplySettings(nullptr) grows the size by it, and
        // pointA follows the pointer; on a left or top edge that coordinate is zeroed so the edge
        // meets the pointer. Example: width 100 at x 50 grabbed at 98; moving 10 right gives width
        // 110, pointA.x 108, and x stays 158 − 108 = 50.
        if (s == SelectionResizing) {
            // Hand resizing makes the edges the user's, so the area is no longer a located line.
            locatedLine.store(false);
            const QPointF q = mouse->pos();
            pointB = q - pointA;
            ApplySettings(nullptr);
            pointA = q;
            if (edges & 1)
                pointA.setX(0);
            if (edges & 4)
                pointA.setY(0);
        }
        setPos(mouse->scenePos() - pointA);
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        selectionState.store(SelectionIdle);
        return true;
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverLeave:
        return true;
    case QEvent::GraphicsSceneHoverMove:
        if (selectionState.load() == SelectionIdle) {
            int cursor = Qt::PointingHandCursor;
            const QPointF p = static_cast<QGraphicsSceneHoverEvent *>(event)->pos();
            HitTestBorder(p.x(), p.y(), &cursor);
            setCursor(Qt::CursorShape(cursor));
        }
        return true;
    default:
        return false;
    }
}

// ---- rectangle -------------------------------------------------------------------------

GSelectArea::GSelectArea(GGraphicsView *view, const QPointF &position, GGraphicsItem *parent)
    : GSelectItem(view, position, parent)
{
    style.size = QSizeF(-1, -1);
    style = qvariant_cast<GSelectAreaProp>(StyleRegistry::Get(StyleKey::Rectangle));
}

GlyphPoint *GSelectArea::GetOutline()
{
    // Corners run clockwise from the top-left, each clamped by ToPagePixel. Example: at (-5, 10),
    // width 100, scene right 80, the x values are 0, 80, 80 and 0.
    const QPointF o = pos();
    const double w = style.size.width();
    const double h = style.size.height();
    const double maxX = view ? view->sceneRect().right() : -1;
    const double maxY = view ? view->sceneRect().bottom() : -1;
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    const QPointF corners[] = {o, o + QPointF(w, 0), o + QPointF(w, h), o + QPointF(0, h)};
    for (const QPointF &c : corners)
        AppendPoint(head, tail, ToPagePixel(c.x(), maxX), ToPagePixel(c.y(), maxY));
    return head;
}

bool GSelectArea::HitTestBorder(double x, double y, int *cursor)
{
    const QRectF r = boundingRect();
    const double g = boundingRegionGranularity();
    const double w = r.width();
    const double h = r.height();
    // edges bits: 1 left, 2 right, 4 top, 8 bottom, each set when the point is within the band of
    // that side.
    edges = 0;
    if (x < g * w)
        edges = 1;
    else if (x > w - g * w)
        edges = 2;
    if (y < g * h)
        edges += 4;
    else if (y > h - g * h)
        edges += 8;
    int shape = Qt::PointingHandCursor;
    // Example: in a 200×100 box, (195, 4) gives 2 + 4 = 6, the top-right corner, so the cursor is
    // SizeBDiagCursor.
    switch (edges) {
    case 1:
    case 2:
        shape = Qt::SizeHorCursor;
        break;
    case 4:
    case 8:
        shape = Qt::SizeVerCursor;
        break;
    case 5:
    case 10:
        shape = Qt::SizeFDiagCursor;
        break;
    case 6:
    case 9:
        shape = Qt::SizeBDiagCursor;
        break;
    default:
        break;
    }
    if (cursor)
        *cursor = shape;
    return edges != 0;
}

bool GSelectArea::ApplySettings(StyleBag *settings)
{
    // A bag answering 0 for the rectangle key replaces the style; either way the area repaints.
    if (settings) {
        QVariant value;
        if (settings->Get(StyleKey::Rectangle, value) == 0)
            style = qvariant_cast<GSelectAreaProp>(value);
        Repaint();
        return true;
    }
    double w = style.size.width();
    double h = style.size.height();
    switch (selectionState.load()) {
    // A grab within the left or top band grows the area by stepping outward, which is a negative
    // step, so that delta is negated.
    case SelectionResizing: {
        const double g = boundingRegionGranularity();
        double dx = pointB.x();
        double dy = pointB.y();
        if (pointA.y() <= g * h)
            dy = -dy;
        if (pointA.x() <= g * w)
            dx = -dx;
        // A drag past the opposite edge stops at one pixel rather than turning the
        // rectangle inside out.
        w = std::max(1.0, w + dx);
        h = std::max(1.0, h + dy);
        style.size = QSizeF(w, h);
        break;
    }
    case SelectionDrawing:
        // The first click moves the item to the clicked point and clears both points; a click once
        // placed finishes drawing.
        if (clickPending) {
            if (placed) {
                clickPending = false;
                FinishDrawing();
            } else {
                setPos(pos() + pointA);
                placed = true;
                pointA = QPointF();
                pointB = QPointF();
            }
            return true;
        } else {
            // pointB holds the fixed corner and pointA the pointer, both item-relative;
            // subtracting their minimum makes their sum the extent, and moveBy puts the item on
            // the top-left. Example: item at (100,100), pointB (0,0), pointer (70,130) give size
            // 30×30, item (70,100) and pointB (30,0).
            const double mx = pointA.x() < pointB.x() ? pointA.x() : pointB.x();
            const double my = pointA.y() < pointB.y() ? pointA.y() : pointB.y();
            pointA -= QPointF(mx, my);
            pointB -= QPointF(mx, my);
            style.size = QSizeF(pointA.x() + pointB.x(), pointA.y() + pointB.y());
            moveBy(mx, my);
        }
        break;
    default:
        break;
    }
    Repaint();
    return true;
}

void GSelectArea::Repaint()
{
    // A width or height under 1 pixel leaves the current picture.
    const int w = int(style.size.width());
    const int h = int(style.size.height());
    if (w <= 0 || h <= 0)
        return;
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(Qt::GlobalColor(style.fillColor)));
    PaintShape(pixmap, style.gradient, style.penColor, [w, h](QPainter &painter) {
        painter.drawRoundedRect(QRectF(0, 0, w, h), 6, 6, Qt::AbsoluteSize);
    });
    ShowPixmap(pixmap);
}

void GSelectArea::SetState(int value)
{
    // State 3 (drawing) takes the drawing-done look and any other value the rectangle-done look;
    // the value is not stored here.
    style.gradient = Gradient(value == 3 ? StyleKey::SelectDrawDone : StyleKey::RectangleDone);
    clickPending = false;
    ApplySettings(nullptr);
}

void GSelectArea::HandleAction(const Action &action)
{
    const QPointF p = action.data.toPointF();
    switch (action.kind) {
    case ActionPointerMoved:
        // Moves before the first click are ignored, since there is no corner yet.
        if (placed) {
            clickPending = false;
            pointA = p - pos();
            ApplySettings(nullptr);
        }
        break;
    case ActionPointClicked:
        // placed is set only after the repaint, so the first click anchors the area and the next
        // one finishes it.
        pointA = p - pos();
        clickPending = true;
        ApplySettings(nullptr);
        clickPending = false;
        placed = true;
        break;
    case ActionPointDoubleClicked:
        if (selectionState.load() == SelectionDrawing)
            FinishDrawing();
        break;
    case ActionRefreshItem:
        ShowProcessing(style.gradient, [this] { clickPending = false; });
        break;
    default:
        break;
    }
}

// ---- polygon ---------------------------------------------------------------------------

GSelectPoly::GSelectPoly(GGraphicsView *view, const QPointF &position, GGraphicsItem *parent)
    : GSelectItem(view, position, parent)
{
    style = qvariant_cast<GSelectPolyProp>(StyleRegistry::Get(StyleKey::Polygon));
}

GlyphPoint *GSelectPoly::GetOutline()
{
    if (style.polygon.isEmpty())
        return nullptr;
    const QPointF o = pos();
    // Vertices are shifted to start at 0, then placed at the item, which Repaint put on their
    // box's corner. Example: (10,20), (30,25), (15,40) at item (110,220) give (110,220),
    // (130,225), (115,240).
    const QPolygonF local = style.polygon.translated(-style.polygon.boundingRect().topLeft());
    const double maxX = view ? view->sceneRect().right() : -1;
    const double maxY = view ? view->sceneRect().bottom() : -1;
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    for (const QPointF &v : local)
        AppendPoint(head, tail, ToPagePixel(o.x() + v.x(), maxX), ToPagePixel(o.y() + v.y(), maxY));
    return head;
}

bool GSelectPoly::HitTestBorder(double, double, int *cursor)
{
    // There is no border band, so a press always moves a polygon.
    if (cursor)
        *cursor = Qt::PointingHandCursor;
    return false;
}

bool GSelectPoly::ApplySettings(StyleBag *settings)
{
    if (settings) {
        QVariant value;
        if (settings->Get(StyleKey::Polygon, value) == 0)
            style = qvariant_cast<GSelectPolyProp>(value);
    }
    Repaint();
    return true;
}

void GSelectPoly::Repaint()
{
    // pointA and the vertices are scene points; a click stores pointA, while a pointer move only
    // draws it as a rubber-band vertex.
    if (addPoint)
        style.polygon.append(pointA);
    QPolygonF copy = style.polygon;
    if (!clickPending)
        copy.append(pointA);
    if (copy.isEmpty())
        return;
    // Rounded to integers; QPolygon's box counts both end pixels, so a span of 0..20 gives 21.
    const QPointF t = copy.boundingRect().topLeft();
    copy.translate(-t);
    const QPolygon points = copy.toPolygon();
    const QRect box = points.boundingRect();
    QPixmap pixmap(box.width(), box.height());
    pixmap.fill(QColor(Qt::GlobalColor(style.fillColor)));
    PaintShape(pixmap, style.gradient, style.penColor,
               [&points](QPainter &painter) { painter.drawPolygon(points, Qt::OddEvenFill); });
    ShowPixmap(pixmap);
    setPos(t);
}

void GSelectPoly::FollowItem()
{
    // A drag moves the item but not the vertices. Example: a box at (10,20) with the item at
    // (60,20) shifts each vertex by (50,0).
    if (!style.polygon.isEmpty())
        style.polygon.translate(pos() - style.polygon.boundingRect().topLeft());
}

void GSelectPoly::SetState(int value)
{
    style.gradient = Gradient(value == 3 ? StyleKey::SelectDrawDone : StyleKey::PolygonDone);
    FollowItem();
    clickPending = true;
    ApplySettings(nullptr);
}

void GSelectPoly::HandleAction(const Action &action)
{
    const QPointF p = action.data.toPointF();
    const bool drawing = selectionState.load() == SelectionDrawing;
    switch (action.kind) {
    case ActionPointerMoved:
        if (drawing && !style.polygon.isEmpty()) {
            pointA = p;
            clickPending = false;
            ApplySettings(nullptr);
        }
        break;
    case ActionPointClicked:
        if (drawing) {
            pointA = p;
            clickPending = true;
            // Both flags are cleared right after, so the vertex is stored once and later moves
            // show the rubber band again.
            addPoint = true;
            ApplySettings(nullptr);
            clickPending = false;
            addPoint = false;
        }
        break;
    case ActionPointDoubleClicked:
        if (drawing)
            FinishDrawing();
        break;
    case ActionRefreshItem:
        // The processing look shows the stored polygon where the item stands now, without
        // a rubber-band vertex.
        ShowProcessing(style.gradient, [this] {
            FollowItem();
            clickPending = true;
        });
        break;
    default:
        break;
    }
}
