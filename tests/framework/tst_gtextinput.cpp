/*
 * Drives the text input widget through its child line edit and button, found by object name. The
 * cases cover the default field and hover look, the clear-on-hover mode that brings back
 * remembered text on leave, the browse filter built from a name and extension, and how Return and
 * keypad Enter reach the signals, the button or the parent. Hover is simulated by sending Enter
 * and Leave events straight to the widget.
 */
#include "gtextinput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Counts the key presses that reach it.
class KeyCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++presses;
        // Accepting the event keeps it from travelling further up, so each press is counted once.
        event->accept();
    }
};
} // namespace

class TestGtextInput : public QObject
{
    Q_OBJECT

private:
    // The lookups depend on the children keeping these object names; a renamed child gives null
    // here.
    static QLineEdit *edit(GtextInput &in) { return in.findChild<QLineEdit *>("txtData"); }
    static QPushButton *button(GtextInput &in) { return in.findChild<QPushButton *>("btnDone"); }
    static void hover(GtextInput &in, bool enter)
    {
        // sendEvent delivers at once, so the widget has reacted before the next check runs.
        QEvent e(enter ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(&in, &e);
    }

private Q_SLOTS:
    void newFieldAndHoverLook()
    {
        GtextInput in;
        in.show();
        QCOMPARE(edit(in)->text(), QStringLiteral("Type something..."));
        QVERIFY(button(in)->isHidden());
        // Read through toString, so the check passes whether the property holds a bool or the
        // text.
        QCOMPARE(edit(in)->property("myFocus").toString(), QStringLiteral("false"));
        hover(in, true);
        QVERIFY(button(in)->isVisible());
        QCOMPARE(edit(in)->property("myFocus").toString(), QStringLiteral("true"));
        QVERIFY(edit(in)->font().bold());
        hover(in, false);
        QVERIFY(button(in)->isHidden());
        QCOMPARE(edit(in)->property("myFocus").toString(), QStringLiteral("false"));
    }

    void clearOnHover()
    {
        GtextInput in;
        in.setText(QStringLiteral("before"));   // mode off: not remembered
        in.setClearHover(true);
        hover(in, true);
        // Entering clears the field even though no text was remembered.
        QCOMPARE(edit(in)->text(), QString());
        hover(in, false);
        QCOMPARE(edit(in)->text(), QString());   // nothing was remembered yet
        in.setText(QStringLiteral("R"));
        hover(in, true);
        QCOMPARE(edit(in)->text(), QString());
        // Typing while hovered does not replace the remembered text: leaving brings back R, which
        // was set before the hover.
        QTest::keyClicks(edit(in), QStringLiteral("typed"));
        hover(in, false);
        QCOMPARE(edit(in)->text(), QStringLiteral("R"));
    }

    void textIsACopy()
    {
        GtextInput in;
        in.setText(QStringLiteral("abc"));
        // text() hands back a new QString owned by the caller, which the scoped pointer deletes.
        QScopedPointer<QString> t(in.text());
        QCOMPARE(*t, QStringLiteral("abc"));
    }

    void passwordAndPicture()
    {
        GtextInput in;
        const QIcon before = button(in)->icon();
        // A path that cannot be loaded leaves the icon as it was, compared by cache key.
        in.setButtonPicture(QStringLiteral("/nonexistent/picture.png"));
        QCOMPARE(button(in)->icon().cacheKey(), before.cacheKey());
        in.setPassword(QStringLiteral("secret"));
        QCOMPARE(edit(in)->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(in)->text(), QStringLiteral("secret"));
    }

    void browseFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("filter");
        QTest::newRow("extension") << "N" << ".png" << "N (*.png);;All files (*.*)";
        QTest::newRow("pattern repeats name")
            << "N" << "N files (*.pdf)" << "N N files (*.pdf);;All files (*.*)";
        // A null extension drops the name part entirely, while an empty one still gives the
        // pattern (*).
        QTest::newRow("null extension") << "N" << QString() << ";;All files (*.*)";
        QTest::newRow("empty extension") << "N" << QString("") << "N (*);;All files (*.*)";
    }
    void browseFilter()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, filter);
        GtextInput in;
        in.SetBrowseFilter(QStringLiteral("T"), name, extension);
        QCOMPARE(in.BrowseTitle(), QStringLiteral("T"));
        QCOMPARE(in.BrowseFilter(), filter);
    }

    void returnAndEnter_data()
    {
        QTest::addColumn<bool>("pressesButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("passedOn"); // key presses that reached the parent
        // Return presses the button and passes nothing on. Keypad Enter finishes input but reaches
        // the parent instead of the button. With the option off, both keys only finish input.
        QTest::newRow("return") << true << int(Qt::Key_Return) << 1 << 1 << 0;
        QTest::newRow("keypad enter") << true << int(Qt::Key_Enter) << 1 << 0 << 1;
        QTest::newRow("return, button kept out") << false << int(Qt::Key_Return) << 1 << 0 << 0;
        QTest::newRow("enter, button kept out") << false << int(Qt::Key_Enter) << 1 << 0 << 0;
    }
    void returnAndEnter()
    {
        QFETCH(bool, pressesButton);
        QFETCH(int, key);
        QFETCH(int, done);
        QFETCH(int, pressed);
        QFETCH(int, passedOn);
        KeyCounter parent;
        auto *in = new GtextInput(&parent);
        QVERIFY(in->ReturnPressesButton());
        in->SetReturnPressesButton(pressesButton);
        in->setText(QStringLiteral("x"));
        QSignalSpy doneSpy(in, &GtextInput::userDone);
        QSignalSpy pressedSpy(in, &GtextInput::buttonPressed);
        QTest::keyClick(edit(*in), Qt::Key(key));
        QCOMPARE(doneSpy.count(), done);
        QCOMPARE(pressedSpy.count(), pressed);
        QCOMPARE(parent.presses, passedOn);
        if (pressed)
            QCOMPARE(pressedSpy.at(0).at(1).toString(), QStringLiteral("x"));
        // No key path may clear or change the text in the field.
        QCOMPARE(edit(*in)->text(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestGtextInput)
#include "tst_gtextinput.moc"
