/*
 * Implements the word: meanings are heap records owned in m_meanings, one per language, and
 * m_defaultMeaning, when set, points into that list; glyphs are kept with their chosen symbol id
 * but are not owned. AddMeaning replaces or drops a language's meaning and moves default status
 * onto the replacement. Scale multiplies the position and, once SetFonts has run, the two font
 * pixel sizes. CloneAt copies the meanings and turns entries without a glyph into new glyphs built
 * from symbol pictures, laid out in a row.
 */
#include "qglyphword.h"

#include "commonhelpers.h"
#include "modelutil_p.h"
#include "qglyph.h"
#include "qsymbol.h"

#include <QFontInfo>

namespace {

// Frees a record made by AddMeaning: its text array first, then the record itself.
void FreeMeaning(WordMeaning *meaning)
{
    delete[] meaning->text;
    delete meaning;
}

// Gives a font with no pixel size the size QFontInfo resolves for it, so Scale can always work in
// pixels.
void FillPixelSize(QFont &font)
{
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
}

// Same size rule as FillPixelSize, without changing the font.
int PixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

qGlyphWord::qGlyphWord(Norvane::Language *language)
    : m_language(language)
{
}

qGlyphWord::~qGlyphWord()
{
    for (WordMeaning *meaning : qAsConst(m_meanings))
        FreeMeaning(meaning);
}

// A null language asks for the default meaning, then the first stored one, then null. Otherwise
// the language pointer is matched and the first match is returned.
WordMeaning *qGlyphWord::GetMeaning(Norvane::Language *language)
{
    if (!language) {
        if (m_defaultMeaning)
            return m_defaultMeaning;
        return m_meanings.isEmpty() ? nullptr : m_meanings.first();
    }
    for (WordMeaning *meaning : qAsConst(m_meanings)) {
        if (meaning->language == language)
            return meaning;
    }
    return nullptr;
}

Norvane::Language *qGlyphWord::GetLanguage()
{
    return m_language;
}

// Only non-null glyphs are checked for duplicates: a repeat is refused with 0x20000 and the list
// is unchanged. Null glyphs can be added any number of times and carry only the symbol id, which
// CloneAt uses. A null id stores a default-constructed SymbolId.
int qGlyphWord::AddGlyph(Norvane::Glyph *glyph, const Norvane::Symbol::SymbolId *id)
{
    if (glyph) {
        for (const WordGlyph &entry : m_glyphs) {
            if (entry.glyph == glyph)
                return 0x20000;
        }
    }
    m_glyphs.push_back(WordGlyph{glyph, id ? *id : Norvane::Symbol::SymbolId{}});
    return 0;
}

int qGlyphWord::AddMeaning(const WordMeaning *meaning)
{
    if (!meaning)
        return 0x10000;
    // The given record may be a stored one: take what is kept before anything is freed.
    Norvane::Language *language = meaning->language;
    // A null text or a length of 0 or less means removal: the language's old meaning is still
    // dropped below, and 0x10000 is returned even then.
    const bool hasText = meaning->text && meaning->length > 0;
    const QByteArray text = hasText ? QByteArray(meaning->text, meaning->length) : QByteArray();
    const int confidence = meaning->confidence;

    // 0 when the language had no meaning yet, 0x20000 when one was replaced.
    int result = 0;
    bool wasDefault = false;
    for (int i = 0; i < m_meanings.size(); ++i) {
        WordMeaning *old = m_meanings.at(i);
        if (old->language == language) {
            // The default pointer is cleared before the record is freed, so it never points at
            // freed memory.
            wasDefault = old == m_defaultMeaning;
            if (wasDefault)
                m_defaultMeaning = nullptr;
            m_meanings.removeAt(i);
            FreeMeaning(old);
            result = 0x20000;
            break;
        }
    }
    if (!hasText)
        return 0x10000;

    auto *stored = new WordMeaning{};
    stored->language = language;
    stored->length = text.size();
    stored->text = NewText(text.constData(), size_t(text.size()));
    stored->confidence = confidence;
    stored->reserved = 0;
    m_meanings.append(stored);
    // A replaced default stays the default in its new form.
    if (wasDefault)
        m_defaultMeaning = stored;
    return result;
}

// Returns false and leaves the default unchanged when the language has no meaning.
bool qGlyphWord::SetDefaultMeaning(Norvane::Language *language)
{
    for (WordMeaning *meaning : qAsConst(m_meanings)) {
        if (meaning->language == language) {
            m_defaultMeaning = meaning;
            return true;
        }
    }
    return false;
}

void qGlyphWord::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

int *qGlyphWord::GetPosition(int out[2])
{
    // For a null out nothing is written and null is returned.
    if (out) {
        out[0] = m_x;
        out[1] = m_y;
    }
    return out;
}

// 0x10000 for null, 0 once the first match is erased, 0x30000 when the glyph is not held.
int qGlyphWord::RemoveGlyph(Norvane::Glyph *glyph)
{
    if (!glyph)
        return 0x10000;
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it) {
        if (it->glyph == glyph) {
            m_glyphs.erase(it);
            return 0;
        }
    }
    return 0x30000;
}

void qGlyphWord::SetColors(const QColor &low, const QColor &high)
{
    m_colors[0] = low;
    m_colors[1] = high;
    m_hasColors = true;
}

void qGlyphWord::SetOpacity(int normal, int hover)
{
    m_opacity[0] = normal;
    m_opacity[1] = hover;
    m_hasOpacity = true;
}

// Taken by value, so FillPixelSize changes only these copies.
void qGlyphWord::SetFonts(QFont normal, QFont hover)
{
    FillPixelSize(normal);
    FillPixelSize(hover);
    m_fonts[0] = normal;
    m_fonts[1] = hover;
    m_hasFonts = true;
}

void qGlyphWord::Scale(double factor)
{
    m_x = ModelUtil::ToInt(m_x * factor);
    m_y = ModelUtil::ToInt(m_y * factor);
    if (m_hasFonts) {
        for (QFont &font : m_fonts)
            font.setPixelSize(qMax(1, ModelUtil::ToInt(PixelSizeOf(font) * factor)));
    }
}

// The clone's default is the meaning for the word's own language, if there is one, not the
// source's default.
qGlyphWord *qGlyphWord::CloneAt(int x, int y)
{
    if (!m_language)
        return nullptr;
    auto *clone = new qGlyphWord(m_language);
    for (const WordMeaning *meaning : qAsConst(m_meanings))
        clone->AddMeaning(meaning);
    clone->SetDefaultMeaning(m_language);
    clone->SetPosition(x, y);

    // Made glyphs start at the source's position, 20 below it, not at (x, y). Example: source at
    // (100, 40) with pictures 30 and 20 wide: the first rectangle spans x 100 to 130 from y 60,
    // the second x 135 to 155.
    double px = m_x;
    const double py = double(m_y) + 20;
    for (const WordGlyph &entry : m_glyphs) {
        if (entry.glyph) {
            // An existing glyph is shared with the clone, not copied.
            clone->AddGlyph(entry.glyph, &entry.symbol);
            continue;
        }
        // The cast holds for symbols made by qLanguage::GetSymbol, which creates qSymbol objects.
        auto *symbol = static_cast<qSymbol *>(m_language->FindSymbol(&entry.symbol));
        const QPixmap *picture = symbol ? symbol->GetPixmap(0) : nullptr;
        // An entry whose symbol or picture is missing gets no glyph in the clone.
        if (!picture)
            continue;
        const unsigned left = ModelUtil::ToUnsigned(px);
        const unsigned top = ModelUtil::ToUnsigned(py);
        const unsigned right = ModelUtil::ToUnsigned(px + picture->width());
        const unsigned bottom = ModelUtil::ToUnsigned(py + picture->height());
        GlyphPoint *head = nullptr;
        GlyphPoint *tail = nullptr;
        // The corners go top-left, bottom-left, bottom-right, top-right.
        ModelUtil::AppendPoint(head, tail, left, top);
        ModelUtil::AppendPoint(head, tail, left, bottom);
        ModelUtil::AppendPoint(head, tail, right, bottom);
        ModelUtil::AppendPoint(head, tail, right, top);
        auto *glyph = new qGlyph(head);
        ModelUtil::FreePoints(head);
        glyph->AddCandidate(symbol, 100);
        glyph->SetDisplayBest(true);
        glyph->SetOpacity(90, 100);
        glyph->borderWidth = 0;
        clone->AddGlyph(glyph, &entry.symbol);
        px += picture->width() + 5;
    }
    return clone;
}

// Deletes only the array held in the variant; the words it points to stay alive.
void DeleteGlyphWordArray(QVariant *data)
{
    if (!data)
        return;
    delete[] data->value<qGlyphWord **>();
}
