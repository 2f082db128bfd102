#pragma once

#include <leptonica/allheaders.h>

#include <cstdint>
#include <vector>

// The picture work behind the OCR plug-in's erase operations, apart from the recognizer:
// growing the selection, erasing the symbol boxes inside it by inpainting, and handing the
// erased pixels out in the byte order of the plug-in's tiles.
namespace OcrErasing {

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// The selection grown by half its size (at most 50 pixels in all) around its centre, kept
// inside the picture.
Area GrowRegion(const Area &rect, int pictureWidth, int pictureHeight);

// Erases the symbols (page boxes) found in `region`: each box is widened by 3 pixels and
// clipped to the region, the region is inpainted under those boxes, and the part covered by
// all of them is returned (a new 32-bit picture) with its page position in `erased`.
// Null when no symbol box falls in the region.
PIX *EraseSymbols(PIX *picture, const Area &region, const std::vector<Area> &symbols, Area *erased);

// The overlap of two boxes; empty when they do not meet.
Area Intersect(const Area &a, const Area &b);

// A new[] copy of part of a 32-bit picture: one 32-bit pixel each, its bytes in memory in
// the order red, green, blue, alpha. Null when the part is empty or not inside the picture.
uint32_t *CopyPixels(PIX *pix, const Area &part);

} // namespace OcrErasing
