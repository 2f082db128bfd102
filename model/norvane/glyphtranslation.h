#pragma once

// Plug-in interface of a translated text box: one text per language, whose byte spans may
// be linked to words.

#include "norvane/records.h"

namespace Norvane {

class Language;

class GlyphTranslation
{
public:
    // Null: the current text.
    virtual TranslationText *GetText(Language *language) = 0;
    // Null: the first text. False when there is no such text.
    virtual bool SetCurrentText(Language *language) = 0;
    // Copies the record; a length of 0 removes that language's text.
    virtual int SetText(const TranslationText *text) = 0;
    virtual int AddLink(Language *language, const TranslationLink *link) = 0;
    // The text with every linked span in bold markup; a new[] array the caller deletes.
    virtual char *GetMarkedText(Language *language) = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual int *GetPosition(int out[2]) = 0;
    virtual int GetTextCount() = 0;
    // Deleting a translation leaves the linked words alone.
    virtual ~GlyphTranslation() = default;
};

} // namespace Norvane
