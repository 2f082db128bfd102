#pragma once

namespace Norvane {
class Glyph;
class GlyphWord;
class Language;
} // namespace Norvane

// A request of the translation service: a glyph translation (glyphs set) or a dictionary
// look-up (text set). The caller owns it; the service fills words.
struct Translation
{
    const char *token = nullptr;      // login token; null when nobody is logged in
    const char *text = nullptr;       // look-up text (UTF-8)
    Norvane::Glyph *glyphs = nullptr; // first glyph of the chain to translate
    Norvane::Language *meaningLanguage = nullptr;
    Norvane::Language *commandLanguage
        = nullptr; // target of a translation, word language of a look-up
    // Out: new[] null-terminated array of new words; the caller takes array and words.
    Norvane::GlyphWord **words = nullptr;
};
