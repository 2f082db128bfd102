/*
 * Shows a GButtonView on screen, opens panels through ToggleButton and checks the grabbed pixels
 * and the text layout once the slide animations end. Each test sets the bar's background, adds one
 * button per panel widget and waits for the window to be exposed. It then toggles and polls with
 * QTRY until SideBarDriver::AtRest reports the bar still. Screenshots go to the artifacts folder
 * for inspection.
 */
#include "gbuttonview.h"
#include "gdialogitem.h"
#include "ginfoitem.h"
#include "sidebardriver.h"
#include "styleregistry.h"
#include "textfit.h"

#include <QDir>
#include <QGraphicsProxyWidget>
#include <QtTest>

// The side bar as a person sees it: the background, two buttons and one panel slid open
// into its slot under the buttons; and the titles of open panels, whole.
class TestSideBarScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onePanelOpen()
    {
        QVERIFY(StyleRegistry::Instance());
        GButtonView bar;
        bar.resize(200, 600);
        bar.SetBackground(QColor(230, 230, 230), QColor(65, 94, 95), Qt::black, QPointF(0, 0), 200,
                          100);
        // Solid red and blue panels make the open panel and the closed one easy to tell apart in
        // the pixels.
        auto *first = new QWidget;
        first->resize(190, 150);
        first->setStyleSheet(QStringLiteral("background-color: rgb(200, 30, 30);"));
        auto *second = new QWidget;
        second->resize(190, 120);
        second->setStyleSheet(QStringLiteral("background-color: rgb(30, 30, 200);"));
        bar.AddButton(QPolygonF(QRectF(5, 20, 40, 40)), Qt::yellow, Qt::yellow, Qt::yellow, 0.3,
                      0.4, 0.5, QStringLiteral("Click to recognize text"), QStringLiteral("OCR"),
                      first, 3, 0);
        bar.AddButton(QPolygonF(QRectF(55, 20, 40, 40)), Qt::yellow, Qt::yellow, Qt::yellow, 0.3,
                      0.4, 0.5, QStringLiteral("Click to translate"), QStringLiteral("Translation"),
                      second, 3, 0);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Opens the second button's panel; 0 is the expected return value.
        QCOMPARE(bar.ToggleButton(1, true), 0);
        // Takes whichever record is open rather than assuming Records keeps the order of
        // AddButton.
        ButtonDialog *open = bar.Records().at(1)->open ? bar.Records().at(1) : bar.Records().at(0);
        QVERIFY(open->open);
        QGraphicsProxyWidget *proxy = open->dialogItem->Proxy();
        // The panel must slide into its slot at (5, 100), and QTRY polls until it arrives.
        QTRY_COMPARE(proxy->pos(), QPointF(5, 100));
        QTRY_COMPARE(open->dialogItem->Zvalue(), 5.0);
        QTRY_VERIFY(SideBarDriver::AtRest(&bar));

        const QImage shot = bar.grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/sidebar.png"));
        // Scene point (60, 160) lies inside the blue panel, which spans 5 to 195 across and 100 to
        // 220 down from its slot.
        const QPoint inSlot = bar.mapFromScene(QPointF(60, 160));
        const QColor colour = shot.pixelColor(inSlot);
        // A tolerance of 4 per channel allows for blending, and only the red and blue channels are
        // checked.
        QVERIFY2(qAbs(colour.red() - 30) <= 4 && qAbs(colour.blue() - 200) <= 4,
                 qPrintable(colour.name()));
        // The closed red panel shows nowhere.
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4) {
                const QColor c = shot.pixelColor(x, y);
                QVERIFY2(!(c.red() > 150 && c.green() < 80 && c.blue() < 80),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }

    // The main window's four panels open at once: their titles, side by side under the
    // buttons, stay inside the bar.
    void titlesOfOpenPanels()
    {
        QVERIFY(StyleRegistry::Instance());
        GButtonView bar;
        bar.resize(200, 600);
        bar.SetBackground(QColor(230, 230, 230), QColor(65, 94, 95), Qt::white, QPointF(0, 0), 200,
                          220);
        // The buttons are 35 wide and sit 40 apart, at x 20, 60, 100 and 140.
        const char *const titles[] = {"OCR", "Export", "Translation", "Account"};
        for (int i = 0; i < 4; ++i) {
            auto *panel = new QWidget;
            panel->resize(190, 80);
            bar.AddButton(QPolygonF(QRectF(20 + 40 * i, 20, 35, 35)), Qt::yellow, Qt::yellow,
                          Qt::yellow, 0.3, 0.4, 0.5, QStringLiteral("Click"),
                          QLatin1String(titles[i]), panel, 3, 0);
        }
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(bar.ToggleButton(i, true), 0);
        for (ButtonDialog *bd : bar.Records())
            QTRY_VERIFY(bd->open && !bd->infoItem->Sliding() && bd->infoItem->x() > 0);
        QTRY_VERIFY(SideBarDriver::AtRest(&bar));
        bar.grab().save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/sidebar_titles.png"));
        // Any clipped text found in the bar is listed and reported.
        const QStringList cut = TextFit::Problems(&bar);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        // Side by side, in the order of their buttons.
        qreal end = 0;
        for (ButtonDialog *bd : bar.Records()) {
            // Each title's left edge must be at or beyond the previous title's right edge, so the
            // titles do not overlap and follow Records order.
            QVERIFY(bd->infoItem->x() >= end);
            end = bd->infoItem->sceneBoundingRect().right();
        }
    }
};

QTEST_MAIN(TestSideBarScreen)
#include "tst_sidebarscreen.moc"
