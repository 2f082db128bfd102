/*
 * Checks four small widgets by sending them synthetic enter and leave events and QTest mouse
 * input, then reading their dynamic properties, geometry and the actions they raise. A QSignalSpy
 * on RaiseAction collects each raised Action, and Actions unpacks the first argument of each
 * signal so kind and data can be compared.
 */
#include "ghidebuttonview.h"
#include "gpushbutton.h"
#include "gpushlabel.h"
#include "gsymbollist.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {
// sendEvent delivers at once, so the widget's state can be checked on the next line.
void Send(QWidget *w, QEvent::Type type)
{
    QEvent e(type);
    QCoreApplication::sendEvent(w, &e);
}

QList<Action> Actions(const QSignalSpy &spy)
{
    QList<Action> list;
    for (const auto &args : spy)
        list << args.at(0).value<Action>();
    return list;
}
} // namespace

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The button shows a pointing hand while hovered and gives back whatever cursor was set before
    // on leaving.
    void pushButtonCursor()
    {
        GPushButton button;
        button.setCursor(Qt::IBeamCursor);
        Send(&button, QEvent::Enter);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        Send(&button, QEvent::Leave);
        QCOMPARE(button.cursor().shape(), Qt::IBeamCursor);
    }

    void pushLabelToggles()
    {
        GPushLabel label;
        QSignalSpy spy(&label, &GPushLabel::RaiseAction);
        Send(&label, QEvent::Enter);
        QCOMPARE(label.property("hovered").toString(), QStringLiteral("true"));
        // Two clicks toggle on and then off, each raising a toggle action that carries the new
        // state.
        QTest::mouseClick(&label, Qt::LeftButton);
        QTest::mouseClick(&label, Qt::LeftButton);
        const QList<Action> raised = Actions(spy);
        QCOMPARE(raised.size(), 2);
        QCOMPARE(raised[0].kind, int(ActionButtonToggled));
        QCOMPARE(raised[0].data.toBool(), true);
        QCOMPARE(raised[1].data.toBool(), false);
        QCOMPARE(label.property("clicked").toString(), QStringLiteral("false"));

        // A toggle arriving from outside updates the label's state and its clicked property but
        // raises no action.
        label.HandleAction(Action(ActionButtonToggled, static_cast<GObject *>(nullptr), false));
        QCOMPARE(spy.count(), 2); // an outside toggle raises nothing back
        QVERIFY(label.Clicked());
        QCOMPARE(label.property("clicked").toString(), QStringLiteral("true"));
        Send(&label, QEvent::Leave);
        QCOMPARE(label.property("hovered").toString(), QStringLiteral("false"));
    }

    void hideButtonView()
    {
        QWidget window;
        window.resize(700, 400);
        QWidget panel(&window);
        GHideButtonView bar(&panel, &window);
        QVERIFY(bar.isHidden());
        const QSize before = bar.size();
        bar.FitWidth(500); // hidden: nothing changes
        QCOMPARE(bar.size(), before);
        QVERIFY(bar.mask().isEmpty());

        window.show();
        // Showing the bar with false hides the panel.
        bar.ShowPanel(false);
        QVERIFY(bar.isVisible());
        QVERIFY(panel.isHidden());
        bar.FitWidth(640);
        QCOMPARE(bar.width(), 640);
        QVERIFY(!bar.mask().isEmpty());
        // The mask is at most 26 pixels wide although the bar spans 640, so only that strip of the
        // bar shows.
        QVERIFY(bar.mask().boundingRect().width() <= 26);

        // Clicking the bar's lbShowView label reverses it: the bar hides and the panel shows.
        auto *label = bar.findChild<GPushLabel *>(QStringLiteral("lbShowView"));
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(bar.isHidden());
        QVERIFY(panel.isVisible());
    }

    void symbolListHoverAndCorner()
    {
        QStandardItemModel model;
        int glyphA = 1;
        int glyphB = 2;
        for (int *g : {&glyphA, &glyphB}) {
            auto *item = new QStandardItem(QStringLiteral("sign"));
            // Each row carries the address of a local int as its glyph, so raised data can be
            // checked by pointer.
            item->setData(QVariant::fromValue<void *>(g), GSymbolList::GlyphRole);
            item->setSizeHint(QSize(100, 30));
            model.appendRow(item);
        }
        GSymbolList list(false);
        list.setModel(&model);
        list.resize(200, 200);
        list.show();
        QSignalSpy spy(&list, &GSymbolList::RaiseAction);

        const QRect first = list.visualRect(model.index(0, 0));
        QTest::mouseMove(list.viewport(), first.center());
        QTest::mouseMove(list.viewport(), first.center() + QPoint(1, 0)); // same row: quiet
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Actions(spy)[0].kind, int(ActionSymbolHovered));
        QCOMPARE(Actions(spy)[0].data.value<void *>(), static_cast<void *>(&glyphA));

        // No corner action yet: a press in the hot spot does nothing.
        const QPoint hotSpot(first.right() - 15, first.top() + 2);
        QTest::mouseMove(list.viewport(), hotSpot);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, hotSpot);
        QCOMPARE(spy.count(), 1);

        list.SetCornerAction(true);
        // Two pixels further left, 17 from the right edge, is outside the hot spot: nothing is
        // raised.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(first.right() - 17, first.top() + 2));
        QCOMPARE(spy.count(), 1);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, hotSpot);
        QCOMPARE(spy.count(), 2);
        // Inside it, the press raises a remove action for the first row's glyph.
        QCOMPARE(Actions(spy)[1].kind, int(ActionRemoveGlyphFromWord));
        QCOMPARE(Actions(spy)[1].data.value<void *>(), static_cast<void *>(&glyphA));

        Send(&list, QEvent::Leave);
        Send(&list, QEvent::Leave);
        // Each Leave raised one action, and the last carries no data.
        QCOMPARE(spy.count(), 4);
        QVERIFY(!Actions(spy)[3].data.isValid());
    }
};

// QTEST_MAIN creates a QApplication, which widgets need.
QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
