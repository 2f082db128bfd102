/*
 * Tests GButtonItem, a graphics item that toggles on each click and raises ActionButtonToggled
 * with its new state. Without a style it still toggles but has no state machine. ApplySettings
 * with a StyleBag builds a state machine, an opacity effect and an animation, and the states they
 * drive set the brush and the effect's opacity for normal, hover and clicked. Tests drive the item
 * through its ItemHover and ItemClicked signals and call Settle so each transition finishes before
 * checking.
 */
#include "gbuttonitem.h"
#include "ggraphicsview.h"
#include "stylekeys.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QSignalSpy>
#include <QStateMachine>
#include <QtTest>

namespace {
// Builds a bag with a 40 by 20 rectangle and red, green and blue for normal, hover and click;
// brushKind 1 asks for a radial brush. The caller owns and deletes the bag.
StyleBag *MakeBag(int brushKind = 0)
{
    auto *bag = new StyleBag;
    GButtonItemProp style;
    style.polygon = QPolygonF(QRectF(0, 0, 40, 20));
    style.normalColor = Qt::red;
    style.hoverColor = Qt::green;
    style.clickColor = Qt::blue;
    style.brushKind = brushKind;
    bag->Set(StyleKey::gButtonSettings, QVariant::fromValue(style));
    return bag;
}

double Opacity(GButtonItem &b)
{
    // Valid only after ApplySettings, which installs the opacity effect read here.
    return static_cast<QGraphicsOpacityEffect *>(b.graphicsEffect())->opacity();
}

// Lets the machine take its transition and the default animation run to its end.
void Settle()
{
    QTest::qWait(350);
}
} // namespace

class TestGButtonItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void togglesWithoutLook()
    {
        GGraphicsView view;
        GButtonItem button(&view, 3, QPointF());
        QSignalSpy raised(&button, &GObject::RaiseAction);
        // ApplySettings(nullptr) returns false and leaves Machine null, yet clicks still toggle:
        // the first raised action carries true and the second false.
        QVERIFY(!button.ApplySettings(nullptr));
        QVERIFY(!button.Machine());
        Q_EMIT button.ItemClicked();
        Q_EMIT button.ItemClicked();
        QCOMPARE(raised.count(), 2);
        QCOMPARE(raised.at(0).at(0).value<Action>().data.toBool(), true);
        QCOMPARE(raised.at(1).at(0).value<Action>().data.toBool(), false);
        QCOMPARE(raised.at(0).at(0).value<Action>().kind, int(ActionButtonToggled));
        QCOMPARE(button.ButtonId(), quint8(3));
    }

    void looksFollowThePointer()
    {
        GGraphicsView view;
        GButtonItem button(&view, 1, QPointF());
        QScopedPointer<StyleBag> bag(MakeBag());
        QVERIFY(button.ApplySettings(bag.data()));
        // Lets the machine enter its initial state, which gives z value 1 and opacity 0.09.
        QCoreApplication::processEvents();
        QCOMPARE(button.zValue(), 1.0);
        // The expected opacities are float constants widened to double and compared with a small
        // tolerance.
        QVERIFY(qAbs(Opacity(button) - double(0.09f)) < 1e-6);

        Q_EMIT button.ItemHover(true);
        Settle();
        QVERIFY(qAbs(Opacity(button) - double(0.14f)) < 1e-6);
        QCOMPARE(button.brush().color(), QColor(Qt::green));
        Q_EMIT button.ItemClicked();
        Settle();
        QVERIFY(qAbs(Opacity(button) - double(0.22f)) < 1e-6);
        QCOMPARE(button.brush().color(), QColor(Qt::blue));
        QVERIFY(button.Toggled());
        Q_EMIT button.ItemHover(false); // clicked has no hover transition
        Settle();
        QCOMPARE(button.brush().color(), QColor(Qt::blue));
    }

    void outsideToggleActsAsAClick()
    {
        GGraphicsView view;
        GButtonItem button(&view, 1, QPointF());
        QScopedPointer<StyleBag> bag(MakeBag());
        button.ApplySettings(bag.data());
        QCoreApplication::processEvents();
        QSignalSpy raised(&button, &GObject::RaiseAction);
        // An outside toggle with a null sender moves the button as a click would, raising its own
        // action once and turning blue. A second one toggles back to red even though its data is
        // true again.
        button.HandleAction(Action(ActionButtonToggled, static_cast<GObject *>(nullptr), true));
        Settle();
        QVERIFY(button.Toggled());
        QCOMPARE(raised.count(), 1);
        QCOMPARE(button.brush().color(), QColor(Qt::blue));
        button.HandleAction(Action(ActionButtonToggled, static_cast<GObject *>(nullptr), true));
        Settle();
        QVERIFY(!button.Toggled());
        QCOMPARE(button.brush().color(), QColor(Qt::red));
    }

    void secondApplyAnimatesTheNewEffect()
    {
        GGraphicsView view;
        GButtonItem button(&view, 1, QPointF());
        QScopedPointer<StyleBag> bag(MakeBag());
        button.ApplySettings(bag.data());
        QPropertyAnimation *animation = button.Animation();
        // Reapplying the same bag keeps the same animation object, retargets it at the new effect
        // and leaves the machine parented to the button. The hover below therefore still animates.
        button.ApplySettings(bag.data());
        QCOMPARE(button.Animation(), animation);
        QCOMPARE(animation->targetObject(), static_cast<QObject *>(button.graphicsEffect()));
        QCOMPARE(button.Machine()->parent(), static_cast<QObject *>(&button));
        QCoreApplication::processEvents();
        Q_EMIT button.ItemHover(true);
        Settle();
        QVERIFY(qAbs(Opacity(button) - double(0.14f)) < 1e-6);
    }

    void radialBrush()
    {
        GGraphicsView view;
        GButtonItem button(&view, 1, QPointF());
        QScopedPointer<StyleBag> bag(MakeBag(1));
        button.ApplySettings(bag.data());
        QCoreApplication::processEvents();
        Settle();
        const QGradient *g = button.brush().gradient();
        QVERIFY(g);
        QCOMPARE(g->type(), QGradient::RadialGradient);
        const auto *radial = static_cast<const QRadialGradient *>(g);
        // The centre (20, 10) and the radius 20 both come from the 40 by 20 rectangle, and the
        // last stop is fully transparent.
        QCOMPARE(radial->center(), QPointF(20, 10));
        QCOMPARE(radial->radius(), 20.0);
        QCOMPARE(radial->stops().last().second.alpha(), 0);
    }
};

QTEST_MAIN(TestGButtonItem)
#include "tst_gbuttonitem.moc"
