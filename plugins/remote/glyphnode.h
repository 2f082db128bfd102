#pragma once

#include "rediscommand.h"
#include "serializable.h"

#include "norvane/symbol.h"

#include <vector>

namespace Norvane {
class Glyph;
}

// A glyph reduced to what the translation server needs: its centre, at most one candidate of
// the request's language, and the ids of its neighbours.
class GlyphNode : public Serializable<RedisCommand>
{
public:
    struct Candidate
    {
        Norvane::Symbol::SymbolId code;
        unsigned char score;
    };

    GlyphNode() = default;
    // The node of a glyph for the given language; false (node unusable) when the glyph has
    // no outline points, since it then has no centre.
    bool Init(Norvane::Glyph *glyph, const char *languageName, int id);

    int Serialize(RedisCommand *command) override;
    int AddNeighbour(GlyphNode *node);

    int id = 0;
    unsigned x = 0;
    unsigned y = 0;
    std::vector<Candidate> candidates;   // at most one
    std::vector<GlyphNode *> neighbours; // not owned
    Norvane::Glyph *glyph = nullptr;     // not owned
};
