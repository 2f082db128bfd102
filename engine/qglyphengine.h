#pragma once

#include "gobject.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Document;
class GSelectItem;
struct GlyphImagePreview;
struct GlyphRecognize;
struct GlyphTranslate;
struct GlyphTranslateArea;
struct ImagePreviewResult;
struct OcrImageTile;
struct WordLookup;
class GuiWaitBarrier;
namespace Norvane {
class GlyphOcr;
class Language;
class Translator;
} // namespace Norvane

// The one worker of the application: recognition, text location and erasing, translation,
// dictionary look-up and the export preview run here, on pool threads, for requests posted
// on the bus. Every outcome is a new action with the engine as sender and, unless said
// otherwise, the request's document as target.
//
// Two locks keep the plug-ins to one call at a time: ocrLock around every OCR use and the OCR
// cache, translationLock around every translator call. No operation holds both.
class qGlyphEngine : public GObject
{
    Q_OBJECT

public:
    static constexpr int OcrBudgetMs = 40000;
    static constexpr int BarrierWaitMs = 1000;
    static constexpr int ClosingLockWaitMs = 3000;

    // The singleton, made on first use. The glyph manager makes and deletes it once Register
    // has told the manager how (start-up calls Register before the manager exists).
    static qGlyphEngine *Instance();
    static void Register();

    qGlyphEngine();
    ~qGlyphEngine() override;

    // Waits until no job of the engine is queued or runs, a job counting from its posting
    // until its request's done callback has run; false when some are left after the timeout.
    // Closing calls it after action 68, before the plug-ins the jobs use go away.
    static bool WaitForJobs(int timeoutMs);
    // Whether a request that names the document is queued or running (compared by address
    // only): the deferred deletion keeps the document until then.
    static bool HasJobsFor(const Document *document);
    // How many jobs are queued or running for the document.
    static int JobsFor(const Document *document);
    // Counts (and uncounts) the document for HasJobsFor and JobsFor. A request record holds its
    // document from its making until it is freed by the post's done callback; null is ignored.
    static void HoldDocument(const Document *document);
    static void ReleaseDocument(const Document *document);
    // Tests only: pause is called on the worker right before an admission check asks the
    // document's page (null: none).
    static void SetPageCheckPause(void (*pause)());
    static bool HasRunningJobs();
    // True from the closing action (or the engine's destruction) on; the OCR's cancel check.
    static bool ClosingRequested();

    // Pool-thread dispatch of the asynchronous kinds; never asks for a GUI delivery.
    bool HandleActionAsync(const Action &action) override;
    // GUI thread: 68 closing, 78 translator settings changed, 80 barrier reached.
    void HandleAction(const Action &action) override;
    // Also runs the work RunOnGui hands to the GUI thread.
    void customEvent(QEvent *event) override;

    virtual void LookupWords(WordLookup *request);
    virtual void MakeImagePreview(GlyphImagePreview *request);
    virtual void Recognize(GlyphRecognize *request, bool eraseToo);
    virtual void LocateText(GlyphRecognize *request);
    virtual void EraseText(GlyphRecognize *request);
    virtual void TranslateItem(GlyphTranslate *request);
    virtual void TranslateItemsInArea(GlyphTranslateArea *request);
    virtual void TranslateGlyphs(GlyphTranslateArea *request, bool partOfArea);
    virtual void TranslateArea(GlyphTranslateArea *request);

    // The export dialog's direct preview, on the caller's thread.
    void EncodeImagePreview(GlyphImagePreview *request, ImagePreviewResult *result);
    // The lowest quality (searched by halving 0..100) whose decoded picture still differs
    // from the image by less than 0.2; the qualities tried go to tried when given.
    static int FindPreviewQuality(const QImage &image, const char *format,
                                  QVector<int> *tried = nullptr);

    // The pixel size a translation text gets: from size down until the first line fits
    // boxWidth, but not below 8 when starting above it; never below 1.
    static int FitPixelSize(QFont font, const QString &firstLine, int size, unsigned boxWidth);

    // Admission of a job on a page area: refused (with 15 and 81 posted) when a selection
    // area inside the item's rectangle is queued (5) or further; refused silently when the
    // document has no view or its view does not show the item. Admits without document or
    // item, and when the GUI thread did not answer in time.
    bool CanProcess(int kind, Document *document, GSelectItem *item);
    // Lets the GUI thread handle everything posted so far; false after BarrierWaitMs, and at
    // once from the engine's stop on.
    bool WaitForGui(GuiWaitBarrier *barrier);
    // The online translator chosen by the translator options; translationLock held.
    Norvane::Translator *PrimaryTranslator();

    bool IsStopping() const { return stopping.load(); }
    // Where the results of a request that names no document go: the document of the page
    // the user looks at (the main window installs it; null without).
    static void SetCurrentDocumentSource(Document *(*source)());
    // Runs work on the GUI thread and waits for it at most timeoutMs; false (and the work
    // never runs) when the GUI thread did not take it in time. Runs at once on the GUI thread.
    // From the engine's stop on a worker gives up at once: the GUI thread may be waiting for
    // the jobs.
    bool RunOnGui(const std::function<void()> &work, int timeoutMs);
    // Closing: running OCR is cancelled, workers waiting for the GUI thread give up, and no
    // further job starts (a queued one ends at once).
    void Stop();

private:
    // TranslateItem's work. namedByForm: the request came from an editing form (action 45),
    // so an object its document does not hold is the form's own and alive until the answer.
    void TranslateOne(GlyphTranslate *request, bool namedByForm);
    // CanProcess and the move to state 5 as one step, so that two overlapping jobs posted
    // together are never both admitted. When the GUI thread did not answer in time, the job
    // is admitted with item cleared (the area removed later if its page still holds it): an
    // area not seen alive is not used. Nothing is admitted once the engine stops.
    bool Admit(int kind, Document *document, GSelectItem *&item, quint64 itemSerial);
    enum class PageCheck { Admitted, Refused, NotAnswered };
    // CanProcess's check of the area with that serial (item is the request's, null when it
    // names none); accept: the area is moved to state 5 in the same GUI-thread turn.
    PageCheck CheckPage(Document *document, GSelectItem *item, quint64 itemSerial, bool accept);
    // Without waiting: the page the document shows then removes its area with that serial,
    // if it has one.
    void RemoveAreaLater(Document *document, quint64 itemSerial);
    // A worker's wait for the GUI thread, known to Stop while it lasts.
    class GuiWait;
    struct GuiWaiter
    {
        std::mutex *mutex;
        std::condition_variable *condition;
    };
    // What recognition, location and erasing share: the request's OCR switched to its
    // language and holding its page picture, with the OCR lock held while Ready.
    struct OcrPage
    {
        enum Step { Ready, NoOcr, Stopping, NoLanguage, NoPicture };
        std::unique_lock<std::timed_mutex> lock;
        Norvane::GlyphOcr *ocr = nullptr;
        QRectF areaRect;
        QRectF pageRect;
        int page = -1;
        float scale = 2.0f;
        int status = 0; // the OCR's code when its language could not be set
    };
    // request, its language and its document are not null.
    OcrPage::Step PrepareOcrPage(GlyphRecognize *request, int busyState, OcrPage &job);
    // 79 with the language when the OCR said its data is missing.
    void PostIfDataMissing(int status, Norvane::Language *language, Document *target);
    int SetOcrLanguage(Norvane::GlyphOcr *ocr, Norvane::Language *language);
    void SetOcrImage(Norvane::GlyphOcr *ocr, Norvane::Language *language, Document *document,
                     int page, QPixmap pixmap);
    // Forgets the page image and the language, so the next job sets both again.
    void ResetOcrImage();
    void Post(int kind, const QVariant &data, Document *target, void (*done)(QVariant *) = nullptr);
    void PostStatus(int kind, unsigned status, Document *target);
    void PostRemoveArea(quint64 itemSerial, Document *target);
    // An erased tile as a result record; frees the tile's pixels.
    static struct ImageAreaResult *TileResult(OcrImageTile *tile, const QPolygonF &area,
                                              const QRectF &pageRect, float scale);
    void Preview(GlyphImagePreview *request, ImagePreviewResult *result, bool withWriter);

    // Standard mutexes: the sanitizers see their hand-overs, which Qt's own locks hide.
    std::timed_mutex ocrLock;
    std::timed_mutex translationLock;
    std::atomic<bool> stopping{false};
    Norvane::GlyphOcr *cachedOcr = nullptr;
    Norvane::Language *cachedLanguage = nullptr;
    Document *cachedDocument = nullptr;
    int cachedPage = -1;
    QImage packedImage; // the pixels the OCR was given, kept while it may read them
    Norvane::Translator *primaryTranslator = nullptr;
    std::mutex admissionLock;
    std::mutex guiWaitersLock; // taken before a waiter's own mutex
    std::vector<GuiWaiter> guiWaiters;
};
