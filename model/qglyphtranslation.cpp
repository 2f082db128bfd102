/*
 * Holds one glyph group's translations: a list of TranslationText records, one per language,
 * newest first, each with its own list of links kept sorted by start, plus a current text and a
 * screen position. SetText copies a record in and re-adds its links through AddLink, which either
 * links an existing byte range or inserts a word's meaning and links it. GetMarkedText renders the
 * linked ranges in span markup. The free functions at the end convert a record's packed colour and
 * font fields to and from QColor and QFont.
 */
#include "qglyphtranslation.h"

#include "commonhelpers.h"
#include "modelutil_p.h"
#include "norvane/glyph.h"
#include "qglyphword.h"

#include <QByteArray>
#include <QFontInfo>

#include <climits>
#include <cstring>
#include <vector>

namespace {

const char SpanOpen[] = "<span text-weight:bold>";
const char SpanClose[] = "</span>";

// A links value meaning "drop every link" for SetText; it is never walked as a list.
TranslationLink *const ClearLinks = reinterpret_cast<TranslationLink *>(-1);

void FreeLinks(TranslationLink *link)
{
    while (link) {
        TranslationLink *next = link->next;
        delete link;
        link = next;
    }
}

void FreeText(TranslationText *text)
{
    delete[] text->text;
    FreeLinks(text->links);
    delete text;
}

void InsertOrdered(TranslationText *text, TranslationLink *link)
{
    TranslationLink **slot = &text->links;
    // After equal starts, so links with the same start keep the order they were added in.
    while (*slot && (*slot)->start <= link->start)
        slot = &(*slot)->next;
    link->next = *slot;
    *slot = link;
}

} // namespace

qGlyphTranslation::qGlyphTranslation() = default;

qGlyphTranslation::~qGlyphTranslation()
{
    while (m_texts) {
        TranslationText *next = m_texts->next;
        FreeText(m_texts);
        m_texts = next;
    }
}

TranslationText *qGlyphTranslation::Find(Norvane::Language *language) const
{
    for (TranslationText *t = m_texts; t; t = t->next) {
        if (t->language == language)
            return t;
    }
    return nullptr;
}

TranslationText *qGlyphTranslation::GetText(Norvane::Language *language)
{
    return language ? Find(language) : m_current;
}

bool qGlyphTranslation::SetCurrentText(Norvane::Language *language)
{
    // A null language selects the newest text.
    TranslationText *text = language ? Find(language) : m_texts;
    if (!text)
        return false;
    m_current = text;
    return true;
}

int qGlyphTranslation::SetText(const TranslationText *text)
{
    if (!text || !text->language)
        return 0x10000;
    Norvane::Language *language = text->language;
    if (text->length == 0) {
        RemoveText(language);
        return 0;
    }
    if (text->length < 0 || !text->text)
        return 0x10000;

    // The given record may be one of ours: take everything before changing anything.
    const QByteArray bytes(text->text, text->length);
    // Copied first: if text is one of our records, its buffer is freed and its links rebuilt
    // below.
    const TranslationText block = *text;
    const bool clearLinks = text->links == ClearLinks;
    std::vector<TranslationLink> links;
    if (!clearLinks) {
        for (const TranslationLink *l = text->links; l; l = l->next)
            links.push_back(*l);
    }

    TranslationText *record = Find(language);
    if (!record) {
        record = new TranslationText{};
        record->language = language;
        record->next = m_texts;
        m_texts = record;
        ++m_count;
    }
    delete[] record->text;
    record->text = NewText(bytes.constData(), size_t(bytes.size()));
    record->length = bytes.size();
    memcpy(record->family, block.family, sizeof record->family);
    // Forces termination even when the given family filled the whole array.
    record->family[sizeof record->family - 1] = 0;
    record->pixelSize = block.pixelSize;
    record->colour = block.colour;
    record->fontFlags = block.fontFlags;
    record->boxWidth = block.boxWidth;
    record->boxHeight = block.boxHeight;
    record->reserved = block.reserved;

    if (clearLinks) {
        FreeLinks(record->links);
        record->links = nullptr;
        return 0;
    }
    // Kept links that no longer fit the new text would point outside it.
    for (TranslationLink **slot = &record->links; *slot;) {
        if ((*slot)->end > record->length) {
            TranslationLink *gone = *slot;
            *slot = gone->next;
            delete gone;
        } else {
            slot = &(*slot)->next;
        }
    }
    for (TranslationLink &link : links) {
        link.next = nullptr;
        // Each given link passes the same checks as a caller's AddLink, replacing kept links it
        // overlaps.
        AddLink(language, &link);
    }
    return 0;
}

int qGlyphTranslation::AddLink(Norvane::Language *language, const TranslationLink *link)
{
    if (!language || !link)
        return 0x10000;
    TranslationText *text = Find(language);
    if (!text)
        return 0x3000000;

    Norvane::GlyphWord *target = link->target;
    int start = link->start;
    int end = link->end;
    int result = 0;

    // Insert mode: start < 0 or end == 0; otherwise start..end is a half-open range of the
    // existing text.
    if (start < 0 || end == 0) {
        // Insert the word's meaning into the text and link exactly it.
        WordMeaning *meaning = target ? target->GetMeaning(language) : nullptr;
        if (!meaning || !meaning->text || meaning->length <= 0
            || meaning->length > INT_MAX - text->length)
            return 0x10000;
        int at = (start < 0 || start > text->length) ? text->length : start;
        // Never cut a linked span in two.
        for (const TranslationLink *l = text->links; l; l = l->next) {
            // Example: with link 3..7, an insert at 5 moves to 7; at 3 or 7 it stays, as ends are
            // exclusive.
            if (l->start < at && at < l->end)
                at = l->end;
        }
        const int added = meaning->length;
        QByteArray joined(text->text, text->length);
        joined.insert(at, meaning->text, added);
        delete[] text->text;
        text->text = NewText(joined.constData(), size_t(joined.size()));
        text->length = joined.size();
        for (TranslationLink *l = text->links; l; l = l->next) {
            // Links at or after the insert point move by the added length, so they keep covering
            // the same bytes.
            if (l->start >= at) {
                l->start += added;
                l->end += added;
            }
        }
        start = at;
        end = at + added;
    } else {
        if (start >= end || end > text->length)
            return 0x10000;
        for (TranslationLink **slot = &text->links; *slot;) {
            TranslationLink *old = *slot;
            // Half-open overlap: with a link 2..5, a new 4..8 removes it but 5..8 does not. A
            // removal is reported as 0x20000 even when the new link is then added.
            if (old->start < end && start < old->end) {
                *slot = old->next;
                delete old;
                result = 0x20000;
            } else {
                slot = &old->next;
            }
        }
        // A null target only clears the overlapped links.
        if (!target)
            return result;
    }

    // A link without a language takes the text's language.
    InsertOrdered(text, new TranslationLink{target, link->language ? link->language : language,
                                            start, end, nullptr});

    // Only an unset position (0,0) is filled: from the first point of the first non-null glyph of
    // the word.
    if (m_x == 0 && m_y == 0) {
        if (auto *word = dynamic_cast<qGlyphWord *>(target)) {
            for (const WordGlyph &entry : word->Glyphs()) {
                if (!entry.glyph)
                    continue;
                if (const GlyphPoint *point = entry.glyph->GetPoints()) {
                    m_x = ModelUtil::ToInt(point->x);
                    m_y = ModelUtil::ToInt(point->y);
                }
                break;
            }
        }
    }
    return result;
}

char *qGlyphTranslation::GetMarkedText(Norvane::Language *language)
{
    if (!language)
        return nullptr;
    const TranslationText *text = Find(language);
    if (!text)
        return nullptr;

    const int length = qMax(text->length, 0);
    const char *bytes = text->text;
    QByteArray marked;
    int at = 0;
    for (const TranslationLink *l = text->links; l; l = l->next) {
        // Clamping to at skips any part of an overlapping link already emitted, and to length
        // keeps reads inside the text. Example: "hello world" with link 6..11 gives "hello <span
        // text-weight:bold>world</span>".
        const int start = qBound(at, l->start, length);
        const int end = qBound(start, l->end, length);
        if (start == end)
            continue;
        marked.append(bytes + at, start - at);
        marked.append(SpanOpen);
        marked.append(bytes + start, end - start);
        marked.append(SpanClose);
        at = end;
    }
    marked.append(bytes + at, length - at);
    return NewText(marked.constData(), size_t(marked.size()));
}

void qGlyphTranslation::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

int *qGlyphTranslation::GetPosition(int out[2])
{
    if (out) {
        out[0] = m_x;
        out[1] = m_y;
    }
    return out;
}

int qGlyphTranslation::GetTextCount()
{
    return m_count;
}

void qGlyphTranslation::RemoveText(Norvane::Language *language)
{
    for (TranslationText **slot = &m_texts; *slot; slot = &(*slot)->next) {
        TranslationText *text = *slot;
        if (text->language != language)
            continue;
        *slot = text->next;
        FreeText(text);
        --m_count;
        // The newest remaining text becomes current, or null when none is left.
        if (m_current == text)
            m_current = m_texts;
        return;
    }
}

int qGlyphTranslation::RemoveLinks(Norvane::Language *language, const void *target)
{
    if (!target)
        return 0x10000;
    for (TranslationText *text = m_texts; text; text = text->next) {
        if (language && text->language != language)
            continue;
        for (TranslationLink **slot = &text->links; *slot;) {
            TranslationLink *link = *slot;
            // Compared as raw addresses, so any pointer equal to a link's target matches; a null
            // language searches every text.
            if (static_cast<const void *>(link->target) == target) {
                *slot = link->next;
                delete link;
            } else {
                slot = &link->next;
            }
        }
    }
    return 0;
}

void qGlyphTranslation::Scale(double factor)
{
    m_x = ModelUtil::ToInt(m_x * factor);
    m_y = ModelUtil::ToInt(m_y * factor);
    for (TranslationText *text = m_texts; text; text = text->next) {
        text->pixelSize
            = int(qMin<unsigned>(ModelUtil::ToUnsigned(text->pixelSize * factor), INT_MAX));
        text->boxWidth = ModelUtil::ToUnsigned(text->boxWidth * factor);
        text->boxHeight = ModelUtil::ToUnsigned(text->boxHeight * factor);
    }
}

QColor TextColor(const TranslationText *text)
{
    if (!text)
        return QColor();
    const unsigned c = text->colour;
    // Packed with red in the top byte and alpha in the lowest: 0xFF000080 is red 255, alpha 128.
    return QColor(int(c >> 24), int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255));
}

void SetTextColor(TranslationText *text, const QColor &colour)
{
    if (!text)
        return;
    // Uses the byte layout TextColor reads.
    text->colour |= unsigned(colour.red()) << 24 | unsigned(colour.green()) << 16
                    | unsigned(colour.blue()) << 8 | unsigned(colour.alpha());
}

QFont TextFont(const TranslationText *text)
{
    QFont font;
    if (!text)
        return font;
    font.setFamily(
        QString::fromUtf8(text->family, int(strnlen(text->family, sizeof text->family))));
    if (text->pixelSize > 0)
        font.setPixelSize(text->pixelSize);
    // Flag 1 is bold, 2 italic, 4 underline.
    font.setWeight((text->fontFlags & 1) ? 75 : 50);
    font.setItalic(text->fontFlags & 2);
    font.setUnderline(text->fontFlags & 4);
    // Setting the resolved point size replaces the pixel size, so the font carries a point size
    // matching it.
    const qreal pointSize = QFontInfo(font).pointSizeF();
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

void SetTextFont(TranslationText *text, const QFont &font)
{
    if (!text)
        return;
    memset(text->family, 0, sizeof text->family);
    const QByteArray family = font.family().toUtf8();
    int length = qMin(family.size(), int(sizeof text->family) - 1);
    // Cut before a character, never inside one.
    while (length > 0 && length < family.size() && (uchar(family.at(length)) & 0xc0) == 0x80)
        --length;
    memcpy(text->family, family.constData(), size_t(length));
    // A font sized in points reports pixelSize -1, so the pixel size resolved by QFontInfo is
    // stored instead.
    text->pixelSize = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Bits outside FontLookFlags are kept.
    text->fontFlags = (text->fontFlags & ~FontLookFlags) | (font.weight() > 50 ? 1 : 0)
                      | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0);
}
