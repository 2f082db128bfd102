#pragma once

// Building outline point lists on the application side.

#include "norvane/records.h"

namespace GlyphPoints {

// Appends a point to the list whose last node is *tail (null for an empty list).
inline void AppendPoint(GlyphPoint *&head, GlyphPoint *&tail, unsigned x, unsigned y)
{
    auto *point = new GlyphPoint{x, y, nullptr};
    if (tail)
        tail->next = point;
    else
        head = point;
    tail = point;
}

} // namespace GlyphPoints
