/*
 * Links the glyphs of a LangNode to their neighbours by sorting them along x, then y, and scanning
 * a shrinking window ahead of each glyph.
 */
#include "langneighbour.h"
#include "glyphnode.h"
#include "langnode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Walks the nodes in order along one axis; each node links the later ones inside its window,
// and the window shrinks to 1.2 times the last distance walked.
void linkAlong(std::vector<GlyphNode *> nodes, bool alongX, bool forward, bool backward, int window)
{
    auto along = [alongX](const GlyphNode *n) { return alongX ? n->x : n->y; };
    auto across = [alongX](const GlyphNode *n) { return alongX ? n->y : n->x; };
    // Sorts a copy, so the node's own order and ids stay as they were; stable_sort keeps glyphs
    // with the same coordinate in their first order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [&](const GlyphNode *a, const GlyphNode *b) { return along(a) < along(b); });
    for (size_t i = 0; i < nodes.size(); ++i) {
        GlyphNode *p = nodes[i];
        long long w = window;
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            GlyphNode *q = nodes[j];
            const long long d = (long long)along(q) - (long long)along(p);
            const long long across_d = (long long)across(q) - (long long)across(p);
            // The distance is measured from p, but the window follows the last node. Example: with
            // a window of 100 and p at 0, a node at 10 gives w = 12, so a node at 20 ends the
            // scan.
            if (d > w)
                break;
            // The sideways tolerance is 1.5 times the current window, so it narrows as the window
            // does.
            if (1.5 * double(w) > std::fabs(double(across_d))) {
                if (forward)
                    p->AddNeighbour(q);
                if (backward)
                    q->AddNeighbour(p);
            }
            w = std::min<long long>(window, (long long)(1.2 * double(d)));
        }
    }
}

} // namespace

LangNeighbour::LangNeighbour(int flags, int window)
    : m_flags(flags)
    , m_window(window)
{
}

int LangNeighbour::Link(LangNode *node)
{
    if (!node)
        return 0x10000;
    if (m_flags & (ForwardX | BackwardX))
        linkAlong(node->nodes, true, m_flags & ForwardX, m_flags & BackwardX, m_window);
    if (m_flags & (ForwardY | BackwardY))
        linkAlong(node->nodes, false, m_flags & ForwardY, m_flags & BackwardY, m_window);
    return 0;
}
