#pragma once

#include <QMetaType>

#include <list>

class Document;
class QVariant;
class qGlyphTranslation;
class qGlyphWord;
namespace Norvane {
class Language;
}

// Request of translate (45): one translation and/or one word into the target languages.
// A null document sends the answers to the current tab.
struct GlyphTranslate
{
    qGlyphTranslation *translation = nullptr;
    qGlyphWord *word = nullptr;
    Document *document = nullptr;
    std::list<Norvane::Language *> targets;
};

Q_DECLARE_METATYPE(GlyphTranslate *)

void DeleteGlyphTranslate(QVariant *data);
