// Closing while the engine works: a whole-page recognition runs and three area jobs wait
// behind it, in the pool or at their admission, while the GUI thread stops the engine and
// then blocks until the jobs are over, as the program's close does. The running OCR is
// cancelled; the jobs that had not started end at once without asking the GUI thread and
// without touching their areas, and their requests are freed before the wait says so.

#include "enginefixture.h"

#include "admissiongate.h"
#include "gevent.h"
#include "ggraphicsview.h"
#include "glyphrecognize.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "settings.h"
#include "styleregistry.h"
#include "threadrun.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Recognizes until the engine announces its close, as the real OCR's cancel check does.
class CancellableOcr : public FakeOcr
{
public:
    int RecognizeAndErase(const OcrRect *, Norvane::Glyph **, OcrTextBlock **, OcrImageTile **,
                          int) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
        }
        while (!qGlyphEngine::ClosingRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1; // cancelled
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [this] { return entered; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
};

// Keeps the turns a worker hands to the GUI thread from running, and tells that one came.
class TurnCatcher : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() < QEvent::User)
            return false;
        tsanAcquire(event); // handed over through Qt's queue, as the engine itself marks it
        seen = true;
        return true;
    }
    bool seen = false;
};

std::atomic<int> areaRequestsFreed{0};

void FreeAreaRequest(QVariant *data)
{
    DeleteGlyphRecognize(data);
    ++areaRequestsFreed;
}

} // namespace

class TestEngineClosing : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<CancellableOcr> ocr;
    int threads = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        qGlyphEngine::Register();
    }

    void cleanupTestCase() { Settings::Destroy(); }

    void init()
    {
        ocr = std::make_unique<CancellableOcr>();
        threads = QThreadPool::globalInstance()->maxThreadCount();
    }

    // Closing is for good: every row gets an engine of its own, also after a failure.
    void cleanup()
    {
        AdmissionGate::Instance().Open();
        qGlyphEngine::SetPageCheckPause(nullptr);
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        QCOMPARE(qGlyphManager::Release(), 0); // waits for the engine's jobs
        ocr.reset();
    }

    void queuedJobsEndAtOnce_data()
    {
        QTest::addColumn<bool>("poolFull");
        QTest::newRow("queued in the pool") << true;
        QTest::newRow("at their admission") << false;
    }

    void queuedJobsEndAtOnce()
    {
        QFETCH(bool, poolFull);
        qGlyphManager *manager = qGlyphManager::Instance();
        qGlyphEngine *engine = qGlyphEngine::Instance();
        QCOMPARE(manager->RegisterOcr(ocr.get()), 0);
        Norvane::Language *english = manager->GetLanguage("English");
        FakeDocument document;
        document.pixmap = QPixmap(400, 300);
        document.pixmap.fill(Qt::white);
        document.pageRect = QRectF(0, 0, 200, 150);
        GGraphicsView graphics;
        Recorder recorder;
        if (poolFull)
            QThreadPool::globalInstance()->setMaxThreadCount(1);
        AdmissionGate &gate = AdmissionGate::Instance();
        gate.Reset();
        if (!poolFull)
            qGlyphEngine::SetPageCheckPause(&AdmissionGate::Pause);
        areaRequestsFreed = 0;
        {
            FakeView view(&document);
            GEventManager::Instance()->Post(
                Action(ActionRecognize, static_cast<GObject *>(&recorder),
                       QVariant::fromValue(new GlyphRecognize(
                           english, &document, QPolygonF(document.pageRect), nullptr))),
                DeleteGlyphRecognize);
            QVERIFY(ocr->WaitEntered());
            QList<GSelectArea *> areas;
            for (int i = 0; i < 3; ++i) {
                const QRectF rect(10 + 60 * i, 10, 50, 50);
                auto *area = new GSelectArea(&graphics, rect.topLeft());
                area->SetSelectionState(SelectionQueued);
                view.AddArea(area, rect);
                areas << area;
                GEventManager::Instance()->Post(
                    Action(ActionRecognize, static_cast<GObject *>(&recorder),
                           QVariant::fromValue(
                               new GlyphRecognize(english, &document, QPolygonF(rect), area))),
                    FreeAreaRequest);
            }
            if (!poolFull)
                QVERIFY(gate.WaitReached());

            // The window's closing action, then the wait with the GUI thread blocked.
            engine->HandleAction(Action(ActionAppClosing, static_cast<GObject *>(nullptr)));
            gate.Open();
            QVERIFY(qGlyphEngine::WaitForJobs(30000));
            QCOMPARE(areaRequestsFreed.load(), 3);

            // Nothing more comes of them once the GUI thread runs again: every job is over,
            // so all they posted is in the queue.
            QCoreApplication::sendPostedEvents();
            for (GSelectArea *area : qAsConst(areas))
                QCOMPARE(area->SelectionState(), int(SelectionQueued));
            QCOMPARE(ocr->setLanguageCalls, 1);
            QStringList kinds;
            for (const Posted &p : recorder.Take())
                kinds << QStringLiteral("%1=0x%2").arg(p.kind).arg(p.status, 0, 16);
            // Only the cancelled page recognition reports, with its OCR failure.
            QCOMPARE(kinds, QStringList{QStringLiteral("38=0x8000000")});
        }
    }

    // A worker already waiting for the GUI thread when the close comes gives up then, not at
    // the end of its wait: the GUI thread is about to wait for it.
    void stopWakesAWorkerWaitingForTheGui()
    {
        QVERIFY(qGlyphManager::Instance()); // the engine comes with it
        qGlyphEngine *engine = qGlyphEngine::Instance();
        TurnCatcher catcher;
        engine->installEventFilter(&catcher);
        std::atomic<bool> ran{false};
        ThreadRun<bool> worker(
            [engine, &ran] { return engine->RunOnGui([&ran] { ran = true; }, 60000); });
        QTRY_VERIFY_WITH_TIMEOUT(catcher.seen, 20000); // handed over: the worker waits
        engine->Stop();
        QTRY_VERIFY_WITH_TIMEOUT(worker.Finished(), 20000);
        QCOMPARE(worker.Wait(), false);
        QVERIFY(!ran);
        engine->removeEventFilter(&catcher);
    }
};

QTEST_MAIN(TestEngineClosing)
#include "tst_engineclosing.moc"
