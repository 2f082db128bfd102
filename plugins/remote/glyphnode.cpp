/*
 * Builds the per-glyph record sent to the translation server. Init derives the centre and picks a
 * candidate for one language, AddNeighbour links nodes by id, and Serialize writes everything as
 * arguments of a RedisCommand.
 */
#include "glyphnode.h"

#include "norvane/glyph.h"
#include "norvane/language.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

bool GlyphNode::Init(Norvane::Glyph *source, const char *languageName, int nodeId)
{
    // Reset before the checks, so a failed Init leaves no stale candidates or neighbours, though x
    // and y keep their earlier values.
    id = nodeId;
    glyph = source;
    candidates.clear();
    neighbours.clear();
    if (!source)
        return false;

    // 64-bit sums: a long outline of large coordinates must not wrap the centre.
    unsigned long long sumX = 0, sumY = 0, count = 0;
    for (const GlyphPoint *p = source->GetPoints(); p; p = p->next) {
        sumX += p->x;
        sumY += p->y;
        ++count;
    }
    if (count == 0)
        return false;
    // Integer mean, truncated: points at x 1 and 2 give a centre x of 1.
    x = unsigned(sumX / count);
    y = unsigned(sumY / count);

    for (const GlyphCandidate *c = source->GetCandidates(); c; c = c->next) {
        Norvane::Language *language = c->symbol ? c->symbol->GetLanguage() : nullptr;
        // Only the first candidate whose language name matches, ignoring case, is kept, and only
        // the low byte of its score.
        if (language && qstricmp(language->GetName(), languageName) == 0) {
            const Norvane::Symbol::SymbolId *code = c->symbol->GetId();
            candidates.push_back({code ? *code : Norvane::Symbol::SymbolId{},
                                  static_cast<unsigned char>(c->score & 0xff)});
            break;
        }
    }
    return true;
}

int GlyphNode::AddNeighbour(GlyphNode *node)
{
    if (!node || node == this)
        return 0x10000;
    for (const GlyphNode *n : neighbours) {
        // Duplicates are judged by id, so two distinct nodes sharing an id cannot both be
        // neighbours.
        if (n->id == node->id)
            return 0x10000;
    }
    neighbours.push_back(node);
    return 0;
}

int GlyphNode::Serialize(RedisCommand *command)
{
    // Each step runs only while every earlier one returned 0, so the first failure is returned and
    // nothing is added after it. Order: id, x, y, candidate count, code and score per candidate,
    // neighbour count, neighbour ids.
    int result = command->AddArgument(id);
    result = result ? result : command->AddArgument(int(x));
    result = result ? result : command->AddArgument(int(y));
    result = result ? result : command->AddArgument(int(candidates.size()));
    for (const Candidate &c : candidates) {
        // A full eight-byte code has no terminator: send it as counted bytes.
        const char *code = reinterpret_cast<const char *>(c.code.bytes);
        result = result ? result : command->AddArgument(code, int(strnlen(code, 8)));
        result = result ? result : command->AddArgument(int(c.score));
    }
    result = result ? result : command->AddArgument(int(neighbours.size()));
    for (const GlyphNode *n : neighbours)
        result = result ? result : command->AddArgument(n->id);
    return result;
}
