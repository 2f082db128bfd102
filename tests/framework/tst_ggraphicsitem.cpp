/*
 * Qt Test cases for the graphics item base classes, driven through a GGraphicsView whose scene
 * each item joins when it is built. Small subclasses give the abstract action and settings hooks
 * empty bodies so the pixmap and widget items can be built, and a helper delivers synthetic hover
 * and mouse events through the scene. The cases check scene membership and parenting, hover and
 * click signals outside edit mode, the action kinds raised in edit mode, the press flag the view
 * keeps across items, position clamping against the scene rectangle, and that a widget item
 * deletes its embedded widget.
 */
#include "ggraphicsitem.h"
#include "ggraphicsview.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Makes the pixmap item constructible by giving its two overridable hooks no-op bodies;
// ApplySettings reports success without reading the bag.
class PixItem : public GPixmapItem
{
public:
    using GPixmapItem::GPixmapItem;
    void HandleAction(const Action &) override {}
    bool ApplySettings(StyleBag *) override { return true; }
};

class WidgetItem : public GWidgetItem
{
public:
    using GWidgetItem::GWidgetItem;
    void HandleAction(const Action &) override {}
    bool ApplySettings(StyleBag *) override { return true; }
};

// Picks the event class from the type: the three hover types get a hover event, any other type
// gets a mouse event with the left button set. The item must already be in a scene, since the
// event goes through item->scene().
void send(QGraphicsItem *item, QEvent::Type type, QPointF scenePos = QPointF())
{
    if (type == QEvent::GraphicsSceneHoverEnter || type == QEvent::GraphicsSceneHoverLeave
        || type == QEvent::GraphicsSceneHoverMove) {
        QGraphicsSceneHoverEvent e(type);
        e.setScenePos(scenePos);
        item->scene()->sendEvent(item, &e);
    } else {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(scenePos);
        e.setButton(Qt::LeftButton);
        item->scene()->sendEvent(item, &e);
    }
}
} // namespace

class TestGGraphicsItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addToScene()
    {
        // Built without a view, the item has no scene, and AddToScene refuses it and returns
        // false.
        PixItem orphan(nullptr, QPointF(5, 5));
        QCOMPARE(orphan.GetItem(), static_cast<QGraphicsItem *>(&orphan));
        QVERIFY(!orphan.scene());
        QVERIFY(!orphan.AddToScene(orphan.GetItem(), QPointF()));

        GGraphicsView view;
        PixItem parent(&view, QPointF(10, 20));
        QCOMPARE(parent.scene(), view.scene());
        QCOMPARE(parent.pos(), QPointF(10, 20));
        QVERIFY(parent.acceptHoverEvents());
        // Passing the parent item as the last argument parents the child; the scene then lists
        // both, so its count is 2.
        PixItem child(&view, QPointF(1, 2), &parent);
        QCOMPARE(child.scene(), view.scene());
        QCOMPARE(child.parentItem(), static_cast<QGraphicsItem *>(&parent));
        QCOMPARE(view.scene()->items().count(), 2);
        // Pixmap items report QGraphicsItem::UserType + 2; the widget item below reports UserType
        // + 5.
        QCOMPARE(child.type(), int(QGraphicsItem::UserType + 2));

        // Setting the "mypos" property moves the item, so the property maps onto pos().
        parent.setProperty("mypos", QPointF(7, 8));
        QCOMPARE(parent.pos(), QPointF(7, 8));
    }

    void hoverAndClickOutsideEditMode()
    {
        GGraphicsView view;
        PixItem item(&view, QPointF());
        QSignalSpy hover(&item, &GGraphicsItem::ItemHover);
        QSignalSpy clicked(&item, &GGraphicsItem::ItemClicked);
        QSignalSpy raised(&item, &GObject::RaiseAction);
        // Two enters in a row still give one ItemHover(true): a repeated enter is not reported
        // again.
        send(&item, QEvent::GraphicsSceneHoverEnter);
        send(&item, QEvent::GraphicsSceneHoverEnter);
        QCOMPARE(hover.count(), 1);
        QCOMPARE(hover.at(0).at(0).toBool(), true);
        QCOMPARE(item.cursor().shape(), Qt::PointingHandCursor);
        send(&item, QEvent::GraphicsSceneHoverLeave);
        QCOMPARE(hover.count(), 2);
        QCOMPARE(hover.at(1).at(0).toBool(), false);
        // Leaving swaps the pointing-hand cursor for an open hand and emits ItemHover(false).
        QCOMPARE(item.cursor().shape(), Qt::OpenHandCursor);
        // Outside edit mode a release counts as a click: ItemClicked fires and no action is
        // raised.
        send(&item, QEvent::GraphicsSceneMouseRelease);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(raised.count(), 0);
    }

    void editModeActions_data()
    {
        // Each row lists the event types to send and the action kinds expected from RaiseAction,
        // in order.
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<QList<int>>("kinds");
        const int press = QEvent::GraphicsSceneMousePress;
        const int release = QEvent::GraphicsSceneMouseRelease;
        const int dbl = QEvent::GraphicsSceneMouseDoubleClick;
        const int move = QEvent::GraphicsSceneHoverMove;
        QTest::newRow("press release") << QList<int>{press, release} << QList<int>{9, 10};
        QTest::newRow("release alone") << QList<int>{release} << QList<int>{10};
        // A press after a press raises the same kind as the release in the first row, not a second
        // press-kind action.
        QTest::newRow("second press ignored") << QList<int>{press, press} << QList<int>{9, 10};
        QTest::newRow("double click") << QList<int>{press, release, dbl, release}
                                      << QList<int>{9, 10, 11, 10};
        // In edit mode a hover move is reported as an action rather than through ItemHover.
        QTest::newRow("hover move") << QList<int>{move} << QList<int>{8};
    }
    void editModeActions()
    {
        QFETCH(QList<int>, events);
        QFETCH(QList<int>, kinds);
        GGraphicsView view;
        view.editMode = true;
        PixItem item(&view, QPointF());
        QSignalSpy hover(&item, &GGraphicsItem::ItemHover);
        QList<int> seen;
        QList<QVariant> data;
        // Records every raised action's kind and data and checks that the item names itself as
        // sender.
        connect(&item, &GObject::RaiseAction, this, [&](const Action &a) {
            seen << a.kind;
            data << a.data;
            QCOMPARE(a.sender, static_cast<QObject *>(&item));
        });
        for (int type : events)
            send(&item, QEvent::Type(type), QPointF(3, 4));
        QCOMPARE(seen, kinds);
        for (int i = 0; i < seen.size(); ++i) {
            // Only the pressed-item action carries the item itself; every other kind carries the
            // scene position that send passed, (3, 4).
            if (seen[i] == ActionItemPressed)
                QCOMPARE(qvariant_cast<GGraphicsItem *>(data[i]), &item);
            else
                QCOMPARE(data[i].toPointF(), QPointF(3, 4));
        }
        // Edit mode silences ItemHover entirely, even in the hover move row.
        QCOMPARE(hover.count(), 0);
    }

    void pressedFlagIsSharedByTheScene()
    {
        GGraphicsView view;
        view.editMode = true;
        PixItem a(&view, QPointF());
        PixItem b(&view, QPointF(50, 50));
        QSignalSpy raisedB(&b, &GObject::RaiseAction);
        // The press lands on a and the release on b; b raises nothing, and the view's
        // pointerPressed flag is clear afterwards, so the flag lives on the view, not on either
        // item.
        send(&a, QEvent::GraphicsSceneMousePress);
        send(&b, QEvent::GraphicsSceneMouseRelease);
        QCOMPARE(raisedB.count(), 0);
        QVERIFY(!view.pointerPressed);
    }

    void boundPosition_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("inside") << QPointF(10, 10) << QSizeF(20, 20) << QPointF(10, 10);
        QTest::newRow("left of scene") << QPointF(-30, 10) << QSizeF(20, 20) << QPointF(0, 10);
        // With the 200 x 100 scene and a 20 x 20 size, the far corner may reach 200 - 20 = 180 and
        // 100 - 20 = 80, so (190, 90) is pulled back to (180, 80).
        QTest::newRow("far corner out") << QPointF(190, 90) << QSizeF(20, 20) << QPointF(180, 80);
        QTest::newRow("far corner on the edges")
            << QPointF(180, 80) << QSizeF(20, 20) << QPointF(180, 80);
        // Too large for the scene: the near edges stay on it, never left of or above it.
        QTest::newRow("larger than scene") << QPointF(0, 0) << QSizeF(300, 20) << QPointF(0, 0);
        QTest::newRow("wider than scene") << QPointF(50, 10) << QSizeF(300, 20) << QPointF(0, 10);
        // When the size exceeds the scene width, x goes to 0 from either side; the height rows
        // follow the same rule for y.
        QTest::newRow("wider, right of scene")
            << QPointF(250, 10) << QSizeF(300, 20) << QPointF(0, 10);
        QTest::newRow("taller than scene") << QPointF(10, 50) << QSizeF(20, 150) << QPointF(10, 0);
        QTest::newRow("larger both ways") << QPointF(150, 90) << QSizeF(260, 130) << QPointF(0, 0);
    }
    void boundPosition()
    {
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, expected);
        GGraphicsView view;
        view.setSceneRect(0, 0, 200, 100);
        PixItem item(&view, QPointF());
        // The result depends on the scene rectangle set above, not on the item's own position.
        QCOMPARE(item.BoundPosition(position, size), expected);
    }

    void widgetItemOwnsItsProxy()
    {
        GGraphicsView view;
        auto *item = new WidgetItem(&view, QPointF(4, 4));
        QPointer<QLabel> label = new QLabel(QStringLiteral("x"));
        // The label is handed to the item's proxy; the QPointer lets the test see whether it gets
        // deleted.
        item->Proxy()->setWidget(label);
        QCOMPARE(item->GetItem()->scene(), view.scene());
        QCOMPARE(item->GetItem()->type(), int(QGraphicsItem::UserType + 5));
        // Deleting the item deletes the proxy together with its label and removes the item,
        // leaving the scene empty.
        delete item;
        QVERIFY(label.isNull());
        QVERIFY(view.scene()->items().isEmpty());
    }
};

// Generates main(); the .moc include supplies the meta-object code for the Q_OBJECT class declared
// in this .cpp.
QTEST_MAIN(TestGGraphicsItem)
#include "tst_ggraphicsitem.moc"
