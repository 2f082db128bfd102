/*
 * Picture operations built on Leptonica calls that follow its conventions: outputs are cleared
 * first, and the status is 0 on success and 1 on error. pixEdgeMax measures horizontal contrast,
 * and pixEdgeAdaptiveThreshold uses it to decide which tiles of a grey picture are binarised.
 * pixGetFisherThresh scores how well a grey histogram splits into two classes. pixMergePix ORs two
 * one-bit pictures into their joint bounding box. boxaUnrotate maps boxes from a rotated picture
 * back to the unrotated one.
 */
#include "pixtools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace PixTools {

l_int32 pixEdgeMax(PIX *pixs, l_int32 *pmax, l_int32 *pmean)
{
    if (pmax)
        *pmax = 0;
    if (pmean)
        *pmean = 0;
    // The outputs are already zero here, so callers that ignore the status read 0 edges.
    if (!pixs || pixGetDepth(pixs) != 8)
        return 1;
    const l_int32 w = pixGetWidth(pixs);
    const l_int32 h = pixGetHeight(pixs);
    const l_int32 wpl = pixGetWpl(pixs);
    const l_uint32 *data = pixGetData(pixs);
    l_int32 strongest = 0;
    long long sum = 0;
    for (l_int32 y = 0; y < h; ++y) {
        const l_uint32 *line = data + y * wpl;
        // Each pixel is compared with the one four columns right; a row of width 10 yields five
        // differences, at x = 0 to 4.
        for (l_int32 x = 0; x <= w - 6; ++x) {
            const l_int32 edge
                = std::abs(l_int32(GET_DATA_BYTE(line, x)) - l_int32(GET_DATA_BYTE(line, x + 4)));
            strongest = std::max(strongest, edge);
            sum += edge;
        }
    }
    if (pmax)
        *pmax = strongest;
    if (pmean)
        *pmean = w * h > 0 ? l_int32(sum / (long long)(w * h)) : 0;
    return 0;
}

PIX *pixEdgeAdaptiveThreshold(PIX *pixs, l_int32 tileWidth, l_int32 tileHeight,
                              l_int32 maxThreshold, l_int32 meanThreshold)
{
    if (!pixs || pixGetDepth(pixs) != 8)
        return nullptr;
    if (tileWidth < 8 || tileHeight < 8) {
        L_ERROR("sx and sy must be >= 8\n", "pixEdgeAdaptiveThreshold");
        return nullptr;
    }
    const l_int32 w = pixGetWidth(pixs);
    const l_int32 h = pixGetHeight(pixs);
    // At least one tile per direction: a picture narrower than tileWidth is one tile across.
    const l_int32 nx = std::max(1, w / tileWidth);
    const l_int32 ny = std::max(1, h / tileHeight);
    // Tiles are given by count with no overlap, so the tiling chooses their sizes.
    PIXTILING *tiling = pixTilingCreate(pixs, nx, ny, 0, 0, 0, 0);
    if (!tiling)
        return nullptr;
    PIX *pixd = pixCreate(w, h, 1);
    if (!pixd) {
        pixTilingDestroy(&tiling);
        return nullptr;
    }
    for (l_int32 i = 0; i < ny; ++i) {
        for (l_int32 j = 0; j < nx; ++j) {
            PIX *tile = pixTilingGetTile(tiling, i, j);
            if (!tile)
                continue;
            l_int32 strongest = 0, mean = 0;
            pixEdgeMax(tile, &strongest, &mean);
            // A tile must pass both the strongest-edge and the mean-edge test; flat or faintly
            // textured tiles stay clear in the result.
            if (strongest > maxThreshold && mean > meanThreshold) {
                l_int32 thresh = 0;
                // The split threshold comes from the tile's own histogram, sampled at every pixel,
                // so tiles of uneven lighting each get their own threshold.
                if (pixSplitDistributionFgBg(tile, 0.0f, 1, &thresh, nullptr, nullptr, nullptr)
                    == 0) {
                    // Pixels below the threshold become set, so dark ink is set in the result.
                    PIX *binary = pixThresholdToBinary(tile, thresh);
                    if (binary) {
                        pixTilingPaintTile(pixd, i, j, binary, tiling);
                        pixDestroy(&binary);
                    }
                }
            }
            // Each tile is a new picture from the tiling and is freed whether or not it was
            // painted.
            pixDestroy(&tile);
        }
    }
    pixTilingDestroy(&tiling);
    return pixd;
}

l_int32 pixGetFisherThresh(PIX *pixs, l_float32 scoreFract, l_float32 *pfisher, l_int32 *pthresh)
{
    if (pfisher)
        *pfisher = 0.0f;
    if (pthresh)
        *pthresh = 0;
    if (!pixs || pixGetDepth(pixs) != 8)
        return 1;
    // Every pixel is counted (sampling factor 1), so the class counts are pixel counts.
    NUMA *histogram = pixGetGrayHistogram(pixs, 1);
    if (!histogram)
        return 1;
    l_int32 split = 0;
    l_float32 mean1 = 0, mean2 = 0, count1 = 0, count2 = 0;
    l_float32 variance = 0;
    l_int32 status = numaSplitDistribution(histogram, scoreFract, &split, &mean1, &mean2, &count1,
                                           &count2, nullptr);
    if (status == 0)
        status = numaGetHistogramStats(histogram, 0.0f, 1.0f, nullptr, nullptr, nullptr, &variance);
    numaDestroy(&histogram);
    // A histogram with no counted pixels gives no share, so it fails rather than divide by zero.
    if (status != 0 || count1 + count2 <= 0)
        return 1;
    const l_float32 share = count1 / (count1 + count2);
    // Between-class variance: equal classes with means 40 and 200 give 0.25 * 160 * 160 = 6400.
    const l_float32 between = share * (1.0f - share) * (mean1 - mean2) * (mean1 - mean2);
    const l_float32 within = variance - between;
    if (pfisher)
        *pfisher = within <= 1.0f ? between : between / within;
    if (pthresh)
        *pthresh = split;
    return 0;
}

l_int32 pixMergePix(PIX *pix1, BOX *box1, PIX *pix2, BOX *box2, PIX **ppixd, BOX **pboxd)
{
    if (ppixd)
        *ppixd = nullptr;
    if (pboxd)
        *pboxd = nullptr;
    // Both outputs are cleared before the checks, so every failure leaves them null.
    if (!pix1 || !box1 || !pix2 || !box2 || !ppixd || !pboxd)
        return 1;
    l_int32 x1, y1, w1, h1, x2, y2, w2, h2;
    boxGetGeometry(box1, &x1, &y1, &w1, &h1);
    boxGetGeometry(box2, &x2, &y2, &w2, &h2);
    // The result spans both boxes: (10,10,20,5) and (25,12,10,10) give left 10, top 10, right 35
    // and bottom 22, a 25 x 12 picture.
    const l_int32 left = std::min(x1, x2);
    const l_int32 top = std::min(y1, y2);
    const l_int32 right = std::max(x1 + w1, x2 + w2);
    const l_int32 bottom = std::max(y1 + h1, y2 + h2);
    PIX *pixd = pixCreate(right - left, bottom - top, 1);
    if (!pixd)
        return 1;
    // Each picture is ORed in at its offset from the joint corner, so overlapping set pixels stay
    // set.
    pixRasterop(pixd, x1 - left, y1 - top, w1, h1, PIX_SRC | PIX_DST, pix1, 0, 0);
    pixRasterop(pixd, x2 - left, y2 - top, w2, h2, PIX_SRC | PIX_DST, pix2, 0, 0);
    *ppixd = pixd;
    *pboxd = boxCreate(left, top, right - left, bottom - top);
    return 0;
}

BOXA *boxaUnrotate(BOXA *boxas, l_float32 angle, l_int32 w, l_int32 h)
{
    if (!boxas)
        return nullptr;
    const l_int32 n = boxaGetCount(boxas);
    // The output has one box per input whose geometry can be read; unreadable boxes are skipped
    // without a placeholder.
    BOXA *boxad = boxaCreate(n);
    // pixRotate turns about (w / 2, h / 2); undo that turn.
    const double cx = w / 2, cy = h / 2;
    // Since s = sin(-angle), the turn below rotates by -angle about the centre, the reverse of the
    // picture's rotation. The centre comes from integer halves of w and h.
    const double c = std::cos(double(angle)), s = std::sin(double(-angle));
    for (l_int32 i = 0; i < n; ++i) {
        l_int32 bx, by, bw, bh;
        if (boxaGetBoxGeometry(boxas, i, &bx, &by, &bw, &bh) != 0)
            continue;
        double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
        const double xs[2] = {double(bx), double(bx + bw)};
        const double ys[2] = {double(by), double(by + bh)};
        // All four corners are turned, and the box grows to hold them, so a turned box is never
        // smaller than the original.
        for (double px : xs) {
            for (double py : ys) {
                const double dx = px - cx, dy = py - cy;
                const double ux = cx + c * dx - s * dy;
                const double uy = cy + s * dx + c * dy;
                left = std::min(left, ux);
                right = std::max(right, ux);
                top = std::min(top, uy);
                bottom = std::max(bottom, uy);
            }
        }
        // Bounds are rounded outward and clamped to 0..w and 0..h; a box turned wholly outside the
        // picture becomes zero-sized rather than negative.
        const l_int32 x0 = std::max(0, l_int32(std::floor(left)));
        const l_int32 y0 = std::max(0, l_int32(std::floor(top)));
        const l_int32 x1 = std::min(w, l_int32(std::ceil(right)));
        const l_int32 y1 = std::min(h, l_int32(std::ceil(bottom)));
        BOX *box = boxCreate(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        // L_INSERT hands the new box to the array, which then owns it.
        boxaAddBox(boxad, box, L_INSERT);
    }
    return boxad;
}

} // namespace PixTools
