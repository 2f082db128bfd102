#include "modelutil_p.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace ModelUtil {

GlyphPoint *CopyPoints(const GlyphPoint *points)
{
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    for (const GlyphPoint *p = points; p; p = p->next)
        AppendPoint(head, tail, p->x, p->y);
    return head;
}

void FreePoints(GlyphPoint *points)
{
    while (points) {
        GlyphPoint *next = points->next;
        delete points;
        points = next;
    }
}

GlyphPoint *ParsePoints(const char *text)
{
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    if (!text)
        return head;
    // Read straight from the bytes: a large project holds many thousands of outlines.
    const char *at = text;
    auto next = [&at](unsigned &value) {
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        const char *end = at + std::strcspn(at, " \t\r\n");
        const char *from = at < end && *at == '+' ? at + 1 : at;
        unsigned long long v = 0;
        const auto result = std::from_chars(from, end, v);
        if (from == end || result.ec != std::errc() || result.ptr != end || v > UINT_MAX)
            return false;
        value = unsigned(v);
        at = end;
        return true;
    };
    unsigned x, y;
    while (next(x) && next(y))
        AppendPoint(head, tail, x, y);
    return head;
}

GlyphPoint *ParsePoints(const QString &text)
{
    return ParsePoints(text.toUtf8().constData());
}

} // namespace ModelUtil
