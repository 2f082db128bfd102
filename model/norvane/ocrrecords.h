#pragma once

// Records exchanged between an OCR plug-in and the processing engine. Positions and sizes are
// pixels of the picture given to SetImage. Lists are singly linked through `next`; the plug-in
// allocates them and the caller frees them (text and pixel arrays with array delete).

#include <cstdint>

struct OcrRect
{
    unsigned x;
    unsigned y;
    unsigned width;
    unsigned height;
};

enum OcrFontFlag {
    OcrFontBold = 1,
    OcrFontItalic = 2,
    OcrFontUnderlined = 4,
    OcrFontMonospace = 8,
    OcrFontSerif = 16,
    OcrFontSmallCaps = 32
};

// One recognised paragraph of a text language.
struct OcrTextBlock
{
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;
    std::uint32_t height;
    char *text; // UTF-8, zero-terminated, array-allocated
    int length; // bytes, without the terminator
    char family[32];
    int pointSize;
    std::uint32_t colour; // red << 24 | green << 16 | blue << 8 | 0xff
    int flags;            // OcrFontFlag bits
    int boxWidth;
    int boxHeight;
    float angle; // baseline slope, or the page's deskew angle when there is no baseline
    OcrTextBlock *next;
};

// A picture of an erased page area; pixels are height x width 32-bit words whose bytes are
// red, green, blue, alpha in memory order.
struct OcrImageTile
{
    std::uint32_t *pixels;
    unsigned x;
    unsigned y;
    unsigned width;
    unsigned height;
    OcrImageTile *next;
};
