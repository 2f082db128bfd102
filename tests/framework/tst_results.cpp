/*
 * Tests the result-reporting path through ShowResult, ShowWarning, ResultMessageIndex and
 * Utils::ShowResultOnce, with message boxes routed through the installed GPresenter. FakePresenter
 * records each Message and returns a preset button, so most tests check icon, texts, buttons,
 * default button and parent without a real dialog. The last two tests install no presenter and
 * drive real QMessageBox instances from a timer. init installs a fresh fake and clears Utils'
 * memory of shown results; cleanup uninstalls it and deletes every settings dialog the factory
 * made. The factory records each SettingsDialog in openedSettings, so tests can check which page
 * was opened.
 */
#include "gdialog.h"
#include "gmainwindow.h"
#include "gpresenter.h"
#include "results.h"
#include "styleregistry.h"
#include "utils.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include "threadrun.h"

namespace {

// Answers every box at once with a chosen button and keeps what it was asked to show.
class FakePresenter : public GPresenter
{
public:
    // Records the message and returns the preset answer without any user interaction.
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        shown.append(message);
        return answer;
    }

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QList<Message> shown;
};

class SettingsDialog : public GDialog
{
    Q_OBJECT

public:
    SettingsDialog(QWidget *parent, int page)
        : GDialog(parent)
        , page(page)
    {
    }
    int page;
};

// The dialogs die with their parent window; the guards see that.
QList<QPointer<SettingsDialog>> openedSettings;

// Installed as the account-settings factory in initTestCase. The QPointer becomes null if the
// parent window deletes the dialog first.
GDialog *makeSettings(QWidget *parent, int page)
{
    auto *dialog = new SettingsDialog(parent, page);
    openedSettings.append(dialog);
    return dialog;
}

class MainWindow : public GMainWindow
{
    Q_OBJECT

public:
    // Does nothing; the class exists so a concrete main window is available for ShowResult to find
    // as the default parent.
    void HandleAction(const Action &) override {}
};

// Expected texts come from the same registry ShowResult reads, indexed by the numbers in the data
// tables.
QString errorText(int id)
{
    return StyleRegistry::ErrorText(id);
}

// Sends the action a closing form sends, which clears the results Utils remembers, as
// closingSettingsDialogForgetsShownResults shows.
void forgetShownResults()
{
    Utils::Instance()->HandleAction(Action(ActionFormClosed, static_cast<GObject *>(nullptr)));
}

} // namespace

class tst_Results : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Redirects QStandardPaths to test locations, so the user's real settings directories are
        // left alone.
        QStandardPaths::setTestModeEnabled(true);
        GPresenter::SetAccountSettingsFactory(makeSettings);
    }
    void init()
    {
        m_presenter = std::make_unique<FakePresenter>();
        GPresenter::Install(m_presenter.get());
        // Without this, results remembered through Utils::Instance in one test would suppress
        // boxes in the next.
        forgetShownResults();
    }
    void cleanup()
    {
        GPresenter::Install(nullptr);
        // Deleting a null pointer does nothing, so dialogs already destroyed with their window are
        // skipped.
        for (const QPointer<SettingsDialog> &d : qAsConst(openedSettings))
            delete d.data();
        openedSettings.clear();
    }

    void messageIndex_data();
    void messageIndex();
    void showResult_data();
    void showResult();
    void defaultParentIsMainWindow();
    void showWarning();
    void showResultOnce_data();
    void showResultOnce();
    void closingSettingsDialogForgetsShownResults();
    void offGuiThreadShowsNothing();
    void realBoxAnsweredByTimer();
    void realSaveQuestionEscapeCancels();

private:
    std::unique_ptr<FakePresenter> m_presenter;
};

// The top hex digit of a code is its kind and the rest is its condition. A single condition such
// as 0x100, 0x2000 or 0x3000000 picks a text, and so does a kind such as 0x2 or 0x8. A not-found
// code, a mix of two conditions or a kind without text gives 0.
void tst_Results::messageIndex_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("text");
    QTest::newRow("file missing") << 0x100u << 5;
    QTest::newRow("invalid file") << 0x500u << 29;
    QTest::newRow("no project") << 0x2000u << 12;
    QTest::newRow("no language") << 0x3000000u << 6;
    QTest::newRow("translator credentials") << 0xE000000u << 25;
    QTest::newRow("overwrite question") << 0x20000000u << 4;
    QTest::newRow("create project question") << 0x80000000u << 28;
    QTest::newRow("not found has no text") << 0x30000u << 0;
    // 0x2100 is 0x2000 plus 0x100, and a mix selects neither text.
    QTest::newRow("combination has no text") << 0x2100u << 0;
    QTest::newRow("kind without text") << 0x50000000u << 0;
}

void tst_Results::messageIndex()
{
    QFETCH(uint, value);
    QFETCH(int, text);
    QCOMPARE(ResultMessageIndex(value), text);
}

// Kinds 0 and 1 warn and return the code without its kind digit. Kinds 2, 3, 7 and 8 ask: Yes
// returns 0 and No returns the condition. Kinds 5 and 6 inform and then open a settings page.
// Kinds 4 and 9 show nothing.
void tst_Results::showResult_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon"); // -1: no box
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("info"); // -1: none
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("settingsPage"); // -1: no settings dialog

    const int ok = QMessageBox::Ok, yes = QMessageBox::Yes, no = QMessageBox::No;
    const int yesNo = yes | no;
    const int warn = QMessageBox::Warning, ask = QMessageBox::Question,
              inform = QMessageBox::Information;
    QTest::newRow("success") << 0u << ok << -1 << 0 << -1 << 0 << 0 << -1;
    QTest::newRow("no project") << 0x2000u << ok << warn << 12 << -1 << ok << 0x2000 << -1;
    QTest::newRow("file missing") << 0x100u << ok << warn << 5 << -1 << ok << 0x100 << -1;
    QTest::newRow("combined") << 0x10100u << ok << warn << 0 << -1 << ok << 0x10100 << -1;
    QTest::newRow("explicit kind 1") << 0x10000300u << ok << warn << 1 << -1 << ok << 0x300 << -1;
    QTest::newRow("login refused") << 0xC000000u << ok << warn << 13 << -1 << ok << 0xC000000 << -1;
    QTest::newRow("overwrite yes") << 0x20000200u << yes << ask << 2 << 4 << yesNo << 0 << -1;
    QTest::newRow("overwrite no") << 0x20000200u << no << ask << 2 << 4 << yesNo << 0x200 << -1;
    // With no condition bits the question is still asked, using text 0 as the main line.
    QTest::newRow("bare question") << 0x20000000u << yes << ask << 0 << 4 << yesNo << 0 << -1;
    // No throws the changes away: this question alone also offers Cancel.
    const int yesNoCancel = yesNo | QMessageBox::Cancel;
    QTest::newRow("save yes") << 0x30003000u << yes << ask << 15 << 14 << yesNoCancel << 0 << -1;
    QTest::newRow("save no") << 0x30003000u << no << ask << 15 << 14 << yesNoCancel << 0x3000 << -1;
    // Cancel returns 0x5000, which differs from both Yes (0) and No (0x3000).
    QTest::newRow("save cancelled") << 0x30003000u << int(QMessageBox::Cancel) << ask << 15 << 14
                                    << yesNoCancel << 0x5000 << -1;
    QTest::newRow("delete selection") << 0x70004000u << yes << ask << 26 << 27 << yesNo << 0 << -1;
    QTest::newRow("create project yes")
        << 0x80002000u << yes << ask << 12 << 28 << yesNo << 0 << -1;
    QTest::newRow("create project no")
        << 0x80002000u << no << ask << 12 << 28 << yesNo << 0x2000 << -1;
    // Both 0x59000000 and 0x5E000000 open settings page 3 after Ok, while 0x63000000 opens page 2;
    // all three return 0.
    QTest::newRow("no translator") << 0x59000000u << ok << inform << 8 << -1 << ok << 0 << 3;
    QTest::newRow("translator credentials")
        << 0x5E000000u << ok << inform << 25 << -1 << ok << 0 << 3;
    QTest::newRow("no language") << 0x63000000u << ok << inform << 6 << -1 << ok << 0 << 2;
    // Dismissing with NoButton opens no settings dialog and returns the condition bits instead of
    // 0.
    QTest::newRow("information dismissed")
        << 0x63000000u << int(QMessageBox::NoButton) << inform << 6 << -1 << ok << 0x3000000 << -1;
    // The kind digit is stripped even when nothing is shown, so 0x91234000 returns 0x1234000.
    QTest::newRow("silent kind 9") << 0x91234000u << ok << -1 << 0 << -1 << 0 << 0x1234000 << -1;
    QTest::newRow("silent kind 4") << 0x40000100u << ok << -1 << 0 << -1 << 0 << 0x100 << -1;
}

void tst_Results::showResult()
{
    QFETCH(uint, code);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QFETCH(int, text);
    QFETCH(int, info);
    QFETCH(int, buttons);
    QFETCH(int, result);
    QFETCH(int, settingsPage);

    MainWindow window;
    GObject *sender = Utils::Instance();
    // The fake hands this button back as the user's choice.
    m_presenter->answer = QMessageBox::StandardButton(answer);
    QCOMPARE(ShowResult(int(code), &window, sender), result);

    if (icon < 0) {
        QVERIFY(m_presenter->shown.isEmpty());
    } else {
        QCOMPARE(m_presenter->shown.size(), 1);
        const GPresenter::Message &m = m_presenter->shown.first();
        QCOMPARE(int(m.icon), icon);
        QCOMPARE(m.text, errorText(text));
        QCOMPARE(m.informativeText, info < 0 ? QString() : errorText(info));
        QCOMPARE(int(m.buttons), buttons);
        // A box that offers only Ok defaults to Ok; every question row defaults to Yes.
        QCOMPARE(int(m.defaultButton),
                 buttons == int(QMessageBox::Ok) ? int(QMessageBox::Ok) : int(QMessageBox::Yes));
        QCOMPARE(m.parent, &window);
    }

    if (settingsPage < 0) {
        QVERIFY(openedSettings.isEmpty());
    } else {
        QCOMPARE(openedSettings.size(), 1);
        SettingsDialog *settings = openedSettings.first();
        QCOMPARE(settings->page, settingsPage);
        QVERIFY(settings->isVisible());
        QCOMPARE(settings->parentWidget(), &window); // the main window, found by itself
    }
}

// With no parent argument, or with nullptr, ShowResult uses the live main window, or no parent
// when no window exists.
void tst_Results::defaultParentIsMainWindow()
{
    QCOMPARE(ShowResult(0x2000), 0x2000);
    QCOMPARE(m_presenter->shown.last().parent, nullptr); // no main window yet
    MainWindow window;
    QCOMPARE(ShowResult(0x2000, nullptr), 0x2000);
    QCOMPARE(m_presenter->shown.last().parent, &window);
}

void tst_Results::showWarning()
{
    MainWindow window;
    // ShowWarning returns 0 and shows its two strings as text and informative text.
    QCOMPARE(ShowWarning("Pdf error:", "Unknown Error"), 0);
    QCOMPARE(ShowWarning(QStringLiteral("Quillora Engine"), QStringLiteral("\u00e9chec"), &window),
             0);
    QCOMPARE(m_presenter->shown.size(), 2);
    for (const GPresenter::Message &m : qAsConst(m_presenter->shown)) {
        QCOMPARE(m.icon, QMessageBox::Warning);
        QCOMPARE(int(m.buttons), int(QMessageBox::Ok));
        // The first call passed no parent, yet both boxes are parented to the window.
        QCOMPARE(m.parent, &window);
    }
    QCOMPARE(m_presenter->shown[0].text, QStringLiteral("Pdf error:"));
    QCOMPARE(m_presenter->shown[0].informativeText, QStringLiteral("Unknown Error"));
    QCOMPARE(m_presenter->shown[1].informativeText, QStringLiteral("\u00e9chec"));
}

// A second code is suppressed, returning 0, only when its condition was remembered and already
// shown, and never when it is a question. A remembered kind that was already shown does not
// suppress the box but turns it into a warning.
void tst_Results::showResultOnce_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<bool>("rememberCondition");
    QTest::addColumn<bool>("rememberKind");
    QTest::addColumn<uint>("second");
    QTest::addColumn<bool>("secondShown");
    QTest::addColumn<int>("icon"); // of the second box, when shown

    const int warning = QMessageBox::Warning;
    const int information = QMessageBox::Information;
    const int question = QMessageBox::Question;
    QTest::newRow("same code") << 0x59000000u << true << true << 0x59000000u << false << 0;
    // A new condition is told; its kind was presented already, so it comes as a warning.
    QTest::newRow("same kind, other condition")
        << 0x59000000u << true << true << 0x5E000000u << true << warning;
    QTest::newRow("kind remembered alone, same code")
        << 0x59000000u << false << true << 0x59000000u << true << warning;
    QTest::newRow("condition remembered alone, same kind")
        << 0x59000000u << true << false << 0x5E000000u << true << information;
    QTest::newRow("same condition, other kind")
        << 0x59000000u << true << true << 0x9000000u << false << 0;
    // 0x100 shares its bit with 0x300 but is another condition.
    QTest::newRow("condition within a remembered one")
        << 0x50000300u << true << true << 0x50000100u << true << warning;
    QTest::newRow("nothing in common")
        << 0x59000000u << true << true << 0xA000000u << true << warning;
    QTest::newRow("nothing remembered") << 0x2000u << false << false << 0x2000u << true << warning;
    QTest::newRow("kind only, other kind")
        << 0x80002000u << false << true << 0x2000u << true << warning;
    // A suppressed question would answer "Yes" (0) without asking.
    QTest::newRow("question asked again")
        << 0x30003000u << true << true << 0x30003000u << true << question;
    QTest::newRow("question of a remembered condition")
        << 0x59000000u << true << true << 0x29000000u << true << question;
    QTest::newRow("question of a remembered kind")
        << 0x70004000u << false << true << 0x70000200u << true << question;
}

void tst_Results::showResultOnce()
{
    QFETCH(uint, first);
    QFETCH(bool, rememberCondition);
    QFETCH(bool, rememberKind);
    QFETCH(uint, second);
    QFETCH(bool, secondShown);
    QFETCH(int, icon);

    MainWindow window;
    // Answering No makes every shown box, even an information one, return its condition bits,
    // which the final check expects.
    m_presenter->answer = QMessageBox::No;
    Utils *utils = Utils::Instance();
    utils->ShowResultOnce(int(first), rememberCondition, rememberKind);
    // The first call always shows, because init cleared the memory.
    QCOMPARE(m_presenter->shown.size(), 1);

    const int result = utils->ShowResultOnce(int(second), rememberCondition, rememberKind);
    if (!secondShown) {
        QCOMPARE(result, 0);
        QCOMPARE(m_presenter->shown.size(), 1);
        return;
    }
    // The text is the second code's own condition's, never that of a mix of both codes.
    QCOMPARE(m_presenter->shown.size(), 2);
    QCOMPARE(m_presenter->shown.last().text,
             errorText(ResultMessageIndex(second & ResultConditionMask)));
    QCOMPARE(int(m_presenter->shown.last().icon), icon);
    QCOMPARE(result, int(second & ResultConditionMask));
}

void tst_Results::closingSettingsDialogForgetsShownResults()
{
    MainWindow window;
    Utils *utils = Utils::Instance();
    // This information code opens a settings dialog through the factory, in addition to its box.
    QCOMPARE(utils->ShowResultOnce(0x59000000, true, true), 0);
    QCOMPARE(openedSettings.size(), 1);
    QCOMPARE(utils->ShowResultOnce(0x59000000, true, true), 0);
    QCOMPARE(m_presenter->shown.size(), 1);

    // The dialog was connected to Utils: its closing clears the memory.
    openedSettings.first()->reject();
    QCOMPARE(utils->ShowResultOnce(0x59000000, true, true), 0);
    QCOMPARE(m_presenter->shown.size(), 2);
    QCOMPARE(openedSettings.size(), 2);
}

// ShowWarning and ShowResult each log once off the GUI thread, hence two expected warnings.
// ShowResult still returns the code unchanged, and nothing reaches the presenter.
void tst_Results::offGuiThreadShowsNothing()
{
    QTest::ignoreMessage(QtWarningMsg, "Result messages can only be shown on the GUI thread");
    QTest::ignoreMessage(QtWarningMsg, "Result messages can only be shown on the GUI thread");
    const int code = RunOnThread([] {
        ShowWarning("Pdf error:", "Unknown Error");
        return ShowResult(int(0x80002000u));
    });
    QCOMPARE(uint(code), 0x80002000u);
    QVERIFY(m_presenter->shown.isEmpty());
}

// With no presenter, the real QMessageBox runs modally. The timer polls every 20 ms for the active
// modal box, reads its texts and stay-on-top flag, then clicks No, so ShowResult returns the
// condition 0x2000.
void tst_Results::realBoxAnsweredByTimer()
{
    GPresenter::Install(nullptr); // the real boxes
    QString seenText, seenInfo;
    bool onTop = false;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Before the modal loop starts there is no box yet, so polling continues.
        if (!box)
            return;
        seenText = box->text();
        seenInfo = box->informativeText();
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        // Stopped before clicking, so the timer cannot fire again into a later box.
        answerer.stop();
        box->button(QMessageBox::No)->click();
    });
    answerer.start(20);
    QCOMPARE(ShowResult(int(0x80002000u)), 0x2000);
    QCOMPARE(seenText, errorText(12));
    QCOMPARE(seenInfo, errorText(28));
    QVERIFY(onTop);
}

// Escape, or closing the real box, must never read as No, which drops the changes.
void tst_Results::realSaveQuestionEscapeCancels()
{
    // Real boxes again; Escape on the save question has to come back as ResultCancelled.
    GPresenter::Install(nullptr);
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The key click is sent only once the box is both active and visible.
        if (!box || !box->isVisible())
            return;
        answerer.stop();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answerer.start(20);
    QCOMPARE(ShowResult(int(0x30003000u)), int(ResultCancelled));
}

QTEST_MAIN(tst_Results)
#include "tst_results.moc"
