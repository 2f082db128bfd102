#pragma once

// A page view whose new areas take the address of the last one deleted, as the allocator of a
// build without sanitizers often arranges, only always: a test of an area named after it went
// meets the new area there.

#include "gglyphimageviewer.h"
#include "gselectitem.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <atomic>
#include <cstddef>

// An area that leaves its memory to the next one made. A test frees what is left with
// ReleaseSpare when it is done.
class RecycledArea : public GSelectArea
{
public:
    using GSelectArea::GSelectArea;
    static void *operator new(std::size_t size)
    {
        void *memory = spare.exchange(nullptr);
        return memory ? memory : ::operator new(size);
    }
    static void operator delete(void *memory)
    {
        void *none = nullptr;
        if (!spare.compare_exchange_strong(none, memory))
            ::operator delete(memory);
    }
    static void ReleaseSpare() { ::operator delete(spare.exchange(nullptr)); }
    static inline std::atomic<void *> spare{nullptr};
};

// Frees the memory left by the last recycled area on leaving the scope; made before the page,
// it goes after the page's areas.
struct RecycledSpare
{
    ~RecycledSpare() { RecycledArea::ReleaseSpare(); }
};

// A page view on which the user draws rectangles of recycled areas (50 x 50 at the page's
// corner unless told).
class DrawingPage : public GGlyphImageViewer
{
public:
    using GGlyphImageViewer::GGlyphImageViewer;
    GSelectItem *Draw(const QRectF &rect = QRectF(0, 0, 50, 50))
    {
        auto *area = new RecycledArea(GetGraphicsView(), rect.topLeft());
        auto style = qvariant_cast<GSelectAreaProp>(StyleRegistry::Get(StyleKey::Rectangle));
        style.size = rect.size();
        StyleBag bag;
        bag.Set(StyleKey::Rectangle, QVariant::fromValue(style));
        area->ApplySettings(&bag);
        areas.push_back(area);
        ConnectActions(area, this);
        return area;
    }
};
