#pragma once

#include "dataoperations.h"
#include "langnode.h"

// Splits the glyphs of a language into spatial clusters: a cluster count estimated from the
// coordinate gaps, random convex start centres and k-means with single-point moves. The random
// generator goes on across requests.
class GlyphCluster : public DataCluster<LangNode>
{
public:
    GlyphCluster(int maxPasses, int seed);

    int Cluster(LangNode *input, LangNode **out, int *count) override;

    // The next draw of the generator, in (0, 1).
    double Random();
    int Seed() const { return m_seed; }
    // The cluster count estimated for the points of a node.
    static int EstimateClusterCount(const LangNode *input);

private:
    int m_maxPasses;
    int m_seed;
};
