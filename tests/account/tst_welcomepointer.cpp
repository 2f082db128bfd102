// The welcome page on a real (virtual) screen, under the pointer as a person moves and clicks
// it: the events go to the shown window and find their widget as the window system's do.

#include "fakemainwindow.h"
#include "gpushlabel.h"
#include "gwelcome.h"
#include "gwizarddialog.h"
#include "settings.h"
#include "stringproperty.h"
#include "wizardstate.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The widget of a window the pointer last entered (the pages in the wizard's scene are
// windows of their own, entered through its view).
class EnterRecorder : public QObject
{
public:
    explicit EnterRecorder(QWidget *window)
        : window(window)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Enter && widget && widget->window() == window)
            last = widget;
        return false;
    }
    QWidget *window;
    QPointer<QWidget> last;
};

} // namespace

class tst_WelcomePointer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wizardLinks_data();
    void wizardLinks();

private:
    QTemporaryDir dir;
};

void tst_WelcomePointer::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(dir.filePath("settings.xml"));
}

void tst_WelcomePointer::wizardLinks_data()
{
    QTest::addColumn<int>("projects");
    QTest::newRow("no recent project") << 0;
    QTest::newRow("five recent projects") << 5;
}

// Each step link of the wizard lights up under the pointer and opens its step when clicked,
// however high the recent lists above it stand.
void tst_WelcomePointer::wizardLinks()
{
    QFETCH(int, projects);
    Settings::Destroy();
    for (int i = 0; i < projects; ++i) {
        StringProperty entry;
        entry.Set("FILE_PATH", QStringLiteral("/p/%1.qxp").arg(i).toUtf8().constData());
        entry.Set("NAME", "project");
        Settings::Instance()->AddRecent(ActionProjectOpened, &entry);
    }
    FakeMainWindow main;
    GWelcome page;
    page.resize(800, 650); // its room in the main window at the window's first size
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    GWizardDialog *wizard = page.Wizard();
    QTRY_VERIFY(wizard->State(0)->IsOpen());
    QWindow *window = page.windowHandle();
    EnterRecorder entered(&page);
    qApp->installEventFilter(&entered);
    for (int step = 1; step < GWizardDialog::StepCount; ++step) {
        auto *link = static_cast<GPushLabel *>(wizard->Label(step));
        const QPoint at = link->mapTo(&page, link->rect().center());
        QTest::mouseMove(window, QPoint(1, 1)); // the pointer comes from elsewhere
        QTest::mouseMove(window, at);
        QTRY_VERIFY2(link->Hovered(), qPrintable(link->text()));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(wizard->CurrentStep(), step);
        QVERIFY(link->Clicked());
    }
    // Over the wizard's half of the tab, the headings show but the pointer reaches the wizard.
    const int x = wizard->mapTo(&page, QPoint(wizard->width() * 3 / 4, 0)).x();
    for (const char *name : {"lbProjects", "lbImages", "lbProjectImages"}) {
        auto *heading = page.findChild<QWidget *>(QLatin1String(name));
        QTest::mouseMove(window, QPoint(1, 1));
        QTest::mouseMove(window, QPoint(x, heading->mapTo(&page, heading->rect().center()).y()));
        QTRY_VERIFY2(entered.last && wizard->isAncestorOf(entered.last), name);
    }
    Settings::Destroy();
}

QTEST_MAIN(tst_WelcomePointer)
#include "tst_welcomepointer.moc"
