#include "tesseractocr.h"

// Text detection and erasing by inpainting build on the text region detector and the
// inpainting of this folder; until they are wired in, the operations are not offered.

int TesseractOcr::DetectText(int **boxes, int *count, int, int)
{
    if (boxes)
        *boxes = nullptr;
    return 0x50000;
}

int TesseractOcr::EraseText(const OcrRect *, OcrImageTile *tile)
{
    if (tile)
        *tile = OcrImageTile{};
    return 0x50000;
}

int TesseractOcr::RecognizeAndErase(const OcrRect *rect, Norvane::Glyph **glyphs,
                                    OcrTextBlock **blocks, OcrImageTile **tiles, int timeoutMs)
{
    if (tiles)
        *tiles = nullptr;
    if (glyphs)
        *glyphs = nullptr;
    if (blocks)
        *blocks = nullptr;
    return 0x50000;
}
