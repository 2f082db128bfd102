#pragma once

#include <list>

class Document;
class GWidget;
class qGlyphTranslation;
class qGlyphWord;
namespace Norvane {
class Language;
}

// Translate requests (45) of the editors. The engine reads the word or translation a request
// names on its worker until it is done, so an editor never deletes an object it discards
// itself: Discard deletes it at once when no request names it, else on the GUI thread once
// the last such request is done (RequestHolds, which the page's document obeys as well).
class GTranslateRequest
{
public:
    // Posts a GlyphTranslate for the word or the translation into the targets; the answers
    // go to the document's tab.
    static void Post(GWidget *sender, qGlyphWord *word, qGlyphTranslation *translation,
                     Document *document, const std::list<Norvane::Language *> &targets);
    // The languages the translator options name, in key order; other keys are left out;
    // none without settings.
    // GUI thread only, where the options are changed.
    static std::list<Norvane::Language *> OptionTargets();
    // True while a posted request naming the object is not done.
    static bool Pending(const void *object);
    static void Discard(qGlyphWord *word);
    static void Discard(qGlyphTranslation *translation);
};
