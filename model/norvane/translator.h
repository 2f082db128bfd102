#pragma once

// Plug-in interface of a translator. An operation a translator does not offer answers
// 0x50000.

#include "norvane/records.h"

namespace Norvane {

class Glyph;
class GlyphTranslation;
class GlyphWord;
class Language;

class Translator
{
public:
    virtual const char *GetName() = 0;
    // Glyph chain to words: words receives a new[] null-terminated array the caller takes
    // (array and words). A null target means the translator's first target language.
    virtual int TranslateGlyphs(Glyph *chain, Language *target, GlyphWord ***words) = 0;
    // A new[] array of count names; the caller deletes the array, not the names.
    virtual const char **GetSourceLanguages(int *count) = 0;
    virtual const char **GetTargetLanguages(int *count) = 0;
    // Dictionary look-up of text (in wordLanguage) with meanings in the meaning language.
    virtual int LookupWords(Language *meaning, const char *text, Language *wordLanguage,
                            GlyphWord ***words)
        = 0;
    // Adds meanings to the word.
    virtual int TranslateWord(GlyphWord *word, Language **targets, int count) = 0;
    // Adds texts to the translation.
    virtual int TranslateTranslation(GlyphTranslation *translation, Language **targets, int count)
        = 0;
    virtual ~Translator() = default;
};

} // namespace Norvane
