/*
 * Tests the wizard dialog, which moves step pages into view in a scene, and two of its pages. The
 * greeting step's state exists as soon as the wizard is built and opens after OpenDelayMs. Other
 * steps' states are made on their first choice, and clicks on the step labels decide which single
 * page ends up open, read back through OpenSteps, CurrentStep and the labels' Clicked highlight.
 * The page tests drive GWizardPageProject and GWizardPageImage directly and read the
 * FakeMainWindow's recorded calls and the RecordingPresenter's messages. cleanup closes any open
 * project unmodified and clears the presenter between tests.
 */
#include "dbprovider.h"
#include "fakemainwindow.h"
#include "gdialogitem.h"
#include "ginputwidget.h"
#include "gpushlabel.h"
#include "gwizarddialog.h"
#include "gwizardpageimage.h"
#include "gwizardpageproject.h"
#include "project.h"
#include "projectelements.h"
#include "recordingpresenter.h"
#include "ui_gwizardpageproject.h"
#include "wizardstate.h"
#include "xmlprovider.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Which steps' pages are open, as the wizard's scene shows them.
QList<int> OpenSteps(const GWizardDialog &wizard)
{
    // A step counts only when its state exists, is open and its page item is shown. Steps never
    // chosen have a null state and are skipped.
    QList<int> open;
    for (int step = 0; step < GWizardDialog::StepCount; ++step) {
        WizardState *state = wizard.State(step);
        if (state && state->IsOpen() && state->PageItem()->Shown())
            open << step;
    }
    return open;
}

QList<int> Highlighted(const GWizardDialog &wizard)
{
    QList<int> on;
    for (int step = 0; step < GWizardDialog::StepCount; ++step) {
        // Each label is treated as a GPushLabel, and its Clicked state is the highlight.
        if (static_cast<GPushLabel *>(wizard.Label(step))->Clicked())
            on << step;
    }
    return on;
}

const int Settled = GWizardDialog::OpenDelayMs + 700; // the delay and the slide

} // namespace

class tst_GWizardDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void greetingOpensAfterDelay();
    void choosingSteps_data();
    void choosingSteps();
    void foreignSenderIgnored();
    void destroyedBeforeTheDelay();
    void fixedHeight();
    void projectPage();
    void documentsPage_data();
    void documentsPage();

private:
    QTemporaryDir dir;
    RecordingPresenter presenter;
};

void tst_GWizardDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    RegisterProjectElements(new XMLProvider);
}

void tst_GWizardDialog::cleanupTestCase()
{
    DBProvider::ReleaseAll();
}

void tst_GWizardDialog::cleanup()
{
    Collector collector;
    if (Project *project = Project::Current())
        project->SetModified(false);
    Project::Close(false);
    QTest::qWait(10);
    presenter.shown.clear();
}

void tst_GWizardDialog::greetingOpensAfterDelay()
{
    GWizardDialog wizard(nullptr);
    WizardState *greeting = wizard.State(0);
    QVERIFY(greeting);
    QVERIFY(!greeting->IsOpen());
    // Before opening, the greeting page sits 300 pixels to the left of its open position.
    QCOMPARE(greeting->PageItem()->Proxy()->pos(), QPointF(-300, 0));
    // Halfway through the delay the greeting must still be closed, and by the end of a further
    // delay it must be open.
    QTest::qWait(GWizardDialog::OpenDelayMs / 2);
    QVERIFY(!greeting->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(greeting->IsOpen(), GWizardDialog::OpenDelayMs);
    QTRY_COMPARE(greeting->PageItem()->Proxy()->pos(), QPointF(0, 0));
    QCOMPARE(Highlighted(wizard), QList<int>());
    for (int step = 1; step < GWizardDialog::StepCount; ++step)
        QVERIFY(!wizard.State(step)); // made on first choice only
}

void tst_GWizardDialog::choosingSteps_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("open");
    QTest::addColumn<QList<int>>("highlighted");
    QTest::newRow("documents") << QList<int>{2} << 0 << 2 << QList<int>{2};
    // Choosing the shown step again closes it, and the greeting comes back with no label
    // highlighted.
    QTest::newRow("shown step again: back to greeting")
        << QList<int>{2, 2} << Settled << 0 << QList<int>{};
    QTest::newRow("greeting while shown") << QList<int>{0} << 0 << 0 << QList<int>{0};
    QTest::newRow("one after the other") << QList<int>{1, 3, 4} << Settled << 4 << QList<int>{4};
    QTest::newRow("three fast clicks") << QList<int>{1, 2, 3} << 0 << 3 << QList<int>{3};
    // A 120 ms pause is far shorter than Settled, so the later clicks land while the previous page
    // is still moving.
    QTest::newRow("fast, within the slide") << QList<int>{4, 1, 4} << 120 << 4 << QList<int>{4};
    QTest::newRow("fast, back to the first") << QList<int>{3, 3} << 50 << 0 << QList<int>{};
}

// Whatever the clicks and their pace, exactly the last chosen page ends up open.
void tst_GWizardDialog::choosingSteps()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, pauseMs);
    QFETCH(int, open);
    QFETCH(QList<int>, highlighted);
    GWizardDialog wizard(nullptr);
    // Every row starts from the greeting fully open.
    QTRY_COMPARE_WITH_TIMEOUT(OpenSteps(wizard), QList<int>{0}, Settled);
    for (int step : clicks) {
        QTest::mouseClick(wizard.Label(step), Qt::LeftButton);
        if (pauseMs)
            QTest::qWait(pauseMs);
    }
    QTest::qWait(Settled);
    QCOMPARE(OpenSteps(wizard), QList<int>{open});
    QCOMPARE(wizard.CurrentStep(), open);
    QCOMPARE(Highlighted(wizard), highlighted);
    if (open == 2)
        QCOMPARE(wizard.State(2)->PageItem()->Proxy()->pos(), QPointF(0, 0));
    // The greeting is back at the origin only when it is the open step; otherwise it has moved out
    // to −300.
    QCOMPARE(wizard.State(0)->PageItem()->Proxy()->pos(),
             open == 0 ? QPointF(0, 0) : QPointF(-300, 0));
}

void tst_GWizardDialog::foreignSenderIgnored()
{
    GWizardDialog wizard(nullptr);
    GPushLabel stranger;
    Action action;
    // A toggle from a label that does not belong to the wizard must be ignored.
    action.kind = ActionButtonToggled;
    action.sender = &stranger;
    action.data = true;
    wizard.HandleAction(action);
    // A wizard label as sender with a different action kind must be ignored as well, so step 3's
    // state is never made.
    action.sender = wizard.Label(3);
    action.kind = ActionProjectBusy;
    wizard.HandleAction(action);
    QTest::qWait(Settled);
    QCOMPARE(OpenSteps(wizard), QList<int>{0});
    QCOMPARE(wizard.CurrentStep(), 0);
    QVERIFY(!wizard.State(3));
}

// The pending opening goes with the wizard.
void tst_GWizardDialog::destroyedBeforeTheDelay()
{
    // Each pause ends before the delay runs out. Waiting past the delay after the delete checks
    // that the pending opening does not touch the deleted wizard.
    for (int pause : {0, 50, GWizardDialog::OpenDelayMs - 20}) {
        auto *wizard = new GWizardDialog(nullptr);
        QTest::mouseClick(wizard->Label(2), Qt::LeftButton);
        QTest::qWait(pause);
        delete wizard;
        QTest::qWait(GWizardDialog::OpenDelayMs + 50);
    }
}

void tst_GWizardDialog::fixedHeight()
{
    GWizardDialog wizard(nullptr);
    // The height stays 650 while the width is capped at 2000: 300 stays 300, 1200 stays 1200, 2500
    // becomes 2000.
    for (int width : {300, 1200, 2500}) {
        wizard.SetWidth(width);
        QCOMPARE(wizard.height(), 650);
        QCOMPARE(wizard.width(), qMin(width, 2000));
    }
}

void tst_GWizardDialog::projectPage()
{
    FakeMainWindow window;
    window.createProjects = false;
    GWizardPageProject page;
    gInputWidget *rows = page.Form()->wInput;
    QCOMPARE(rows->Values(), (QStringList{"/start/folder", "Quillora"}));
    // The row button empties the name row. The typed name then goes to the window joined to the
    // folder with "|".
    rows->ClickRowButton(1);
    QCOMPARE(rows->Values(), (QStringList{"/start/folder", ""}));
    rows->SetRowText(1, QStringLiteral("Mine"));
    rows->on_buttonBox_accepted();
    QCOMPARE(window.calls, QStringList{"NewProject /start/folder|Mine"});
}

void tst_GWizardDialog::documentsPage_data()
{
    QTest::addColumn<bool>("project");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("imageRow"); // "file", "folder"
    QTest::addColumn<QString>("pdfRow");
    QTest::addColumn<QStringList>("calls"); // %F the folder, %D the projects folder
    QTest::newRow("image chosen") << true << 0 << "file"
                                  << "folder" << QStringList{"OpenImage %F/a.png"};
    QTest::newRow("pdf chosen") << true << 0 << "folder"
                                << "file" << QStringList{"OpenPdf %F/b.pdf"};
    QTest::newRow("no project, no") << false << int(QMessageBox::No) << "file"
                                    << "folder" << QStringList{};
    QTest::newRow("no project, yes")
        << false << int(QMessageBox::Yes) << "file"
        << "folder" << QStringList{"NewProject %D|QuilloraProject", "OpenImage %F/a.png"};
}

// Only a row that names a file is added; without a project a default one is made first, in
// the user's own documents folder.
void tst_GWizardDialog::documentsPage()
{
    QFETCH(bool, project);
    QFETCH(int, answer);
    QFETCH(QString, imageRow);
    QFETCH(QString, pdfRow);
    QFETCH(QStringList, calls);
    const QString folder = dir.path();
    // Empty files are enough, since only whether a row names a file or a folder matters.
    QFile(folder + "/a.png").open(QIODevice::WriteOnly);
    QFile(folder + "/b.pdf").open(QIODevice::WriteOnly);
    if (project)
        QCOMPARE(Project::New(QString(folder + "/p").toUtf8().constData()), 0);
    // The presenter answers the page's question with the row's button, which decides whether a
    // default project is made.
    presenter.answer = QMessageBox::StandardButton(answer);
    FakeMainWindow window;
    GWizardPageImage page;
    QString image = imageRow == "file" ? folder + "/a.png" : folder;
    QString pdf = pdfRow == "file" ? folder + "/b.pdf" : folder;
    QString *paths[] = {&image, &pdf};
    page.OpenDoc(paths, 2);
    // A count of 1 is not the two rows, so this call adds no calls to the window.
    page.OpenDoc(paths, 1); // not the two rows: nothing
    calls.replaceInStrings(QStringLiteral("%F"), folder);
    // The user's documents folder: each user has their own, and the program's folder is
    // never written.
    calls.replaceInStrings(QStringLiteral("%D"), QDir::homePath() + "/Documents/Quillora");
    QCOMPARE(window.calls, calls);
    // Only without a project is a message shown: the one the row's answer replies to.
    QCOMPARE(presenter.shown.size(), project ? 0 : 1);
}

QTEST_MAIN(tst_GWizardDialog)
#include "tst_gwizarddialog.moc"
