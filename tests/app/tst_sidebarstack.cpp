// The side bar of the real main window with its real panels, at the sizes the window takes
// maximised on common screens: whichever two panels are opened, in either order, the open ones
// lie one under the other in their stacking order, inside the bar, without overlapping.

#include "programrun.h"
#include "quillora.h"
#include "sidebardriver.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_quillora.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The side bar's buttons with a panel, by identifier (the close-bar button takes 4).
const struct
{
    const char *name;
    int identifier;
} Panels[]
    = {{"recognition", 0}, {"export", 1}, {"translation", 2}, {"account", 3}, {"word search", 5}};

// What a maximised window gets of a screen under a window manager: all of it but a title bar.
QSize Maximised(int width, int height)
{
    return QSize(width, height - 30);
}

} // namespace

class tst_SideBarStack : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;

    GButtonView *Bar() const { return window->Form()->gButtonView; }

    // The panels at rest; the balloons' slides do not matter here.
    bool AtRest() const
    {
        for (ButtonDialog *bd : Bar()->Records()) {
            if (!SideBarDriver::PanelAtRest(bd->dialogItem, bd->open, bd->target))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        GPresenter::Install(&presenter);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        // Short slides: only where the panels come to rest counts here.
        auto slide = qvariant_cast<GDialogItemProp>(StyleRegistry::Get(StyleKey::gDialogSettings));
        slide.duration = 100;
        StyleRegistry::Instance()->Set(StyleKey::gDialogSettings, QVariant::fromValue(slide));
        window.reset(Startup::CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
    }

    void twoPanels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        const QSize sizes[] = {Maximised(1366, 768), Maximised(1600, 1000), Maximised(1920, 1080)};
        for (const QSize &size : sizes) {
            for (const auto &first : Panels) {
                for (const auto &second : Panels) {
                    if (first.identifier == second.identifier)
                        continue;
                    QTest::addRow("%dx%d %s then %s", size.width(), size.height(), first.name,
                                  second.name)
                        << size << first.identifier << second.identifier;
                }
            }
        }
    }

    void twoPanels()
    {
        QFETCH(QSize, size);
        QFETCH(int, first);
        QFETCH(int, second);
        window->resize(size);
        QTRY_COMPARE(window->size(), size.expandedTo(window->minimumSize()));
        for (ButtonDialog *bd : Bar()->Records())
            QCOMPARE(Bar()->ToggleButton(bd->button->ButtonId(), false), 0);
        QTRY_VERIFY(AtRest());
        QCOMPARE(Bar()->ToggleButton(first, true), 0);
        QTRY_VERIFY(AtRest());
        QCOMPARE(Bar()->ToggleButton(second, true), 0);
        QTRY_VERIFY(AtRest());
        QVERIFY(SideBarDriver::Record(Bar(), second)->open);

        QList<ButtonDialog *> open;
        for (ButtonDialog *bd : Bar()->Records()) {
            if (bd->open)
                open << bd;
        }
        std::sort(open.begin(), open.end(),
                  [](ButtonDialog *a, ButtonDialog *b) { return a->target.y() < b->target.y(); });
        qreal below = Bar()->ButtonArea().bottom();
        for (ButtonDialog *bd : qAsConst(open)) {
            const QRectF shown = bd->dialogItem->Proxy()->sceneBoundingRect();
            const QString where = QStringLiteral("%1: %2,%3 %4x%5 under %6")
                                      .arg(bd->infoItem->Mytext())
                                      .arg(shown.x())
                                      .arg(shown.y())
                                      .arg(shown.width())
                                      .arg(shown.height())
                                      .arg(below);
            QVERIFY2(shown.top() >= below && shown.bottom() <= Bar()->height(), qPrintable(where));
            for (ButtonDialog *other : qAsConst(open)) {
                QVERIFY2(other == bd
                             || !shown.intersects(other->dialogItem->Proxy()->sceneBoundingRect()),
                         qPrintable(where));
            }
            below = shown.bottom();
        }
    }
};

QTEST_MAIN(tst_SideBarStack)
#include "tst_sidebarstack.moc"
