#pragma once

// The bags the project file's model elements are written from and read into. A bag built
// for writing carries "DEL", so the writer deletes it; a bag made by a create callback is
// deleted by its read callback.

#include "stringproperty.h"

#include <QHash>
#include <memory>
#include <string>
#include <vector>

class GlyphDocument;
class qGlyph;
class qGlyphWord;
class qGlyphTranslation;
namespace Norvane {
class GlyphWord;
class Language;
} // namespace Norvane

// What the elements of one document share while it is written: where each glyph and word
// stands in the written lists, and the order of the languages.
struct DocumentWriteContext
{
    QHash<const void *, int> glyphIndex;
    int glyphCount = 0;
    QHash<const void *, int> wordIndex;
    int wordCount = 0;
    std::vector<Norvane::Language *> languages;
};

class GlyphStorage : public StringProperty
{
};

class GlyphWordStorage : public StringProperty
{
public:
    qGlyphWord *word = nullptr;
};

class GlyphWordMeaningStorage : public StringProperty
{
};

class GlyphTranStorage : public StringProperty
{
public:
    qGlyphTranslation *translation = nullptr;
    GlyphDocument *document = nullptr;
    std::shared_ptr<DocumentWriteContext> context;
    // While read: the text elements in file order, applied once all are read.
    std::vector<std::unique_ptr<StringProperty>> texts;
};

class GlyphMeaningStorage : public StringProperty
{
};

class ImageAreaStorage : public StringProperty
{
public:
    GlyphDocument *document = nullptr;
};
