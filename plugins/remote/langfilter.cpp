/*
 * Keeps the accepted language names and splits a glyph chain into one LangNode per name, in the
 * order the names were added.
 */
#include "langfilter.h"

#include "norvane/glyph.h"

#include <cstring>

int LangFilter::AddLanguage(const char *name)
{
    if (!name)
        return 0x10000;
    for (const char *l : m_languages) {
        if (std::strcmp(l, name) == 0)
            return 0x20000;
    }
    // Only the pointer is kept, so the name must outlive the filter.
    m_languages.push_back(name);
    return 0;
}

void LangFilter::Clear()
{
    m_languages.clear();
}

int LangFilter::Filter(Norvane::Glyph *first, LangNode **out, int *count)
{
    if (!out || !count)
        return 0x10000;
    *out = nullptr;
    *count = 0;
    if (!first)
        return 0x10000;
    if (m_languages.empty())
        return 0;
    auto *nodes = new LangNode[m_languages.size()];
    for (size_t i = 0; i < m_languages.size(); ++i) {
        nodes[i].language = m_languages[i];
        // Every glyph is offered to every node, so one glyph can end up in several nodes.
        for (Norvane::Glyph *g = first; g; g = g->GetNext())
            nodes[i].AddGlyph(g);
    }
    *out = nodes;
    *count = int(m_languages.size());
    return 0;
}
