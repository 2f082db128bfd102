// The whole run in one process: every start-up step, the event loop, and the shutdown, with
// work still going on when the window closes.

#include "a4page.h"
#include "geventmanager.h"
#include "glyphrecognize.h"
#include "gpresenter.h"
#include "gsplashscreen.h"
#include "logininfo.h"
#include "norvane/norvaneaccount.h"
#include "project.h"
#include "projectdocument.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace {

class NoSavePresenter : public GPresenter
{
public:
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        return message.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
};

// Runs step on every tick of the event loop, during start-up as well as in the loop itself.
void EveryTick(QObject *context, std::function<bool()> step)
{
    auto *timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step]() {
        if (step())
            timer->deleteLater();
    });
    timer->start();
}

// An account service that logs in anybody and counts its logouts.
class StubAccount : public Norvane::NorvaneAccount
{
public:
    const char *GetName() override { return "StubAccount"; }
    int Login(const char *, const char *) override
    {
        ++logins;
        return 0;
    }
    int Logout() override
    {
        ++logouts;
        return 0;
    }
    int GetData(const char *, void **out, int *outLength) override
    {
        *out = nullptr;
        *outLength = 0;
        return 0x30000;
    }
    std::atomic<int> logins{0};
    std::atomic<int> logouts{0};
};

// Every remote service points at a closed loopback port: nothing leaves the machine.
void KeepServicesLocal()
{
    qputenv("QUILLORA_ACCOUNT_URL", "https://127.0.0.1:1/QX/norvane");
    qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
    qputenv("QUILLORA_TRANSLATOR_PORT", "1");
    qputenv("QUILLORA_GOOGLE_URL", "https://127.0.0.1:1/");
    qputenv("QUILLORA_BING_URL", "https://127.0.0.1:1/");
    qputenv("QUILLORA_BING_TOKEN_URL", "https://127.0.0.1:1/");
}

// The recognition's final status; lets go of the bus as soon as it has it.
class StatusListener : public GObject
{
    Q_OBJECT

public:
    StatusListener() { GEventManager::Instance()->Subscribe(ActionRecognizeStatus, this); }
    void HandleAction(const Action &action) override
    {
        if (action.kind != ActionRecognizeStatus || received)
            return;
        received = true;
        status = action.data.toUInt();
        GEventManager::Instance()->Unsubscribe(ActionRecognizeStatus, this);
    }
    bool received = false;
    unsigned status = 0;
};

} // namespace

class tst_StartupRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // With no plug-in library beside the program, the run shows the splash lines in order,
    // ends the loop with a project open, a user logged in and a page recognition still
    // running, and returns the loop's result; the recognition is cancelled, the user logged
    // out, nothing crashes on the way out and the bus is gone afterwards.
    void runEndsCleanlyWhileRecognising()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
        const QString pagePath = dir.filePath(QStringLiteral("page.png"));
        QVERIFY(MakeA4TextPage().save(pagePath));
        NoSavePresenter presenter;
        GPresenter::Install(&presenter);

        QStringList lines;
        bool listening = false;
        bool posted = false;
        bool closed = false;
        QElapsedTimer closing;
        QObject context;
        std::unique_ptr<StatusListener> status;
        StubAccount account;
        KeepServicesLocal();
        EveryTick(&context, [&]() {
            GSplashScreen *splash = GSplashScreen::Current();
            if (!listening && splash) {
                listening = true;
                if (!splash->message().isEmpty())
                    lines << splash->message();
                connect(splash, &QSplashScreen::messageChanged, &context,
                        [&lines](const QString &m) { lines << m; });
            }
            Quillora *window = Quillora::Instance();
            if (!window || !window->isVisible())
                return false;
            if (!posted) {
                posted = true;
                qGlyphManager::Instance()->RegisterAccount(&account);
                GEventManager::Instance()->Post(
                    Action(ActionLogin, static_cast<GMainWindow *>(window),
                           QVariant::fromValue(
                               new LoginInfo{QStringLiteral("alice"), HashPassword("secret")})),
                    DeleteLoginInfo);
                status = std::make_unique<StatusListener>();
                Project::New(dir.filePath(QStringLiteral("project")).toUtf8().constData());
                Project *project = Project::Current();
                project->AddDocument(pagePath.toUtf8().constData(), "image");
                Document *document = project->Documents().front();
                auto *request
                    = new GlyphRecognize(qGlyphManager::Instance()->GetLanguage("English"),
                                         document, QPolygonF(QRectF(0, 0, 2480, 3508)), nullptr);
                GEventManager::Instance()->Post(Action(ActionRecognize,
                                                       static_cast<GMainWindow *>(window),
                                                       QVariant::fromValue(request)),
                                                DeleteGlyphRecognize);
                return false;
            }
            // Closing the last window ends the loop only once the loop runs.
            if (!closed && QThread::currentThread()->loopLevel() > 0 && account.logins > 0
                && qGlyphEngine::HasRunningJobs()) {
                // Well inside the page's recognition, which takes seconds.
                QThread::msleep(800);
                closed = true;
                closing.start();
                window->close();
                QCoreApplication::exit(7);
            }
            return closed;
        });

        const int code = Startup::Run();
        const qint64 shutdownMs = closing.elapsed();
        GPresenter::Install(nullptr);

        QCOMPARE(code, 7);
        QVERIFY(closed);
        QCOMPARE(lines, (QStringList{QStringLiteral("Loading Settings..."),
                                     QStringLiteral("Loading Module: Tesseract"),
                                     QStringLiteral("Loading Module: Ancient Languages"),
                                     QStringLiteral("Loading Module: African Languages"),
                                     QStringLiteral("Loading Module: Pacific Languages"),
                                     QStringLiteral("Loading Module: Asian Languages"),
                                     QStringLiteral("Loading Module: European Languages"),
                                     QStringLiteral("Loading Module: Remote Services"),
                                     QStringLiteral("Loading HTML Export Templates...")}));
        // The recognition was cancelled, not awaited: the OCR reports its failure.
        QVERIFY(status && status->received);
        QCOMPARE(status->status, 0x8000000u);
        qInfo("closed in %lld ms", shutdownMs);
        QVERIFY(QFile::exists(Settings::FilePath()));
        QCOMPARE(account.logouts.load(), 1);
        QCOMPARE(Quillora::Instance(), nullptr);
        QCOMPARE(GEventManager::Destroy(), 0x50000);
    }
};

QTEST_MAIN(tst_StartupRun)
#include "tst_startuprun.moc"
