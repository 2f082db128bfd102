/*
 * Picture steps of erasing on Leptonica images: GrowRegion widens a selection on each axis through
 * growSide, EraseSymbols cuts the region out, masks the symbol boxes, inpaints them and crops to
 * the boxes' union, and CopyPixels unpacks a 32-bit part into bytes. The functions share no state.
 * Every PIX made here is destroyed before returning except the result, which the caller destroys,
 * and CopyPixels' array is released with delete[].
 */
#include "ocrerasing.h"

#include "inpainting.h"

#include <algorithm>

namespace OcrErasing {

namespace {

constexpr int kSymbolMargin = 3;
constexpr int kGrowthLimit = 50;

// One side of the grown region: start and length, cut at 0 and at the picture's end.
void growSide(int start, int length, int limit, int *outStart, int *outLength)
{
    // The extra is half the length but at most 50: length 40 grows to 60, length 200 to 250, and
    // int() truncates, so length 1 stays 1.
    int grown = std::min(int(1.5 * length), length + kGrowthLimit);
    int s = start - (grown - length) / 2;
    if (s < 0) {
        // Cutting at 0 shortens by the overhang so the far edge stays put: start 4, length 40
        // gives s = -6, then length 54 from 0.
        grown += s;
        s = 0;
    }
    // A start at or past the picture's end gives length 0, never a negative one.
    grown = std::max(0, std::min(grown, limit - s));
    *outStart = s;
    *outLength = grown;
}

} // namespace

Area GrowRegion(const Area &rect, int pictureWidth, int pictureHeight)
{
    Area region;
    growSide(rect.x, rect.width, pictureWidth, &region.x, &region.width);
    growSide(rect.y, rect.height, pictureHeight, &region.y, &region.height);
    return region;
}

Area Intersect(const Area &a, const Area &b)
{
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return Area{left, top, 0, 0};
    return Area{left, top, right - left, bottom - top};
}

PIX *EraseSymbols(PIX *picture, const Area &region, const std::vector<Area> &symbols, Area *erased)
{
    // Set before every early return, so on null the caller still gets the region.
    if (erased)
        *erased = region;
    if (!picture || region.isEmpty())
        return nullptr;
    std::vector<Area> boxes;
    Area united;
    for (const Area &symbol : symbols) {
        // Symbol boxes are in page coordinates; they become relative to the cut region, are
        // widened by the margin, then clamped to it.
        const int left = std::max(0, symbol.x - region.x - kSymbolMargin);
        const int top = std::max(0, symbol.y - region.y - kSymbolMargin);
        const int right
            = std::min(region.width, symbol.x + symbol.width - region.x + kSymbolMargin);
        const int bottom
            = std::min(region.height, symbol.y + symbol.height - region.y + kSymbolMargin);
        if (right <= left || bottom <= top)
            continue; // outside the region
        const Area box{left, top, right - left, bottom - top};
        if (boxes.empty()) {
            united = box;
        } else {
            const int ur = std::max(united.x + united.width, right);
            const int ub = std::max(united.y + united.height, bottom);
            united.x = std::min(united.x, left);
            united.y = std::min(united.y, top);
            united.width = ur - united.x;
            united.height = ub - united.y;
        }
        boxes.push_back(box);
    }
    if (boxes.empty())
        return nullptr;

    BOX *regionBox = boxCreate(region.x, region.y, region.width, region.height);
    PIX *cut = pixClipRectangle(picture, regionBox, nullptr);
    boxDestroy(&regionBox);
    if (!cut)
        return nullptr;
    // Mask pixels start set (kept) and the boxes are cleared to 0, the dark level InpaintImage
    // fills.
    PIX *mask = pixCreate(pixGetWidth(cut), pixGetHeight(cut), 32);
    pixSetAll(mask);
    for (const Area &box : boxes) {
        BOX *b = boxCreate(box.x, box.y, box.width, box.height);
        pixClearInRect(mask, b);
        boxDestroy(&b);
    }
    PIX *inpainted = InpaintImage(cut, mask);
    pixDestroy(&mask);
    pixDestroy(&cut);
    if (!inpainted)
        return nullptr;
    BOX *unionBox = boxCreate(united.x, united.y, united.width, united.height);
    PIX *result = pixClipRectangle(inpainted, unionBox, nullptr);
    boxDestroy(&unionBox);
    pixDestroy(&inpainted);
    if (result && erased)
        *erased = Area{region.x + united.x, region.y + united.y, int(pixGetWidth(result)),
                       int(pixGetHeight(result))};
    return result;
}

uint32_t *CopyPixels(PIX *pix, const Area &part)
{
    if (!pix || pixGetDepth(pix) != 32 || part.isEmpty() || part.x < 0 || part.y < 0
        || part.x + part.width > int(pixGetWidth(pix))
        || part.y + part.height > int(pixGetHeight(pix)))
        return nullptr;
    uint32_t *pixels = new uint32_t[size_t(part.width) * size_t(part.height)];
    const l_int32 wpl = pixGetWpl(pix);
    const l_uint32 *data = pixGetData(pix);
    // Bytes go out from the word's high end, so their memory order does not depend on the host:
    // 0x11223344 becomes 0x11, 0x22, 0x33, 0x44.
    unsigned char *out = reinterpret_cast<unsigned char *>(pixels);
    for (int y = 0; y < part.height; ++y) {
        const l_uint32 *line = data + (part.y + y) * wpl + part.x;
        for (int x = 0; x < part.width; ++x) {
            const l_uint32 v = line[x];
            *out++ = (unsigned char)(v >> 24);
            *out++ = (unsigned char)(v >> 16);
            *out++ = (unsigned char)(v >> 8);
            *out++ = (unsigned char)(v);
        }
    }
    return pixels;
}

} // namespace OcrErasing
