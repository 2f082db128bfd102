#pragma once

#include "dataoperations.h"
#include "langnode.h"

#include <vector>

namespace Norvane {
class Glyph;
}

// Groups a glyph chain by candidate language: one LangNode per accepted language.
class LangFilter : public DataFilter<Norvane::Glyph, LangNode>
{
public:
    // 0, or 0x20000 when the same name (byte for byte) is already accepted.
    int AddLanguage(const char *name);
    void Clear();
    int Filter(Norvane::Glyph *first, LangNode **out, int *count) override;

    int LanguageCount() const { return int(m_languages.size()); }

private:
    std::vector<const char *> m_languages; // not owned
};
