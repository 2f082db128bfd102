/*
 * Checks the behaviour shared by the four actor bases (object, widget, dialog and main window). It
 * covers how an Action records its sender's class, how each base receives bus actions as posted
 * events, how RaiseAction reaches a container through ConnectActions, that a dialog raises
 * ActionFormClosed once per close, how a form opens modally, and that a drag source with no data
 * starts no drag. Recorder adds a received list to each base, so one template serves all four.
 * cleanup destroys the GEventManager singleton after every test so that no subscription carries
 * into the next test.
 */
#include "gdialog.h"
#include "gdragwidget.h"
#include "geventmanager.h"
#include "gform.h"
#include "gmainwindow.h"
#include "gobject.h"
#include "gwidget.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

namespace {

// The same recorder on top of each of the four bases.
template<class Base> class Recorder : public Base
{
public:
    using Base::Base;
    // Appends every action the base hands to its handler, so a test can inspect the list after
    // delivery.
    void HandleAction(const Action &action) override { received.append(action); }
    QList<Action> received;
};

using ObjectRecorder = Recorder<GObject>;
using WidgetRecorder = Recorder<GWidget>;
using DialogRecorder = Recorder<GDialog>;
using MainWindowRecorder = Recorder<GMainWindow>;

// Sees the dialog's closing action and whether the dialog was still shown at that moment.
class CloseWatcher : public GObject
{
    Q_OBJECT

public:
    // Records the sender's visibility at the moment the action arrives, which tells whether the
    // dialog raised its closing action before it was hidden. A sender that is not a QDialog counts
    // as not visible.
    void HandleAction(const Action &action) override
    {
        received.append(action);
        auto *dialog = qobject_cast<QDialog *>(action.sender);
        visibleAtRaise.append(dialog && dialog->isVisible());
    }
    QList<Action> received;
    QList<bool> visibleAtRaise;
};

// A concrete form whose overrides do nothing, so formOpenModal sees only what OpenModal itself
// does to the window.
class TestForm : public GForm
{
    Q_OBJECT

public:
    void HandleAction(const Action &) override {}
    bool Open(const QVariant &) override { return true; }
    void Close() override {}
};

class NothingToDrag : public GDragWidget
{
    Q_OBJECT

public:
    using GDragWidget::GDragWidget;
    void HandleAction(const Action &) override {}
    // Counts each request and returns a fixed result while leaving both outputs untouched. A press
    // on this widget must therefore end without a QDrag.
    int GetDragData(const char **, QByteArray *) override
    {
        ++asked;
        return 0x30000;
    }
    int asked = 0;
};

// Counts the presses that reach it through its children.
class PressCounter : public QWidget
{
public:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    int presses = 0;
};

} // namespace

class tst_ActorBases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Destroying the singleton drops its subscriptions, so a recorder subscribed in one test is
    // never reached by the next one.
    void cleanup() { GEventManager::Destroy(); }

    void senderClass_data();
    void senderClass();
    void customEventDelivers_data();
    void customEventDelivers();
    void signalRoute();
    void dialogRaisesFormClosedOnce_data();
    void dialogRaisesFormClosedOnce();
    void formOpenModal();
    void dragWithoutDataStartsNothing();
};

// Pairs a base index (0 object, 1 widget, 2 dialog, 3 main window) with the senderClass value that
// an Action built from that base must hold. customEventDelivers reuses these rows and reads only
// the index.
void tst_ActorBases::senderClass_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("expected");
    QTest::newRow("object") << 0 << 1;
    QTest::newRow("widget") << 1 << 2;
    QTest::newRow("dialog") << 2 << 4;
    QTest::newRow("main window") << 3 << 8;
}

void tst_ActorBases::senderClass()
{
    QFETCH(int, base);
    QFETCH(int, expected);
    ObjectRecorder o;
    WidgetRecorder w;
    DialogRecorder d;
    MainWindowRecorder m;
    QObject target;
    Action a;
    // Only the sender differs between cases; kind, payload 5 and target are the same. This makes
    // senderClass the one field the row can change.
    switch (base) {
    case 0:
        a = Action(ActionTabChanged, &o, 5, &target);
        break;
    case 1:
        a = Action(ActionTabChanged, &w, 5, &target);
        break;
    case 2:
        a = Action(ActionTabChanged, &d, 5, &target);
        break;
    default:
        a = Action(ActionTabChanged, &m, 5, &target);
        break;
    }
    QCOMPARE(a.senderClass, expected);
    QCOMPARE(a.kind, int(ActionTabChanged));
    QCOMPARE(a.target, &target);
    QCOMPARE(a.data, QVariant(5));

    const Action blank;
    QCOMPARE(blank.senderClass, 0);
    QCOMPARE(blank.sender, nullptr);
    QCOMPARE(blank.target, nullptr);
    QVERIFY(!blank.data.isValid());
}

void tst_ActorBases::customEventDelivers_data()
{
    senderClass_data();
}

void tst_ActorBases::customEventDelivers()
{
    QFETCH(int, base);
    ObjectRecorder o;
    WidgetRecorder w;
    DialogRecorder d;
    MainWindowRecorder m;
    // Indexes the same four recorders by the row's base, so both posted events go to the one
    // receiver that the switch below subscribes.
    QObject *receivers[] = {&o, &w, &d, &m};
    QObject *receiver = receivers[base];
    GEventManager *bus = GEventManager::Instance();
    switch (base) {
    case 0:
        bus->Subscribe(ActionLanguageChosen, &o);
        break;
    case 1:
        bus->Subscribe(ActionLanguageChosen, &w);
        break;
    case 2:
        bus->Subscribe(ActionLanguageChosen, &d);
        break;
    default:
        bus->Subscribe(ActionLanguageChosen, &m);
        break;
    }

    // Other user events, including a plain event that merely shares the bus's type
    // number, are ignored.
    QCoreApplication::postEvent(receiver, new QEvent(QEvent::Type(QEvent::User + 7)));
    QCoreApplication::postEvent(receiver, new QEvent(QEvent::Type(2001)));
    // Names o as sender whatever the row is, so delivery depends on the subscription alone and not
    // on who sent the action.
    bus->Post(Action(ActionLanguageChosen, &o, QStringLiteral("grc")));
    // Posted events wait in the queue until this call dispatches them. Without it, received would
    // still be empty at the checks.
    QCoreApplication::sendPostedEvents();

    QList<Action> got;
    switch (base) {
    case 0:
        got = o.received;
        break;
    case 1:
        got = w.received;
        break;
    case 2:
        got = d.received;
        break;
    default:
        got = m.received;
        break;
    }
    // Exactly one entry shows that both foreign events were dropped and that the bus action
    // arrived once.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().kind, int(ActionLanguageChosen));
    QCOMPARE(got.first().data.toString(), QStringLiteral("grc"));
    // Unsubscribes while the recorder still exists, so the bus holds no pointer to it once this
    // scope ends.
    bus->Unsubscribe(ActionLanguageChosen, receiver);
}

void tst_ActorBases::signalRoute()
{
    WidgetRecorder child;
    MainWindowRecorder container;
    // ConnectActions returns true when the link is made. The checks below show that the container
    // gets the child's action with the child still named as its sender.
    QVERIFY(ConnectActions(&child, &container));
    Action a(ActionButtonToggled, &child, true);
    Q_EMIT child.RaiseAction(a);
    QCOMPARE(container.received.size(), 1); // direct: handled inside the emit
    QCOMPARE(container.received.first().sender, &child);

    QVERIFY(DisconnectActions(&child, &container));
    Q_EMIT child.RaiseAction(a);
    QCOMPARE(container.received.size(), 1);

    QObject plain;
    // A plain QObject has no RaiseAction signal, so connecting it prints a warning and
    // ConnectActions returns false. The warning is declared expected first so the test log stays
    // clean. A null sender also returns false.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such signal"));
    QVERIFY(!ConnectActions(&plain, &container));
    QVERIFY(!ConnectActions(nullptr, &container));
}

void tst_ActorBases::dialogRaisesFormClosedOnce_data()
{
    // Each row names a way to end the dialog; "hidden close" closes a dialog that was never shown.
    QTest::addColumn<QString>("how");
    QTest::newRow("close") << "close";
    QTest::newRow("accept") << "accept";
    QTest::newRow("reject") << "reject";
    QTest::newRow("escape") << "escape";
    QTest::newRow("done") << "done";
    QTest::newRow("never shown") << "hidden close";
}

void tst_ActorBases::dialogRaisesFormClosedOnce()
{
    QFETCH(QString, how);
    DialogRecorder dialog;
    CloseWatcher watcher;
    // A DialogRecorder is modal straight after construction, before it is ever shown.
    QVERIFY(dialog.isModal());
    QVERIFY(ConnectActions(&dialog, &watcher));

    // Two rounds show that reopening the dialog arms the closing action again, so after round n
    // exactly n actions have arrived.
    for (int round = 1; round <= 2; ++round) {
        const bool shown = how != "hidden close";
        if (shown) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        if (how == "close" || how == "hidden close")
            dialog.close();
        else if (how == "accept")
            dialog.accept();
        else if (how == "reject")
            dialog.reject();
        else if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.done(5);
        // Every path, including done(5) and Escape, must leave the dialog hidden before the count
        // is checked.
        QVERIFY(!dialog.isVisible());

        // A second close of the same closed dialog raises nothing more.
        dialog.close();
        QCOMPARE(watcher.received.size(), round);
        const Action &a = watcher.received.last();
        QCOMPARE(a.kind, int(ActionFormClosed));
        QCOMPARE(a.sender, &dialog);
        // 4 matches the dialog row of senderClass_data.
        QCOMPARE(a.senderClass, 4);
        QCOMPARE(a.target, nullptr);
        QVERIFY(!a.data.isValid());
        // A shown dialog raises while still visible. The never-shown one is invisible throughout,
        // so its row expects false.
        QCOMPARE(watcher.visibleAtRaise.last(), shown);
        // The never-shown row runs one round only.
        if (!shown)
            break;
    }
}

void tst_ActorBases::formOpenModal()
{
    TestForm form;
    form.resize(200, 100);
    // Must show the form as a top-level splash-screen window centred on the primary screen's
    // available area. The resize first gives it a known size to centre.
    form.OpenModal();
    QVERIFY(form.isVisible());
    QVERIFY(form.isWindow());
    QCOMPARE(form.windowFlags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QCOMPARE(form.geometry().center(),
             QGuiApplication::primaryScreen()->availableGeometry().center());
}

void tst_ActorBases::dragWithoutDataStartsNothing()
{
    PressCounter parent;
    // The parent owns the source, so destroying the stack parent also deletes the source.
    auto *source = new NothingToDrag(&parent);
    source->resize(50, 50);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // Presses at (10, 10), inside the 50 by 50 source. The source must ask for drag data once and
    // keep the press from reaching the parent.
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(source->asked, 1);
    QCOMPARE(parent.presses, 0); // handled, never passed on
    // No QDrag exists among the source's children after data was refused.
    QCOMPARE(source->findChildren<QDrag *>().size(), 0);
}

QTEST_MAIN(tst_ActorBases)
#include "tst_actorbases.moc"
