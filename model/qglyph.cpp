/*
 * Keeps one glyph's outline as a linked list of points, its candidate symbols, an optional
 * picture, colours, opacity, a link and the next glyph in a chain. The outline comes either from
 * copied points or from parsed point text. The candidate list stays sorted by descending score,
 * holding at most one entry per symbol id. The glyph owns its points, candidate nodes and picture,
 * and frees them on destruction.
 */
#include "qglyph.h"

#include "modelutil_p.h"

qGlyph::qGlyph(const GlyphPoint *outline)
    : m_points(ModelUtil::CopyPoints(outline))
{
}

qGlyph::qGlyph(const QString &pointText)
    : m_points(ModelUtil::ParsePoints(pointText))
{
}

qGlyph::~qGlyph()
{
    ModelUtil::FreePoints(m_points);
    while (m_candidates) {
        GlyphCandidate *next = m_candidates->next;
        delete m_candidates;
        m_candidates = next;
    }
    delete m_image;
}

GlyphCandidate *qGlyph::GetCandidates()
{
    return m_candidates;
}

GlyphPoint *qGlyph::GetPoints()
{
    return m_points;
}

int qGlyph::AddCandidate(Norvane::Symbol *symbol, unsigned char score)
{
    // A null symbol or a zero score leaves the list unchanged and returns 0x10000.
    if (!symbol || score == 0)
        return 0x10000;
    const Norvane::Symbol::SymbolId id = *symbol->GetId();

    // Take out a candidate of the same id and reuse it.
    GlyphCandidate *candidate = nullptr;
    // Walking by pointer-to-link lets the head and inner nodes be unlinked the same way; ids
    // compare by value, so another Symbol object with the same id takes over the old node.
    for (GlyphCandidate **link = &m_candidates; *link; link = &(*link)->next) {
        if (*(*link)->symbol->GetId() == id) {
            candidate = *link;
            *link = candidate->next;
            break;
        }
    }
    if (!candidate)
        candidate = new GlyphCandidate{};
    candidate->symbol = symbol;
    candidate->score = score;

    // Before the first candidate whose score is not greater.
    GlyphCandidate **link = &m_candidates;
    // Example: with scores 9, 5, 3, adding 5 stops at the old 5, giving 9, 5 (new), 5, 3; among
    // equal scores the newest comes first.
    while (*link && (*link)->score > candidate->score)
        link = &(*link)->next;
    candidate->next = *link;
    *link = candidate;
    return 0;
}

int qGlyph::RemoveCandidate(Norvane::Symbol *symbol)
{
    if (!symbol)
        return 0x10000;
    const Norvane::Symbol::SymbolId id = *symbol->GetId();
    for (GlyphCandidate **link = &m_candidates; *link; link = &(*link)->next) {
        if (*(*link)->symbol->GetId() == id) {
            GlyphCandidate *candidate = *link;
            *link = candidate->next;
            delete candidate;
            return 0;
        }
    }
    // Reached only when no candidate has the symbol's id.
    return 0x30000;
}

Norvane::Glyph *qGlyph::GetNext()
{
    return m_next;
}

void qGlyph::SetNext(Norvane::Glyph *next)
{
    m_next = next;
}

void qGlyph::SetImagePath(const QString &path)
{
    m_imagePath = path;
    // The old picture is dropped first, so a path that fails to load leaves no picture while the
    // new path is still kept.
    delete m_image;
    m_image = nullptr;
    const QPixmap picture = QPixmap::fromImage(ModelUtil::ReadPicture(path));
    if (!picture.isNull())
        m_image = new QPixmap(picture);
}

void qGlyph::SetLink(const QString &link)
{
    m_link = link;
}

void qGlyph::SetColors(const QColor &low, const QColor &high, const QColor &border)
{
    m_colors[0] = low;
    m_colors[1] = high;
    m_colors[2] = border;
    m_hasColors = true;
}

void qGlyph::SetOpacity(int normal, int hover)
{
    m_opacity[0] = normal;
    m_opacity[1] = hover;
    m_hasOpacity = true;
}

void qGlyph::ScalePoints(double factor)
{
    // Each scaled coordinate is converted back through ModelUtil::ToUnsigned; an outline with no
    // points is left as it is.
    for (GlyphPoint *p = m_points; p; p = p->next) {
        p->x = ModelUtil::ToUnsigned(p->x * factor);
        p->y = ModelUtil::ToUnsigned(p->y * factor);
    }
}

void qGlyph::MovePoints(double dx, double dy)
{
    for (GlyphPoint *p = m_points; p; p = p->next) {
        p->x = ModelUtil::ToUnsigned(p->x + dx);
        p->y = ModelUtil::ToUnsigned(p->y + dy);
    }
}
