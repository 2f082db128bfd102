// Draws a page scene with a selection area in every state and a button item in a real
// window, checks a few pixels and keeps the picture for a person to look at.
#include "gbuttonitem.h"
#include "ggraphicsview.h"
#include "gselectitem.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QStateMachine>

#include <QDir>
#include <QScreen>
#include <QtTest>

namespace {
// Averages the red, green and blue of every pixel in r, edges included; r must hold at least one
// pixel, since the sums are divided by the pixel count.
QColor Mean(const QImage &image, const QRect &r)
{
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
            ++n;
        }
    return QColor(int(red / n), int(green / n), int(blue / n));
}
} // namespace

class TestLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sceneInEveryState()
    {
        GGraphicsView view;
        view.resize(900, 420);
        view.setSceneRect(0, 0, 880, 400);
        view.setBackgroundBrush(Qt::white);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.centerOn(440, 200);

        // States below 4 go through SetState and the rest through SetSelectionState; the first two
        // are the idle and selected looks compared below.
        const QList<int> states{0, 3, 4, 5, 6, 7, 8, 9};
        QList<GSelectArea *> areas;
        StyleBag bag;
        for (int i = 0; i < states.size(); ++i) {
            // Four areas per row, 210 apart across and 150 down, so index 5 sits at (230, 180).
            auto *area = new GSelectArea(&view, QPointF(20 + (i % 4) * 210, 30 + (i / 4) * 150));
            GSelectAreaProp style = area->Style();
            style.size = QSizeF(180, 90);
            bag.Set(StyleKey::Rectangle, QVariant::fromValue(style));
            area->ApplySettings(&bag);
            if (states[i] >= 4)
                area->SetSelectionState(states[i]);
            else
                area->SetState(states[i]);
            areas << area;
        }
        GButtonItem button(&view, 1, QPointF(380, 330));
        GButtonItemProp buttonStyle;
        buttonStyle.polygon = QPolygonF(QRectF(0, 0, 120, 50));
        buttonStyle.normalOpacity = 0.9;
        buttonStyle.normalColor = Qt::blue;
        StyleBag buttonBag;
        buttonBag.Set(StyleKey::gButtonSettings, QVariant::fromValue(buttonStyle));
        button.ApplySettings(&buttonBag);
        // The processing looks arrive through the bus's refresh actions, the button's look
        // through its state machine; slow builds need more than a moment.
        const GLiniarGradient processing
            = qvariant_cast<GLiniarGradient>(StyleRegistry::Get(StyleKey::SelectProcessing));
        for (int i = 2; i < areas.size(); ++i)
            QTRY_VERIFY(areas[i]->Style().gradient == processing);
        QTRY_VERIFY(button.Machine() && button.Machine()->isRunning());
        // A short extra wait lets the last repaint reach the screen before it is grabbed.
        QTest::qWait(100);

        QScreen *screen = view.windowHandle()->screen();
        // Grabs from the screen, so anything covering the window would appear in the shot.
        const QImage shot = screen->grabWindow(view.viewport()->winId()).toImage();
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        const QString path = QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/selection-states.png");
        QVERIFY(shot.save(path));
        qInfo("picture kept at %s", qPrintable(path));

        auto rectOf = [&view](GSelectArea *a) {
            // Inset by 10 pixels on each side so frames and antialiased edges do not weigh on the
            // averages.
            return view.mapFromScene(a->sceneBoundingRect()).boundingRect().adjusted(10, 10, -10, -10);
        };
        const QColor idle = Mean(shot, rectOf(areas[0]));
        const QColor selected = Mean(shot, rectOf(areas[1]));
        QVERIFY(idle != QColor(Qt::white));
        QVERIFY(selected != idle);
        for (int i = 2; i < areas.size(); ++i) {
            QVERIFY2(Mean(shot, rectOf(areas[i])) != idle, qPrintable(QString::number(states[i])));
            // The stage label is drawn in green on the processing look.
            const QRect r = rectOf(areas[i]);
            bool green = false;
            for (int y = r.top(); y <= r.bottom() && !green; ++y)
                for (int x = r.left(); x <= r.right() && !green; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // The thresholds accept only a clearly green pixel; the first match ends both
                    // loops.
                    green = c.green() > 150 && c.red() < 120 && c.blue() < 120;
                }
            QVERIFY2(green, qPrintable(QStringLiteral("no label in state %1").arg(states[i])));
        }
        // Viewport coordinates match the shot's pixels because the viewport itself was grabbed.
        const QPoint buttonCentre = view.mapFromScene(button.sceneBoundingRect().center());
        const QColor b = shot.pixelColor(buttonCentre);
        QVERIFY2(b.blue() > 200 && b.red() < 100, qPrintable(b.name()));
        // The areas were created with new and are deleted here; the button lives on the stack.
        qDeleteAll(areas);
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"
