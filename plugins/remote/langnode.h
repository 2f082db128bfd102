#pragma once

#include "rediscommand.h"
#include "serializable.h"

#include <vector>

class GlyphNode;

namespace Norvane {
class Glyph;
}

// The glyphs of one request language: one "TRANSLATE" request once clustered and linked.
class LangNode : public Serializable<RedisCommand>
{
public:
    LangNode() = default;
    explicit LangNode(const char *languageName);
    ~LangNode() override;
    LangNode(const LangNode &) = delete;
    LangNode &operator=(const LangNode &) = delete;

    // Takes the glyph when one of its candidates is of this language: 0, else 0x3000000.
    int AddGlyph(Norvane::Glyph *glyph);
    // Appends a copy of the node, renumbered to this node's count.
    int AddNode(const GlyphNode *node);
    int Serialize(RedisCommand *command) override;

    const char *language = nullptr; // not owned
    std::vector<GlyphNode *> nodes; // owned
};
