#pragma once

#include <leptonica/allheaders.h>

#include <vector>

// Finds rectangular regions of a page picture that look like lines of text: strong-edge
// tiles are thresholded, a small skew is corrected, glyph-like components that pair with a
// neighbour are chained into horizontal clusters, and the wide, tall and contrasted clusters
// are kept. The run is made on the edge picture and on its inverse, so dark text on light
// ground and light text on dark ground are both found. One detector serves every page.
class TextDetector
{
public:
    struct Parameters
    {
        bool debug = false;
        char debugDirectory[255] = {};
        int tileWidth = 32;
        int tileHeight = 64;
        int edgeMaxThreshold = 64;
        int edgeMeanThreshold = 4;
        bool deskewEnabled = true;
        float minSkewAngle = 1.0f;
        float sweepRange = 30.0f;
        float sweepStep = 5.0f;
        int sweepReduction = 8;
        int searchReduction = 4;
        float searchMinStep = 0.01f;
        float componentMinAspect = 0.1f;
        float componentMaxAspect = 4.0f;
        int componentMinArea = 4;
        float componentMinDensity = 0.2f;
        float heightRatioLimit = 1.0f;
        float sizeRatioLimit = 1.5f;
        float pairGapFactor = 2.0f;
        float reserved21 = 0.25f;
        float pairOverlapFactor = 0.25f;
        int partnerSpacingFactor = 2;
        float partnerShiftFactor = 0.5f;
        float reserved25 = 1.0f;
        int clusterMinComponents = 5;
        float clusterMinAspect = 2.0f;
        float clusterMinFisherRatio = 2.5f;
        int reserved29 = 32;
        int reserved30 = 1;
    };

    TextDetector();
    ~TextDetector();
    TextDetector(const TextDetector &) = delete;
    TextDetector &operator=(const TextDetector &) = delete;

    const Parameters &parameters() const { return m_parameters; }

    // Keeps a clone of the page picture (any depth).
    void SetImage(PIX *pix);
    // Runs the detector on the kept picture; 0 on success.
    int DetectText();

    // Clones of the results; the caller destroys them, then calls ClearResults.
    PIXA *GetRegions() const;
    NUMA *GetConfidences() const;
    // The region boxes on the page picture: boxes found on the deskewed edge picture are
    // turned back by the inverse rotation. A new BOXA the caller destroys.
    BOXA *GetPageBoxes() const;
    // Skew applied, in degrees, stored negated; 0 when the picture was not rotated.
    float GetSkewAngle() const { return m_skewAngle; }

    void ClearResults();

private:
    PIX *Deskew(PIX *edges);
    int ExtractTextRegions(PIX *gray, PIX *binary, PIXA **pregions, NUMA **pconfidences);

    PIXA *pixConnCompValidPixa(PIX *gray, PIX *binary, NUMA **pconfidences);
    bool ValidateComponent(PIX *component, BOX *box, float *confidence) const;
    int pixRemoveInvalidPairs(PIXA *components, std::vector<char> &removed) const;
    bool ValidatePair(BOX *box1, BOX *box2, float *confidence) const;
    int GenerateClusterPartners(PIXA *components, NUMA *confidences,
                                const std::vector<char> &removed, std::vector<int> &left,
                                std::vector<int> &right) const;
    bool ValidatePartner(BOX *box1, BOX *box2, bool *tooFar, float *confidence) const;
    int ClusterValidComponents(PIX *gray, PIXA *components, NUMA *confidences,
                               std::vector<char> &removed, std::vector<int> &left,
                               std::vector<int> &right, PIXA **pclusters,
                               NUMA **pclusterConfidences) const;
    bool ValidateCluster(PIX *grayCut, int members, BOX *box, float *confidence) const;
    int pixMergePairFragments(PIXA *clusters, PIXA *components,
                              const std::vector<char> &removed) const;

    Parameters m_parameters;
    PIX *m_image = nullptr;
    PIXA *m_regions = nullptr;
    NUMA *m_confidences = nullptr;
    float m_skewAngle = 0.0f;
};
