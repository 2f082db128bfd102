/*
 * Finds lines of text in a picture and reports them as clusters, each with a confidence. The order
 * of use is SetImage, then DetectText, then the getters; ClearResults releases everything,
 * including the picture. DetectText turns the picture into edge pixels, may straighten it, and
 * extracts regions twice, once from the edges and once from their inverse, so dark-on-light and
 * light-on-dark text are both found. Each extraction keeps connected components of plausible shape
 * and drops those with no neighbour forming a valid pair. It links each remaining component to its
 * nearest partner on the right and turns the resulting chains into clusters checked against the
 * gray picture. Finally it merges dropped fragments that overlap a cluster back into it.
 */
#include "textdetector.h"

#include "pixtools.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace PixTools;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Clusters this low or lower are never text lines worth recognizing.
constexpr l_int32 kClusterMinHeight = 14;

struct BoxGeometry
{
    l_int32 x = 0, y = 0, w = 0, h = 0;
    explicit BoxGeometry(BOX *box) { boxGetGeometry(box, &x, &y, &w, &h); }
};

float heightRatio(l_int32 h1, l_int32 h2)
{
    // Relative height difference. The +1 avoids dividing by zero. For example, heights 10 and 14
    // give 4 / 11, about 0.36.
    return float(std::abs(h1 - h2)) / float(std::min(h1, h2) + 1);
}

// Clones of the boxes of `pixa`, in order; the caller destroys them.
std::vector<BOX *> cloneBoxes(PIXA *pixa)
{
    std::vector<BOX *> boxes(static_cast<size_t>(pixaGetCount(pixa)));
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = pixaGetBox(pixa, l_int32(i), L_CLONE);
    return boxes;
}

// Sorts `pixa` and its parallel `confidences` the same way, replacing both. On failure both
// are destroyed and false is returned.
bool sortWithConfidences(PIXA **pixa, NUMA **confidences, l_int32 sortType)
{
    // With zero or one element, the order is already fixed and both arrays stay as they are.
    if (pixaGetCount(*pixa) <= 1)
        return true;
    NUMA *index = nullptr;
    PIXA *sorted = pixaSort(*pixa, sortType, L_SORT_INCREASING, &index, L_CLONE);
    if (!sorted || !index) {
        pixaDestroy(&sorted);
        numaDestroy(&index);
        pixaDestroy(pixa);
        numaDestroy(confidences);
        return false;
    }
    // `index` holds the sorted order as original positions, and the confidences are reordered by
    // the same permutation so that pair i still matches.
    NUMA *sortedConfidences = numaSortByIndex(*confidences, index);
    numaDestroy(&index);
    pixaDestroy(pixa);
    numaDestroy(confidences);
    *pixa = sorted;
    *confidences = sortedConfidences;
    return true;
}

} // namespace

TextDetector::TextDetector() = default;

TextDetector::~TextDetector()
{
    // Also releases the picture reference taken by SetImage.
    ClearResults();
}

void TextDetector::SetImage(PIX *pix)
{
    pixDestroy(&m_image);
    // A clone is kept, so the caller still owns and must destroy its own reference.
    m_image = pix ? pixClone(pix) : nullptr;
}

void TextDetector::ClearResults()
{
    pixDestroy(&m_image);
    pixaDestroy(&m_regions);
    numaDestroy(&m_confidences);
    m_skewAngle = 0.0f;
}

PIXA *TextDetector::GetRegions() const
{
    // Both getters return new references that the caller destroys; they return null before any
    // detection.
    return m_regions ? pixaCopy(m_regions, L_CLONE) : nullptr;
}

NUMA *TextDetector::GetConfidences() const
{
    return m_confidences ? numaClone(m_confidences) : nullptr;
}

BOXA *TextDetector::GetPageBoxes() const
{
    // Needs the picture as well, because the unrotation uses its size.
    if (!m_regions || !m_image)
        return nullptr;
    BOXA *boxes = pixaGetBoxa(m_regions, L_CLONE);
    if (!boxes || m_skewAngle == 0.0f)
        return boxes;
    // Maps the boxes found in the straightened picture back through the rotation Deskew applied.
    // m_skewAngle stores the negated sweep angle, so this line rotates by that angle again.
    BOXA *page = boxaUnrotate(boxes, -m_skewAngle * kDegreesToRadians, pixGetWidth(m_image),
                              pixGetHeight(m_image));
    boxaDestroy(&boxes);
    return page;
}

int TextDetector::DetectText()
{
    // Earlier results are always dropped, so a failed detection leaves no regions rather than
    // stale ones.
    pixaDestroy(&m_regions);
    numaDestroy(&m_confidences);
    m_skewAngle = 0.0f;
    if (!m_image)
        return 1;
    PIX *gray = pixConvertTo8(m_image, 0);
    if (!gray)
        return 1;
    PIX *edges
        = pixEdgeAdaptiveThreshold(gray, m_parameters.tileWidth, m_parameters.tileHeight,
                                   m_parameters.edgeMaxThreshold, m_parameters.edgeMeanThreshold);
    if (!edges) {
        pixDestroy(&gray);
        return 1;
    }
    // Deskew always returns a new picture, even when it does not rotate. This matters because the
    // edges are destroyed next and the result is inverted in place below.
    PIX *deskewed = Deskew(edges);
    pixDestroy(&edges);

    PIXA *regions = nullptr;
    NUMA *confidences = nullptr;
    ExtractTextRegions(gray, deskewed, &regions, &confidences);
    pixInvert(deskewed, deskewed);
    PIXA *inverseRegions = nullptr;
    NUMA *inverseConfidences = nullptr;
    ExtractTextRegions(gray, deskewed, &inverseRegions, &inverseConfidences);

    // The first pass is always kept, even when it is empty, so the result is never null after
    // success.
    if (!regions)
        regions = pixaCreate(0);
    if (!confidences)
        confidences = numaCreate(0);
    // Region i and confidence i belong together, in both passes.
    if (inverseRegions && inverseConfidences && pixaGetCount(inverseRegions) > 0
        && pixaGetCount(inverseRegions) == numaGetCount(inverseConfidences)) {
        pixaJoin(regions, inverseRegions, 0, -1);
        numaJoin(confidences, inverseConfidences, 0, -1);
    }
    pixaDestroy(&inverseRegions);
    numaDestroy(&inverseConfidences);
    pixDestroy(&deskewed);
    pixDestroy(&gray);
    m_regions = regions;
    m_confidences = confidences;
    if (m_parameters.debug)
        qDebug("TextDetector: %d regions, skew %.2f", pixaGetCount(m_regions), m_skewAngle);
    return 0;
}

PIX *TextDetector::Deskew(PIX *edges)
{
    if (m_parameters.deskewEnabled) {
        l_float32 angle = 0.0f, confidence = 0.0f;
        const l_int32 status = pixFindSkewSweepAndSearch(
            edges, &angle, &confidence, m_parameters.sweepReduction, m_parameters.searchReduction,
            m_parameters.sweepRange, m_parameters.sweepStep, m_parameters.searchMinStep);
        // The image is rotated only when a skew was found with positive confidence and is at least
        // the minimum angle; a smaller angle leaves the edges as they are.
        if (status == 0 && confidence > 0.0f && std::fabs(angle) >= m_parameters.minSkewAngle) {
            PIX *rotated = pixRotate(edges, kDegreesToRadians * angle, L_ROTATE_SAMPLING,
                                     L_BRING_IN_WHITE, 0, 0);
            if (rotated) {
                // The negated angle is kept so GetPageBoxes can map boxes back to page
                // coordinates.
                m_skewAngle = -angle;
                return rotated;
            }
        }
    }
    return pixCopy(nullptr, edges);
}

int TextDetector::ExtractTextRegions(PIX *gray, PIX *binary, PIXA **pregions, NUMA **pconfidences)
{
    *pregions = nullptr;
    *pconfidences = nullptr;
    NUMA *confidences = nullptr;
    // The components come back sorted by x, which the early breaks in pixRemoveInvalidPairs and
    // GenerateClusterPartners rely on.
    PIXA *components = pixConnCompValidPixa(gray, binary, &confidences);
    if (!components) {
        numaDestroy(&confidences);
        return 1;
    }
    const l_int32 n = pixaGetCount(components);
    std::vector<char> removed(size_t(n), 0);
    // Marks as removed every component that forms no valid pair. Only the components left unmarked
    // take part in clustering.
    pixRemoveInvalidPairs(components, removed);

    std::vector<int> left, right;
    PIXA *clusters = nullptr;
    NUMA *clusterConfidences = nullptr;
    if (GenerateClusterPartners(components, confidences, removed, left, right) == 0)
        ClusterValidComponents(gray, components, confidences, removed, left, right, &clusters,
                               &clusterConfidences);
    // When partners or clusters cannot be made, the result is an empty, non-null pair of arrays.
    if (!clusters) {
        clusters = pixaCreate(0);
        numaDestroy(&clusterConfidences);
        clusterConfidences = numaCreate(0);
    }
    // Fragments marked removed can still end up inside a cluster here when they overlap it.
    pixMergePairFragments(clusters, components, removed);
    if (m_parameters.debug)
        qDebug("TextDetector: %d components, %d clusters", n, pixaGetCount(clusters));
    pixaDestroy(&components);
    numaDestroy(&confidences);
    *pregions = clusters;
    *pconfidences = clusterConfidences;
    return 0;
}

PIXA *TextDetector::pixConnCompValidPixa(PIX *gray, PIX *binary, NUMA **pconfidences)
{
    *pconfidences = nullptr;
    if (!binary || pixGetDepth(binary) != 1)
        return nullptr;
    PIXA *valid = pixaCreate(0);
    NUMA *confidences = numaCreate(0);
    l_int32 empty = 1;
    // A picture with no set pixels skips the scan and gives an empty, sorted result.
    pixZero(binary, &empty);
    if (!empty) {
        // pixFilled loses each component as it is seed-filled; pixLagging catches up
        // afterwards, so the difference of the two inside the box is the component alone.
        PIX *pixFilled = pixCopy(nullptr, binary);
        PIX *pixLagging = pixCopy(nullptr, binary);
        L_STACK *stack = lstackCreate(1024);
        l_int32 xstart = 0, ystart = 0, x = 0, y = 0;
        // Each scan resumes at the last seed found, so pixels already erased from pixFilled are
        // not revisited.
        while (nextOnPixelInRaster(pixFilled, xstart, ystart, &x, &y)) {
            // Fills the 8-connected component from the seed, erasing it from pixFilled, and
            // returns its bounding box.
            BOX *box = pixSeedfillBB(pixFilled, stack, x, y, 8);
            xstart = x;
            ystart = y;
            if (!box)
                break;
            BoxGeometry g(box);
            PIX *component = pixClipRectangle(pixLagging, box, nullptr);
            PIX *rest = pixClipRectangle(pixFilled, box, nullptr);
            pixXor(component, component, rest);
            pixDestroy(&rest);
            // Brings pixLagging up to date inside the box, so the next component's difference does
            // not include this one.
            pixRasterop(pixLagging, g.x, g.y, g.w, g.h, PIX_SRC, pixFilled, g.x, g.y);
            float confidence = 0.0f;
            if (ValidateComponent(component, box, &confidence)) {
                // Ownership of the component and its box passes to `valid`.
                pixaAddPix(valid, component, L_INSERT);
                pixaAddBox(valid, box, L_INSERT);
                numaAddNumber(confidences, confidence);
            } else {
                pixDestroy(&component);
                boxDestroy(&box);
            }
        }
        lstackDestroy(&stack, TRUE);
        pixDestroy(&pixFilled);
        pixDestroy(&pixLagging);
    }
    // On failure, both arrays have already been destroyed and nothing is returned.
    if (!sortWithConfidences(&valid, &confidences, L_SORT_BY_X))
        return nullptr;
    *pconfidences = confidences;
    return valid;
}

bool TextDetector::ValidateComponent(PIX *component, BOX *box, float *confidence) const
{
    *confidence = 0.0f;
    BoxGeometry g(box);
    if (g.w <= 0 || g.h <= 0)
        return false;
    const float aspect = float(g.w) / float(g.h);
    l_int32 count = 0;
    pixCountPixels(component, &count, nullptr);
    // Share of set pixels in the box. For example, 80 pixels in a 10 by 20 box give a density of
    // 0.4, with an aspect of 0.5.
    const float density = float(count) / float(g.w * g.h);
    if (aspect > m_parameters.componentMaxAspect || aspect < m_parameters.componentMinAspect
        || density < m_parameters.componentMinDensity || g.w * g.h < m_parameters.componentMinArea)
        return false;
    *confidence = 1.0f;
    return true;
}

int TextDetector::pixRemoveInvalidPairs(PIXA *components, std::vector<char> &removed) const
{
    const l_int32 n = pixaGetCount(components);
    std::vector<char> paired(size_t(n), 0);
    std::vector<BOX *> boxes = cloneBoxes(components);
    for (l_int32 i = 0; i < n; ++i) {
        if (removed[i])
            continue;
        BoxGeometry gi(boxes[i]);
        // Sorted by x: once a later box starts further right than any valid partner's gap
        // allows (its height is bounded by the height ratio), no later box can pair.
        const float tallest
            = std::max(float(gi.h), gi.h + m_parameters.heightRatioLimit * float(gi.h + 1));
        for (l_int32 j = i + 1; j < n; ++j) {
            if (removed[j])
                continue;
            BoxGeometry gj(boxes[j]);
            if (float(gj.x - gi.x - gi.w) > m_parameters.pairGapFactor * tallest)
                break;
            float confidence = 0.0f;
            // Only the first valid partner to the right is recorded. A component can also become
            // paired through an earlier component choosing it.
            if (ValidatePair(boxes[i], boxes[j], &confidence)) {
                paired[i] = paired[j] = 1;
                break;
            }
        }
    }
    // Every clone is destroyed here. The count returned is the number of components newly marked
    // removed by this pass.
    int count = 0;
    for (l_int32 i = 0; i < n; ++i) {
        boxDestroy(&boxes[i]);
        if (!paired[i]) {
            if (!removed[i])
                ++count;
            removed[i] = 1;
        }
    }
    return count;
}

bool TextDetector::ValidatePair(BOX *box1, BOX *box2, float *confidence) const
{
    *confidence = 0.0f;
    BoxGeometry a(box1), b(box2);
    const float tallest = float(std::max(a.h, b.h));
    // This gap is negative when the boxes overlap horizontally. For example, x = 0 with w = 10 and
    // x = 15 give a gap of 5.
    const l_int32 horizontalGap = std::max(a.x, b.x) - std::min(a.x + a.w, b.x + b.w);
    if (float(horizontalGap) > m_parameters.pairGapFactor * tallest)
        return false;
    // The boxes must overlap vertically by at least pairOverlapFactor times the taller height. For
    // example, y = 0 with h = 20 and y = 5 with h = 18 give a vertical gap of -15, which is an
    // overlap of 15 rows.
    const l_int32 verticalGap = std::max(a.y, b.y) - std::min(a.y + a.h, b.y + b.h);
    if (verticalGap >= 1)
        return false;
    if (float(-verticalGap) < m_parameters.pairOverlapFactor * tallest)
        return false;
    if (heightRatio(a.h, b.h) > m_parameters.heightRatioLimit)
        return false;
    // The larger side of each box is compared in the same relative way as the heights.
    const l_int32 size1 = std::max(a.w, a.h), size2 = std::max(b.w, b.h);
    if (float(std::abs(size1 - size2)) / float(std::min(size1, size2) + 1)
        > m_parameters.sizeRatioLimit)
        return false;
    *confidence = 1.0f;
    return true;
}

bool TextDetector::ValidatePartner(BOX *box1, BOX *box2, bool *tooFar, float *confidence) const
{
    *tooFar = false;
    *confidence = 0.0f;
    BoxGeometry a(box1), b(box2);
    // With boxes sorted by x, any later box starts even further right. That is why the caller
    // stops searching when tooFar is set.
    if (b.x > m_parameters.partnerSpacingFactor * std::max(a.w, a.h) + a.x + a.w) {
        *tooFar = true;
        return false;
    }
    if (float(a.y) > float(b.y) + m_parameters.partnerShiftFactor * float(b.h)
        || float(b.y) > float(a.y) + m_parameters.partnerShiftFactor * float(a.h)
        || heightRatio(a.h, b.h) > m_parameters.heightRatioLimit)
        return false;
    *confidence = 1.0f;
    return true;
}

int TextDetector::GenerateClusterPartners(PIXA *components, NUMA *confidences,
                                          const std::vector<char> &removed, std::vector<int> &left,
                                          std::vector<int> &right) const
{
    if (!components || !confidences)
        return 1;
    const l_int32 n = pixaGetCount(components);
    // -2 marks a component that was never linked; ClusterValidComponents later uses -1 for a link
    // already followed.
    left.assign(size_t(n), -2);
    right.assign(size_t(n), -2);
    std::vector<BOX *> boxes = cloneBoxes(components);
    for (l_int32 i = 0; i < n; ++i) {
        if (removed[i])
            continue;
        BoxGeometry gi(boxes[i]);
        l_int32 partner = -1;
        long long best = 0;
        float partnerConfidence = 0.0f;
        for (l_int32 j = i + 1; j < n; ++j) {
            if (removed[j])
                continue;
            bool tooFar = false;
            float confidence = 0.0f;
            const bool valid = ValidatePartner(boxes[i], boxes[j], &tooFar, &confidence);
            if (tooFar)
                break;
            if (!valid)
                continue;
            BoxGeometry gj(boxes[j]);
            // Distance squared between the bottom edges and across the horizontal gap. On a tie,
            // the earlier candidate is kept.
            const long long dy = (gj.y + gj.h) - (gi.y + gi.h);
            const long long dx = gj.x - gi.x - gi.w;
            const long long d = dy * dy + dx * dx;
            if (partner < 0 || d < best) {
                partner = j;
                best = d;
                partnerConfidence = confidence;
            }
        }
        if (partner < 0)
            continue;
        // If the partner already has a left neighbour k, i is inserted between them. For example,
        // if 0 chose 2 and then 1 chooses 2, the chain becomes 0-1-2.
        const int k = left[partner];
        if (k >= 0) {
            left[i] = k;
            right[k] = i;
        }
        left[partner] = i;
        right[i] = partner;
        l_float32 own = 0.0f;
        numaGetFValue(confidences, i, &own);
        // A component's confidence is scaled by the confidence of the partner it chose.
        numaSetValue(confidences, i, own * partnerConfidence);
    }
    for (BOX *&box : boxes)
        boxDestroy(&box);
    return 0;
}

int TextDetector::ClusterValidComponents(PIX *gray, PIXA *components, NUMA *confidences,
                                         std::vector<char> &removed, std::vector<int> &left,
                                         std::vector<int> &right, PIXA **pclusters,
                                         NUMA **pclusterConfidences) const
{
    *pclusters = nullptr;
    *pclusterConfidences = nullptr;
    const l_int32 n = pixaGetCount(components);
    PIXA *clusters = pixaCreate(0);
    NUMA *clusterConfidences = numaCreate(0);
    std::vector<char> visited(size_t(n), 0);
    int count = 0;
    for (l_int32 i = 0; i < n; ++i) {
        if (removed[i])
            continue;
        // Components that were never linked drop out entirely.
        if (left[i] == -2 && right[i] == -2) {
            removed[i] = 1;
            continue;
        }
        if (left[i] < 0 && right[i] < 0)
            continue; // already part of a cluster

        // Follow the chain both ways; every link followed is spent, and a component that
        // was already visited is never taken twice, so it joins one cluster only.
        std::vector<l_int32> members{i};
        visited[i] = 1;
        auto follow = [&](std::vector<int> &links) {
            for (int k = i; links[k] >= 0;) {
                const int next = links[k];
                links[k] = -1;
                if (visited[next])
                    break;
                visited[next] = 1;
                members.push_back(next);
                k = next;
            }
        };
        follow(left);
        follow(right);
        // Marking every member as spent means no later i can start a second cluster from them.
        for (l_int32 m : members)
            left[m] = right[m] = -1;

        l_int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float confidenceSum = 0.0f;
        for (size_t k = 0; k < members.size(); ++k) {
            l_int32 x, y, w, h;
            pixaGetBoxGeometry(components, members[k], &x, &y, &w, &h);
            if (k == 0) {
                x0 = x, y0 = y, x1 = x + w, y1 = y + h;
            } else {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x + w), y1 = std::max(y1, y + h);
            }
            l_float32 c = 0.0f;
            numaGetFValue(confidences, members[k], &c);
            confidenceSum += c;
        }
        // The cluster box is the union of the members' boxes.
        BOX *box = boxCreate(x0, y0, x1 - x0, y1 - y0);
        PIX *grayCut = pixClipRectangle(gray, box, nullptr);
        float clusterConfidence = 0.0f;
        const bool valid
            = grayCut && ValidateCluster(grayCut, int(members.size()), box, &clusterConfidence);
        pixDestroy(&grayCut);
        if (!valid) {
            for (l_int32 m : members)
                removed[m] = 1;
            boxDestroy(&box);
            continue;
        }
        // The members' one-bit masks are OR-ed into a single picture, each at its offset inside
        // the box.
        PIX *region = pixCreate(x1 - x0, y1 - y0, 1);
        for (l_int32 m : members) {
            l_int32 x, y, w, h;
            pixaGetBoxGeometry(components, m, &x, &y, &w, &h);
            PIX *pix = pixaGetPix(components, m, L_CLONE);
            pixRasterop(region, x - x0, y - y0, w, h, PIX_SRC | PIX_DST, pix, 0, 0);
            pixDestroy(&pix);
        }
        pixaAddPix(clusters, region, L_INSERT);
        pixaAddBox(clusters, box, L_INSERT);
        // The mean confidence of the members is multiplied by the cluster's own score. For
        // example, members at 1, 1, 1 with a Fisher ratio of 7.39 give about 2.0.
        numaAddNumber(clusterConfidences,
                      confidenceSum / float(members.size()) * clusterConfidence);
        ++count;
    }
    // On failure, both arrays have already been destroyed, and the outputs stay null.
    if (!sortWithConfidences(&clusters, &clusterConfidences, L_SORT_BY_Y))
        return 0;
    *pclusters = clusters;
    *pclusterConfidences = clusterConfidences;
    return count;
}

bool TextDetector::ValidateCluster(PIX *grayCut, int members, BOX *box, float *confidence) const
{
    *confidence = 0.0f;
    BoxGeometry g(box);
    // The box must be strictly taller than kClusterMinHeight, wide enough for its height, and made
    // of enough components.
    if (g.h <= kClusterMinHeight || float(g.w) / float(g.h) < m_parameters.clusterMinAspect
        || members < m_parameters.clusterMinComponents)
        return false;
    l_float32 fisher = 0.0f;
    // The Fisher ratio of the gray cut measures how cleanly the ink separates from the background,
    // and its log becomes the confidence.
    if (pixGetFisherThresh(grayCut, 0.0f, &fisher, nullptr) != 0
        || fisher < m_parameters.clusterMinFisherRatio)
        return false;
    *confidence = std::log(fisher);
    return true;
}

int TextDetector::pixMergePairFragments(PIXA *clusters, PIXA *components,
                                        const std::vector<char> &removed) const
{
    if (!clusters || !components)
        return 0;
    const l_int32 nclusters = pixaGetCount(clusters);
    const l_int32 ncomponents = pixaGetCount(components);
    if (nclusters == 0 || ncomponents == 0)
        return 0;
    NUMA *index = nullptr;
    PIXA *sorted = pixaSort(components, L_SORT_BY_Y, L_SORT_INCREASING, &index, L_CLONE);
    if (!sorted || !index) {
        pixaDestroy(&sorted);
        numaDestroy(&index);
        return 0;
    }
    std::vector<char> sortedRemoved(size_t(ncomponents), 0);
    // Maps the removed flags into the y-sorted order. Entry k of `index` is the component's
    // original position.
    for (l_int32 k = 0; k < ncomponents; ++k) {
        l_int32 original = 0;
        numaGetIValue(index, k, &original);
        if (original >= 0 && original < ncomponents)
            sortedRemoved[k] = removed[original];
    }
    numaDestroy(&index);

    int merges = 0;
    l_int32 start = 0;
    // Clusters are sorted by their top edge, so the scan for each cluster can begin where the
    // previous cluster first found a candidate.
    for (l_int32 c = 0; c < nclusters; ++c) {
        BOX *clusterBox = pixaGetBox(clusters, c, L_CLONE);
        PIX *clusterPix = pixaGetPix(clusters, c, L_CLONE);
        l_int32 first = -1;
        for (l_int32 k = start; k < ncomponents; ++k) {
            if (!sortedRemoved[k])
                continue;
            BOX *box = pixaGetBox(sorted, k, L_CLONE);
            BoxGeometry g(box), cg(clusterBox);
            // Fragments that start above the cluster's top are skipped, but they are not excluded
            // from later clusters' scans.
            if (g.y < cg.y) {
                boxDestroy(&box);
                continue;
            }
            if (first < 0)
                first = k;
            // Candidates are sorted by y, so once one starts below the cluster's bottom, none
            // after it can overlap.
            if (g.y > cg.y + cg.h) {
                boxDestroy(&box);
                break;
            }
            l_int32 overlap = 0;
            boxIntersects(box, clusterBox, &overlap);
            if (overlap) {
                PIX *pix = pixaGetPix(sorted, k, L_CLONE);
                PIX *merged = nullptr;
                BOX *mergedBox = nullptr;
                if (pixMergePix(clusterPix, clusterBox, pix, box, &merged, &mergedBox) == 0) {
                    // The clusters array gets its own references. The local ones then track the
                    // grown cluster, so later fragments are tested against it.
                    pixaReplacePix(clusters, c, pixClone(merged), boxCopy(mergedBox));
                    pixDestroy(&clusterPix);
                    boxDestroy(&clusterBox);
                    clusterPix = merged;
                    clusterBox = mergedBox;
                    ++merges;
                }
                pixDestroy(&pix);
            }
            boxDestroy(&box);
        }
        if (first >= 0)
            start = first;
        pixDestroy(&clusterPix);
        boxDestroy(&clusterBox);
    }
    pixaDestroy(&sorted);
    return merges;
}
