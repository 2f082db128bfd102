#pragma once

// Frees the lists an OCR engine hands back; the caller owns them.

#include "norvane/glyph.h"
#include "ocrrecords.h"

namespace OcrResults {

inline void freeBlocks(OcrTextBlock *block)
{
    while (block) {
        OcrTextBlock *next = block->next;
        delete[] block->text;
        delete block;
        block = next;
    }
}

inline void freeTiles(OcrImageTile *tile)
{
    while (tile) {
        OcrImageTile *next = tile->next;
        delete[] tile->pixels;
        delete tile;
        tile = next;
    }
}

inline void freeGlyphs(Norvane::Glyph *glyph)
{
    while (glyph) {
        Norvane::Glyph *next = glyph->GetNext();
        delete glyph;
        glyph = next;
    }
}

} // namespace OcrResults
