/*
 * Qt Test cases for gInputWidget, a form of labelled text rows with a button box, and
 * gInputDialog, the same rows in a dialog. A FakePresenter is installed before each case and
 * removed after it, so file and folder choosers return a prepared answer and record the title,
 * start folder and filter they were given. The cases cover the order of emitted values, how rows
 * pack into the grid, hiding and removing buttons, row edits by index, browse results, what Return
 * does inside a row, and accepting straight from a browse.
 */
#include "ginputdialog.h"
#include "ginputwidget.h"
#include "gpresenter.h"
#include "gtextinput.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Answers every chooser at once with a prepared path and records what it was asked.
class FakePresenter : public GPresenter
{
public:
    // Path that every chooser returns; an empty string acts out a cancelled chooser.
    QString answer;
    QString title, dir, filter;
    // Counts chooser calls, so a case can prove that no chooser was opened.
    int calls = 0;

    QString OpenFileName(QWidget *, const QString &t, const QString &d, const QString &f) override
    {
        ++calls;
        title = t;
        dir = d;
        filter = f;
        return answer;
    }
    // The folder chooser takes no filter, so filter keeps whatever the last file chooser left
    // there.
    QString ExistingDirectory(QWidget *, const QString &t, const QString &d) override
    {
        ++calls;
        title = t;
        dir = d;
        return answer;
    }
};

// Finds the button box by its object name; callers dereference the result, so the box must exist
// under that name.
QDialogButtonBox *Box(QWidget *w)
{
    return w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
}
} // namespace

class TestInputs : public QObject
{
    Q_OBJECT

    FakePresenter presenter;

private Q_SLOTS:
    // Runs before every test function: clears what the previous case recorded and installs the
    // presenter again, since cleanup uninstalls it.
    void init()
    {
        presenter.answer.clear();
        presenter.title.clear();
        presenter.dir.clear();
        presenter.filter.clear();
        presenter.calls = 0;
        GPresenter::Install(&presenter);
    }
    // Installing nullptr detaches the presenter once the case is over.
    void cleanup() { GPresenter::Install(nullptr); }

    void dialogEmitsRowsInOrder()
    {
        QStringList received;
        {
            gInputDialog dialog(nullptr, QStringLiteral("Title"));
            dialog.AddField(QStringLiteral("Location:"), QStringLiteral("/tmp"), QString());
            dialog.AddField(QStringLiteral("Name:"), QStringLiteral("demo"), QString());
            connect(&dialog, &gInputDialog::UserAccepted, this,
                    [&](const QStringList &values) { received = values; });
            QSignalSpy closed(&dialog, &GDialog::RaiseAction);
            dialog.show();
            // Clicking Ok hides the dialog, raises one action and delivers the values; received is
            // checked after the dialog is destroyed, so the list must already have been copied
            // out.
            Box(&dialog)->button(QDialogButtonBox::Ok)->click();
            QVERIFY(dialog.isHidden());
            QCOMPARE(closed.count(), 1);
        }
        QCOMPARE(received, (QStringList{QStringLiteral("/tmp"), QStringLiteral("demo")}));
    }

    void widgetPacksRows()
    {
        gInputWidget widget;
        widget.AddField(QStringLiteral("A:"), QStringLiteral("A"), QString());
        // The extra true argument adds one more grid row: two fields give a row count of 3 and
        // three values, the last a null string.
        widget.AddField(QStringLiteral("B:"), QStringLiteral("B"), QString(), true);
        auto *grid = widget.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
        QCOMPARE(grid->rowCount(), 3);
        QSignalSpy spy(&widget, &gInputWidget::UserAccepted);
        Box(&widget)->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(spy.count(), 1);
        const QStringList values = spy.at(0).at(0).toStringList();
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.at(0), QStringLiteral("A"));
        QCOMPARE(values.at(1), QStringLiteral("B"));
        QVERIFY(values.at(2).isNull());
        // Values() returns the same list that UserAccepted carried.
        QCOMPARE(widget.Values(), values);
    }

    void widgetButtons()
    {
        gInputWidget widget;
        widget.show();
        QDialogButtonBox *box = Box(&widget);
        // Hiding both buttons hides the whole box; asking for both again shows it.
        widget.HideButtons(true, true);
        QVERIFY(box->isHidden());
        widget.HideButtons(false, false);
        QVERIFY(box->isVisible());
        // Hiding only the second button removes Ok from the box; it does not return when later
        // asked for, while Cancel stays and still emits UserCanceled.
        widget.HideButtons(false, true);
        QVERIFY(!box->button(QDialogButtonBox::Ok));
        widget.HideButtons(false, false);
        QVERIFY(!box->button(QDialogButtonBox::Ok)); // a removed button does not come back
        QVERIFY(box->button(QDialogButtonBox::Cancel));
        QSignalSpy canceled(&widget, &gInputWidget::UserCanceled);
        box->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(canceled.count(), 1);
    }

    void rowOperations()
    {
        gInputWidget widget;
        GtextInput *input = widget.AddField(QStringLiteral("A:"), QStringLiteral("a"), QString());
        widget.SetRowText(0, QStringLiteral("changed"));
        // Row 5 does not exist, so the call is ignored rather than failing.
        widget.SetRowText(5, QStringLiteral("ignored"));
        QCOMPARE(widget.Values().first(), QStringLiteral("changed"));
        QSignalSpy pressed(input, &GtextInput::buttonPressed);
        // Only row 0 exists: clicking the button of row 1 does nothing, and row 0 emits
        // buttonPressed once.
        widget.ClickRowButton(1);
        widget.ClickRowButton(0);
        QCOMPARE(pressed.count(), 1);
        widget.ClearInputField(input, QString());
        // Clearing leaves an empty string in the row, not a null one.
        QCOMPARE(widget.Values().first(), QString(""));
    }

    void browse_data()
    {
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("startDir");
        QTest::addColumn<QString>("result");
        // A chosen path replaces the row text, an empty answer keeps it, and an empty row makes
        // the chooser start in the home folder.
        QTest::newRow("chosen") << "/srv" << "/srv/a.png" << "/srv" << "/srv/a.png";
        QTest::newRow("cancelled") << "/srv" << "" << "/srv" << "/srv";
        QTest::newRow("empty row starts home") << "" << "/x.png" << QDir::homePath() << "/x.png";
    }
    void browse()
    {
        QFETCH(QString, rowText);
        QFETCH(QString, answer);
        QFETCH(QString, startDir);
        QFETCH(QString, result);
        presenter.answer = answer;
        gInputWidget widget;
        GtextInput *input = widget.AddField(QStringLiteral("File:"), rowText, QString());
        // The filter name and extension are turned into "Images (*.png);;All files (*.*)", as
        // checked below.
        input->SetBrowseFilter(QStringLiteral("Pick"), QStringLiteral("Images"), QStringLiteral(".png"));
        connect(input, &GtextInput::buttonPressed, &widget, &gInputWidget::OpenFile);
        widget.ClickRowButton(0);
        QCOMPARE(presenter.dir, startDir);
        QCOMPARE(presenter.title, QStringLiteral("Pick"));
        QCOMPARE(presenter.filter, QStringLiteral("Images (*.png);;All files (*.*)"));
        QCOMPARE(widget.Values().first(), result);

        gInputDialog dialog(nullptr, QStringLiteral("T"));
        GtextInput *row = dialog.AddField(QStringLiteral("Dir:"), rowText, QString());
        dialog.SetBrowseFilter(QStringLiteral("Folder"), QStringLiteral("N"), QString());
        // The dialog's folder chooser uses its own browse title and starts in the same folder the
        // file chooser did.
        dialog.OpenDirectory(row, rowText);
        QCOMPARE(presenter.title, QStringLiteral("Folder"));
        QCOMPARE(presenter.dir, startDir);
    }

    // Return in a row keeps what was typed: a dialog takes it as OK with the typed values; a
    // row whose button clears or browses never runs that; and a form goes no further, so no
    // default button of the window around it fires.
    void returnInARow_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("button"); // what the typed row's button does
        QTest::addColumn<int>("key");
        // The keypad Enter rows expect the same outcome as Return.
        QTest::newRow("dialog, clearing row") << true << "clear" << int(Qt::Key_Return);
        QTest::newRow("dialog, folder row") << true << "folder" << int(Qt::Key_Return);
        QTest::newRow("dialog, keypad enter") << true << "clear" << int(Qt::Key_Enter);
        QTest::newRow("form, clearing row") << false << "clear" << int(Qt::Key_Return);
        QTest::newRow("form, file row") << false << "file" << int(Qt::Key_Return);
        QTest::newRow("form, keypad enter") << false << "clear" << int(Qt::Key_Enter);
    }
    void returnInARow()
    {
        QFETCH(bool, dialog);
        QFETCH(QString, button);
        QFETCH(int, key);
        presenter.answer = QStringLiteral("/chosen");
        const QString typed = QStringLiteral("typed text");
        QList<QStringList> accepted;
        // The form sits in a window whose default button Return must not reach.
        QDialog window;
        // A default button in the window would fire if Return travelled up to it; the spy checks
        // that it never does.
        auto *fallback = new QPushButton(QStringLiteral("Default"), &window);
        fallback->setDefault(true);
        QSignalSpy fallbackClicked(fallback, &QPushButton::clicked);
        gInputDialog *inputDialog = nullptr;
        QWidget *rows = nullptr;
        // Wires the row's button by string-based connections to one of three slots, so each row
        // kind reaches a clear, folder or file handler on its owner.
        auto connectRow = [&](GtextInput *row, QObject *owner) {
            if (button == QLatin1String("clear"))
                connect(row, SIGNAL(buttonPressed(GtextInput *, QString)), owner,
                        SLOT(ClearInputField(GtextInput *, QString)));
            else if (button == QLatin1String("folder"))
                connect(row, SIGNAL(buttonPressed(GtextInput *, QString)), owner,
                        SLOT(OpenDirectory(GtextInput *, QString)));
            else
                connect(row, SIGNAL(buttonPressed(GtextInput *, QString)), owner,
                        SLOT(OpenFile(GtextInput *, QString)));
        };
        GtextInput *row = nullptr;
        if (dialog) {
            // Only the dialog case has a first row, so its accepted values are that row's text
            // followed by what was typed.
            inputDialog = new gInputDialog(&window, QStringLiteral("Title"));
            inputDialog->AddField(QStringLiteral("First:"), QStringLiteral("first"), QString());
            row = inputDialog->AddField(QStringLiteral("Second:"), QString(), QString());
            connectRow(row, inputDialog);
            connect(inputDialog, &gInputDialog::UserAccepted, this,
                    [&](const QStringList &values) { accepted << values; });
            rows = inputDialog;
        } else {
            auto *form = new gInputWidget(&window);
            row = form->AddField(QStringLiteral("Row:"), QString(), QString());
            connectRow(row, form);
            connect(form, &gInputWidget::UserAccepted, this,
                    [&](const QStringList &values) { accepted << values; });
            rows = form;
        }
        window.show();
        rows->show();
        // Waits until the window is exposed so the key events reach the line edit.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The row's text field is looked up by the object name "txtData".
        auto *edit = row->findChild<QLineEdit *>(QStringLiteral("txtData"));
        QVERIFY(edit);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key(key));

        // The test takes ownership of the string row->text() returns, hence the QScopedPointer.
        QScopedPointer<QString> left(row->text());
        QCOMPARE(*left, typed);
        // No chooser ran and the row keeps the typed text, even for rows whose button clears or
        // browses.
        QCOMPARE(presenter.calls, 0);
        QCOMPARE(fallbackClicked.count(), 0);
        QVERIFY(window.isVisible());
        if (dialog) {
            QCOMPARE(accepted, (QList<QStringList>{{QStringLiteral("first"), typed}}));
            QVERIFY(inputDialog->isHidden());
            // In the dialog case Return accepts: UserAccepted fires once, the dialog hides with
            // result Accepted, and the outer window stays open.
            QCOMPARE(inputDialog->result(), int(QDialog::Accepted));
        } else {
            QVERIFY(accepted.isEmpty());
        }
    }

    void acceptOnBrowse()
    {
        presenter.answer = QStringLiteral("/chosen.pdf");
        gInputWidget widget;
        GtextInput *input = widget.AddField(QStringLiteral("File:"), QStringLiteral("old"), QString());
        widget.SetAcceptOnBrowse(true);
        QSignalSpy spy(&widget, &gInputWidget::UserAccepted);
        // With accept-on-browse set, the chosen file is emitted at once as the first value, while
        // the row itself still reads "old".
        widget.OpenFile(input, QString());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList().first(), QStringLiteral("/chosen.pdf"));
        QCOMPARE(widget.Values().first(), QStringLiteral("old"));

        presenter.answer.clear();
        // An empty answer counts as cancelled, so nothing more is emitted.
        widget.OpenFile(input, QString());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestInputs)
#include "tst_ginputs.moc"
