/*
 * Gives engine tests configurable fakes and a recorder of the actions they post. A test fills
 * FakeOcr's fields, which set each call's return code, outlines, text blocks, tiles and detected
 * boxes. The engine's calls then build their output lists from those fields and record what they
 * received, and Reset clears the configuration between tests. FakeDocument returns whatever
 * pixmap, rectangle, page and scale the test stored. FakeView answers area queries from a table
 * under its own mutex. Recorder subscribes to a fixed set of action kinds and copies each payload
 * into a Posted under a lock. Tests then drain the copies with Take or inspect them with Has and
 * Count.
 */
#pragma once

// Fakes around the processing engine: an OCR plug-in, a translator, a document whose page
// picture can be placed and scaled, a view that answers the selection queries, and a
// recorder of everything the engine posts.

#include "document.h"
#include "geventmanager.h"
#include "gselectionview.h"
#include "gselectitem.h"
#include "gtab.h"
#include "imagearearesult.h"
#include "imagepreviewresult.h"
#include "norvane/ocrrecords.h"
#include "norvanestubs.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "textarearesult.h"
#include "wordlookupresult.h"

#include <QMap>
#include <QPixmap>
#include <QThread>

#include <cstring>
#include <mutex>
#include <vector>

// A text block for FakeOcr to report; text, family and flags are copied into every block it
// builds.
struct FakeBlock
{
    QRect box; // picture pixels
    QByteArray text;
    QByteArray family;
    int flags = 0;
};

// A nonzero result field makes its call return that code early; the counters increase even on
// calls that fail.
class FakeOcr : public StubOcr
{
public:
    const char *GetName() override { return "FakeOcr"; }
    const char **GetLanguages() override
    {
        // Static, so the returned pointer stays valid; the null entry ends the list.
        static const char *names[] = {"English", "Greek", nullptr};
        return names;
    }
    int SetLanguage(const char *, Norvane::Language *) override
    {
        ++setLanguageCalls;
        return setLanguageResult;
    }
    int SetImage(const unsigned char *pixels, int width, int height, int bytesPerPixel) override
    {
        ++setImageCalls;
        imageSize = QSize(width, height);
        // Keeps bytesPerPixel bytes of the first pixel, or an empty array when no pixels are
        // passed.
        firstPixel = pixels ? QByteArray(reinterpret_cast<const char *>(pixels), bytesPerPixel)
                            : QByteArray();
        return 0;
    }
    int Recognize(const OcrRect *rect, Norvane::Glyph **glyphs, OcrTextBlock **blocks, int) override
    {
        // Passing no tile list means plain recognition never builds tiles, while lastRect and
        // recognizeCalls update as in RecognizeAndErase.
        return RecognizeAndErase(rect, glyphs, blocks, nullptr, 0);
    }
    int DetectText(int **boxes, int *count, int, int) override
    {
        // On a configured failure, or when no boxes are set, neither *boxes nor *count is written.
        if (detectResult)
            return detectResult;
        if (detectBoxes.isEmpty())
            return 0;
        *boxes = new int[4 * detectBoxes.size()];
        for (int i = 0; i < detectBoxes.size(); ++i) {
            const QRect &b = detectBoxes.at(i);
            int *out = *boxes + 4 * i;
            out[0] = b.x(), out[1] = b.y(), out[2] = b.width(), out[3] = b.height();
        }
        *count = detectBoxes.size();
        return 0;
    }
    int EraseText(const OcrRect *rect, OcrImageTile *tile) override
    {
        // Recorded before the failure check, so a test sees the rectangle even when erasing fails.
        lastRect = *rect;
        if (eraseResult)
            return eraseResult;
        // Only the first configured tile is drawn; with none, the tile is left untouched and the
        // call still succeeds.
        if (tiles.isEmpty())
            return 0;
        FillTile(tile, tiles.first());
        return 0;
    }
    int RecognizeAndErase(const OcrRect *rect, Norvane::Glyph **glyphs, OcrTextBlock **blocks,
                          OcrImageTile **tileList, int) override
    {
        lastRect = *rect;
        ++recognizeCalls;
        if (recognizeResult)
            return recognizeResult;
        // Outlines become a chain in list order: the first glyph goes to *glyphs, and each later
        // one is linked through SetNext.
        qGlyph *previous = nullptr;
        for (const QPolygon &outline : glyphOutlines) {
            std::vector<GlyphPoint> points(size_t(outline.size()));
            for (size_t i = 0; i < points.size(); ++i)
                points[i] = GlyphPoint{unsigned(outline[int(i)].x()), unsigned(outline[int(i)].y()),
                                       i + 1 < points.size() ? &points[i + 1] : nullptr};
            auto *glyph = new qGlyph(points.data());
            if (previous)
                previous->SetNext(glyph);
            else
                *glyphs = glyph;
            previous = glyph;
        }
        // The tail pointer writes *blocks for the first block and each block's next for the rest;
        // with no blocks, *blocks is not written.
        OcrTextBlock **blockTail = blocks;
        for (const FakeBlock &b : textBlocks) {
            auto *block = new OcrTextBlock{};
            block->x = b.box.x(), block->y = b.box.y();
            block->width = b.box.width(), block->height = b.box.height();
            block->text = new char[b.text.size() + 1];
            // Copies size() + 1 bytes, which includes the terminating zero of the QByteArray.
            std::memcpy(block->text, b.text.constData(), size_t(b.text.size()) + 1);
            block->length = b.text.size();
            // Copying at most size minus one bytes into the zero-initialised block keeps family
            // terminated even when the name is cut short.
            std::strncpy(block->family, b.family.constData(), sizeof block->family - 1);
            block->colour = 0x112233ff;
            block->flags = b.flags;
            *blockTail = block;
            blockTail = &block->next;
        }
        // Tiles are built only when the caller passes a list to fill.
        if (tileList) {
            OcrImageTile **tileTail = tileList;
            for (const QRect &r : tiles) {
                auto *tile = new OcrImageTile{};
                FillTile(tile, r);
                *tileTail = tile;
                tileTail = &tile->next;
            }
        }
        return 0;
    }

    void FillTile(OcrImageTile *tile, const QRect &r) const
    {
        tile->x = unsigned(r.x()), tile->y = unsigned(r.y());
        tile->width = unsigned(r.width()), tile->height = unsigned(r.height());
        // Allocates width times height four-byte pixels with new[].
        tile->pixels = new std::uint32_t[size_t(r.width() * r.height())];
        // red, green, blue, alpha in memory order: opaque pure red, or with codedTiles the
        // pixel's column in red and its row in green
        for (int i = 0; i < r.width() * r.height(); ++i) {
            // With codedTiles, a tile 4 wide gives i = 6 a column of 2 and a row of 1, so its
            // bytes are {2, 1, 0, 255}; values above 255 wrap.
            const unsigned char column = codedTiles ? uchar(i % r.width()) : 0xff;
            const unsigned char row = codedTiles ? uchar(i / r.width()) : 0;
            const unsigned char bytes[4] = {column, row, 0, 0xff};
            std::memcpy(tile->pixels + i, bytes, 4);
        }
    }

    // Clears counters, results and configured content, but leaves lastRect, imageSize and
    // firstPixel as the last calls set them.
    void Reset()
    {
        setLanguageCalls = setImageCalls = recognizeCalls = 0;
        setLanguageResult = recognizeResult = detectResult = eraseResult = 0;
        glyphOutlines.clear();
        textBlocks.clear();
        tiles.clear();
        codedTiles = false;
        detectBoxes.clear();
    }

    int setLanguageCalls = 0;
    int setImageCalls = 0;
    int recognizeCalls = 0;
    int setLanguageResult = 0;
    int recognizeResult = 0;
    int detectResult = 0;
    int eraseResult = 0;
    OcrRect lastRect{};
    QSize imageSize;
    QByteArray firstPixel;
    QList<QPolygon> glyphOutlines;
    QList<FakeBlock> textBlocks;
    QList<QRect> tiles;
    bool codedTiles = false;
    QList<QRect> detectBoxes;
};

class FakeTranslator : public StubTranslator
{
public:
    // Keeps the pointer rather than a copy, so the name must outlive the translator.
    explicit FakeTranslator(const char *name)
        : name(name)
    {
    }
    const char *GetName() override { return name; }

    const char *name;
};

// A page picture placed at `pageRect` on the page, rendered at `scale`.
class FakeDocument : public Document
{
public:
    FakeDocument()
        : Document("fake")
    {
    }
    // Each out pointer is optional, and a null one is skipped.
    QPixmap GetPixmap(QRectF *area, int *page, float *scale) override
    {
        if (area)
            *area = pageRect;
        if (page)
            *page = pageIndex;
        if (scale)
            *scale = pageScale;
        return pixmap;
    }
    Document *IsA(const char *type) override { return TypeMatches(type, "fake") ? this : nullptr; }

    QPixmap pixmap;
    QRectF pageRect;
    int pageIndex = 0;
    float pageScale = 2.0f;
};

// Answers the engine's selection queries from its own table of area rectangles; can be
// slowed down to widen the window between two admissions.
class FakeView : public GTab, public GSelectionView
{
    Q_OBJECT

public:
    explicit FakeView(Document *document)
        : GTab(TabImageDocument, document)
    {
        ownsDocument = false;
    }
    // Clears the document's tab link when the view goes away.
    ~FakeView() override { document->SetTab(nullptr); }

    void HandleAction(const Action &) override {}
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
    QString GetTitle() override { return QString(); }
    QColor GetTitleColor() override { return QColor(); }

    // Duplicates are kept, and GetSelectionRect answers with the first matching entry.
    void AddArea(GSelectItem *area, const QRectF &rect)
    {
        std::lock_guard<std::mutex> lock(mutex);
        areas.append(qMakePair(area, rect));
    }
    // An area that was never added gets a null rectangle.
    QRectF GetSelectionRect(GSelectItem *area) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &entry : qAsConst(areas))
            if (entry.first == area)
                return entry.second;
        return QRectF();
    }
    // Clears out first, then fills it with every area whose rectangle intersects rect, in
    // insertion order; the lock covers only the scan.
    void GetSelectionsInArea(const QRectF &rect, std::list<GGraphicsItem *> &out) override
    {
        out.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto &entry : qAsConst(areas)) {
                if (entry.second.intersects(rect))
                    out.push_back(entry.first);
            }
        }
    }

private:
    std::mutex mutex;                          // the sanitizer sees it, unlike Qt's own locks
    QList<QPair<GSelectItem *, QRectF>> areas; // in the order they were added
};

// An idle area whose type check takes a while on worker threads: it stretches the time
// between the engine's look at the areas' states and its marking of the admitted job.
class SlowArea : public GSelectArea
{
public:
    using GSelectArea::GSelectArea;
    // Sleeps 100 ms only when asked from a thread other than the object's own, so calls from the
    // owning thread stay fast.
    const QMetaObject *metaObject() const override
    {
        if (QThread::currentThread() != thread())
            QThread::msleep(100);
        return GSelectArea::metaObject();
    }
};

// What one posted action carried, copied while it was delivered.
struct Posted
{
    // Only the fields for the action's kind are filled; the rest keep their defaults.
    int kind = 0;
    QObject *target = nullptr;
    unsigned status = 0;
    quint64 area = 0; // the serial a removal (15) names
    QString text;
    QList<QPolygon> glyphs;
    QPoint position;
    QByteArray translationText;
    QByteArray family;
    int pixelSize = 0;
    unsigned boxWidth = 0;
    unsigned boxHeight = 0;
    // Set when a kind 43 or kind 75 action carried a null result pointer.
    bool null = false;
    std::list<QRect> rects;
    QPointF origin;
    QPolygonF outline;
    QPointF picturePosition;
    QSize imageSize;
    QRgb firstPixel = 0;
    ImagePreviewResult preview;
};

// Records from construction to destruction: the same kind list is subscribed in the constructor
// and unsubscribed in the destructor.
class Recorder : public GObject
{
    Q_OBJECT

public:
    static QList<int> Kinds() { return {15, 16, 38, 39, 43, 46, 48, 51, 72, 75, 77, 79, 81}; }
    Recorder()
    {
        for (int kind : Kinds())
            GEventManager::Instance()->Subscribe(kind, this, false);
    }
    ~Recorder() override
    {
        for (int kind : Kinds())
            GEventManager::Instance()->Unsubscribe(kind, this);
    }

    // The payload is copied without the lock, which is taken only to append the copy.
    void HandleAction(const Action &action) override
    {
        Posted p;
        p.kind = action.kind;
        p.target = action.target;
        const QVariant &data = action.data;
        switch (action.kind) {
        case 15:
            p.area = GSelectItem::Named(data);
            break;
        case 38:
        case 46:
        case 77:
            p.status = data.value<unsigned>();
            break;
        case 81:
            p.text = data.toString();
            break;
        case 39:
            // Deletes each glyph of the chain after copying its points; the next glyph is read
            // first because the current one is then gone.
            for (auto *glyph = static_cast<Norvane::Glyph *>(data.value<qGlyph *>()); glyph;) {
                QPolygon outline;
                for (GlyphPoint *point = glyph->GetPoints(); point; point = point->next)
                    outline << QPoint(int(point->x), int(point->y));
                p.glyphs << outline;
                Norvane::Glyph *next = glyph->GetNext();
                delete glyph;
                glyph = next;
            }
            break;
        case 51: {
            qGlyphTranslation *translation = data.value<qGlyphTranslation *>();
            // Copies the translation's position and text fields, then deletes the translation.
            TranslationText *text = translation->GetText(nullptr);
            p.position = QPoint(translation->X(), translation->Y());
            p.translationText = QByteArray(text->text, text->length);
            p.family = QByteArray(text->family);
            p.pixelSize = text->pixelSize;
            p.boxWidth = text->boxWidth;
            p.boxHeight = text->boxHeight;
            delete translation;
            break;
        }
        case 43: {
            TextAreaResult *result = data.value<TextAreaResult *>();
            p.null = !result;
            if (result)
                p.rects = result->rects;
            break;
        }
        case 75: {
            ImageAreaResult *result = data.value<ImageAreaResult *>();
            p.null = !result;
            if (result) {
                p.origin = result->origin;
                p.outline = result->outline;
                p.picturePosition = result->position;
                // Keeps the image's size and its top-left pixel rather than the whole image.
                p.imageSize = result->image->size();
                p.firstPixel = result->image->pixel(0, 0);
            }
            break;
        }
        case 48:
            // The lookup's result code is stored in status.
            p.status = unsigned(data.value<WordLookupResult *>()->result);
            break;
        case 72:
            p.preview = *data.value<ImagePreviewResult *>();
            break;
        default:
            break;
        }
        std::lock_guard<std::mutex> lock(mutex);
        posted << p;
    }

    // Returns everything recorded so far and empties the list, so each action is returned once.
    QList<Posted> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QList<Posted> out = posted;
        posted.clear();
        return out;
    }
    // Has and Count look at recorded actions without removing them.
    bool Has(int kind)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Posted &p : qAsConst(posted))
            if (p.kind == kind)
                return true;
        return false;
    }
    int Count(int kind)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const Posted &p : qAsConst(posted))
            n += p.kind == kind;
        return n;
    }

private:
    std::mutex mutex; // the sanitizer sees it, unlike Qt's own locks
    QList<Posted> posted;
};
