#pragma once

#include "norvane/glyphword.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include <vector>

class qGlyph;

// The application's word: glyphs (not owned) with the symbol chosen for each, one meaning
// per language, a default meaning, a position and how it is displayed.
class qGlyphWord : public Norvane::GlyphWord
{
public:
    explicit qGlyphWord(Norvane::Language *language);
    ~qGlyphWord() override;

    qGlyphWord(const qGlyphWord &) = delete;
    qGlyphWord &operator=(const qGlyphWord &) = delete;

    WordMeaning *GetMeaning(Norvane::Language *language) override;
    Norvane::Language *GetLanguage() override;
    int AddGlyph(Norvane::Glyph *glyph, const Norvane::Symbol::SymbolId *id) override;
    int AddMeaning(const WordMeaning *meaning) override;
    bool SetDefaultMeaning(Norvane::Language *language) override;
    void SetPosition(int x, int y) override;
    int *GetPosition(int out[2]) override;

    int RemoveGlyph(Norvane::Glyph *glyph);
    void SetLanguage(Norvane::Language *language) { m_language = language; }
    void SetColors(const QColor &low, const QColor &high);
    void SetOpacity(int normal, int hover);
    // Fonts without a pixel size take the one their font information gives.
    void SetFonts(QFont normal, QFont hover);
    void Scale(double factor);
    // A copy at (x, y) for a dictionary word dropped on a page; glyphs the source lacks are
    // made from the symbols' pictures. Null for a word without language.
    qGlyphWord *CloneAt(int x, int y);

    const QList<WordMeaning *> &Meanings() const { return m_meanings; }
    WordMeaning *DefaultMeaning() const { return m_defaultMeaning; }
    const std::vector<WordGlyph> &Glyphs() const { return m_glyphs; }
    int GlyphCount() const { return int(m_glyphs.size()); }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    bool HasColors() const { return m_hasColors; }
    const QColor *Colors() const { return m_colors; }
    bool HasOpacity() const { return m_hasOpacity; }
    int NormalOpacity() const { return m_opacity[0]; }
    int HoverOpacity() const { return m_opacity[1]; }
    bool HasFonts() const { return m_hasFonts; }
    const QFont *Fonts() const { return m_fonts; }

private:
    QList<WordMeaning *> m_meanings;
    WordMeaning *m_defaultMeaning = nullptr;
    std::vector<WordGlyph> m_glyphs;
    Norvane::Language *m_language = nullptr;
    int m_x = -1;
    int m_y = -1;
    bool m_hasColors = false;
    QColor m_colors[2];
    bool m_hasOpacity = false;
    int m_opacity[2] = {0, 0};
    bool m_hasFonts = false;
    QFont m_fonts[2];
};

// Completion callback of the actions that carry a null-terminated qGlyphWord* array:
// deletes the array, not the words.
void DeleteGlyphWordArray(QVariant *data);

Q_DECLARE_METATYPE(qGlyphWord *)
Q_DECLARE_METATYPE(qGlyphWord **)
