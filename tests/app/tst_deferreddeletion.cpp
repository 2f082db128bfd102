// The main window's deferred deletion while the engine still works on what was handed over:
// a document with a running or queued job and a closed page whose area a job still marks wait
// for a later pass; a page closed while a job is about to check it is never reached, nor its
// area once the document is shown on a new page, even where a new area took its address.

#include "actionrecorder.h"
#include "admissiongate.h"
#include "apptestsupport.h"
#include "drawingpage.h"
#include "geventmanager.h"
#include "gglyphimageviewer.h"
#include "ggraphicsview.h"
#include "glyphrecognize.h"
#include "gselectionview.h"
#include "gselectitem.h"
#include "hangguard.h"
#include "norvanestubs.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "quillora.h"
#include "recordingpresenter.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QPixmap>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Holds the job inside the engine until released, or until Open lets every job pass.
class BlockingOcr : public StubOcr
{
public:
    const char *GetName() override { return "BlockingOcr"; }
    const char **GetLanguages() override
    {
        static const char *names[] = {"English", nullptr};
        return names;
    }
    int SetLanguage(const char *, Norvane::Language *) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++languageSets;
            entered.notify_all();
            if (open)
                return 1;
            ++held;
        }
        release.tryAcquire(1, HangGuardMs);
        std::lock_guard<std::mutex> lock(mutex);
        --held;
        return 1; // and then fails, so the job ends at once
    }
    // Lets the held jobs go and the coming ones pass.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        release.release(held);
    }
    // Holds the coming jobs again, without a permit that no job took.
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
        release.tryAcquire(release.available());
    }
    // Blocks the calling thread until a job has reached the OCR more than `count` times.
    bool WaitForLanguageSets(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return entered.wait_for(lock, std::chrono::milliseconds(HangGuardMs),
                                [&] { return languageSets.load() > count; });
    }
    QSemaphore release;
    std::atomic<int> languageSets{0};
    std::mutex mutex;
    std::condition_variable entered;
    bool open = false;
    int held = 0;
};

// What a row holds goes when it ends, passed or failed, so that the next row starts on an idle
// engine: the gate and the OCR let their jobs go, the pool gets its threads back, the jobs'
// results reach the row's window and the permits no job took are dropped.
class HeldJobs
{
public:
    explicit HeldJobs(BlockingOcr &ocr)
        : ocr(ocr)
        , threads(QThreadPool::globalInstance()->maxThreadCount())
    {
    }
    ~HeldJobs()
    {
        qGlyphEngine::SetPageCheckPause(nullptr);
        AdmissionGate::Instance().Open();
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        ocr.Open();
        const bool ended = qGlyphEngine::WaitForJobs(HangGuardMs);
        QCoreApplication::sendPostedEvents();
        ocr.Close();
        QVERIFY2(ended, "the row's jobs did not end");
    }
    HeldJobs(const HeldJobs &) = delete;
    HeldJobs &operator=(const HeldJobs &) = delete;

private:
    BlockingOcr &ocr;
    const int threads;
};

class PageDocument : public Document
{
public:
    explicit PageDocument(int *deleted)
        : Document("page")
        , deleted(deleted)
    {
    }
    ~PageDocument() override { ++*deleted; }
    QPixmap GetPixmap(QRectF *, int *, float *) override
    {
        QPixmap pixmap(100, 100);
        pixmap.fill(Qt::white);
        return pixmap;
    }
    Document *IsA(const char *type) override { return TypeMatches(type, "page") ? this : nullptr; }
    int *deleted;
};

// A closed page that still shows an area in the given state.
class AreaPage : public RecordingPage, public GSelectionView
{
public:
    AreaPage(GGraphicsView *view, int state, int *deleted)
        : area(new GSelectArea(view, QPointF(0, 0)))
        , deleted(deleted)
    {
        area->SetSelectionState(state);
    }
    ~AreaPage() override { ++*deleted; }
    QRectF GetSelectionRect(GSelectItem *) override { return QRectF(0, 0, 10, 10); }
    void GetSelectionsInArea(const QRectF &, std::list<GGraphicsItem *> &out) override
    {
        out.clear();
        out.push_back(area);
    }
    GSelectArea *area;
    int *deleted;
};

void PostRecognize(Document *document, GSelectItem *item)
{
    GEventManager::Instance()->Post(Action(ActionRecognize, static_cast<GObject *>(nullptr),
                                           QVariant::fromValue(new GlyphRecognize(
                                               qGlyphManager::Instance()->GetLanguage("English"),
                                               document, QPolygonF(QRectF(0, 0, 50, 50)), item))),
                                    DeleteGlyphRecognize);
}

void Queue(const QVariant &entry)
{
    GEventManager::Instance()->Post(
        Action(ActionDeleteLater, static_cast<GObject *>(nullptr), entry));
    QCoreApplication::sendPostedEvents();
}

} // namespace

class tst_DeferredDeletion : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    BlockingOcr ocr;
    // The window's recognition panel tells a job's failed status: never in a real box.
    RecordingPresenter presenter;
    std::unique_ptr<GGraphicsView> graphics;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
        qGlyphEngine::Register();
        QCOMPARE(qGlyphManager::Instance()->RegisterOcr(&ocr), 0);
        qGlyphManager::Instance()->GetLanguage("English");
        graphics = std::make_unique<GGraphicsView>();
    }

    void cleanupTestCase()
    {
        graphics.reset();
        qGlyphManager::Release();
        RecycledArea::ReleaseSpare();
    }

    void waitsForTheJobs_data()
    {
        QTest::addColumn<int>("areaState");
        QTest::addColumn<bool>("pageWaits");
        QTest::newRow("area recognising") << int(SelectionRecognizing) << true;
        QTest::newRow("area idle") << 3 << false;
    }

    void waitsForTheJobs()
    {
        QFETCH(int, areaState);
        QFETCH(bool, pageWaits);
        Quillora window;
        const HeldJobs held(ocr);
        int documentsDeleted = 0, pagesDeleted = 0;
        auto *document = new PageDocument(&documentsDeleted);
        const int languageSets = ocr.languageSets.load();
        GEventManager::Instance()->Post(
            Action(ActionRecognize, static_cast<GObject *>(nullptr),
                   QVariant::fromValue(
                       new GlyphRecognize(qGlyphManager::Instance()->GetLanguage("English"),
                                          document, QPolygonF(QRectF(0, 0, 50, 50)), nullptr))),
            DeleteGlyphRecognize);
        // Held inside the OCR, the job runs: it may still write the state of a page's area.
        QVERIFY(ocr.WaitForLanguageSets(languageSets));

        Queue(QVariant::fromValue(static_cast<GCobject *>(document)));
        auto *page = new AreaPage(graphics.get(), areaState, &pagesDeleted);
        Queue(QVariant::fromValue(static_cast<GWidget *>(page)));
        window.RunGC();
        QCOMPARE(documentsDeleted, 0);
        QCOMPARE(pagesDeleted, pageWaits ? 0 : 1);
        QCOMPARE(window.QueuedForDeletion(), pageWaits ? 2 : 1);

        ocr.release.release();
        QVERIFY(qGlyphEngine::WaitForJobs(HangGuardMs));
        // The pass that was put off runs again by itself.
        QTRY_COMPARE_WITH_TIMEOUT(documentsDeleted, 1, HangGuardMs);
        QCOMPARE(pagesDeleted, 1);
        QCOMPARE(window.QueuedForDeletion(), 0);
        QCoreApplication::sendPostedEvents();
    }

    // A document removed while its request still waits in a full pool stays until the job
    // is done with it.
    void waitsForQueuedJobs()
    {
        Quillora window;
        const HeldJobs held(ocr);
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        int busyDeleted = 0, waitingDeleted = 0;
        auto *busy = new PageDocument(&busyDeleted);
        auto *waiting = new PageDocument(&waitingDeleted);
        auto *area = new GSelectArea(graphics.get(), QPointF(0, 0));
        area->SetSelectionState(SelectionQueued);
        const int languageSets = ocr.languageSets.load();
        PostRecognize(busy, nullptr); // holds the only pool thread in the OCR
        QVERIFY(ocr.WaitForLanguageSets(languageSets));
        PostRecognize(waiting, area);

        Queue(QVariant::fromValue(static_cast<GCobject *>(waiting)));
        window.RunGC();
        QCOMPARE(waitingDeleted, 0);
        QCOMPARE(window.QueuedForDeletion(), 1);

        ocr.release.release();
        QTRY_COMPARE_WITH_TIMEOUT(waitingDeleted, 1, HangGuardMs);
        QVERIFY(qGlyphEngine::WaitForJobs(HangGuardMs));
        delete busy;
        QCoreApplication::sendPostedEvents();
    }

    // The page closes while a job stands between finding it and asking it about its areas:
    // the job never reaches the deleted page and leaves the area alone.
    void closedPageIsNotAsked()
    {
        Quillora window;
        const HeldJobs held(ocr);
        int documentsDeleted = 0, pagesDeleted = 0;
        auto *document = new PageDocument(&documentsDeleted);
        auto *page = new AreaPage(graphics.get(), 3, &pagesDeleted);
        GSelectArea *area = page->area;
        document->SetTab(page);
        AdmissionGate::Instance().Reset();
        qGlyphEngine::SetPageCheckPause(&AdmissionGate::Pause);
        PostRecognize(document, area);
        QTRY_VERIFY_WITH_TIMEOUT(AdmissionGate::Instance().Reached(), HangGuardMs);
        // Running, the job counts once, as it did while queued.
        QCOMPARE(qGlyphEngine::JobsFor(document), 1);

        // Closing the tab: the document no longer leads to the page, whose areas are idle.
        document->SetTab(nullptr);
        Queue(QVariant::fromValue(static_cast<GWidget *>(page)));
        window.RunGC();
        QCOMPARE(pagesDeleted, 1);

        AdmissionGate::Instance().Open();
        QTRY_VERIFY_WITH_TIMEOUT(!qGlyphEngine::HasRunningJobs(), HangGuardMs);
        qGlyphEngine::SetPageCheckPause(nullptr);
        QCOMPARE(area->SelectionState(), 3);
        Queue(QVariant::fromValue(static_cast<GCobject *>(document)));
        QTRY_COMPARE_WITH_TIMEOUT(documentsDeleted, 1, HangGuardMs);
        QCoreApplication::sendPostedEvents();
    }

    void reopenedPageDropsTheJob_data()
    {
        QTest::addColumn<bool>("guiSilent");
        QTest::newRow("GUI answers") << false;
        QTest::newRow("GUI silent") << true;
    }

    // The page closes and goes with its area while a job on that area waits to check it, and
    // the document is shown on a new page, where the user draws an area, before the job asks.
    // The new area may well have the freed one's address, but it is not the job's: the job is
    // dropped without touching it or posting anything for it. When the GUI thread cannot
    // answer in time, the job runs as before, but without the area nobody could vouch for.
    // The new page keeps its own area either way.
    void reopenedPageDropsTheJob()
    {
        QFETCH(bool, guiSilent);
        Quillora window;
        const HeldJobs held(ocr);
        ActionRecorder posted({ActionRemoveArea, ActionRecognizeStatus, ActionEngineError});
        int documentsDeleted = 0;
        auto *document = new PageDocument(&documentsDeleted);
        auto *page = new DrawingPage(nullptr, document);
        GSelectItem *area = page->Draw();
        const void *freed = area;
        const int languageSets = ocr.languageSets.load();
        AdmissionGate::Instance().Reset();
        qGlyphEngine::SetPageCheckPause(&AdmissionGate::Pause);
        PostRecognize(document, area);
        QTRY_VERIFY_WITH_TIMEOUT(AdmissionGate::Instance().Reached(), HangGuardMs);
        // Running, the job counts once, as it did while queued.
        QCOMPARE(qGlyphEngine::JobsFor(document), 1);

        // Closing the tab and opening it again; the old page's area is idle, so the deferred
        // deletion lets the page go. Then the user draws an area where the old one was, and it
        // gets the old one's address. The page hears what the engine posts for the document,
        // as the tab bar would tell it.
        document->SetTab(nullptr);
        auto reopened = std::make_unique<DrawingPage>(nullptr, document);
        posted.SetForward([&reopened](const Action &action) { reopened->HandleAction(action); });
        Queue(QVariant::fromValue(static_cast<GWidget *>(page)));
        window.RunGC();
        QCOMPARE(window.QueuedForDeletion(), 0);
        GSelectItem *own = reopened->Draw();
        QCOMPARE(static_cast<const void *>(own), freed);

        AdmissionGate::Instance().Open();
        if (guiSilent) {
            // The GUI thread stays away until the job has gone on past its admission; the
            // job's OCR then fails at once.
            QVERIFY(ocr.WaitForLanguageSets(languageSets));
            ocr.release.release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!qGlyphEngine::HasRunningJobs(), HangGuardMs);
        qGlyphEngine::SetPageCheckPause(nullptr);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ocr.languageSets.load(), languageSets + (guiSilent ? 1 : 0));
        QCOMPARE(posted.Kinds(), guiSilent ? QList<int>{ActionRecognizeStatus} : QList<int>());
        QCOMPARE(reopened->Areas().size(), size_t(1));
        QCOMPARE(reopened->Areas().front(), own);
        QCOMPARE(own->SelectionState(), int(SelectionIdle));
        posted.SetForward(nullptr);
        reopened.reset();
        Queue(QVariant::fromValue(static_cast<GCobject *>(document)));
        QTRY_COMPARE_WITH_TIMEOUT(documentsDeleted, 1, HangGuardMs);
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_MAIN(tst_DeferredDeletion)
#include "tst_deferreddeletion.moc"
