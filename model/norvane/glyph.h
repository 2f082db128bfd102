#pragma once

// Plug-in interface of a glyph: an outlined sign on a page with its candidate symbols.

#include "norvane/records.h"

namespace Norvane {

class Glyph
{
public:
    // Highest score first.
    virtual GlyphCandidate *GetCandidates() = 0;
    virtual GlyphPoint *GetPoints() = 0;
    // A candidate of the same symbol id moves to the new score.
    virtual int AddCandidate(Symbol *symbol, unsigned char score) = 0;
    virtual int RemoveCandidate(Symbol *symbol) = 0;
    // Result chains of the OCR and the translators; the chain does not own its glyphs.
    virtual Glyph *GetNext() = 0;
    virtual void SetNext(Glyph *next) = 0;
    virtual ~Glyph() = default;
};

} // namespace Norvane
