/*
 * Text detection and erasing for the Tesseract engine, working on the picture that EnsurePicture
 * hands to the library. DetectText runs the TextDetector over Tesseract's one-bit page, or over
 * the raw picture when there is no thresholded page, and scales the boxes it finds back to image
 * pixels. EraseText and RecognizeAndErase both run a recognition first, because InpaintText needs
 * the library's result iterator to find the symbol boxes it erases. EraseText returns one tile
 * covering the erased area. RecognizeAndErase instead cuts one tile per text block or glyph from
 * that area.
 */
#include "ocrerasing.h"
#include "tesseractocr.h"

#include "norvane/glyph.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using OcrErasing::Area;

// Copies `part` (image pixels) out of `picture`, which starts at `origin`. For example, with the
// origin at (100, 50) and the part at (120, 60), the copy starts at (20, 10) in the picture. The
// new tile goes in front of `next`; if the copy fails, `next` is returned unchanged and no tile is
// added.
OcrImageTile *NewTile(Pix *picture, const Area &part, const Area &origin, OcrImageTile *next)
{
    std::uint32_t *pixels = OcrErasing::CopyPixels(
        picture, Area{part.x - origin.x, part.y - origin.y, part.width, part.height});
    if (!pixels)
        return next;
    return new OcrImageTile{
        pixels, unsigned(part.x), unsigned(part.y), unsigned(part.width), unsigned(part.height),
        next};
}

// Adds the tile of `box` (image pixels) cut out of the erased picture, when they overlap.
void AddTile(Pix *picture, const Area &region, const Area &box, OcrImageTile **tiles)
{
    const Area overlap = OcrErasing::Intersect(box, region);
    if (!overlap.isEmpty())
        *tiles = NewTile(picture, overlap, region, *tiles);
}

} // namespace

int TesseractOcr::DetectText(int **boxes, int *count, int, int)
{
    // The output is cleared first, so the caller sees null on every early return.
    if (boxes)
        *boxes = nullptr;
    // Any failure of EnsurePicture is reported as 0x1000, not as its own code.
    if (EnsurePicture() != 0)
        return 0x1000;
    // The detector prefers Tesseract's own thresholding; without a language there is none.
    Pix *thresholded = Thresholded();
    Pix *page = thresholded ? thresholded : m_picture;
    // Tesseract's thresholded page can be larger than the image by this factor. Dividing by it
    // maps boxes back to image pixels: with a scale of 2, x = 40 and w = 100 become 20 and 50. The
    // max keeps the divisor at least 1.
    const int scale = thresholded ? std::max(1, m_api->GetThresholdedImageScaleFactor()) : 1;
    m_detector.SetImage(page);
    m_detector.DetectText();
    PIXA *regions = m_detector.GetRegions();
    NUMA *confidences = m_detector.GetConfidences();
    BOXA *pageBoxes = m_detector.GetPageBoxes();
    // Overlapping boxes are combined, so a returned box can cover several detected regions.
    BOXA *merged = pageBoxes ? boxaCombineOverlaps(pageBoxes, nullptr) : nullptr;
    const int n = merged ? boxaGetCount(merged) : 0;
    // The array is sized for all n boxes. Boxes that cannot be read or have no area are skipped,
    // so *count can end up smaller than n. The caller owns the array, which is allocated with
    // new[].
    if (n > 0 && boxes && count) {
        *boxes = new int[4 * size_t(n)];
        *count = 0;
        for (int i = 0; i < n; ++i) {
            l_int32 x, y, w, h;
            if (boxaGetBoxGeometry(merged, i, &x, &y, &w, &h) != 0 || w <= 0 || h <= 0)
                continue;
            int *quad = *boxes + 4 * *count;
            quad[0] = std::max(0, x / scale);
            quad[1] = std::max(0, y / scale);
            quad[2] = std::max(0, w / scale);
            quad[3] = std::max(0, h / scale);
            ++*count;
        }
    }
    // The getters return separate references, so each one is destroyed here.
    boxaDestroy(&merged);
    boxaDestroy(&pageBoxes);
    pixaDestroy(&regions);
    numaDestroy(&confidences);
    // ClearResults also drops the detector's reference to the page.
    m_detector.ClearResults();
    return 0;
}

Pix *TesseractOcr::InpaintText(tesseract::ResultIterator *iterator, const OcrRect *rect,
                               OcrRect *region)
{
    // The iterator is owned from this line on, so every early return deletes it.
    std::unique_ptr<tesseract::ResultIterator> symbols(iterator);
    if (!m_manager || !m_currentLanguage || !m_hasImage || !m_picture || !symbols || !rect)
        return nullptr;
    const Area grown = OcrErasing::GrowRegion(
        Area{int(rect->x), int(rect->y), int(rect->width), int(rect->height)}, m_imageWidth,
        m_imageHeight);
    std::vector<Area> boxes;
    const auto level = tesseract::RIL_SYMBOL;
    // Begin rewinds to the first symbol. The do-while reads that first symbol before Next moves
    // on. Symbols with no bounding box are skipped, and the right and bottom edges become a width
    // and height.
    symbols->Begin();
    do {
        int left, top, right, bottom;
        if (symbols->BoundingBox(level, &left, &top, &right, &bottom))
            boxes.push_back(Area{left, top, right - left, bottom - top});
    } while (symbols->Next(level));
    // The iterator is deleted before the erasing starts, since it is no longer needed.
    symbols.reset();

    Area erased;
    Pix *picture = OcrErasing::EraseSymbols(m_picture, grown, boxes, &erased);
    if (region)
        *region = OcrRect{unsigned(erased.x), unsigned(erased.y), unsigned(erased.width),
                          unsigned(erased.height)};
    return picture;
}

int TesseractOcr::EraseText(const OcrRect *rect, OcrImageTile *tile)
{
    if (!tile)
        return 0x10000;
    *tile = OcrImageTile{};
    if (int code = CheckReady())
        return code;
    if (int code = EnsurePicture())
        return code;
    const OcrRect whole{0, 0, unsigned(m_imageWidth), unsigned(m_imageHeight)};
    if (!rect)
        rect = &whole;
    // An empty rectangle, or one starting outside the picture, is not recognised at all.
    if (rect->width == 0 || rect->height == 0 || rect->x >= unsigned(m_imageWidth)
        || rect->y >= unsigned(m_imageHeight))
        return 0; // nothing of the picture to erase: a tile without pixels

    if (int code = RunRecognition(rect, EraseBudgetMs))
        return code;

    // The iterator belongs to the recognition just run; InpaintText takes ownership of it.
    tesseract::ResultIterator *iterator = m_api->GetIterator();
    if (!iterator)
        return 0x8000000;
    OcrRect region{};
    Pix *picture = InpaintText(iterator, rect, &region);
    if (!picture)
        return 0; // no text: a tile without pixels
    // The whole erased picture becomes the tile. Its position and size are set only when the pixel
    // copy succeeds; either way the call returns 0.
    const Area part{0, 0, int(pixGetWidth(picture)), int(pixGetHeight(picture))};
    tile->pixels = OcrErasing::CopyPixels(picture, part);
    if (tile->pixels) {
        tile->x = region.x;
        tile->y = region.y;
        tile->width = unsigned(part.width);
        tile->height = unsigned(part.height);
    }
    // The tile keeps the copied pixels, so the erased picture can be destroyed.
    pixDestroy(&picture);
    return 0;
}

int TesseractOcr::RecognizeAndErase(const OcrRect *rect, Norvane::Glyph **glyphs,
                                    OcrTextBlock **blocks, OcrImageTile **tiles, int timeoutMs)
{
    if (tiles)
        *tiles = nullptr;
    // Recognize fills the glyphs or blocks, and its error code is passed straight back.
    if (int code = Recognize(rect, glyphs, blocks, timeoutMs))
        return code;
    const OcrRect whole{0, 0, unsigned(m_imageWidth), unsigned(m_imageHeight)};
    if (!rect)
        rect = &whole;
    // When no tiles are asked for, this is a plain recognition.
    if (!tiles || rect->width == 0 || rect->height == 0 || rect->x >= unsigned(m_imageWidth)
        || rect->y >= unsigned(m_imageHeight))
        return 0; // nothing was read, so nothing is erased

    // The iterator comes from the recognition Recognize has just run, so the erased symbols are
    // the ones returned to the caller.
    tesseract::ResultIterator *iterator = m_api->GetIterator();
    if (!iterator)
        return 0x8000000;
    OcrRect erased{};
    Pix *picture = InpaintText(iterator, rect, &erased);
    if (!picture)
        return 0;
    const Area region{int(erased.x), int(erased.y), int(erased.width), int(erased.height)};
    // Each block gets its own tile, clipped to the erased area; a block entirely outside that area
    // adds nothing. New tiles are put at the front of the list, so the glyph tiles end up ahead of
    // the block tiles.
    for (OcrTextBlock *block = blocks ? *blocks : nullptr; block; block = block->next)
        AddTile(picture, region,
                Area{int(block->x), int(block->y), int(block->width), int(block->height)}, tiles);
    // A glyph's box is built from its first three points. The first point gives x and y, the
    // second point's x gives the right edge, and the third point's y gives the bottom. For
    // example, points (10,20), (40,20) and (10,35) give a 30 by 15 box. Glyphs with fewer than
    // three points get no tile.
    for (Norvane::Glyph *glyph = glyphs ? *glyphs : nullptr; glyph; glyph = glyph->GetNext()) {
        const GlyphPoint *first = glyph->GetPoints();
        const GlyphPoint *second = first ? first->next : nullptr;
        const GlyphPoint *third = second ? second->next : nullptr;
        if (!third)
            continue;
        AddTile(picture, region,
                Area{int(first->x), int(first->y), int(second->x) - int(first->x),
                     int(third->y) - int(first->y)},
                tiles);
    }
    pixDestroy(&picture);
    return 0;
}
