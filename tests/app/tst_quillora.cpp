/*
 * Tests the Quillora main window as a whole; init builds a fresh window before each test, and
 * cleanup destroys it and checks that the static accessors no longer reach it. Counted and
 * CountedDocument record their own destruction, so the window's deferred deletion queue can be
 * timed and counted. AnsweringPresenter takes the place of message boxes, so texts can be checked
 * with no one at the screen. Queue posts the delete-later action the window collects. Tests drive
 * the window either through HandleAction with hand-built actions or through posted events flushed
 * with sendPostedEvents.
 */
#include "accountpeer.h"
#include "apptestsupport.h"
#include "gcobject.h"
#include "glyphdocument.h"
#include "glyphlogin.h"
#include "glyphuser.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "gtabbar.h"
#include "logininfo.h"
#include "logintoken.h"
#include "loopbackserver.h"
#include "project.h"
#include "qnorvaneaccount.h"
#include "quillora.h"
#include "reststream.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_quillora.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// A collected object that, when destroyed, appends the clock's elapsed milliseconds to a shared
// list, so a test sees both how many died and when. Both pointers are borrowed and must still
// exist when the deletion queue finally frees it.
class Counted : public GCobject
{
public:
    explicit Counted(QList<qint64> *deaths, const QElapsedTimer *clock)
        : deaths(deaths)
        , clock(clock)
    {
    }
    ~Counted() override { deaths->append(clock->elapsed()); }

    QList<qint64> *deaths;
    const QElapsedTimer *clock;
};

// Answers every box at once with a fixed button and remembers the texts.
class AnsweringPresenter : public GPresenter
{
public:
    // Returns Yes whenever the box offers Yes, otherwise Ok, so every question is agreed to and
    // every notice dismissed. Both lists grow by one per box, so index i of texts and details
    // belongs to the same box.
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        texts << message.text;
        details << message.informativeText;
        return message.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    }
    QStringList texts;
    QStringList details;
};

// A project's document that counts its deletion.
class CountedDocument : public GlyphDocument
{
public:
    // An image document at the given path with no parent; the counter is borrowed and must outlive
    // the document.
    CountedDocument(const char *path, int *deaths)
        : GlyphDocument(path, "image", nullptr)
        , deaths(deaths)
    {
    }
    // Each destruction adds one, so two documents freed once leave the counter at 2.
    ~CountedDocument() override { ++*deaths; }
    // Answers only for the image type, returning itself so lookups through IsA succeed; any other
    // type gives null.
    Document *IsA(const char *type) override { return TypeMatches(type, "image") ? this : nullptr; }
    int *deaths;
};

// Posts an ActionDeleteLater with a null sender and the object as its data; the window picks it up
// when the posted action is delivered.
void Queue(QObject *poster, GCobject *object)
{
    Q_UNUSED(poster);
    GEventManager::Instance()->Post(
        Action(ActionDeleteLater, static_cast<GObject *>(nullptr), QVariant::fromValue(object)));
}

} // namespace

// Fixture: dir holds the settings file for the whole run, and window is rebuilt for each test.
class tst_Quillora : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run; its settings file is set once in initTestCase and used by every
    // window the tests create.
    QTemporaryDir dir;
    // Owned here so cleanup can destroy it explicitly and then check that the singletons are
    // cleared.
    std::unique_ptr<Quillora> window;

private Q_SLOTS:
    // Test mode sends QStandardPaths to test locations; this happens before the first window is
    // built in init.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
    }

    void init()
    {
        // A new window per test, with the action it posts from its constructor delivered at once,
        // so every test starts from the same settled state.
        window = std::make_unique<Quillora>();
        QCoreApplication::sendPostedEvents(); // the show-account action of the constructor
    }

    // Destroying the window must reset every static accessor checked here, the view size down to 0
    // by 0, so a later test cannot reach a dead window through them.
    void cleanup()
    {
        window.reset();
        QCOMPARE(Quillora::Instance(), nullptr);
        QCOMPARE(GMainWindowAccess::Instance(), nullptr);
        QCOMPARE(Quillora::TabBar(), nullptr);
        QCOMPARE(Quillora::CurrentViewSize(), QSize(0, 0));
    }

    // All static access points resolve to the one live window; a new window opens on the welcome
    // page, its right frame is capped at 200 pixels and its menu bar holds six menus.
    void accessReachesTheWindow()
    {
        QCOMPARE(Quillora::Instance(), window.get());
        QCOMPARE(GMainWindowAccess::Window(), static_cast<QWidget *>(window.get()));
        QCOMPARE(GMainWindowAccess::Tabs(), static_cast<GWidget *>(Quillora::TabBar()));
        QCOMPARE(GMainWindowAccess::CurrentPage()->kind, int(TabWelcome));
        // The user's own projects folder, never the program's.
        QCOMPARE(GMainWindowAccess::Folder(), QDir::homePath() + "/Documents/Quillora");
        QCOMPARE(window->Form()->frRight->maximumWidth(), 200);
        QCOMPARE(window->menuBar()->actions().size(), 6);
    }

    // Deletion waits about a second and is collected in batches. The first object is queued at 0
    // ms and the second at about 300 ms, yet both die together at 950 ms or later, because the
    // second joins the batch the first one started.
    void deletionRunsInBatches()
    {
        QElapsedTimer clock;
        QList<qint64> deaths;
        clock.start();
        Queue(this, new Counted(&deaths, &clock));
        QTest::qWait(300);
        Queue(this, new Counted(&deaths, &clock));
        // Not before the delay (a coarse timer may fire 5 % early), and both in one batch:
        // the first time the loop sees a death, both have died. How late depends on the
        // machine's load, so only a guard bounds it.
        QTRY_VERIFY_WITH_TIMEOUT(!deaths.isEmpty(), 10000);
        QCOMPARE(deaths.size(), 2);
        QVERIFY2(deaths[0] >= 950, qPrintable(QString::number(deaths[0])));
        // A later object starts a batch of its own.
        const qint64 start = clock.elapsed();
        Queue(this, new Counted(&deaths, &clock));
        QTRY_COMPARE_WITH_TIMEOUT(deaths.size(), 3, 10000);
        QVERIFY(deaths[2] - start >= 950);
    }

    // The same pointer queued twice counts once in the queue; calling RunGC directly frees it at
    // once and empties the queue, without waiting for the batch delay.
    void objectQueuedTwiceIsDeletedOnce()
    {
        QElapsedTimer clock;
        QList<qint64> deaths;
        clock.start();
        auto *object = new Counted(&deaths, &clock);
        Queue(this, object);
        Queue(this, object);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window->QueuedForDeletion(), 1);
        window->RunGC();
        QCOMPARE(deaths.size(), 1);
        QCOMPARE(window->QueuedForDeletion(), 0);
    }

    // An object still queued when the window is destroyed is freed by the destructor rather than
    // by the batch timer.
    void destructorDeletesWhatIsQueued()
    {
        QElapsedTimer clock;
        QList<qint64> deaths;
        clock.start();
        Queue(this, new Counted(&deaths, &clock));
        QCoreApplication::sendPostedEvents();
        window.reset();
        QCOMPARE(deaths.size(), 1);
    }

    // Expected menu states per page kind: export and view commands need an image or PDF view, and
    // publishing needs an exported HTML page.
    void menuStatesFollowThePage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("documentView");
        QTest::addColumn<bool>("publish");
        QTest::newRow("image view") << int(TabImageDocument) << true << false;
        QTest::newRow("pdf view") << int(TabPdfDocument) << true << false;
        QTest::newRow("web page") << int(TabWebPage) << false << false;
        QTest::newRow("exported html") << int(TabExportedHtml) << false << true;
        QTest::newRow("welcome") << int(TabWelcome) << false << false;
    }

    void menuStatesFollowThePage()
    {
        QFETCH(int, kind);
        QFETCH(bool, documentView);
        QFETCH(bool, publish);
        RecordingPage page(kind);
        // The tab change names a RecordingPage of the row's kind as both sender and data, the same
        // way a real switch of tabs would.
        window->HandleAction(Action(ActionTabChanged, static_cast<GWidget *>(&page),
                                    QVariant::fromValue(static_cast<GTab *>(&page))));
        Ui::Quillora *f = window->Form();
        for (QAction *action : {f->actionExportAsImage, f->actionExportAsHTML, f->actionExportAsPDF,
                                f->actionViewGlyphs, f->actionViewWords, f->actionViewTranslations,
                                f->actionViewErase})
            QCOMPARE(action->isEnabled(), documentView);
        QCOMPARE(f->actionPublish_HTML->isEnabled(), publish);
        // Without a project nothing can be added or removed.
        QVERIFY(!f->actionAddImage->isEnabled());
        QVERIFY(!f->actionRemoveImage->isEnabled());
        QVERIFY(f->actionNew_Project->isEnabled());
    }

    // The stored text is written to each display key before a window is made. A missing key counts
    // as on; otherwise only the exact text true counts as on, so yes reads as off.
    void displayTogglesFromSettings_data()
    {
        QTest::addColumn<QByteArray>("stored"); // empty: key absent
        QTest::addColumn<bool>("checked");
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("other") << QByteArray("yes") << false;
    }

    void displayTogglesFromSettings()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, checked);
        // The window is destroyed before the keys change and rebuilt after, so the new constructor
        // reads the stored values.
        window.reset();
        Settings *settings = Settings::Instance();
        for (const char *key : {StyleKey::gGlyphSettings, StyleKey::gWordSettings,
                                StyleKey::gTranslationSettings, StyleKey::gAreaImageSettings}) {
            if (stored.isEmpty())
                settings->Remove(key);
            else
                settings->Set(key, stored.constData());
        }
        // The word key is forced to true after the loop in every row, so its toggle must be
        // checked whatever the row stored; this shows each key is read on its own.
        settings->Set(StyleKey::gWordSettings, "true");
        window = std::make_unique<Quillora>();
        Ui::Quillora *f = window->Form();
        QCOMPARE(f->actionViewGlyphs->isChecked(), checked);
        QVERIFY(f->actionViewWords->isChecked());
        QCOMPARE(f->actionViewTranslations->isChecked(), checked);
        QCOMPARE(f->actionViewErase->isChecked(), checked);
        // Removed again so that later rows and tests start with the keys absent.
        for (const char *key : {StyleKey::gGlyphSettings, StyleKey::gWordSettings,
                                StyleKey::gTranslationSettings, StyleKey::gAreaImageSettings})
            settings->Remove(key);
    }

    // Only Delete posts ActionDeleteSelected, and with no data; the one-element list shows that
    // the A key posted nothing the listener hears.
    void deleteKeyPostsDeleteSelected()
    {
        Listener listener({ActionDeleteSelected});
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &other);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &del);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(listener.Kinds(), QList<int>{ActionDeleteSelected});
        QVERIFY(!listener.received[0].data.isValid());
    }

    // Closing a project hands its documents to the window's deletion queue, which frees
    // them once every action naming them has been delivered.
    void closingAProjectFreesItsDocuments()
    {
        int deaths = 0;
        // Project::New returns 0 on success and makes the new project current.
        QVERIFY(Project::New(dir.filePath(QStringLiteral("closed")).toUtf8().constData()) == 0);
        Project *project = Project::Current();
        QCOMPARE(project->AttachDocument(new CountedDocument("a.png", &deaths)), 0);
        QCOMPARE(project->AttachDocument(new CountedDocument("b.png", &deaths)), 0);
        // Marked unchanged, so closing has nothing unsaved to deal with.
        project->SetModified(false);
        Listener listener({ActionDocumentRemoved});
        QCOMPARE(Project::Close(true), 0);
        // Close only hands the documents over; none is freed before the removal actions are
        // delivered and the batch delay has passed.
        QCOMPARE(deaths, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(listener.Kinds(), (QList<int>{ActionDocumentRemoved, ActionDocumentRemoved}));
        // Both documents sit in the queue once their two removal notices have been delivered.
        QCOMPARE(window->QueuedForDeletion(), 2);
        // Freed by the batch timer, inside the 3-second guard.
        QTRY_COMPARE_WITH_TIMEOUT(deaths, 2, 3000);
        QCOMPARE(window->QueuedForDeletion(), 0);
    }

    // boxes is how many message boxes must appear: only the failed statuses show one. credentials
    // tells whether that box's text must mention credentials.
    void accountStatusMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("credentials"); // the refused-login text
        QTest::newRow("logged in") << 0 << 0 << false;
        QTest::newRow("logged out") << int(GlyphUser::LoggedOut) << 0 << false;
        QTest::newRow("refused") << 0xc000000 << 1 << true;
        QTest::newRow("service missing") << 0x50000 << 1 << false;
    }

    void accountStatusMessages()
    {
        QFETCH(int, status);
        QFETCH(int, boxes);
        QFETCH(bool, credentials);
        AnsweringPresenter presenter;
        // The answering presenter is installed only around the call and the previous one put back,
        // so later tests keep the presenter they had.
        GPresenter *before = GPresenter::Install(&presenter);
        GlyphUser user;
        user.SetStatus(status);
        window->HandleAction(Action(ActionAccountChanged, static_cast<GObject *>(nullptr),
                                    QVariant::fromValue(&user)));
        GPresenter::Install(before);
        QCOMPARE(presenter.texts.size(), boxes);
        if (boxes)
            QCOMPARE(presenter.texts[0].contains(QStringLiteral("credential")), credentials);
    }

    // text is the index of the expected error text. The unreachable peers share one text and name
    // the system's reason in the details, while the wrong password gets another text with empty
    // details.
    void loginWithoutAnswer_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("text");       // the error text shown
        QTest::addColumn<QString>("reason"); // what the informative text says
        QTest::newRow("connection refused") << "closed port" << 24 << "refused";
        QTest::newRow("certificate not trusted") << "untrusted" << 24 << "SSL";
        QTest::newRow("silent server") << "silent" << 24 << qt_error_string(ETIMEDOUT);
        QTest::newRow("wrong password") << "wrong password" << 13 << QString();
    }

    // A user whose account service cannot be reached is told so, with the system's reason,
    // not that the password is wrong; a refusal by the service still says that.
    void loginWithoutAnswer()
    {
        QFETCH(QString, peer);
        QFETCH(int, text);
        QFETCH(QString, reason);
        // A test certificate authority and server certificate for the loopback server; a failure
        // to make them stops the test with the reason.
        TestPki pki;
        QVERIFY2(TestPki::Make(&pki, peer == "untrusted"), qPrintable(pki.error));
        // The authority is trusted only outside the untrusted row, so that row fails its TLS
        // check.
        if (peer != "untrusted")
            RestStream::AddTrustedCertificates({pki.ca});
        // A short client timeout keeps the silent server's failure well inside the 30-second wait
        // below.
        RestStream::SetTimeout(2000);
        AccountPeer accounts;
        LoopbackServer server(pki);
        server.SetHandler(accounts.Handler());
        QString url = server.Url(QStringLiteral("/QX/norvane"));
        // The probe only claims a free port number; it stops listening at the end of this block,
        // so a connection to that port is refused.
        if (peer == "closed port") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QStringLiteral("https://127.0.0.1:%1/QX/norvane").arg(probe.serverPort());
        } else if (peer == "silent") {
            // The server accepts the connection but never answers, so the client runs into its
            // timeout.
            server.Enqueue(LoopbackReply::Silence());
        }
        LoginToken token;
        GlyphLogin service(url.toUtf8(), 443, &token);
        auto account = std::make_unique<qNorvaneAccount>(&service);
        AnsweringPresenter presenter;
        GPresenter *before = GPresenter::Install(&presenter);

        // Only the wrong-password row sends a password the peer rejects; any failure in the other
        // rows comes from the connection itself.
        const QString password = peer == "wrong password" ? "guess" : "secret";
        GEventManager::Instance()->Post(
            Action(ActionLogin, account.get(),
                   QVariant::fromValue(new LoginInfo{"alice", HashPassword(password)})),
            DeleteLoginInfo);
        // The login runs asynchronously, and the wait ends at the first box shown.
        QTRY_VERIFY_WITH_TIMEOUT(!presenter.texts.isEmpty(), 30000);
        // The account is destroyed before the old presenter is restored, and exactly one box must
        // have been shown.
        account.reset();
        GPresenter::Install(before);
        QCOMPARE(presenter.texts.size(), 1);
        QCOMPARE(presenter.texts[0], StyleRegistry::ErrorText(text));
        if (reason.isEmpty())
            QVERIFY(presenter.details[0].isEmpty());
        else
            QVERIFY2(presenter.details[0].contains(reason, Qt::CaseInsensitive),
                     qPrintable(presenter.details[0]));
    }

    // A changed project in a folder that cannot be written: close asks about saving, the presenter
    // says Yes, the save fails, and the close is refused. The window stays visible, the project
    // stays, and ActionAppClosing is not posted.
    void failedSaveAtCloseKeepsTheWindow()
    {
        AnsweringPresenter presenter;
        GPresenter *before = GPresenter::Install(&presenter);
        // A project whose folder cannot be written.
        QVERIFY(Project::New("/proc/quillora-nowhere/project") == 0);
        Project::Current()->SetModified(true);
        Listener listener({ActionAppClosing});
        window->show();
        QVERIFY(!window->close());
        QCoreApplication::sendPostedEvents();
        QVERIFY(window->isVisible());
        QVERIFY(Project::Current());
        QVERIFY(listener.received.isEmpty());
        QCOMPARE(presenter.texts.size(), 2); // the question, then why the save failed
        // Without changes the window closes and says so.
        Project::Current()->SetModified(false);
        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(listener.Kinds(), QList<int>{ActionAppClosing});
        // A successful close also drops the current project.
        QCOMPARE(Project::Current(), nullptr);
        GPresenter::Install(before);
    }
};

QTEST_MAIN(tst_Quillora)
#include "tst_quillora.moc"
