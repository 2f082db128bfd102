/*
 * Qt Test cases for the selection areas, the rectangle GSelectArea and the polygon GSelectPoly,
 * both made through GSelectItem. Helpers turn an area's outline list into points, feed it pointer
 * actions as the view would, and send mouse events through the scene. The cases follow an area
 * from drawing against its anchor, through clamping to the page, state changes including those
 * from worker threads, the state label, border hit testing and pressing to move or resize, to
 * drawing a polygon.
 */
#include "geventmanager.h"
#include "ggraphicsview.h"
#include "gselectitem.h"
#include "norvane/records.h"
#include "stylekeys.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <thread>
#include <QtTest>

namespace {
// GetOutline hands back a linked list of points that the caller owns; the loop copies each point,
// truncating it to int, and deletes the node before moving on.
QList<QPoint> Outline(GSelectItem *area)
{
    QList<QPoint> points;
    GlyphPoint *head = area->GetOutline();
    while (head) {
        points << QPoint(int(head->x), int(head->y));
        GlyphPoint *next = head->next;
        delete head;
        head = next;
    }
    return points;
}

// Delivers a point action to the area with no sender, as HandleAction would receive it.
void Point(GSelectItem *area, int kind, QPointF p)
{
    area->HandleAction(Action(kind, static_cast<GObject *>(nullptr), p));
}

// Sets both the item and the scene position, then sends the event through the scene, so the area
// must be in one.
void Mouse(GSelectItem *area, QEvent::Type type, QPointF itemPos)
{
    QGraphicsSceneMouseEvent e(type);
    e.setPos(itemPos);
    e.setScenePos(area->mapToScene(itemPos));
    e.setButton(Qt::LeftButton);
    area->scene()->sendEvent(area, &e);
}
} // namespace

class TestGSelectItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createByKeyIdentity()
    {
        GGraphicsView view;
        char rectangle[] = "Rectangle";
        // A local character array is refused, while each of the StyleKey constants below produces
        // an area.
        QVERIFY(!GSelectItem::Create(rectangle, &view, QPointF()));
        QScopedPointer<GSelectItem> rect(GSelectItem::Create(StyleKey::Rectangle, &view, QPointF()));
        QScopedPointer<GSelectItem> poly(GSelectItem::Create(StyleKey::Polygon, &view, QPointF()));
        QVERIFY(qobject_cast<GSelectArea *>(rect.data()));
        QVERIFY(qobject_cast<GSelectPoly *>(poly.data()));
        QCOMPARE(rect->Kind(), int(ItemKindSelection));
        QCOMPARE(rect->type(), int(QGraphicsItem::UserType + 2));
        // A rectangle starts at 20 x 20.
        QCOMPARE(static_cast<GSelectArea *>(rect.data())->Size(), QSizeF(20, 20));
    }

    void drawRectangleAgainstTheAnchor()
    {
        GGraphicsView view;
        view.setSceneRect(0, 0, 500, 500);
        GSelectArea area(&view, QPointF());
        area.SetSelectionState(SelectionDrawing);
        // While drawing, moves before the first click have no anchor to measure against and change
        // nothing.
        Point(&area, ActionPointerMoved, QPointF(70, 70)); // before the anchor: ignored
        QCOMPARE(area.pos(), QPointF());
        QVERIFY(area.pixmap().isNull());
        Point(&area, ActionPointClicked, QPointF(100, 100));
        QCOMPARE(area.pos(), QPointF(100, 100));
        // Moving to (40, 60), above and left of the anchor (100, 100), puts the area at the
        // pointer and sizes it 100 - 40 = 60 wide and 100 - 60 = 40 high, so the rectangle can
        // grow in any direction from the anchor.
        Point(&area, ActionPointerMoved, QPointF(40, 60));
        QCOMPARE(area.pos(), QPointF(40, 60));
        QCOMPARE(area.Size(), QSizeF(60, 40));
        QCOMPARE(area.pixmap().size(), QSize(60, 40));
        // The second click finishes the rectangle; its outline runs clockwise from the top-left
        // corner.
        Point(&area, ActionPointClicked, QPointF(40, 60));
        QCOMPARE(area.SelectionState(), int(SelectionIdle));
        QCOMPARE(Outline(&area), (QList<QPoint>{{40, 60}, {100, 60}, {100, 100}, {40, 100}}));
    }

    void zeroSizeKeepsPreviousPixmap()
    {
        GGraphicsView view;
        GSelectArea area(&view, QPointF());
        area.SetSelectionState(SelectionDrawing);
        Point(&area, ActionPointClicked, QPointF(10, 10));
        Point(&area, ActionPointerMoved, QPointF(30, 20));
        const qint64 key = area.pixmap().cacheKey();
        // (50, 10) is level with the anchor, a height of 0, so no new pixmap is made and the cache
        // key stays the same.
        Point(&area, ActionPointerMoved, QPointF(50, 10)); // height 0
        QCOMPARE(area.pixmap().cacheKey(), key);
    }

    void outlineIsClampedToThePage()
    {
        GGraphicsView view;
        view.setSceneRect(0, 0, 100, 50);
        GSelectArea area(&view, QPointF(-10, 40));
        // The 20 x 20 area at (-10, 40) spans x -10..10 and y 40..60; clamped to the 100 x 50
        // scene it keeps x 0..10 and y 40..50.
        QCOMPARE(Outline(&area), (QList<QPoint>{{0, 40}, {10, 40}, {10, 50}, {0, 50}}));
    }

    void selectionState_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("movable");
        // Each row sets an initial state and then a new one: some lower values are refused (4
        // after 7, 5 after 9) while others are taken, and only the move back to 0 leaves the area
        // movable.
        QTest::newRow("4 on 7 stays 7") << 7 << 4 << 7 << false;
        QTest::newRow("5 on 9 stays 9") << 9 << 5 << 9 << false;
        QTest::newRow("4 on 5") << 5 << 4 << 4 << false;
        QTest::newRow("4 on idle") << 0 << 4 << 4 << false;
        QTest::newRow("7 on 4") << 4 << 7 << 7 << false;
        QTest::newRow("drawing") << 0 << 3 << 3 << false;
        QTest::newRow("back to idle") << 8 << 0 << 0 << true;
    }
    void selectionState()
    {
        QFETCH(int, initial);
        QFETCH(int, value);
        QFETCH(int, expected);
        QFETCH(bool, movable);
        GGraphicsView view;
        GSelectArea area(&view, QPointF());
        area.SetSelectionState(initial);
        area.SetSelectionState(value);
        QCOMPARE(area.SelectionState(), expected);
        QCOMPARE(bool(area.flags() & QGraphicsItem::ItemIsMovable), movable);
    }

    void workersNeverStepBack()
    {
        GGraphicsView view;
        GSelectArea area(&view, QPointF());
        // Four threads move the area on while this thread keeps asking for the queued state; the
        // state must end on the last worker state, so a queued request never undoes later
        // progress.
        area.SetSelectionState(SelectionQueued);
        std::vector<std::thread> jobs;
        for (int i = 0; i < 4; ++i)
            jobs.emplace_back([&area] {
                area.SetSelectionState(SelectionAccepted);
                area.SetSelectionState(SelectionRecognizing);
            });
        for (int i = 0; i < 100; ++i)
            area.SetSelectionState(SelectionQueued);
        for (auto &job : jobs)
            job.join();
        QCOMPARE(area.SelectionState(), int(SelectionRecognizing));
        // The refresh posted by the workers restyles on this thread.
        QTRY_VERIFY(!area.pixmap().isNull());
        QVERIFY(!(area.flags() & QGraphicsItem::ItemIsMovable));
    }

    void stateLabelSize_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pixelSize");
        // Heights 30 and 300 give 10 and 25, so the label size does not grow in proportion to the
        // height; a 2-pixel height still gives 1.
        QTest::newRow("30") << 30 << 10;
        QTest::newRow("300") << 300 << 25;
        QTest::newRow("2") << 2 << 1;
    }
    void stateLabelSize()
    {
        QFETCH(int, height);
        QFETCH(int, pixelSize);
        GGraphicsView view;
        GSelectArea area(&view, QPointF());
        QPixmap pixmap(100, height);
        QPainter painter(&pixmap);
        QFont font;
        QColor color(Qt::red);
        font.setPixelSize(40);
        // A fresh area draws no label and leaves the font at the 40 set beforehand; once erasing,
        // the label size is written into the font.
        area.PaintStateLabel(&painter, QRectF(pixmap.rect()), &font, &color);
        QCOMPARE(font.pixelSize(), 40); // idle areas draw no label
        area.SetSelectionState(SelectionErasing);
        area.PaintStateLabel(&painter, QRectF(pixmap.rect()), &font, &color);
        QCOMPARE(font.pixelSize(), pixelSize);
    }

    void hitTestBorder_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("cursor");
        // Each corner value here is the sum of its two sides' values, e.g. bottom-right 10 = right
        // 2 + bottom 8; the centre hits no edge and keeps the pointing-hand cursor.
        QTest::newRow("top-left corner") << QPointF(2, 2) << 5 << int(Qt::SizeFDiagCursor);
        QTest::newRow("centre") << QPointF(50, 25) << 0 << int(Qt::PointingHandCursor);
        QTest::newRow("right") << QPointF(95, 25) << 2 << int(Qt::SizeHorCursor);
        QTest::newRow("bottom") << QPointF(50, 48) << 8 << int(Qt::SizeVerCursor);
        QTest::newRow("top-right") << QPointF(95, 2) << 6 << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right") << QPointF(95, 48) << 10 << int(Qt::SizeFDiagCursor);
    }
    void hitTestBorder()
    {
        QFETCH(QPointF, point);
        QFETCH(int, edges);
        QFETCH(int, cursor);
        GGraphicsView view;
        GSelectArea area(&view, QPointF());
        StyleBag bag;
        GSelectAreaProp style = area.Style();
        style.size = QSizeF(100, 50);
        // Applying a bag with a new size under the Rectangle key resizes the area to 100 x 50
        // before hit testing.
        bag.Set(StyleKey::Rectangle, QVariant::fromValue(style));
        area.ApplySettings(&bag);
        int shape = -1;
        QCOMPARE(area.HitTestBorder(point.x(), point.y(), &shape), edges != 0);
        QCOMPARE(area.Edges(), edges);
        QCOMPARE(shape, cursor);

        GSelectPoly poly(&view, QPointF());
        // A polygon has no resizable border: the hit test is false and reports the pointing-hand
        // cursor.
        QVERIFY(!poly.HitTestBorder(point.x(), point.y(), &shape));
        QCOMPARE(shape, int(Qt::PointingHandCursor));
    }

    void pressMovesOrResizes()
    {
        GGraphicsView view;
        view.setSceneRect(0, 0, 1000, 1000);
        GSelectArea area(&view, QPointF(100, 100));
        StyleBag bag;
        GSelectAreaProp style = area.Style();
        style.size = QSizeF(100, 50);
        bag.Set(StyleKey::Rectangle, QVariant::fromValue(style));
        area.ApplySettings(&bag);
        // A line Locate Text placed stays one while it is moved, not once its edges are
        // dragged by hand.
        area.SetLocatedLine(true);

        // A press away from the border starts moving; moving the mouse by (10, 10) shifts the area
        // from (100, 100) to (110, 110), and the release returns it to idle with the located-line
        // mark still set.
        Mouse(&area, QEvent::GraphicsSceneMousePress, QPointF(50, 25));
        QCOMPARE(area.SelectionState(), int(SelectionMoving));
        Mouse(&area, QEvent::GraphicsSceneMouseMove, QPointF(60, 35));
        QCOMPARE(area.pos(), QPointF(110, 110));
        Mouse(&area, QEvent::GraphicsSceneMouseRelease, QPointF(60, 35));
        QCOMPARE(area.SelectionState(), int(SelectionIdle));
        QVERIFY(area.IsLocatedLine());

        // Grab the bottom-right corner and drag it outwards, then far past the top-left.
        Mouse(&area, QEvent::GraphicsSceneMousePress, QPointF(98, 48));
        QCOMPARE(area.SelectionState(), int(SelectionResizing));
        QCOMPARE(area.cursor().shape(), Qt::SizeFDiagCursor);
        // Dragging the corner by (10, 10) grows 100 x 50 to 110 x 60, and resizing by hand clears
        // the located-line mark.
        Mouse(&area, QEvent::GraphicsSceneMouseMove, QPointF(108, 58));
        QCOMPARE(area.Size(), QSizeF(110, 60));
        QVERIFY(!area.IsLocatedLine());
        Mouse(&area, QEvent::GraphicsSceneMouseMove, QPointF(-500, -500));
        // Dragging far past the opposite corner never takes either side below 1.
        QVERIFY(area.Size().width() >= 1 && area.Size().height() >= 1);
        Mouse(&area, QEvent::GraphicsSceneMouseRelease, QPointF());
    }

    void lockedAreasIgnorePresses()
    {
        GGraphicsView view;
        GSelectArea area(&view, QPointF(10, 10));
        // For each of these states a press and drag neither changes the state nor moves the area.
        for (int state : {3, 4, 7, 9}) {
            area.SetSelectionState(state);
            Mouse(&area, QEvent::GraphicsSceneMousePress, QPointF(5, 5));
            Mouse(&area, QEvent::GraphicsSceneMouseMove, QPointF(50, 50));
            QCOMPARE(area.SelectionState(), state);
            QCOMPARE(area.pos(), QPointF(10, 10));
        }
    }

    void drawPolygon()
    {
        GGraphicsView view;
        view.setSceneRect(0, 0, 500, 500);
        GSelectPoly poly(&view, QPointF());
        poly.SetSelectionState(SelectionDrawing);
        // With no first vertex a move draws nothing.
        Point(&poly, ActionPointerMoved, QPointF(5, 5)); // no vertex yet: ignored
        QVERIFY(poly.pixmap().isNull());
        Point(&poly, ActionPointClicked, QPointF(10, 10));
        Point(&poly, ActionPointClicked, QPointF(60, 20));
        Point(&poly, ActionPointerMoved, QPointF(30, 80));
        QCOMPARE(poly.pos(), QPointF(10, 10));
        // The vertices and pointer span y 10..80, so the pixmap is 80 - 10 + 1 = 71 pixels high,
        // and the item sits at the first vertex (10, 10).
        QCOMPARE(poly.pixmap().height(), 71);
        Point(&poly, ActionPointClicked, QPointF(30, 80));
        // The double click finishes the polygon; the outline has three vertices, so it adds no
        // vertex of its own after the click at the same point.
        Point(&poly, ActionPointDoubleClicked, QPointF(30, 80));
        QCOMPARE(poly.SelectionState(), int(SelectionIdle));
        QCOMPARE(Outline(&poly), (QList<QPoint>{{10, 10}, {60, 20}, {30, 80}}));
        // A moved polygon reports where it stands, also after a restyle.
        poly.setPos(QPointF(110, 10));
        QCOMPARE(Outline(&poly).first(), QPoint(110, 10));
        // The outline shifts with the item by (100, 0), and the state change keeps both the
        // position and the shifted outline.
        poly.SetState(3);
        QCOMPARE(poly.pos(), QPointF(110, 10));
        QCOMPARE(Outline(&poly), (QList<QPoint>{{110, 10}, {160, 20}, {130, 80}}));
    }
};

QTEST_MAIN(TestGSelectItem)
#include "tst_gselectitem.moc"
