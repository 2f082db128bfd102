#include "qglyphengine.h"

#include "glyphimagepreview.h"
#include "glyphrecognize.h"
#include "glyphtranslate.h"
#include "glyphtranslatearea.h"
#include "guiwaitbarrier.h"
#include "imagearearesult.h"
#include "imagepreviewresult.h"
#include "textarearesult.h"
#include "wordlookup.h"
#include "wordlookupresult.h"

#include "commonhelpers.h"
#include "document.h"
#include "documentinuse.h"
#include "gevent.h"
#include "geventmanager.h"
#include "glyphdocument.h"
#include "gselectionview.h"
#include "gselectitem.h"
#include "gtab.h"
#include "norvane/glyphocr.h"
#include "norvane/language.h"
#include "norvane/ocrrecords.h"
#include "norvane/translator.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPixmap>
#include <QThread>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace {

std::mutex instanceMutex;
std::atomic<qGlyphEngine *> instance{nullptr};

// The pool jobs inside the engine. The destructor waits for them; a job that starts after
// the engine is gone sees that the instance changed and does not touch it.
std::mutex jobsMutex;
std::condition_variable jobsDone;
int runningJobs = 0;
qGlyphEngine *jobsEngine = nullptr;
// How many requests and jobs hold each document (under jobsMutex): an entry per request that
// names it, from the request's making (or posting) until it is freed, and, for a request that
// names none, one while its job runs for the document of the page in view it went to. The
// deferred deletion keeps a document while a queued or running job may still read it.
std::multiset<const Document *> jobDocuments;
// Tests only: called on a worker just before an admission check asks the document's page.
std::atomic<void (*)()> pageCheckPause{nullptr};
// Set with the engine's stopping flag; read by the OCR's cancel callback.
std::atomic<bool> closingRequested{false};

// Holds a document for as long as a job runs on it.
class DocumentJob
{
public:
    explicit DocumentJob(const Document *document)
        : document(document)
    {
        qGlyphEngine::HoldDocument(document);
    }
    ~DocumentJob() { qGlyphEngine::ReleaseDocument(document); }
    DocumentJob(const DocumentJob &) = delete;
    DocumentJob &operator=(const DocumentJob &) = delete;

private:
    const Document *document;
};

class Job
{
public:
    explicit Job(qGlyphEngine *engine)
    {
        std::lock_guard<std::mutex> lock(jobsMutex);
        entered = engine == jobsEngine;
        if (entered)
            ++runningJobs;
    }
    ~Job()
    {
        if (!entered)
            return;
        std::lock_guard<std::mutex> lock(jobsMutex);
        if (--runningJobs == 0)
            jobsDone.notify_all();
    }
    bool entered;
};

enum : unsigned {
    StatusNothingFound = 80,
    StatusNoPicture = 0x1000,
    StatusBadRequest = 0x10000,
    StatusServiceMissing = 0x50000,
    StatusNoOcr = 0x4000000,
    StatusOcrFailed = 0x8000000,
    StatusLanguageDataMissing = 0xd000000,
};

constexpr int MessageBusyArea = 91;

const int AsyncKinds[]
    = {ActionWordLookup, ActionRecognize, ActionTranslateGlyphs, ActionImagePreview,
       ActionLocateText, ActionEraseText, ActionTranslate,       ActionTranslateArea};

template<class T> T *Request(const Action &action)
{
    static const int type = qMetaTypeId<T *>();
    return action.data.userType() == type ? action.data.value<T *>() : nullptr;
}

// Actions name a document as their target by address only: the tab bar compares it with
// the documents of its pages and never calls through it.
QObject *TargetOf(Document *document)
{
    return reinterpret_cast<QObject *>(document);
}

// Truncation towards zero, with values left of or above the page start kept at 0.
unsigned ToUnsigned(double value)
{
    return value > 0 ? unsigned(value) : 0u;
}

// A located line's rectangle is the bare union of the letters that paired up: an edge letter
// is cut at the rectangle and a final period lies outside it. Recognition reads the line with
// half its height to the sides and a quarter above and below, within its page.
QRectF LineReadingRect(const QRectF &line, const QRectF &pageRect)
{
    const double h = line.height();
    return line.adjusted(-h / 2, -h / 4, h / 2, h / 4).intersected(pageRect);
}

OcrRect ToOcrRect(const QRectF &areaRect, const QRectF &pageRect, float scale)
{
    return OcrRect{ToUnsigned(scale * (areaRect.x() - pageRect.x())),
                   ToUnsigned(scale * (areaRect.y() - pageRect.y())),
                   ToUnsigned(scale * areaRect.width()), ToUnsigned(scale * areaRect.height())};
}

// The bytes of a UTF-8 text cut to at most max bytes without splitting a character.
QByteArray CutUtf8(QByteArray text, int max)
{
    if (text.size() <= max)
        return text;
    int end = max;
    while (end > 0 && (uchar(text.at(end)) & 0xc0) == 0x80)
        --end;
    text.truncate(end);
    return text;
}

QFont TranslationFont()
{
    const QVariant value = StyleRegistry::Get(StyleKey::gTranslationSettings);
    if (value.canConvert<GTranslationItemProp>())
        return value.value<GTranslationItemProp>().font;
    return QFont();
}

void FreeGlyphs(Norvane::Glyph *glyph)
{
    while (glyph) {
        Norvane::Glyph *next = glyph->GetNext();
        delete glyph;
        glyph = next;
    }
}

void FreeBlocks(OcrTextBlock *block)
{
    while (block) {
        OcrTextBlock *next = block->next;
        delete[] block->text;
        delete block;
        block = next;
    }
}

void FreeTiles(OcrImageTile *tile)
{
    while (tile) {
        OcrImageTile *next = tile->next;
        delete[] tile->pixels;
        delete tile;
        tile = next;
    }
}

// A timed lock made of plain tries, which every checker of lock order understands.
bool TryLockFor(std::timed_mutex &mutex, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

qGlyphEngine *qGlyphEngine::Instance()
{
    if (qGlyphEngine *engine = instance.load(std::memory_order_acquire))
        return engine;
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance.load(std::memory_order_relaxed))
        new qGlyphEngine; // publishes itself
    return instance.load(std::memory_order_relaxed);
}

void qGlyphEngine::Register()
{
    qGlyphManager::SetEngineFactory([]() -> QObject * { return qGlyphEngine::Instance(); });
    // Work queued or running for a project's document is work the project has not saved.
    Project::SetWorkCheck(&qGlyphEngine::JobsFor);
}

qGlyphEngine::qGlyphEngine()
{
    // Closing, settings and barrier actions are handled on the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    qGlyphEngine *none = nullptr;
    if (instance.compare_exchange_strong(none, this)) {
        closingRequested.store(false);
        std::lock_guard<std::mutex> lock(jobsMutex);
        jobsEngine = this;
    }

    GEventManager *bus = GEventManager::Instance();
    bus->Subscribe(ActionAppClosing, this, false);
    for (int kind : AsyncKinds)
        bus->Subscribe(kind, this, true);
    bus->Subscribe(ActionTranslatorSettingsChanged, this, false);
    bus->Subscribe(ActionGuiBarrier, this, false);
}

qGlyphEngine::~qGlyphEngine()
{
    GEventManager *bus = GEventManager::Instance();
    bus->Unsubscribe(ActionAppClosing, this);
    for (int kind : AsyncKinds)
        bus->Unsubscribe(kind, this);
    bus->Unsubscribe(ActionTranslatorSettingsChanged, this);
    bus->Unsubscribe(ActionGuiBarrier, this);

    // Jobs already running still use this object: let them end first. They stop at their
    // first lock once closing has been announced.
    Stop();
    {
        std::lock_guard<std::mutex> lock(jobsMutex);
        if (jobsEngine == this)
            jobsEngine = nullptr;
    }
    WaitForJobs(2 * ClosingLockWaitMs);

    qGlyphEngine *self = this;
    instance.compare_exchange_strong(self, nullptr);
}

bool qGlyphEngine::HasJobsFor(const Document *document)
{
    return JobsFor(document) > 0;
}

int qGlyphEngine::JobsFor(const Document *document)
{
    if (!document)
        return 0;
    std::lock_guard<std::mutex> lock(jobsMutex);
    return int(jobDocuments.count(document));
}

void qGlyphEngine::HoldDocument(const Document *document)
{
    if (!document)
        return;
    std::lock_guard<std::mutex> lock(jobsMutex);
    jobDocuments.insert(document);
}

void qGlyphEngine::ReleaseDocument(const Document *document)
{
    if (!document)
        return;
    std::lock_guard<std::mutex> lock(jobsMutex);
    auto it = jobDocuments.find(document);
    if (it != jobDocuments.end())
        jobDocuments.erase(it);
}

void qGlyphEngine::SetPageCheckPause(void (*pause)())
{
    pageCheckPause.store(pause);
}

bool qGlyphEngine::HasRunningJobs()
{
    std::lock_guard<std::mutex> lock(jobsMutex);
    return runningJobs > 0;
}

class qGlyphEngine::GuiWait
{
public:
    GuiWait(qGlyphEngine &engine, std::mutex &mutex, std::condition_variable &condition)
        : engine(engine)
        , mutex(&mutex)
    {
        std::lock_guard<std::mutex> lock(engine.guiWaitersLock);
        engine.guiWaiters.push_back(GuiWaiter{&mutex, &condition});
    }
    ~GuiWait()
    {
        std::lock_guard<std::mutex> lock(engine.guiWaitersLock);
        auto &waiters = engine.guiWaiters;
        waiters.erase(std::find_if(waiters.begin(), waiters.end(),
                                   [this](const GuiWaiter &w) { return w.mutex == mutex; }));
    }
    GuiWait(const GuiWait &) = delete;
    GuiWait &operator=(const GuiWait &) = delete;

private:
    qGlyphEngine &engine;
    std::mutex *mutex;
};

void qGlyphEngine::Stop()
{
    stopping.store(true);
    closingRequested.store(true);
    // The GUI thread is about to wait for the jobs (or already does): a worker waiting for it
    // gives up now rather than at its timeout. Each waiter's lock is taken, so that one about
    // to sleep sees the flag first.
    std::lock_guard<std::mutex> lock(guiWaitersLock);
    for (const GuiWaiter &waiter : guiWaiters) {
        std::lock_guard<std::mutex> waiting(*waiter.mutex);
        waiter.condition->notify_all();
    }
}

bool qGlyphEngine::ClosingRequested()
{
    return closingRequested.load();
}

bool qGlyphEngine::WaitForJobs(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A job still queued in the pool counts as much as a running one: the bus counts each
    // delivery to the engine from its posting until its request has been freed.
    if (const qGlyphEngine *engine = instance.load()) {
        if (!GEventManager::WaitForAsync(engine, timeoutMs))
            return false;
    }
    std::unique_lock<std::mutex> lock(jobsMutex);
    return jobsDone.wait_until(lock, deadline, [] { return runningJobs == 0; });
}

bool qGlyphEngine::HandleActionAsync(const Action &action)
{
    // Closing: a job that has not started ends here without a result; the post's done
    // callback still frees its request and lets go of everything it holds.
    if (stopping.load())
        return false;
    const Job job(this);
    if (!job.entered)
        return false;
    // A request holds the document it names from its making until its done callback (the
    // translation editors' requests through their poster), so each job counts once.
    switch (action.kind) {
    case ActionRecognize:
    case ActionLocateText:
    case ActionEraseText: {
        GlyphRecognize *request = Request<GlyphRecognize>(action);
        if (!request || !Admit(action.kind, request->document, request->item, request->itemSerial))
            break;
        if (action.kind == ActionRecognize)
            Recognize(request, false);
        else if (action.kind == ActionLocateText)
            LocateText(request);
        else
            EraseText(request);
        break;
    }
    case ActionTranslateGlyphs:
    case ActionTranslateArea: {
        GlyphTranslateArea *request = Request<GlyphTranslateArea>(action);
        if (!request || !Admit(action.kind, request->document, request->item, request->itemSerial))
            break;
        if (action.kind == ActionTranslateGlyphs)
            TranslateGlyphs(request, false);
        else
            TranslateArea(request);
        break;
    }
    case ActionTranslate: {
        GlyphTranslate *request = Request<GlyphTranslate>(action);
        if (request && CanProcess(action.kind, request->document, nullptr))
            TranslateItem(request);
        break;
    }
    case ActionWordLookup:
        if (WordLookup *request = Request<WordLookup>(action))
            LookupWords(request);
        break;
    case ActionImagePreview:
        if (GlyphImagePreview *request = Request<GlyphImagePreview>(action))
            MakeImagePreview(request);
        break;
    default:
        break;
    }
    return false;
}

void qGlyphEngine::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionAppClosing: {
        // Announced before the locks are taken, so that a recognition in progress is
        // cancelled and lets go of its lock instead of running to its end.
        Stop();
        const bool ocr = TryLockFor(ocrLock, ClosingLockWaitMs);
        const bool translation = TryLockFor(translationLock, ClosingLockWaitMs);
        if (translation)
            translationLock.unlock();
        if (ocr)
            ocrLock.unlock();
        break;
    }
    case ActionTranslatorSettingsChanged: {
        std::lock_guard<std::timed_mutex> lock(translationLock);
        primaryTranslator = nullptr;
        break;
    }
    case ActionGuiBarrier:
        if (GuiWaitBarrier *barrier = Request<GuiWaitBarrier>(action))
            barrier->Reach();
        break;
    default:
        break;
    }
}

bool qGlyphEngine::Admit(int, Document *document, GSelectItem *&item, quint64 itemSerial)
{
    std::lock_guard<std::mutex> lock(admissionLock);
    // Closing: the GUI thread waits for the jobs, and a job that waited here starts no more.
    if (stopping.load())
        return false;
    switch (CheckPage(document, item, itemSerial, true)) {
    case PageCheck::Admitted:
        return !stopping.load();
    case PageCheck::Refused:
        return false;
    case PageCheck::NotAnswered:
        break;
    }
    if (stopping.load())
        return false;
    // Nobody could say whether the area still exists (its page may have gone while the job
    // waited): the job goes on as before, but without touching the area; the page removes it
    // once it can tell that it is still its own.
    RemoveAreaLater(document, itemSerial);
    item = nullptr;
    return true;
}

bool qGlyphEngine::CanProcess(int, Document *document, GSelectItem *item)
{
    return CheckPage(document, item, item ? item->Serial() : 0, false) != PageCheck::Refused;
}

namespace {

// The page's area with that serial, or null. Areas are told apart by serial only: one of a
// page deleted meanwhile is never read, and a new area at its address is not taken for it.
GSelectItem *FindArea(GSelectionView *view, quint64 serial)
{
    const qreal far = std::numeric_limits<int>::max();
    std::list<GGraphicsItem *> areas;
    view->GetSelectionsInArea(QRectF(-far, -far, 2 * far, 2 * far), areas);
    for (GGraphicsItem *area : areas) {
        auto *selection = qobject_cast<GSelectItem *>(area);
        if (selection && selection->Serial() == serial)
            return selection;
    }
    return nullptr;
}

} // namespace

qGlyphEngine::PageCheck qGlyphEngine::CheckPage(Document *document, GSelectItem *item,
                                                quint64 itemSerial, bool accept)
{
    if (!document || !item)
        return PageCheck::Admitted;
    if (void (*pause)() = pageCheckPause.load())
        pause();
    // The page is found, asked and its area marked in one turn of the GUI thread, where pages
    // and their areas are closed and deleted: a worker never keeps a page of its own finding,
    // and the area is touched only once the page shown now is seen to hold it.
    GSelectItem *shown = nullptr;
    bool busy = false;
    const bool answered = RunOnGui(
        [&] {
            auto *view = dynamic_cast<GSelectionView *>(document->GetTab());
            shown = view ? FindArea(view, itemSerial) : nullptr;
            if (!shown)
                return;
            std::list<GGraphicsItem *> areas;
            view->GetSelectionsInArea(view->GetSelectionRect(shown), areas);
            for (GGraphicsItem *area : areas) {
                auto *selection = qobject_cast<GSelectItem *>(area);
                if (selection && selection->SelectionState() >= SelectionAccepted)
                    busy = true;
            }
            if (!busy && accept)
                shown->SetSelectionState(SelectionAccepted);
        },
        GEventManager::WaitTimeoutMs);
    if (!answered)
        return PageCheck::NotAnswered;
    // No page, or a page without the job's area (closed, and the document shown again
    // since): dropped silently, with nothing posted for an area that may be gone.
    if (!shown)
        return PageCheck::Refused;
    if (busy) {
        PostRemoveArea(itemSerial, document);
        Post(ActionEngineError, StyleRegistry::Text(MessageBusyArea), document);
        return PageCheck::Refused;
    }
    return PageCheck::Admitted;
}

void qGlyphEngine::Post(int kind, const QVariant &data, Document *target, void (*done)(QVariant *))
{
    GEventManager::Instance()->Post(
        Action(kind, static_cast<GObject *>(this), data, TargetOf(target)), done);
}

void qGlyphEngine::PostStatus(int kind, unsigned status, Document *target)
{
    Post(kind, QVariant::fromValue(status), target);
}

void qGlyphEngine::PostRemoveArea(quint64 itemSerial, Document *target)
{
    if (itemSerial)
        Post(ActionRemoveArea, QVariant::fromValue(itemSerial), target);
}

// ---- OCR cache ----------------------------------------------------------------------------

int qGlyphEngine::SetOcrLanguage(Norvane::GlyphOcr *ocr, Norvane::Language *language)
{
    if (ocr == cachedOcr && language && language == cachedLanguage)
        return 0;
    cachedOcr = ocr;
    cachedDocument = nullptr;
    cachedPage = -1;
    cachedLanguage = language;
    packedImage = QImage();
    if (!language)
        return StatusBadRequest;
    const int result = ocr->SetLanguage(language->GetName(), language);
    if (result)
        cachedLanguage = nullptr;
    return result;
}

void qGlyphEngine::SetOcrImage(Norvane::GlyphOcr *ocr, Norvane::Language *language,
                               Document *document, int page, QPixmap pixmap)
{
    if (ocr == cachedOcr && language == cachedLanguage && document == cachedDocument
        && page == cachedPage && !packedImage.isNull())
        return;
    cachedOcr = ocr;
    cachedDocument = document;
    cachedPage = page;
    packedImage = QImage();

    // The OCR reads red, green, blue and alpha bytes in memory order, rows without padding:
    // Qt's RGBA8888. A page is tens of megabytes, so it is converted in one pass, in place
    // once the pixmap lets go of it, and this image stays the OCR's buffer.
    QImage image = pixmap.toImage();
    pixmap = QPixmap();
    packedImage = std::move(image).convertToFormat(QImage::Format_RGBA8888);
    if (packedImage.isNull())
        return;
    ocr->SetImage(packedImage.constBits(), packedImage.width(), packedImage.height(), 4);
}

void qGlyphEngine::ResetOcrImage()
{
    cachedDocument = nullptr;
    cachedPage = -1;
    cachedLanguage = nullptr;
    packedImage = QImage();
}

// ---- Recognition --------------------------------------------------------------------------

int qGlyphEngine::FitPixelSize(QFont font, const QString &firstLine, int size, unsigned boxWidth)
{
    do {
        font.setPixelSize(std::max(size, 1));
        if (QFontMetrics(font).boundingRect(firstLine).width() < int(boxWidth))
            break;
        --size;
    } while (size > 8);
    return std::max(size, 1);
}

ImageAreaResult *qGlyphEngine::TileResult(OcrImageTile *tile, const QPolygonF &area,
                                          const QRectF &pageRect, float scale)
{
    auto *result = new ImageAreaResult;
    result->origin = pageRect.topLeft();
    const QRectF tileRect(tile->x / scale, tile->y / scale, tile->width / scale,
                          tile->height / scale);
    result->outline
        = area.translated(-pageRect.x(), -pageRect.y()).intersected(QPolygonF(tileRect));
    const QImage pixels(reinterpret_cast<const uchar *>(tile->pixels), int(tile->width),
                        int(tile->height), int(tile->width) * 4, QImage::Format_ARGB32);
    QImage picture = pixels.rgbSwapped()
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(int(tile->width / scale), int(tile->height / scale),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The tile reaches past the outline (the OCR grows the erased boxes), while a view draws
    // the picture at the outline's corner: only the part under the outline is kept, so each
    // pixel lands where it was cut from.
    result->position = tileRect.topLeft();
    const QRectF bounds = result->outline.boundingRect();
    if (!bounds.isEmpty()) {
        const QPointF from = bounds.topLeft() - tileRect.topLeft();
        const QPointF to = bounds.bottomRight() - tileRect.topLeft();
        const QRect part = QRect(QPoint(int(std::floor(from.x())), int(std::floor(from.y()))),
                                 QPoint(int(std::ceil(to.x())) - 1, int(std::ceil(to.y())) - 1))
                               .intersected(picture.rect());
        if (!part.isEmpty() && part != picture.rect()) {
            picture = picture.copy(part);
            result->position += part.topLeft();
        }
    }
    result->image = new QImage(std::move(picture));
    delete[] tile->pixels;
    tile->pixels = nullptr;
    return result;
}

qGlyphEngine::OcrPage::Step qGlyphEngine::PrepareOcrPage(GlyphRecognize *request, int busyState,
                                                         OcrPage &job)
{
    Norvane::Language *language = request->language;
    job.ocr = qGlyphManager::Instance()->FindOcr(nullptr, language->GetName());
    if (!job.ocr)
        return OcrPage::NoOcr;
    job.lock = std::unique_lock<std::timed_mutex>(ocrLock);
    if (stopping.load())
        return OcrPage::Stopping;
    if (request->item)
        request->item->SetSelectionState(busyState);
    job.status = SetOcrLanguage(job.ocr, language);
    if (job.status) {
        job.lock.unlock();
        return OcrPage::NoLanguage;
    }
    job.areaRect = request->area.boundingRect();
    job.pageRect = job.areaRect;
    QPixmap pixmap = request->document->GetPixmap(&job.pageRect, &job.page, &job.scale);
    if (pixmap.isNull()) {
        job.lock.unlock();
        return OcrPage::NoPicture;
    }
    if (job.scale == 0)
        job.scale = 1;
    SetOcrImage(job.ocr, language, request->document, job.page, std::move(pixmap));
    return OcrPage::Ready;
}

void qGlyphEngine::PostIfDataMissing(int status, Norvane::Language *language, Document *target)
{
    if (unsigned(status) == StatusLanguageDataMissing)
        Post(ActionLanguageDataMissing, QVariant::fromValue(language), target);
}

void qGlyphEngine::Recognize(GlyphRecognize *request, bool eraseToo)
{
    if (!request) {
        PostStatus(ActionRecognizeStatus, StatusBadRequest, nullptr);
        return;
    }
    Norvane::Language *language = request->language;
    Document *document = request->document;
    GSelectItem *item = request->item;
    const quint64 itemSerial = item ? request->itemSerial : 0;
    if (!language || !document) {
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionRecognizeStatus, StatusBadRequest, document);
        return;
    }
    OcrPage job;
    switch (PrepareOcrPage(request, SelectionRecognizing, job)) {
    case OcrPage::NoOcr:
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionRecognizeStatus, StatusNoOcr, document);
        return;
    case OcrPage::Stopping:
        return;
    case OcrPage::NoLanguage:
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionRecognizeStatus, unsigned(job.status), document);
        PostIfDataMissing(job.status, language, document);
        return;
    case OcrPage::NoPicture:
        PostStatus(ActionRecognizeStatus, StatusNoPicture, document);
        PostRemoveArea(itemSerial, document);
        return;
    case OcrPage::Ready:
        break;
    }
    Norvane::GlyphOcr *ocr = job.ocr;
    const QRectF &pageRect = job.pageRect;
    const float scale = job.scale;
    const bool locatedLine = request->locatedLine || (item && item->IsLocatedLine());
    const OcrRect rect = ToOcrRect(
        locatedLine ? LineReadingRect(job.areaRect, pageRect) : job.areaRect, pageRect, scale);
    if (!rect.width || !rect.height) {
        job.lock.unlock();
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionRecognizeStatus, StatusNoPicture, document);
        return;
    }
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    OcrImageTile *tiles = nullptr;
    const int result = eraseToo
                           ? ocr->RecognizeAndErase(&rect, &glyphs, &blocks, &tiles, OcrBudgetMs)
                           : ocr->Recognize(&rect, &glyphs, &blocks, OcrBudgetMs);
    if (result)
        ResetOcrImage();
    job.lock.unlock();

    if (result) {
        FreeGlyphs(glyphs);
        FreeBlocks(blocks);
        FreeTiles(tiles);
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionRecognizeStatus, StatusOcrFailed, document);
        return;
    }

    bool found = false;
    auto *first = dynamic_cast<qGlyph *>(glyphs);
    if (first) {
        for (Norvane::Glyph *glyph = glyphs; glyph; glyph = glyph->GetNext()) {
            if (auto *own = dynamic_cast<qGlyph *>(glyph)) {
                own->ScalePoints(1.0 / scale);
                own->MovePoints(pageRect.x(), pageRect.y());
            }
        }
        found = true;
        Post(ActionAddGlyphs, QVariant::fromValue(first), document);
    } else {
        FreeGlyphs(glyphs); // not the application's glyphs: nobody could take them
    }

    if (blocks) {
        // A returned block is a find even when its text is only line breaks.
        found = true;
        const QFont defaultFont = TranslationFont();
        Norvane::Language *textLanguage
            = qGlyphManager::Instance()->GetLanguage(language->GetName());
        for (OcrTextBlock *block = blocks; block;) {
            OcrTextBlock *next = block->next;
            QByteArray bytes(block->text ? block->text : "",
                             block->text ? std::max(block->length, 0) : 0);
            while (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.isEmpty()) {
                // Nothing to show: an empty text would make a translation without any text.
                delete[] block->text;
                delete block;
                block = next;
                continue;
            }

            auto *translation = new qGlyphTranslation;
            TranslationText text;
            std::memset(&text, 0, sizeof text);
            text.language = textLanguage;
            text.colour = block->colour;
            text.fontFlags = block->flags;
            text.boxWidth = ToUnsigned(block->width / scale);
            text.boxHeight = ToUnsigned(block->height / scale);

            text.text = bytes.data();
            text.length = bytes.size();

            const int familyLength = int(strnlen(block->family, sizeof block->family));
            QByteArray family = familyLength == 0
                                    ? defaultFont.family().toUtf8()
                                    : QByteArray(block->family, familyLength).replace('_', ' ');
            family = CutUtf8(family, int(sizeof text.family) - 1);
            std::memcpy(text.family, family.constData(), size_t(family.size()));

            const int lines = bytes.count('\n') + 1;
            QFont font(QString::fromUtf8(family));
            font.setBold(block->flags & 1);
            font.setItalic(block->flags & 2);
            font.setUnderline(block->flags & 4);
            const int newline = bytes.indexOf('\n');
            const QString firstLine = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
            text.pixelSize
                = FitPixelSize(font, firstLine, int(text.boxHeight) / lines, text.boxWidth);

            const int x = int(block->x / scale + pageRect.x()) - 2;
            const int y = int(block->y / scale + pageRect.y()) - text.pixelSize / 4;
            translation->SetPosition(std::max(x, 0), std::max(y, 0));
            translation->SetText(&text);
            translation->SetCurrentText(textLanguage);
            Post(ActionAddTranslation, QVariant::fromValue(translation), document);

            delete[] block->text;
            delete block;
            block = next;
        }
    }

    for (OcrImageTile *tile = tiles; tile;) {
        OcrImageTile *next = tile->next;
        if (eraseToo && tile->pixels) {
            ImageAreaResult *erased = TileResult(tile, request->area, pageRect, scale);
            Post(ActionTextErased, QVariant::fromValue(erased), document, DeleteImageAreaResult);
        }
        delete[] tile->pixels;
        delete tile;
        tile = next;
    }

    PostRemoveArea(itemSerial, document);
    PostStatus(ActionRecognizeStatus, found ? 0u : unsigned(StatusNothingFound), document);
}

// ---- Text location and erasing ------------------------------------------------------------

void qGlyphEngine::LocateText(GlyphRecognize *request)
{
    Document *document = request ? request->document : nullptr;
    GSelectItem *item = request ? request->item : nullptr;
    const quint64 itemSerial = item ? request->itemSerial : 0;
    // A null result, and the job's area released: a job area that stayed would stay
    // locked, since clearing the areas leaves busy ones alone.
    auto nothing = [&] {
        Post(ActionTextLocated, QVariant::fromValue(static_cast<TextAreaResult *>(nullptr)),
             document);
        PostRemoveArea(itemSerial, document);
    };
    if (!request || !request->language || !document) {
        nothing();
        return;
    }
    Norvane::Language *language = request->language;
    OcrPage job;
    switch (PrepareOcrPage(request, SelectionLocating, job)) {
    case OcrPage::Stopping:
        return;
    case OcrPage::NoLanguage:
        PostRemoveArea(itemSerial, document);
        Post(ActionTextLocated, QVariant::fromValue(static_cast<TextAreaResult *>(nullptr)),
             document);
        PostIfDataMissing(job.status, language, document);
        return;
    case OcrPage::NoOcr:
    case OcrPage::NoPicture:
        nothing();
        return;
    case OcrPage::Ready:
        break;
    }
    Norvane::GlyphOcr *ocr = job.ocr;
    const QRectF &areaRect = job.areaRect;
    const QRectF &pageRect = job.pageRect;
    const float scale = job.scale;
    int *boxes = nullptr;
    int count = 0;
    const int result = ocr->DetectText(&boxes, &count, 20, 5000);
    if (result)
        ResetOcrImage();
    job.lock.unlock();

    if (result || !boxes) {
        delete[] boxes;
        nothing();
        return;
    }
    auto *located = new TextAreaResult;
    for (int i = 0; i < count; ++i) {
        const int *box = boxes + 4 * i;
        // From the unit holding the box's first pixel to the unit holding its last: taking
        // the width on its own would cut a unit whenever the box starts between two.
        const double left = box[0] / scale + pageRect.x(), top = box[1] / scale + pageRect.y();
        const double right = (box[0] + box[2]) / scale + pageRect.x();
        const double bottom = (box[1] + box[3]) / scale + pageRect.y();
        const QRect rect(QPoint(int(std::floor(left)), int(std::floor(top))),
                         QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1));
        // The detector looks at the whole page; only the regions of the asked area count.
        if (QRectF(rect).intersects(areaRect))
            located->rects.push_back(rect);
    }
    delete[] boxes;
    if (located->rects.empty()) {
        delete located;
        nothing();
        return;
    }
    Post(ActionClearAreas, QVariant::fromValue(static_cast<GGraphicsItem *>(nullptr)), document);
    // Clearing keeps areas with a running job, this one included: release it here, before
    // the new areas are compared with the existing ones.
    PostRemoveArea(itemSerial, document);
    Post(ActionTextLocated, QVariant::fromValue(located), document, DeleteTextAreaResult);
}

void qGlyphEngine::EraseText(GlyphRecognize *request)
{
    Document *document = request ? request->document : nullptr;
    GSelectItem *item = request ? request->item : nullptr;
    const quint64 itemSerial = item ? request->itemSerial : 0;
    auto nothing = [&] {
        Post(ActionTextErased, QVariant::fromValue(static_cast<ImageAreaResult *>(nullptr)),
             document);
    };
    if (!request || !request->language || !document) {
        PostRemoveArea(itemSerial, document);
        nothing();
        return;
    }
    Norvane::Language *language = request->language;
    OcrPage job;
    switch (PrepareOcrPage(request, SelectionErasing, job)) {
    case OcrPage::Stopping:
        return;
    case OcrPage::NoLanguage:
        PostRemoveArea(itemSerial, document);
        nothing();
        PostIfDataMissing(job.status, language, document);
        return;
    case OcrPage::NoOcr:
    case OcrPage::NoPicture:
        PostRemoveArea(itemSerial, document);
        nothing();
        return;
    case OcrPage::Ready:
        break;
    }
    const OcrRect rect = ToOcrRect(job.areaRect, job.pageRect, job.scale);
    OcrImageTile tile{};
    const int result = job.ocr->EraseText(&rect, &tile);
    // A failed erase leaves the OCR's state unknown: the next job sets everything again.
    if (result)
        ResetOcrImage();
    job.lock.unlock();

    PostRemoveArea(itemSerial, document);
    if (result || !tile.pixels) {
        delete[] tile.pixels;
        nothing();
        return;
    }
    tile.next = nullptr;
    ImageAreaResult *erased = TileResult(&tile, request->area, job.pageRect, job.scale);
    Post(ActionTextErased, QVariant::fromValue(erased), document, DeleteImageAreaResult);
}

// ---- Translation and look-up --------------------------------------------------------------
// The translators work on copies taken on the GUI thread: the document's glyphs, words and
// translations are only ever written there, where the results are applied to the objects
// the document still holds (or that a form's own request named) before the views refresh.

namespace {

enum : unsigned {
    StatusNoTranslatorForPair = 0x9000000,
    StatusTranslatorFailed = 0xa000000,
    StatusNoGlyph = 0xb000000,
    StatusNoOnlineTranslator = 0x59000000,
    StatusNoTargetLanguage = 0x63000000,
    // The GUI thread did not take its turn in time: the job's results could not be had or
    // handed over safely.
    StatusGuiNotAnswering = StatusServiceMissing,
};

std::atomic<Document *(*)()> currentDocumentSource{nullptr};

GlyphDocument *AsGlyphDocument(Document *document)
{
    return document && document->IsGlyphDocument() ? static_cast<GlyphDocument *>(document)
                                                   : nullptr;
}

// A glyph with the same outline and candidates (in the same order), chained to nothing.
qGlyph *CopyGlyph(qGlyph *glyph)
{
    auto *copy = new qGlyph(glyph->GetPoints());
    std::vector<GlyphCandidate *> candidates;
    for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next)
        candidates.push_back(c);
    // Equal scores go before each other: adding from the last keeps the order.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        copy->AddCandidate((*it)->symbol, static_cast<unsigned char>((*it)->score));
    return copy;
}

// A word of the same language with the same meanings and default meaning, without glyphs.
qGlyphWord *CopyWord(qGlyphWord *word)
{
    auto *copy = new qGlyphWord(word->GetLanguage());
    for (WordMeaning *meaning : word->Meanings())
        copy->AddMeaning(meaning);
    if (WordMeaning *meaning = word->DefaultMeaning())
        copy->SetDefaultMeaning(meaning->language);
    return copy;
}

TranslationLink *const NoLinks = reinterpret_cast<TranslationLink *>(std::intptr_t(-1));

qGlyphTranslation *CopyTranslation(qGlyphTranslation *translation)
{
    auto *copy = new qGlyphTranslation;
    std::vector<TranslationText *> texts;
    for (TranslationText *t = translation->Texts(); t; t = t->next)
        texts.push_back(t);
    // The newest text comes first: add from the oldest.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        TranslationText text = **it;
        text.links = NoLinks;
        text.next = nullptr;
        copy->SetText(&text);
    }
    if (TranslationText *current = translation->GetText(nullptr))
        copy->SetCurrentText(current->language);
    return copy;
}

// Every meaning of a word and every text of a translation by language, to see afterwards
// what a translator changed.
std::map<Norvane::Language *, QByteArray> MeaningsOf(qGlyphWord *word)
{
    std::map<Norvane::Language *, QByteArray> out;
    for (WordMeaning *m : word->Meanings())
        out[m->language] = QByteArray(m->text, m->length);
    return out;
}

std::map<Norvane::Language *, QByteArray> TextsOf(qGlyphTranslation *translation)
{
    std::map<Norvane::Language *, QByteArray> out;
    for (TranslationText *t = translation->Texts(); t; t = t->next)
        out[t->language] = QByteArray(t->text, t->length);
    return out;
}

bool Changed(const std::map<Norvane::Language *, QByteArray> &before, Norvane::Language *language,
             const QByteArray &now)
{
    const auto it = before.find(language);
    return it == before.end() || it->second != now;
}

void DeleteWords(Norvane::GlyphWord **words)
{
    if (!words)
        return;
    for (Norvane::GlyphWord **w = words; *w; ++w)
        delete *w;
    delete[] words;
}

} // namespace

namespace {

// Carries a piece of work to the GUI thread for RunOnGui.
class GuiTurnEvent : public QEvent
{
public:
    explicit GuiTurnEvent(std::function<void()> run)
        : QEvent(TypeNumber())
        , run(std::move(run))
    {
    }
    static QEvent::Type TypeNumber()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    std::function<void()> run;
};

} // namespace

void qGlyphEngine::customEvent(QEvent *event)
{
    if (event->type() == GuiTurnEvent::TypeNumber()) {
        tsanAcquire(event);
        static_cast<GuiTurnEvent *>(event)->run();
        return;
    }
    GObject::customEvent(event);
}

void qGlyphEngine::SetCurrentDocumentSource(Document *(*source)())
{
    currentDocumentSource.store(source);
}

bool qGlyphEngine::RunOnGui(const std::function<void()> &work, int timeoutMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == thread()) {
        work();
        return true;
    }
    // Closing: the GUI thread may be waiting for this very job; it is not asked.
    if (stopping.load())
        return false;
    struct Turn
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        bool abandoned = false;
    };
    auto turn = std::make_shared<Turn>();
    // The work refers to the waiting thread's data: it runs only while that thread waits,
    // under the turn's lock, which the waiter takes to give up.
    auto *event = new GuiTurnEvent([turn, &work] {
        std::lock_guard<std::mutex> lock(turn->mutex);
        if (turn->abandoned)
            return;
        work();
        turn->done = true;
        turn->condition.notify_all();
    });
    tsanRelease(event); // the event, made here, is read by the GUI thread
    const GuiWait waiting(*this, turn->mutex, turn->condition);
    QCoreApplication::postEvent(this, event);
    std::unique_lock<std::mutex> lock(turn->mutex);
    turn->condition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this, &turn] { return turn->done || stopping.load(); });
    if (turn->done)
        return true;
    turn->abandoned = true;
    return false;
}

void qGlyphEngine::RemoveAreaLater(Document *document, quint64 itemSerial)
{
    if (!document || !itemSerial)
        return;
    // The document stays until the turn has run or was dropped with the engine.
    auto held = std::make_shared<DocumentInUse>(document);
    auto *event = new GuiTurnEvent([this, document, itemSerial, held] {
        auto *view = dynamic_cast<GSelectionView *>(document->GetTab());
        if (view && FindArea(view, itemSerial))
            PostRemoveArea(itemSerial, document);
    });
    tsanRelease(event);
    QCoreApplication::postEvent(this, event);
}

void qGlyphEngine::LookupWords(WordLookup *request)
{
    auto *result = new WordLookupResult;
    result->serial = request ? request->serial : 0;
    auto post = [this, result] {
        Post(ActionWordLookupResult, QVariant::fromValue(result), nullptr, DeleteWordLookupResult);
    };
    if (!request || !request->meaningLanguage || !request->wordLanguage) {
        result->result = int(StatusBadRequest);
        post();
        return;
    }
    Norvane::Translator *translator = qGlyphManager::Instance()->FindTranslator(
        request->wordLanguage->GetName(), request->meaningLanguage->GetName());
    if (!translator) {
        result->result = int(StatusNoTranslatorForPair);
        post();
        return;
    }
    const QByteArray text = request->text.toUtf8();
    std::unique_lock<std::timed_mutex> lock(translationLock);
    if (stopping.load()) {
        delete result;
        return;
    }
    Norvane::GlyphWord **words = nullptr;
    result->result = translator->LookupWords(request->meaningLanguage, text.constData(),
                                             request->wordLanguage, &words);
    lock.unlock();
    if (words) {
        // The receivers take the application's words; anything else cannot be shown.
        int count = 0;
        while (words[count])
            ++count;
        auto **own = new qGlyphWord *[size_t(count) + 1];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (auto *word = dynamic_cast<qGlyphWord *>(words[i]))
                own[kept++] = word;
            else
                delete words[i];
        }
        own[kept] = nullptr;
        delete[] words;
        result->words = own;
    }
    post();
}

void qGlyphEngine::TranslateItem(GlyphTranslate *request)
{
    TranslateOne(request, true);
}

void qGlyphEngine::TranslateOne(GlyphTranslate *request, bool namedByForm)
{
    if (!request || (!request->translation && !request->word) || request->targets.empty()) {
        PostStatus(ActionTranslationDone, StatusBadRequest, request ? request->document : nullptr);
        return;
    }
    // GUI thread: which document the results go to (a form that names none asks for the
    // page in view), whether the objects are still there, and copies for the translator.
    // An object the document holds must still be there when the results come; one it does
    // not hold is an editing form's own, which the form keeps until the answer. The engine's
    // own requests name only objects of the document.
    Document *document = request->document;
    bool translationHeld = false;
    bool wordHeld = false;
    std::unique_ptr<qGlyphTranslation> translation;
    std::unique_ptr<qGlyphWord> word;
    // The page in view a request without document goes to is held by the job itself, counted
    // on the GUI thread, where documents are deleted: it cannot go between its choice and the
    // count.
    std::optional<DocumentJob> tracked;
    const bool copied = RunOnGui(
        [&] {
            if (!document) {
                using Source = Document *(*)();
                if (const Source source = currentDocumentSource.load())
                    document = source();
                tracked.emplace(document);
            }
            GlyphDocument *glyphs = AsGlyphDocument(document);
            translationHeld = glyphs && glyphs->HoldsTranslation(request->translation);
            wordHeld = glyphs && glyphs->HoldsWord(request->word);
            if (request->translation && (translationHeld || namedByForm))
                translation.reset(CopyTranslation(request->translation));
            if (request->word && (wordHeld || namedByForm))
                word.reset(CopyWord(request->word));
        },
        GEventManager::WaitTimeoutMs);
    if (!copied) {
        // Closing ends the job without a result, as at its first lock.
        if (!stopping.load())
            PostStatus(ActionTranslationDone, StatusGuiNotAnswering, document);
        return;
    }
    if (!translation && !word) {
        // Deleted while the request waited: nothing left to translate.
        PostStatus(ActionTranslationDone, 0, document);
        return;
    }

    std::unique_lock<std::timed_mutex> lock(translationLock);
    if (stopping.load())
        return;
    Norvane::Translator *translator = PrimaryTranslator();
    if (!translator) {
        lock.unlock();
        PostStatus(ActionTranslationDone, StatusNoOnlineTranslator, document);
        return;
    }
    std::vector<Norvane::Language *> targets(request->targets.begin(), request->targets.end());
    const int n = int(targets.size());
    unsigned status = 0;
    int textCount = 0;
    std::map<Norvane::Language *, QByteArray> textsBefore;
    int meaningCount = 0;
    std::map<Norvane::Language *, QByteArray> meaningsBefore;
    if (translation) {
        textCount = translation->GetTextCount();
        textsBefore = TextsOf(translation.get());
        status = unsigned(translator->TranslateTranslation(translation.get(), targets.data(), n));
    }
    if (word) {
        meaningCount = word->Meanings().size();
        meaningsBefore = MeaningsOf(word.get());
        status |= unsigned(translator->TranslateWord(word.get(), targets.data(), n));
    }
    lock.unlock();

    // GUI thread: the new texts and meanings go to the objects that are still alive, then
    // the views learn of them.
    const bool applied = RunOnGui(
        [&] {
            GlyphDocument *glyphs = AsGlyphDocument(document);
            if (translation) {
                qGlyphTranslation *live = request->translation;
                const bool alive
                    = translationHeld ? glyphs && glyphs->HoldsTranslation(live) : namedByForm;
                if (alive) {
                    for (TranslationText *t = translation->Texts(); t; t = t->next) {
                        const QByteArray now(t->text, t->length);
                        if (!Changed(textsBefore, t->language, now))
                            continue;
                        TranslationText text = *t;
                        text.links = NoLinks;
                        text.next = nullptr;
                        live->SetText(&text);
                    }
                    if (translation->GetTextCount() >= textCount) {
                        live->SetCurrentText(targets.front());
                        Post(ActionOpenTranslation, QVariant::fromValue(live), document);
                    }
                }
            }
            if (word) {
                qGlyphWord *live = request->word;
                const bool alive = wordHeld ? glyphs && glyphs->HoldsWord(live) : namedByForm;
                if (alive) {
                    for (WordMeaning *m : word->Meanings()) {
                        if (Changed(meaningsBefore, m->language, QByteArray(m->text, m->length)))
                            live->AddMeaning(m);
                    }
                    if (word->Meanings().size() > meaningCount) {
                        live->SetDefaultMeaning(targets.front());
                        Post(ActionWordSaved, QVariant::fromValue(live), document);
                    }
                }
            }
        },
        GEventManager::WaitTimeoutMs);
    if (applied || !stopping.load())
        PostStatus(ActionTranslationDone, applied ? status : unsigned(StatusGuiNotAnswering),
                   document);
}

void qGlyphEngine::TranslateItemsInArea(GlyphTranslateArea *request)
{
    Document *document = request ? request->document : nullptr;
    GSelectItem *item = request ? request->item : nullptr;
    const quint64 itemSerial = item ? request->itemSerial : 0;
    if (!request || !request->language || !document || request->targets.empty()) {
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionAreaTranslated, StatusBadRequest, document);
        return;
    }
    if (request->targets.size() == 1 && request->targets.front() == request->language) {
        PostStatus(ActionAreaTranslated, 0, document);
        return;
    }
    if (item)
        item->SetSelectionState(SelectionTranslating);
    // The area's translations and words, read on the GUI thread where their items live.
    QList<qGlyphTranslation *> translations;
    QList<qGlyphWord *> words;
    const QRectF rect = request->area.boundingRect();
    const bool listed = RunOnGui(
        [&] {
            if (GlyphDocument *glyphs = AsGlyphDocument(document)) {
                glyphs->TranslationsInArea(rect, translations);
                glyphs->WordsInArea(rect, words);
            }
        },
        GEventManager::WaitTimeoutMs);
    if (!listed) {
        if (!stopping.load()) {
            PostRemoveArea(itemSerial, document);
            PostStatus(ActionAreaTranslated, StatusGuiNotAnswering, document);
        }
        return;
    }
    GlyphTranslate each;
    each.document = document;
    each.targets = request->targets;
    for (qGlyphTranslation *translation : qAsConst(translations)) {
        each.translation = translation;
        each.word = nullptr;
        TranslateOne(&each, false);
    }
    for (qGlyphWord *word : qAsConst(words)) {
        each.translation = nullptr;
        each.word = word;
        TranslateOne(&each, false);
    }
    PostRemoveArea(itemSerial, document);
    PostStatus(ActionAreaTranslated, 0, document);
}

void qGlyphEngine::TranslateGlyphs(GlyphTranslateArea *request, bool partOfArea)
{
    Document *document = request ? request->document : nullptr;
    GSelectItem *item = request ? request->item : nullptr;
    const quint64 itemSerial = item ? request->itemSerial : 0;
    if (!request || !document) {
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionTranslationDone, StatusBadRequest, document);
        return;
    }
    if (item)
        item->SetSelectionState(SelectionTranslating);

    // GUI thread: the area's glyphs, in the view's order, as copies the translator may chain
    // and link as it likes; the document's own chain is left as it is.
    struct Pair
    {
        qGlyph *copy;
        qGlyph *original;
    };
    std::vector<Pair> glyphs;
    auto freeCopies = [&glyphs] {
        for (const Pair &p : glyphs)
            delete p.copy;
        glyphs.clear();
    };
    const QRectF rect = request->area.boundingRect();
    const bool copied = RunOnGui(
        [&] {
            GlyphDocument *own = AsGlyphDocument(document);
            if (!own)
                return;
            QList<qGlyph *> found;
            own->GlyphsInArea(rect, found);
            for (qGlyph *glyph : qAsConst(found)) {
                if (own->HoldsGlyph(glyph))
                    glyphs.push_back({CopyGlyph(glyph), glyph});
            }
        },
        GEventManager::WaitTimeoutMs);
    if (!copied) {
        if (!stopping.load()) {
            PostRemoveArea(itemSerial, document);
            PostStatus(ActionTranslationDone, StatusGuiNotAnswering, document);
        }
        return;
    }

    Norvane::Translator *translator = nullptr;
    qGlyph *first = nullptr;
    qGlyph *last = nullptr;
    for (const Pair &p : glyphs) {
        GlyphCandidate *best = p.copy->GetCandidates();
        if (!best)
            continue;
        if (!first) {
            Norvane::Language *language = best->symbol ? best->symbol->GetLanguage() : nullptr;
            translator
                = language ? qGlyphManager::Instance()->FindTranslator(language->GetName(), nullptr)
                           : nullptr;
            if (!translator) {
                freeCopies();
                PostRemoveArea(itemSerial, document);
                PostStatus(ActionTranslationDone, StatusNoOnlineTranslator, nullptr);
                return;
            }
            first = p.copy;
        } else {
            last->SetNext(p.copy);
        }
        last = p.copy;
    }
    if (!first) {
        freeCopies();
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionTranslationDone, partOfArea ? 0u : unsigned(StatusNoGlyph), document);
        return;
    }
    last->SetNext(nullptr);

    std::unique_lock<std::timed_mutex> lock(translationLock);
    if (stopping.load()) {
        lock.unlock();
        freeCopies();
        return;
    }
    Norvane::GlyphWord **words = nullptr;
    const int result = translator->TranslateGlyphs(first, nullptr, &words);
    lock.unlock();
    if (result) {
        DeleteWords(words);
        freeCopies();
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionTranslationDone, StatusTranslatorFailed, document);
        return;
    }

    // GUI thread: the words point at the document's own glyphs (a glyph deleted meanwhile
    // leaves its symbol without a glyph), join the document and are shown.
    unsigned status = StatusNothingFound;
    const bool applied = RunOnGui(
        [&] {
            GlyphDocument *own = AsGlyphDocument(document);
            if (!own || !words || !words[0])
                return;
            std::map<Norvane::Glyph *, qGlyph *> originals;
            for (const Pair &p : glyphs)
                originals[p.copy] = own->HoldsGlyph(p.original) ? p.original : nullptr;
            std::vector<qGlyphWord *> made;
            for (Norvane::GlyphWord **w = words; *w; ++w) {
                auto *word = dynamic_cast<qGlyphWord *>(*w);
                if (!word) {
                    delete *w;
                    continue;
                }
                qGlyphWord *placed = CopyWord(word);
                for (const WordGlyph &entry : word->Glyphs()) {
                    const auto it = originals.find(entry.glyph);
                    placed->AddGlyph(it == originals.end() ? nullptr : it->second, &entry.symbol);
                }
                placed->SetPosition(word->X(), word->Y());
                delete word;
                made.push_back(placed);
            }
            delete[] words;
            words = nullptr;
            if (made.empty())
                return;
            auto **array = new qGlyphWord *[made.size() + 1];
            std::copy(made.begin(), made.end(), array);
            array[made.size()] = nullptr;
            // In the document at once, so a glyph deleted before the views refresh is taken
            // out of these words too.
            own->AddWords(array);
            Post(ActionAddWords, QVariant::fromValue(array), document, DeleteGlyphWordArray);
            status = 0;
        },
        GEventManager::WaitTimeoutMs);
    DeleteWords(words);
    freeCopies();
    if (!applied && stopping.load())
        return;
    PostRemoveArea(itemSerial, document);
    PostStatus(ActionTranslationDone, applied ? status : unsigned(StatusGuiNotAnswering), document);
}

void qGlyphEngine::TranslateArea(GlyphTranslateArea *request)
{
    Document *document = request ? request->document : nullptr;
    GSelectItem *item = request ? request->item : nullptr;
    const quint64 itemSerial = item ? request->itemSerial : 0;
    if (!request || !request->language || !document) {
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionAreaTranslated, StatusBadRequest, document);
        return;
    }
    if (request->targets.empty()) {
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionTranslationDone, StatusNoTargetLanguage, document);
        return;
    }
    GuiWaitBarrier *barrier = GuiWaitBarrier::Create();
    // A step whose results the GUI thread did not take in time: the rest would work on a
    // page that does not show them yet. Closing ends the job without a result.
    auto notReached = [&] {
        if (stopping.load())
            return;
        PostRemoveArea(itemSerial, document);
        PostStatus(ActionAreaTranslated, StatusGuiNotAnswering, document);
    };

    if (request->locateFirst) {
        GlyphRecognize locate(request->language, document, request->area, item);
        LocateText(&locate);
        if (!WaitForGui(barrier)) {
            notReached();
            barrier->Release();
            return;
        }
        // The located areas are read from the page and handed on in one turn of the GUI
        // thread, so the page is never used after it has been closed.
        const QRect bounds = request->area.boundingRect().toAlignedRect();
        RunOnGui(
            [&] {
                auto *view = dynamic_cast<GSelectionView *>(document->GetTab());
                if (!view)
                    return;
                std::list<GGraphicsItem *> areas;
                view->GetSelectionsInArea(bounds, areas);
                for (GGraphicsItem *each : areas) {
                    auto *area = qobject_cast<GSelectItem *>(each);
                    if (!area || area->SelectionState() > SelectionDrawing)
                        continue;
                    area->SetSelectionState(SelectionQueued);
                    auto *region = new GlyphTranslateArea(
                        request->language, document, QPolygonF(view->GetSelectionRect(area)), area);
                    region->eraseToo = request->eraseToo;
                    region->recognizeFirst = request->recognizeFirst;
                    region->targets = request->targets;
                    Post(ActionTranslateArea, QVariant::fromValue(region), nullptr,
                         DeleteGlyphTranslateArea);
                }
            },
            GEventManager::WaitTimeoutMs);
        barrier->Release();
        return;
    }

    if (request->recognizeFirst) {
        if (item)
            item->SetSelectionState(SelectionRecognizing);
        GlyphRecognize recognize(request->language, document, request->area, nullptr);
        recognize.locatedLine = item && item->IsLocatedLine();
        Recognize(&recognize, request->eraseToo);
        if (!WaitForGui(barrier)) {
            notReached();
            barrier->Release();
            return;
        }
    }
    GlyphTranslateArea working(request->language, document, request->area, nullptr);
    working.targets = request->targets;
    if (item)
        item->SetSelectionState(SelectionTranslating);
    TranslateGlyphs(&working, true);
    if (!WaitForGui(barrier)) {
        notReached();
        barrier->Release();
        return;
    }
    TranslateItemsInArea(&working);
    barrier->Release();
    PostRemoveArea(itemSerial, document);
    PostStatus(ActionAreaTranslated, 0, document);
}

Norvane::Translator *qGlyphEngine::PrimaryTranslator()
{
    if (primaryTranslator)
        return primaryTranslator;
    // The settings dialog may be saving on the GUI thread: read copies under its lock.
    Settings *settings = Settings::Instance();
    auto startsWith = [settings](const char *key, char c) {
        const QByteArray value = settings->TranslateOption(key);
        return !value.isEmpty() && value[0] == c;
    };
    qGlyphManager *manager = qGlyphManager::Instance();
    if (startsWith("PrimaryTrans", 'G') && startsWith("UseGoogle", 'Y'))
        primaryTranslator = manager->FindTranslatorByName("Google Translate");
    if (!primaryTranslator && startsWith("UseBing", 'Y'))
        primaryTranslator = manager->FindTranslatorByName("Bing Translator");
    return primaryTranslator;
}

bool qGlyphEngine::WaitForGui(GuiWaitBarrier *barrier)
{
    // Closing: the GUI thread may be waiting for this very job.
    if (!barrier || stopping.load())
        return false;
    const GuiWait waiting(*this, barrier->mutex, barrier->condition);
    std::unique_lock<std::mutex> lock(barrier->mutex);
    const int turn = ++barrier->posted;
    barrier->Acquire(); // the action's hold, let go by its completion callback
    Post(ActionGuiBarrier, QVariant::fromValue(barrier), nullptr, ReleaseGuiWaitBarrier);
    barrier->waitMs = BarrierWaitMs;
    // Earlier barrier actions answered late count only for their own turn.
    barrier->condition.wait_for(lock, std::chrono::milliseconds(BarrierWaitMs),
                                [&] { return barrier->reached >= turn || stopping.load(); });
    return barrier->reached >= turn;
}

// ---- Export preview -----------------------------------------------------------------------

int qGlyphEngine::FindPreviewQuality(const QImage &image, const char *format, QVector<int> *tried)
{
    if (image.isNull())
        return 0;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    int low = 0;
    int high = 100;
    int mid = 0;
    while (high - low > 2) {
        buffer.seek(0);
        mid = (high + low) / 2;
        if (tried)
            tried->append(mid);
        image.save(&buffer, format, mid);
        buffer.seek(0);
        QImage loaded;
        loaded.load(&buffer, format);
        if (ImageDifference(&image, &loaded) < 0.2f)
            high = mid;
        else
            low = mid;
    }
    return mid;
}

void qGlyphEngine::Preview(GlyphImagePreview *request, ImagePreviewResult *result, bool withWriter)
{
    const char *format = request->format.constData();
    int quality = request->quality;
    if (quality < 0)
        quality = FindPreviewQuality(request->image, format);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (withWriter) {
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        if (!writer.write(request->image))
            qDebug() << "Image preview:" << writer.errorString();
    } else {
        request->image.save(&buffer, format, quality);
    }
    buffer.seek(0);
    QImage decoded;
    decoded.load(&buffer, format);
    const qint64 size = buffer.size();
    buffer.close();
    result->image = decoded;
    result->byteSize = size;
    result->quality = quality;
    result->difference = decoded.isNull() ? 0.0f : ImageDifference(&request->image, &decoded);
    result->serial = request->serial;
}

void qGlyphEngine::MakeImagePreview(GlyphImagePreview *request)
{
    if (!request)
        return;
    auto *result = new ImagePreviewResult;
    Preview(request, result, true);
    Post(ActionImagePreviewResult, QVariant::fromValue(result), nullptr, DeleteImagePreviewResult);
}

void qGlyphEngine::EncodeImagePreview(GlyphImagePreview *request, ImagePreviewResult *result)
{
    if (!request || !result)
        return;
    Preview(request, result, false);
}
