#pragma once

// Records that cross the plug-in boundary. Lists are singly linked through `next`, the last
// `next` null. Texts are UTF-8.

#include "norvane/symbol.h"

namespace Norvane {
class Glyph;
class GlyphWord;
class Language;
} // namespace Norvane

// Outline point in page pixels.
struct GlyphPoint
{
    unsigned x;
    unsigned y;
    GlyphPoint *next;
};

// Owned by its glyph; a glyph keeps its list by descending score.
struct GlyphCandidate
{
    Norvane::Symbol *symbol;
    int score; // 1-255
    GlyphCandidate *next;
};

// Owned by its language.
struct LanguageCategory
{
    int index;
    char *name;
    LanguageCategory *next;
};

// A null glyph stands for a symbol of the word that has no glyph on the page.
struct WordGlyph
{
    Norvane::Glyph *glyph;
    Norvane::Symbol::SymbolId symbol;
};

// text is zero-terminated; length excludes the terminator.
struct WordMeaning
{
    Norvane::Language *language;
    char *text;
    int length;
    int confidence;
    int reserved; // carried and copied, never interpreted
};

struct TranslationLink;

enum TranslationFontFlag {
    TranslationFontBold = 1,
    TranslationFontItalic = 2,
    TranslationFontUnderline = 4
};

// One text of a translation. text is length bytes of UTF-8 and not terminated; family is
// zero-terminated (at most 31 bytes); colour is packed R<<24 | G<<16 | B<<8 | A.
struct TranslationText
{
    Norvane::Language *language;
    char *text;
    int length;
    TranslationLink *links; // sorted by start; (TranslationLink*)-1 in SetText clears them
    char family[32];
    int pixelSize;
    unsigned colour;
    int fontFlags;      // TranslationFontFlag bits
    unsigned boxWidth;  // page pixels
    unsigned boxHeight; // page pixels
    int reserved;       // carried and copied, never interpreted
    TranslationText *next;
};

// The byte span [start, end) of a text, linked to a word.
struct TranslationLink
{
    Norvane::GlyphWord *target;
    Norvane::Language *language;
    int start;
    int end;
    TranslationLink *next;
};

// The descriptor a plug-in registers. The strings are not copied: they must live until the
// glyph manager is destroyed.
struct PluginInfo
{
    const char *name;
    const char *version;
    const char *author;
    const char *description;
};

// Records filled by the OCR operations; the OCR plug-in defines them.
struct OcrRect;
struct OcrTextBlock;
struct OcrImageTile;

namespace Norvane {
using ::GlyphCandidate;
using ::GlyphPoint;
using ::LanguageCategory;
using ::OcrImageTile;
using ::OcrRect;
using ::OcrTextBlock;
using ::PluginInfo;
using ::TranslationLink;
using ::TranslationText;
using ::WordGlyph;
using ::WordMeaning;
} // namespace Norvane
