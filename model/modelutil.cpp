#include "modelutil_p.h"

#include <QRegularExpression>
#include <QVector>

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

GlyphPoint *ParsePoints(const QString &text)
{
    const QVector<QStringRef> tokens
        = text.splitRef(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    for (int i = 0; i + 1 < tokens.size(); i += 2) {
        bool okX = false;
        bool okY = false;
        const unsigned x = tokens[i].toUInt(&okX);
        const unsigned y = tokens[i + 1].toUInt(&okY);
        if (!okX || !okY)
            break;
        AppendPoint(head, tail, x, y);
    }
    return head;
}

} // namespace ModelUtil
