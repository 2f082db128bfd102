#pragma once

// Frees the lists an OCR engine hands back; the caller owns them.

#include "norvane/glyph.h"
#include "norvane/ocrrecords.h"

namespace OcrResults {

// Deletes a list linked through `next`, `release` freeing what each node owns first.
template<typename Node, typename Release> void freeChain(Node *node, Release release)
{
    while (node) {
        Node *next = node->next;
        release(node);
        delete node;
        node = next;
    }
}

inline void freeBlocks(OcrTextBlock *block)
{
    freeChain(block, [](OcrTextBlock *b) { delete[] b->text; });
}

inline void freeTiles(OcrImageTile *tile)
{
    freeChain(tile, [](OcrImageTile *t) { delete[] t->pixels; });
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
