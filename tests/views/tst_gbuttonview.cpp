/*
 * Qt Test cases for GButtonView, the bar of toggle buttons that each slide a panel into a stack
 * under the button area. The Bar fixture builds a 200-wide view with a plain background whose
 * button area ends at y=100, adds one button per panel height and runs pending events so the look
 * machines start. Most tests call ToggleButton and then read the ButtonDialog records (open,
 * target, stackHeight, large) and the proxies of their dialog items, using QTRY because the panels
 * move by animation. The later tests drive GDialogItem and GInfoItem directly: they pass settings
 * in a StyleBag through ApplySettings and emit the source button's signals to move each item
 * through its looks.
 */
#include "gbuttonitem.h"
#include "gbuttonview.h"
#include "gdialogitem.h"
#include "ghidebuttonview.h"
#include "gimagebuttonitem.h"
#include "ginfoitem.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QGraphicsColorizeEffect>
#include <QGraphicsOpacityEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A panel that counts the presses that reach it.
class Panel : public QWidget
{
public:
    // Both the size and the minimum size are fixed at 190 wide and the given height, so the
    // panel's height is the number the stacking rows below are worked from.
    explicit Panel(int height)
    {
        resize(190, height);
        setMinimumSize(190, height);
    }
    // Counts every mouse press the widget receives; hiddenPanelTakesNoPress reads it to tell
    // whether a click on the viewport got through the proxy.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// A 30 x 30 button outline from y=10 to y=40; Bar places them 35 apart (x = 5, 40, 75), which
// leaves 5 px between neighbours.
QPolygonF Square(int x)
{
    return QPolygonF(QRectF(x, 10, 30, 30));
}

// Returns the same bag it was given, so the call can go straight into ApplySettings; the style
// goes in under the given key as a QVariant.
template<class T> StyleBag *Bag(StyleBag &bag, const char *key, const T &value)
{
    bag.Set(key, QVariant::fromValue(value));
    return &bag;
}

struct Bar
{
    // Button identifiers follow the order of panelHeights, starting at 0. The Panel objects are
    // handed to the view, and panelsGoWithTheBar shows that they are deleted with it.
    explicit Bar(int height, QList<int> panelHeights)
    {
        view.resize(200, height);
        // The last two arguments give the 200 x 100 button area; backgroundKeepsTheRegistryAsItWas
        // checks ButtonArea (0,0,200,100) and a stack cursor of (5,100).
        view.SetBackground(Qt::white, Qt::gray, Qt::black, QPointF(0, 0), 200, 100);
        int x = 5;
        for (int h : panelHeights) {
            auto *panel = new Panel(h);
            panels << panel;
            view.AddButton(Square(x), Qt::yellow, Qt::yellow, Qt::yellow, 0.1, 0.2, 0.3,
                           QStringLiteral("hover"), QStringLiteral("Title"), panel, 3, 0);
            x += 35;
        }
        // The look machines start once control is back in the event loop.
        QCoreApplication::processEvents();
    }
    // A linear search of the view's records by button identifier; it returns nullptr when no
    // button has that identifier.
    ButtonDialog *Record(int id) const
    {
        for (ButtonDialog *bd : view.Records())
            if (bd->button->ButtonId() == id)
                return bd;
        return nullptr;
    }
    // Open records by identifier, in stacking order, with the top of each.
    QList<QPair<int, int>> OpenStack() const
    {
        // Only open records are listed, in the order Records() gives them, paired with the y of
        // their target.
        QList<QPair<int, int>> out;
        for (ButtonDialog *bd : view.Records())
            if (bd->open)
                out << qMakePair(int(bd->button->ButtonId()), int(bd->target.y()));
        return out;
    }
    // Declared before panels; panels only holds pointers for reading back press counts and is not
    // their owner.
    GButtonView view;
    QList<Panel *> panels;
};

using Stack = QList<QPair<int, int>>;

} // namespace

// The Stack alias has to be declared as a metatype before QTest::addColumn<Stack> and QFETCH can
// use it.
Q_DECLARE_METATYPE(Stack)

class TestGButtonView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Makes sure the style registry exists before any view is built.
    void initTestCase() { QVERIFY(StyleRegistry::Instance()); }

    void stacking_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("toggles"); // identifier, negative to close
        QTest::addColumn<Stack>("stack");
        // Panels of 150, 200 and 300 take 160, 210 and 310; the buttons end at 100.
        QTest::newRow("a fitting panel opens below the open ones")
            << 800 << QList<int>{1, 2} << Stack{{1, 100}, {2, 260}};
        // Before the close, the open ones are 1 at 100, 2 at 260 and 3 at 470 (260 + 210). Closing
        // 2 moves 3 up to 100 + 160 = 260.
        QTest::newRow("closing a middle one moves the lower ones up")
            << 800 << QList<int>{1, 2, 3, -2} << Stack{{1, 100}, {3, 260}};
        // Only panel 3 ends up open, at the top of the stack (y=100); the panels that were open
        // before are closed.
        QTest::newRow("one that does not fit closes from the bottom and opens first")
            << 600 << QList<int>{1, 2, 3} << Stack{{3, 100}};
        // Once 1 is closed it leaves no gap behind, so 2 starts at the top (100), not below the
        // space 1 used.
        QTest::newRow("closing makes no room for nothing")
            << 600 << QList<int>{1, -1, 2} << Stack{{2, 100}};
    }

    // Each toggle is a 1-based identifier from the table; its sign chooses opening or closing.
    // Every call must return 0.
    void stacking()
    {
        QFETCH(int, height);
        QFETCH(QList<int>, toggles);
        QFETCH(Stack, stack);
        Bar bar(height, {150, 200, 300});
        // Identifiers count from 0: the first panel's button is 0.
        for (int t : toggles)
            QCOMPARE(bar.view.ToggleButton(qAbs(t) - 1, t > 0), 0);
        // Changes the 0-based identifiers back to the table's 1-based ones before comparing.
        Stack shifted;
        for (const auto &entry : bar.OpenStack())
            shifted << qMakePair(entry.first + 1, entry.second);
        QCOMPARE(shifted, stack);
        // The panels end where their records say, shown; the others hidden.
        for (ButtonDialog *bd : bar.view.Records()) {
            QGraphicsProxyWidget *proxy = bd->dialogItem->Proxy();
            if (bd->open) {
                // The proxy slides to its target, so the test waits until it gets there and is
                // shown.
                QTRY_COMPARE(proxy->pos(), bd->target);
                QTRY_VERIFY(bd->dialogItem->Shown());
            } else {
                QTRY_VERIFY(!proxy->isVisible());
            }
        }
    }

    // A panel whose own height is less than its layout needs (a form's saved size) grows to
    // what the layout needs once the bar takes it, and it may grow again while it is open.
    // The panels under it keep clear of it either way.
    void panelsKeepClearOfTheirTrueHeight_data()
    {
        QTest::addColumn<int>("grow"); // how much the first panel grows once it is open
        QTest::newRow("taller layout than the form") << 0;
        QTest::newRow("grows while open") << 40;
    }

    // The first panel's layout asks for 180 px while the widget itself is 120 px tall. With a grow
    // of 40 the content is raised to 220 after both are open. The upper proxy must then reach 220
    // and the lower one must sit at 100 + 220 + 10 = 330.
    void panelsKeepClearOfTheirTrueHeight()
    {
        QFETCH(int, grow);
        GButtonView view;
        view.resize(200, 800);
        view.SetBackground(Qt::white, Qt::gray, Qt::black, QPointF(0, 0), 200, 100);
        auto *tall = new QWidget;
        auto *content = new QWidget(tall);
        content->setFixedHeight(180);
        auto *layout = new QVBoxLayout(tall);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        tall->resize(190, 120); // the form's size, short of what its layout needs
        auto *other = new Panel(100);
        view.AddButton(Square(5), Qt::yellow, Qt::yellow, Qt::yellow, 0.1, 0.2, 0.3,
                       QStringLiteral("hover"), QStringLiteral("Tall"), tall, 3, 0);
        view.AddButton(Square(40), Qt::yellow, Qt::yellow, Qt::yellow, 0.1, 0.2, 0.3,
                       QStringLiteral("hover"), QStringLiteral("Other"), other, 3, 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Both panels are opened before any growth, so the second case checks that the panel below
        // moves when the one above it changes height.
        QCOMPARE(view.ToggleButton(0, true), 0);
        QCOMPARE(view.ToggleButton(1, true), 0);
        if (grow)
            content->setFixedHeight(180 + grow);
        QGraphicsProxyWidget *upper = view.Records().at(0)->dialogItem->Proxy();
        QGraphicsProxyWidget *lower = view.Records().at(1)->dialogItem->Proxy();
        QCOMPARE(upper->widget(), tall);
        QTRY_COMPARE(upper->size().height(), qreal(180 + grow));
        QTRY_COMPARE(upper->pos(), QPointF(5, 100));
        // Directly under it, with the bar's gap of 10.
        QTRY_COMPARE(lower->pos(), QPointF(5, 100 + 180 + grow + 10));
        // Checks in scene coordinates that the two panels do not overlap.
        QVERIFY(!upper->sceneBoundingRect().intersects(lower->sceneBoundingRect()));
    }

    // Opening an open button or closing a closed one still returns 0 and leaves the toggle state
    // as it was.
    void toggleWithTheCurrentStateDoesNothing()
    {
        Bar bar(800, {150});
        GButtonItem *button = bar.Record(0)->button;
        QCOMPARE(bar.view.ToggleButton(0, false), 0);
        QVERIFY(!button->Toggled());
        QCOMPARE(bar.view.ToggleButton(0, true), 0);
        QVERIFY(button->Toggled());
        QCOMPARE(bar.view.ToggleButton(0, true), 0);
        QVERIFY(button->Toggled());
        // The bar has only button 0, so identifier 7 names no button, and the call returns 0x10000
        // instead of 0.
        QCOMPARE(bar.view.ToggleButton(7, true), int(0x10000));
    }

    // The view is a member of a heap-allocated Bar. It is put into a window so that visibility can
    // be read, and it is taken back out before the Bar is deleted, so the window's destructor
    // never deletes a member object.
    void closeBarHidesTheBar()
    {
        QWidget window;
        auto *bar = new Bar(800, {150});
        bar->view.setParent(&window);
        GHideButtonView restore(&bar->view, &window);
        bar->view.AddCloseButton(Square(150), Qt::red, Qt::red, Qt::red, 0.1, 0.2, 0.3,
                                 QStringLiteral("close"), &restore);
        window.show();
        QVERIFY(bar->view.isVisible());
        const int closeId = bar->view.CloseButton()->ButtonId();
        // The close button cannot be toggled through ToggleButton (it returns 0x10000). The bar is
        // hidden only when the close button itself handles ActionButtonToggled.
        QCOMPARE(bar->view.ToggleButton(closeId, true), int(0x10000));
        bar->view.CloseButton()->HandleAction(
            Action(ActionButtonToggled, static_cast<GObject *>(nullptr), true));
        QVERIFY(!bar->view.isVisible());
        bar->view.setParent(nullptr);
        delete bar;
    }

    // In the 700-tall bar the 520 panel is flagged large. Opening it closes panel 0, and it takes
    // the top of the stack at y=100.
    void largePanelFollowsResizes()
    {
        Bar bar(700, {150, 520});
        ButtonDialog *large = bar.Record(1);
        QVERIFY(large->large);
        // The return codes are not checked here; the test reads the records instead.
        bar.view.ToggleButton(0, true);
        bar.view.ToggleButton(1, true);
        QCOMPARE(large->target.y(), 100.0);
        QVERIFY(!bar.Record(0)->open);
        bar.view.show();
        bar.view.resize(200, 900);
        QCoreApplication::processEvents();
        // The large panel fills whatever is left below the button area and the project line. For
        // example, 900 - 100 - ProjectLineHeight().
        const int expected = 900 - 100 - bar.view.ProjectLineHeight();
        QCOMPARE(large->dialogItem->Proxy()->size().height(), qreal(expected));
        QCOMPARE(large->stackHeight, expected);
        // A bar too short for any panel clamps the height at 0.
        bar.view.resize(200, 50);
        QCoreApplication::processEvents();
        QCOMPARE(large->stackHeight, 0);
    }

    // A 30 x 30 blue PNG is written to a temporary directory so that an image button can be loaded
    // from a real file.
    void pictureClickTogglesItsButton()
    {
        QTemporaryDir dir;
        QImage picture(30, 30, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        const QString path = dir.filePath(QStringLiteral("b.png"));
        picture.save(path);
        Bar bar(800, {150});
        // A path that does not exist gives 0x400. Loading the real file afterwards gives 0 and
        // attaches an image item to record 0.
        QCOMPARE(bar.view.AddButtonImage(QStringLiteral("/nonexistent.png"), QPointF(5, 10), 2),
                 int(0x400));
        QCOMPARE(bar.view.AddButtonImage(path, QPointF(5, 10), 2), 0);
        GImageButtonItem *image = bar.Record(0)->imageItem;
        QVERIFY(image);
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        // The press and release are sent straight to the image item, so scene hit-testing plays no
        // part. Together they count as a click, which must open record 0 and toggle its button.
        bar.view.scene()->sendEvent(image, &press);
        bar.view.scene()->sendEvent(image, &release);
        QVERIFY(bar.Record(0)->open);
        QVERIFY(bar.Record(0)->button->Toggled());
    }

    void hiddenPanelTakesNoPress()
    {
        Bar bar(800, {150});
        bar.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar.view));
        ButtonDialog *bd = bar.Record(0);
        QGraphicsProxyWidget *proxy = bd->dialogItem->Proxy();
        // The point 20,20 inside the panel is changed from scene to viewport coordinates, because
        // QTest::mouseClick works in widget coordinates.
        const QPoint hiddenAt = bar.view.mapFromScene(proxy->pos() + QPointF(20, 20));
        QTest::mouseClick(bar.view.viewport(), Qt::LeftButton, Qt::NoModifier, hiddenAt);
        // While the panel is closed its proxy is hidden and disabled, and the press does not reach
        // the panel.
        QCOMPARE(bar.panels.first()->presses, 0);
        QVERIFY(!proxy->isVisible());
        QVERIFY(!proxy->isEnabled());

        bar.view.ToggleButton(0, true);
        QTRY_COMPARE(proxy->pos(), bd->target);
        const QPoint shownAt = bar.view.mapFromScene(proxy->pos() + QPointF(20, 20));
        QTest::mouseClick(bar.view.viewport(), Qt::LeftButton, Qt::NoModifier, shownAt);
        QCOMPARE(bar.panels.first()->presses, 1);

        // Closed again: once the slide is over it takes nothing.
        bar.view.ToggleButton(0, false);
        QTRY_VERIFY(!proxy->isVisible());
        // This is the same spot that worked while the panel was open; the count must stay at 1.
        QTest::mouseClick(bar.view.viewport(), Qt::LeftButton, Qt::NoModifier, shownAt);
        QCOMPARE(bar.panels.first()->presses, 1);
    }

    void dialogSecondApplyStillAnimates()
    {
        GButtonView view;
        // The button is the dialog's closeItem, and emitting its ItemClicked signal is what shows
        // and hides the dialog.
        GButtonItem source(&view, 0, QPointF());
        auto *owned = new GDialogItem(&view, QPointF());
        GDialogItem &item = *owned;
        // With no bag, ApplySettings returns false.
        QVERIFY(!item.ApplySettings(nullptr));
        GDialogItemProp style;
        style.widget = new QWidget;
        QPointer<QWidget> panel(style.widget);
        style.closeItem = &source;
        style.shownPos = QPointF(5, 100);
        style.hiddenPos = QPointF(5, 400);
        // A 50 ms slide keeps the QTRY waits below short.
        style.duration = 50;
        StyleBag bag;
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gDialogSettings, style)));
        // Settings are applied a second time, and the opacity animation must still target the
        // effect the item holds now.
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gDialogSettings, style)));
        QCOMPARE(item.OpacityAnimation()->targetObject(), item.Effect());
        // The dialog starts hidden, which means z = 0; once shown, z is 5 and it sits at shownPos.
        QTRY_COMPARE(item.Zvalue(), 0.0);
        Q_EMIT source.ItemClicked();
        QTRY_COMPARE(item.Effect()->opacity(), 1.0);
        QTRY_COMPARE(item.Proxy()->pos(), QPointF(5, 100));
        QCOMPARE(item.Zvalue(), 5.0);
        // SlideTo: shown at the new place, then back to where it was.
        Q_EMIT source.ItemClicked();
        QTRY_COMPARE(item.Proxy()->pos(), QPointF(5, 400));
        // SlideTo is called while the dialog is hidden (at 400), so the move only shows up on the
        // next click.
        item.SlideTo(QPointF(5, 200));
        Q_EMIT source.ItemClicked();
        QTRY_COMPARE(item.Proxy()->pos(), QPointF(5, 200));
        Q_EMIT source.ItemClicked();
        QTRY_COMPARE(item.Proxy()->pos(), QPointF(5, 400));
        // The item takes its proxy and panel with it.
        delete owned;
        QVERIFY(panel.isNull());
    }

    // Panel 0 is opened and panel 1 never is. Both must be gone once the Bar, and with it the
    // view, is deleted.
    void panelsGoWithTheBar()
    {
        auto *bar = new Bar(800, {150, 200});
        QPointer<QWidget> first(bar->panels.at(0));
        QPointer<QWidget> second(bar->panels.at(1));
        bar->view.ToggleButton(0, true);
        delete bar;
        QVERIFY(first.isNull());
        QVERIFY(second.isNull());
    }

    void balloonLooks()
    {
        // The balloon follows its source button: hovering moves it to hoverPos with hoverText,
        // leaving hover takes it back to normalPos, and a click takes it to clickPos with
        // clickText.
        GButtonView view;
        GButtonItem source(&view, 0, QPointF());
        GInfoItem balloon(&view, QPointF(20, -100));
        GInfoItemProp style;
        style.source = &source;
        style.hoverText = QStringLiteral("hover");
        style.clickText = QStringLiteral("title");
        style.normalPos = QPointF(0, 0);
        style.hoverPos = QPointF(10, 10);
        style.clickPos = QPointF(50, 50);
        style.hoverDuration = 30;
        style.clickDuration = 30;
        StyleBag bag;
        QVERIFY(!balloon.ApplySettings(nullptr));
        QVERIFY(balloon.ApplySettings(Bag(bag, StyleKey::gInfoSettings, style)));
        // Applying twice must leave the tint animation on the current effect. The state machine
        // starts asynchronously, hence the QTRY.
        QVERIFY(balloon.ApplySettings(Bag(bag, StyleKey::gInfoSettings, style)));
        QCOMPARE(balloon.TintAnimation()->targetObject(), balloon.Effect());
        QTRY_VERIFY(balloon.Machine()->isRunning());
        Q_EMIT source.ItemHover(true);
        QTRY_COMPARE(balloon.pos(), QPointF(10, 10));
        QCOMPARE(balloon.text(), QStringLiteral("hover"));
        Q_EMIT source.ItemHover(false);
        QTRY_COMPARE(balloon.pos(), QPointF(0, 0));
        Q_EMIT source.ItemHover(true);
        QTRY_COMPARE(balloon.pos(), QPointF(10, 10));
        Q_EMIT source.ItemClicked();
        QTRY_COMPARE(balloon.pos(), QPointF(50, 50));
        QCOMPARE(balloon.text(), QStringLiteral("title"));
        // Leaving in the clicked look keeps it there.
        Q_EMIT source.ItemHover(false);
        // The wait is longer than the 30 ms durations, so any move back would have finished before
        // the position is read.
        QTest::qWait(80);
        QCOMPARE(balloon.pos(), QPointF(50, 50));
        // clickStrength is not set above, so the tint settles on the default value of the style.
        QTRY_COMPARE(balloon.Effect()->strength(), style.clickStrength);

        // A balloon whose source is itself moves only on action 6.
        GInfoItem self(&view, QPointF());
        style.source = &self;
        // The return value of ApplySettings is not checked here.
        self.ApplySettings(Bag(bag, StyleKey::gInfoSettings, style));
        QTRY_VERIFY(self.Machine()->isRunning());
        // This hover comes from the other button, and the self-sourced balloon must not move.
        Q_EMIT source.ItemHover(true);
        QTest::qWait(50);
        QCOMPARE(self.pos(), QPointF());
        self.HandleAction(Action(ActionButtonToggled, static_cast<GObject *>(nullptr), true));
        QTRY_COMPARE(self.pos(), QPointF(50, 50));
    }

    void projectBalloon_data()
    {
        QTest::addColumn<QString>("name");
        // Names of 4 and 200 characters, to cover both the fitting path and the shortening path.
        QTest::newRow("short") << "Tomb";
        QTest::newRow("long") << QString(200, QLatin1Char('W'));
    }

    void projectBalloon()
    {
        QFETCH(QString, name);
        Bar bar(700, {150});
        // Showing new info replaces the project balloon: the first one is deleted, so its QPointer
        // becomes null.
        QCOMPARE(bar.view.ShowInfo(QStringLiteral("first")), 0);
        QPointer<GInfoItem> first(bar.view.ProjectBalloon());
        QCOMPARE(bar.view.ShowInfo(name), 0);
        QVERIFY(first.isNull());
        GInfoItem *balloon = bar.view.ProjectBalloon();
        // It slides in by itself and stays inside the bar.
        QTRY_VERIFY_WITH_TIMEOUT(balloon->pos().x() > 0, 3000);
        // Waits well after the slide starts, so the final position is read rather than a point
        // partway through.
        QTest::qWait(1100);
        const QFontMetrics metrics(balloon->font());
        QVERIFY(balloon->pos().x() >= 5);
        QVERIFY(balloon->pos().x() + metrics.horizontalAdvance(balloon->text()) <= 200);
        if (name.size() < 10) {
            QCOMPARE(balloon->text(), name);
            // A short name is right-aligned with a 10 px margin: for example, a 40 px advance puts
            // it at x = 200 - 40 - 10 = 150.
            QCOMPARE(balloon->pos().x(), 200.0 - metrics.horizontalAdvance(name) - 10);
        } else {
            // A long name does not fit between x=5 and x=200, so the balloon shows a shorter text.
            QVERIFY(balloon->text().size() < name.size());
        }
        // Only items equal to the current balloon are counted, so this checks that it is in the
        // scene exactly once.
        int balloons = 0;
        for (QGraphicsItem *item : bar.view.scene()->items())
            if (dynamic_cast<GInfoItem *>(item) && static_cast<GInfoItem *>(item) == balloon)
                ++balloons;
        QCOMPARE(balloons, 1);
    }

    void backgroundPicture()
    {
        QTemporaryDir dir;
        QImage picture(180, 90, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        const QString path = dir.filePath(QStringLiteral("bar.png"));
        picture.save(path);
        GButtonView view;
        view.resize(200, 600);
        // A missing picture returns 0x400 and leaves the button area empty.
        QCOMPARE(view.SetBackgroundImage(QStringLiteral("/nonexistent.png"), nullptr, nullptr),
                 int(0x400));
        QCOMPARE(view.ButtonArea(), QRectF());
        QCOMPARE(view.SetBackgroundImage(path, nullptr, nullptr), 0);
        // With no position or size given, the 180 x 90 picture is right-aligned in the 200-wide
        // view: x = 200 - 180 = 20. Panels then stack from y=90, and the minimum height becomes
        // 90.
        QCOMPARE(view.ButtonArea(), QRectF(20, 0, 180, 90));
        QCOMPARE(view.StackCursor(), QPointF(5, 90));
        QCOMPARE(view.minimumSize(), QSize(200, 90));
        const QPointF at(0, 10);
        const QSizeF size(150, 80);
        // An explicit position and size replace the picture's own placement.
        QCOMPARE(view.SetBackgroundImage(path, &at, &size), 0);
        QCOMPARE(view.ButtonArea(), QRectF(0, 10, 150, 80));
        // A close picture that fails to load leaves ClosePicture() null.
        QCOMPARE(view.AddCloseButtonImage(QStringLiteral("/nonexistent.png"), at, 1), int(0x400));
        QVERIFY(!view.ClosePicture());
    }

    // Only whether the registry entry is valid is compared, before and after a Bar builds its
    // background through SetBackground. The bar has no panels, so only the background is built.
    void backgroundKeepsTheRegistryAsItWas()
    {
        const QVariant before = StyleRegistry::Get(StyleKey::gColorImageSettings);
        Bar bar(700, {});
        QCOMPARE(StyleRegistry::Get(StyleKey::gColorImageSettings).isValid(), before.isValid());
        QCOMPARE(bar.view.ButtonArea(), QRectF(0, 0, 200, 100));
        QCOMPARE(bar.view.StackCursor(), QPointF(5, 100));
    }
};

// QTEST_MAIN provides main with an application object for these widget tests. The moc include
// after it compiles the Q_OBJECT test class, which is declared in this .cpp file.
QTEST_MAIN(TestGButtonView)
#include "tst_gbuttonview.moc"
