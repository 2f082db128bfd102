// Glyph positions from arbitrary bytes through clustering, neighbour linking, serialization
// and encoding, as the translation service runs them.
#include "glyphcluster.h"
#include "glyphnode.h"
#include "langneighbour.h"
#include "langnode.h"
#include "redisadapter.h"

#include "norvanestubs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A symbol with a fixed id and language. One instance per input is shared by every glyph as its
// only candidate.
class FuzzSymbol : public StubSymbol
{
public:
    FuzzSymbol(Norvane::Language *language, SymbolId id)
        : m_language(language)
        , m_id(id)
    {
    }
    const SymbolId *GetId() override { return &m_id; }
    Norvane::Language *GetLanguage() override { return m_language; }

private:
    Norvane::Language *m_language;
    SymbolId m_id;
};

class FuzzLanguage : public StubLanguage
{
public:
    const char *GetName() override { return "HieroGlyph"; }
};

class FuzzGlyph : public StubGlyph
{
public:
    // Each glyph has a single point (x, y) and a single candidate naming the shared symbol with
    // score 100. The last field of each is null.
    FuzzGlyph(unsigned x, unsigned y, Norvane::Symbol *symbol)
        : m_point{x, y, nullptr}
        , m_candidate{symbol, 100, nullptr}
    {
    }
    GlyphCandidate *GetCandidates() override { return &m_candidate; }
    GlyphPoint *GetPoints() override { return &m_point; }

private:
    GlyphPoint m_point;
    GlyphCandidate m_candidate;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Eight bytes hold the symbol code. The upper bound allows that code plus at most 199
    // eight-byte points.
    if (size < 8 || size > 8 * 200)
        return 0;
    FuzzLanguage language;
    // The code is the first eight bytes: a full code has no terminator.
    FuzzSymbol symbol(&language,
                      Norvane::Symbol::SymbolId::FromText(reinterpret_cast<const char *>(data), 8));
    std::vector<std::unique_ptr<FuzzGlyph>> glyphs;
    LangNode node("HieroGlyph");
    // Each further eight bytes make one glyph, x from the first four and y from the next four, in
    // host byte order. A tail shorter than eight is dropped: with size 20, bytes 8–15 make one
    // glyph and bytes 16–19 are ignored.
    for (size_t i = 8; i + 8 <= size; i += 8) {
        uint32_t x, y;
        std::memcpy(&x, data + i, 4);
        std::memcpy(&y, data + i + 4, 4);
        // glyphs is declared before node, so the glyphs are destroyed after the node that points
        // at them.
        glyphs.emplace_back(new FuzzGlyph(x, y, &symbol));
        node.AddGlyph(glyphs.back().get());
    }
    static GlyphCluster cluster(20, 123456789); // goes on across inputs, as across requests
    LangNeighbour linker(15, 200);
    LangNode *clusters = nullptr;
    int count = 0;
    // Input that Cluster refuses ends the run. Only accepted clusterings are checked.
    if (cluster.Cluster(&node, &clusters, &count) != 0)
        return 0;
    // The cluster array becomes owned here and is released with delete[].
    std::unique_ptr<LangNode[]> owned(clusters);
    size_t total = 0;
    for (int c = 0; c < count; ++c) {
        total += clusters[c].nodes.size();
        if (clusters[c].nodes.empty() || linker.Link(&clusters[c]) != 0)
            __builtin_trap();
        RedisCommand command("TRANSLATE");
        command.AddArgument("token");
        if (clusters[c].Serialize(&command) != 0)
            __builtin_trap();
        RedisAdapter adapter;
        unsigned length = 0;
        // The first Encode, given a null buffer, only reports the length. The second call writes
        // into a buffer of exactly that size.
        adapter.Encode(nullptr, &length, &command);
        std::vector<char> out(length);
        if (adapter.Encode(out.data(), &length, &command) != 0)
            __builtin_trap();
    }
    // The cluster sizes must add up to the number of glyphs fed in.
    if (total != node.nodes.size())
        __builtin_trap();
    return 0;
}
