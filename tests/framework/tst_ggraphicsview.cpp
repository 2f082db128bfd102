/*
 * Qt Test cases for GGraphicsView: its starting state, the bounded wheel zoom, keeping the zoomed
 * point under the pointer, wheel events reaching the zoom, and keeping the view's centre across a
 * resize. Large scene rectangles are set so that scroll limits do not disturb the mapping checks.
 */
#include "ggraphicsview.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneWheelEvent>
#include <QtTest>

class TestGGraphicsView : public QObject
{
    Q_OBJECT

private:
    // Builds a vertical wheel event with the given angle delta at a widget position and sends it
    // straight to the view.
    static void sendWheel(GGraphicsView &view, QPoint pos, int delta)
    {
        QWheelEvent wheel(QPointF(pos), QPointF(view.mapToGlobal(pos)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&view, &wheel);
    }

private Q_SLOTS:
    void initialSceneAndCentre()
    {
        QWidget parent;
        parent.resize(300, 200);
        GGraphicsView view(&parent);
        view.resize(300, 200);
        QVERIFY(view.scene());
        // The view creates its own scene and parents it to itself, so the scene is deleted with
        // the view.
        QCOMPARE(view.scene()->parent(), &view);
        QCOMPARE(view.dragMode(), QGraphicsView::ScrollHandDrag);
        QVERIFY(!view.editMode);
        QVERIFY(!view.pointerPressed);
        QCOMPARE(view.ZoomFactor(), 1.0);
    }

    void zoomLimits_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");
        // Each +120 step multiplies the factor by 1.25, so six steps give 1.25^6 = 3.814697265625
        // and a seventh is refused; each -120 step multiplies by 0.8, so five give 0.8^5 = 0.32768
        // and a sixth is refused.
        QTest::newRow("six up") << 120 << 6 << 3.814697265625;
        QTest::newRow("seventh up refused") << 120 << 7 << 3.814697265625;
        QTest::newRow("five down") << -120 << 5 << 0.32768;
        QTest::newRow("sixth down refused") << -120 << 6 << 0.32768;
        // A delta of 0 is not ignored: it takes the zoom-out branch, giving 0.8 after one call.
        QTest::newRow("zero delta zooms out") << 0 << 1 << 0.8;
    }
    void zoomLimits()
    {
        QFETCH(int, delta);
        QFETCH(int, steps);
        QFETCH(double, expected);
        GGraphicsView view;
        view.resize(400, 300);
        view.scene()->setSceneRect(-5000, -5000, 10000, 10000);
        for (int i = 0; i < steps; ++i)
            view.Zoom(QPointF(10, 10), delta);
        QVERIFY(qAbs(view.ZoomFactor() - expected) < 1e-9);
        // ZoomFactor and the transform's horizontal scale must agree, showing that the factor is
        // really applied to the view.
        QVERIFY(qAbs(view.transform().m11() - expected) < 1e-6);
    }

    void zoomKeepsPointUnderPointer_data()
    {
        QTest::addColumn<int>("delta");
        QTest::newRow("in") << 120;
        QTest::newRow("out") << -120;
    }
    void zoomKeepsPointUnderPointer()
    {
        QFETCH(int, delta);
        GGraphicsView view;
        view.resize(400, 300);
        view.setSceneRect(-5000, -5000, 10000, 10000);
        // The view is shown so the viewport has its real size and the scene-to-pixel mapping is
        // final.
        view.show();
        const QPoint pointer = view.viewport()->mapFrom(&view, QPoint(300, 80));
        // Each step must leave the scene point within a pixel of the pointer.
        for (int i = 0; i < 3; ++i) {
            const QPointF scenePoint = view.mapToScene(pointer);
            view.Zoom(scenePoint, delta);
            const QPoint shown = view.mapFromScene(scenePoint);
            QVERIFY2(qAbs(shown.x() - pointer.x()) <= 1 && qAbs(shown.y() - pointer.y()) <= 1,
                     qPrintable(QStringLiteral("step %1: %2,%3").arg(i).arg(shown.x()).arg(shown.y())));
        }
    }

    void wheelEventOnViewZooms()
    {
        GGraphicsView view;
        view.resize(400, 300);
        view.setSceneRect(-5000, -5000, 10000, 10000);
        sendWheel(view, QPoint(100, 100), 120);
        QCOMPARE(view.ZoomFactor(), 1.25);
        // One event of -240 only undoes one +120 step: 1.25 x 0.8 = 1.0, so each wheel event zooms
        // a single step whatever its size.
        sendWheel(view, QPoint(100, 100), -240);
        QCOMPARE(view.ZoomFactor(), 1.0);
    }

    void resizeKeepsCentre()
    {
        GGraphicsView view;
        view.resize(400, 300);
        view.setSceneRect(-5000, -5000, 10000, 10000);
        view.show();
        view.centerOn(700, 350);
        const QPointF centre = view.mapToScene(view.viewport()->rect().center());
        view.resize(600, 500);
        // Lets the resize be handled before the centre is measured again; up to 4 pixels of drift
        // is tolerated.
        QCoreApplication::processEvents();
        const QPointF after = view.mapToScene(view.viewport()->rect().center());
        QVERIFY2((after - centre).manhattanLength() <= 4.0,
                 qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    }
};

QTEST_MAIN(TestGGraphicsView)
#include "tst_ggraphicsview.moc"
