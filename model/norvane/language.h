#pragma once

// Plug-in interface of a language. Languages are created by the glyph manager on first use
// of their name and owned by it; the language packs fill them.

#include "norvane/records.h"

namespace Norvane {

class Glyph;
class GlyphWord;

class Language
{
public:
    virtual const char *GetName() = 0;
    virtual const char *GetGroup() = 0; // null when none
    virtual LanguageCategory *FindCategory(const int *index) = 0;
    virtual LanguageCategory *AddCategory(const char *name) = 0;
    // Bit 1: translation language, bit 2: text language; neither: sign language.
    virtual int GetFlags() = 0;
    virtual void SetFlags(int flags) = 0;
    // Created when absent.
    virtual Symbol *GetSymbol(const Symbol::SymbolId *id) = 0;
    virtual Symbol *FindSymbol(const Symbol::SymbolId *id) = 0;
    // A new glyph with a copy of the outline; the caller takes it.
    virtual Glyph *CreateGlyph(const GlyphPoint *outline) = 0;
    // The symbol with the smallest id; Symbol::Next walks the rest in id order.
    virtual Symbol *FirstSymbol() = 0;
    // A new word of this language; the caller takes it.
    virtual GlyphWord *CreateGlyphWord() = 0;
    // Registers font data for the language's script: 0, or 0x400 when it is no font.
    virtual int AddFont(const char *data, int size) = 0;
    // ISO 639 code, at most eight bytes.
    virtual const char *GetCode() = 0;
    virtual void SetCode(const char *code) = 0;

protected:
    // Owned and deleted by the glyph manager only.
    ~Language() = default;
};

} // namespace Norvane
