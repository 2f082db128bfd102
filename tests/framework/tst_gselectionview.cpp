/*
 * Qt Test case for GSelectionView::IsIdleArea, the test that the class comment below relies on. A
 * data table pairs each selection state with whether an area in that state counts as idle; only
 * idle areas and areas still being drawn do. A null area is never idle.
 */
#include "ggraphicsview.h"
#include "gselectionview.h"
#include "gselectitem.h"

#include <QtTest>

// Clearing all areas (action 16) must leave the areas that a job still holds.
class TestGSelectionView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idleAreas_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("idle");
        QTest::newRow("idle") << int(SelectionIdle) << true;
        QTest::newRow("being drawn") << int(SelectionDrawing) << true;
        QTest::newRow("queued by a panel") << int(SelectionQueued) << false;
        QTest::newRow("accepted by the engine") << int(SelectionAccepted) << false;
        QTest::newRow("recognizing") << int(SelectionRecognizing) << false;
        QTest::newRow("translating") << int(SelectionTranslating) << false;
    }

    void idleAreas()
    {
        QFETCH(int, state);
        QFETCH(bool, idle);
        GGraphicsView view;
        GSelectArea area(&view, QPointF());
        // The state is set directly on a lone area; no job is started.
        area.SetSelectionState(state);
        QCOMPARE(GSelectionView::IsIdleArea(&area), idle);
        QVERIFY(!GSelectionView::IsIdleArea(nullptr));
    }
};

QTEST_MAIN(TestGSelectionView)
#include "tst_gselectionview.moc"
