// The main window's deferred deletion while the engine still works on what was handed over:
// a document with a running job and a closed page whose area a job still marks wait for a
// later pass.

#include "apptestsupport.h"
#include "geventmanager.h"
#include "ggraphicsview.h"
#include "glyphrecognize.h"
#include "gselectionview.h"
#include "gselectitem.h"
#include "norvanestubs.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "quillora.h"
#include "recordingpresenter.h"
#include "settings.h"

#include <QPixmap>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Holds the job inside the engine until released.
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
        release.tryAcquire(1, 10000);
        return 1; // and then fails, so the job ends at once
    }
    QSemaphore release;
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
        // The window's recognition panel tells the job's failed status.
        RecordingPresenter presenter;
        Quillora window;
        int documentsDeleted = 0, pagesDeleted = 0;
        auto *document = new PageDocument(&documentsDeleted);
        GEventManager::Instance()->Post(
            Action(ActionRecognize, static_cast<GObject *>(nullptr),
                   QVariant::fromValue(
                       new GlyphRecognize(qGlyphManager::Instance()->GetLanguage("English"),
                                          document, QPolygonF(QRectF(0, 0, 50, 50)), nullptr))),
            DeleteGlyphRecognize);
        QTRY_VERIFY(qGlyphEngine::HasJobsFor(document));

        Queue(QVariant::fromValue(static_cast<GCobject *>(document)));
        auto *page = new AreaPage(graphics.get(), areaState, &pagesDeleted);
        Queue(QVariant::fromValue(static_cast<GWidget *>(page)));
        window.RunGC();
        QCOMPARE(documentsDeleted, 0);
        QCOMPARE(pagesDeleted, pageWaits ? 0 : 1);
        QCOMPARE(window.QueuedForDeletion(), pageWaits ? 2 : 1);

        ocr.release.release();
        QVERIFY(qGlyphEngine::WaitForJobs(5000));
        // The pass that was put off runs again by itself.
        QTRY_COMPARE_WITH_TIMEOUT(documentsDeleted, 1, 3000);
        QCOMPARE(pagesDeleted, 1);
        QCOMPARE(window.QueuedForDeletion(), 0);
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_MAIN(tst_DeferredDeletion)
#include "tst_deferreddeletion.moc"
