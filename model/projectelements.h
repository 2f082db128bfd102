#pragma once

#include "dbprovider.h"

#include <QColor>
#include <functional>
#include <list>

class StringProperty;

// The elements of the project file below the project element: documents, glyphs, words with
// their meanings, translations with their texts and word links, and erased image areas,
// whose pictures live in the sheet beside the project file.
//
// Words refer to glyphs, and translation links to words, by their index in the document's
// written list; glyphs are written before words and words before translations, so reading
// resolves them against what was already read.

// Registers the whole element tree (project, documents, model elements) with the provider.
int RegisterProjectElements(DBProvider *provider);

class Project;
class qImageArea;

// Packs the erased-area pictures of the project's documents into its sheet builder
// (Project::SpriteEngine), each area once; the writer then finds every area placed.
void PackProjectSheet(Project *project);
// Each erased area that goes on the project's sheet, in the order the writer meets them.
void ForEachSheetArea(const Project *project, const std::function<void(qImageArea *)> &visit);

// red << 24 | green << 16 | blue << 8 | alpha.
unsigned PackColor(const QColor &colour);
QColor UnpackColor(unsigned packed);

// Element callbacks.
StringProperty *CreateImageElement(StringProperty *parent);
StringProperty *CreatePdfElement(StringProperty *parent);
void ReadDocumentElement(StringProperty *bag, StringProperty *parent);
std::list<StringProperty *> *WriteDocumentChildren(StringProperty *bag, const char *tag);

StringProperty *CreateGlyphElement(StringProperty *parent);
void ReadGlyphElement(StringProperty *bag, StringProperty *parent);

StringProperty *CreateGlyphWordElement(StringProperty *parent);
void ReadGlyphWordElement(StringProperty *bag, StringProperty *parent);
std::list<StringProperty *> *WriteGlyphWordChildren(StringProperty *bag, const char *tag);
StringProperty *CreateWordMeaningElement(StringProperty *parent);
void ReadWordMeaningElement(StringProperty *bag, StringProperty *parent);

StringProperty *CreateTranslationElement(StringProperty *parent);
void ReadTranslationElement(StringProperty *bag, StringProperty *parent);
std::list<StringProperty *> *WriteTranslationChildren(StringProperty *bag, const char *tag);
StringProperty *CreateTranslationTextElement(StringProperty *parent);
void ReadTranslationTextElement(StringProperty *bag, StringProperty *parent);

StringProperty *CreateImageAreaElement(StringProperty *parent);
void ReadImageAreaElement(StringProperty *bag, StringProperty *parent);
