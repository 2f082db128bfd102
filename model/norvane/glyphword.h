#pragma once

// Plug-in interface of a word made of glyphs, with meanings in several languages.

#include "norvane/records.h"

namespace Norvane {

class Glyph;
class Language;

class GlyphWord
{
public:
    // With a language, that language's meaning; with null the default, else the first.
    virtual WordMeaning *GetMeaning(Language *language) = 0;
    virtual Language *GetLanguage() = 0;
    // A null glyph stands for a symbol without a glyph on the page.
    virtual int AddGlyph(Glyph *glyph, const Symbol::SymbolId *id) = 0;
    // Copies the text; replaces a meaning of the same language (0x20000).
    virtual int AddMeaning(const WordMeaning *meaning) = 0;
    virtual bool SetDefaultMeaning(Language *language) = 0;
    virtual void SetPosition(int x, int y) = 0;
    // Fills and returns the given array.
    virtual int *GetPosition(int out[2]) = 0;
    // Deleting a word leaves its glyphs alone.
    virtual ~GlyphWord() = default;
};

} // namespace Norvane
