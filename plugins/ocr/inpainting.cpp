#include "inpainting.h"

#include "modifiedfastmarchingmethod.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int kRadius = 5;
constexpr bool kDistanceWeighting = true;
constexpr bool kLevelSetWeighting = true;
// How far the front runs into the hole when the signed distance map is built.
constexpr float kInnerStopTime = 2.0f * kRadius;
// The inpainting window reads the distance map only within the radius of a hole pixel, so
// the outward distance is never needed far beyond it; nor is any pixel further away than
// this margin, which bounds the work to the hole's surroundings.
constexpr float kOuterStopTime = 2.0f * kRadius;
constexpr int kMargin = 4 * kRadius + 4;

const float kInfinity = std::numeric_limits<float>::infinity();

// Marks known pixels (level > 0: value below it; level < 0: value above -level) with time 0
// and the rest as inside; inside pixels next to a known one, off the outer rows and columns,
// form the band at time 1.
Image2D<int> Classify(Image2D<float> &values, float level)
{
    const int w = values.width(), h = values.height();
    Image2D<int> flags(w, h, MarchInside);
    for (int i = 0; i < values.count(); ++i) {
        const float v = values[i];
        if ((level > 0 && v < level) || (level < 0 && v > -level)) {
            values[i] = 0.0f;
            flags[i] = MarchKnown;
        } else {
            values[i] = kInfinity;
        }
    }
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            if (flags(x, y) != MarchInside)
                continue;
            if (flags(x - 1, y) == MarchKnown || flags(x + 1, y) == MarchKnown
                || flags(x, y - 1) == MarchKnown || flags(x, y + 1) == MarchKnown) {
                flags(x, y) = MarchBand;
                values(x, y) = 1.0f;
            }
        }
    }
    return flags;
}

Image2D<float> SignedDistance(const Image2D<float> &start, long long maxSteps)
{
    Image2D<float> outward = start;
    Image2D<int> outwardFlags = Classify(outward, -1.0f);
    const Image2D<int> hole = outwardFlags;
    {
        FastMarchingMethod march(outward, outwardFlags, maxSteps);
        march.Run(nullptr, nullptr, kOuterStopTime);
    }
    Image2D<float> inward = start;
    Image2D<int> inwardFlags = Classify(inward, 1.0f);
    {
        FastMarchingMethod march(inward, inwardFlags, maxSteps);
        march.Run(nullptr, nullptr, kInnerStopTime);
    }
    Image2D<float> distance = std::move(outward);
    for (int i = 0; i < distance.count(); ++i) {
        if (hole[i] == MarchKnown)
            distance[i] = -inward[i];
        if (inwardFlags[i] == MarchInside)
            distance[i] = 0.0f;
    }
    return distance;
}

void Gradient(const Image2D<float> &d, Image2D<float> &gx, Image2D<float> &gy)
{
    const int w = d.width(), h = d.height();
    gx = Image2D<float>(w, h, 0.0f);
    gy = Image2D<float>(w, h, 0.0f);
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            float a = d(x + 1, y) - d(x, y);
            float b = d(x, y + 1) - d(x, y);
            const float norm = std::sqrt(a * a + b * b);
            if (norm > 1e-5f) {
                a /= norm;
                b /= norm;
            }
            gx(x, y) = a;
            gy(x, y) = b;
        }
    }
}

l_uint32 pack(float r, float g, float b)
{
    auto channel = [](float v) {
        if (!(v > 0.0f)) // also NaN
            return 0u;
        return v >= 255.0f ? 255u : unsigned(v); // truncated, not rounded
    };
    return channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | 0xffu;
}

} // namespace

PIX *InpaintImage(PIX *image, PIX *mask)
{
    if (!image)
        return nullptr;
    PIX *source = pixConvertTo32(image);
    if (!source)
        return nullptr;
    PIX *result = pixCopy(nullptr, source);
    pixDestroy(&source);
    if (!result)
        return nullptr;
    const int w = pixGetWidth(result), h = pixGetHeight(result);
    const l_int32 wpl = pixGetWpl(result);
    l_uint32 *data = pixGetData(result);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            data[y * wpl + x] |= 0xffu;
    }
    PIX *mask32 = mask ? pixConvertTo32(mask) : nullptr;
    if (!mask32)
        return result;

    // Mask gray levels over the picture; the hole is where they are 1 or less.
    const int mw = pixGetWidth(mask32), mh = pixGetHeight(mask32);
    const l_int32 mwpl = pixGetWpl(mask32);
    const l_uint32 *mdata = pixGetData(mask32);
    auto maskLevel = [&](int x, int y) {
        if (x >= mw || y >= mh)
            return 255.0f;
        const l_uint32 v = mdata[y * mwpl + x];
        return float((v >> 24 & 0xff) + (v >> 16 & 0xff) + (v >> 8 & 0xff)) / 3.0f;
    };
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < std::min(h, mh); ++y) {
        for (int x = 0; x < std::min(w, mw); ++x) {
            if (maskLevel(x, y) <= 1.0f) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        pixDestroy(&mask32);
        return result;
    }
    // Work on the hole's surroundings only: nothing further away is read or changed.
    x0 = std::max(0, x0 - kMargin), y0 = std::max(0, y0 - kMargin);
    x1 = std::min(w - 1, x1 + kMargin), y1 = std::min(h - 1, y1 + kMargin);
    const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;

    Image2D<float> start(cw, ch);
    ColorPlanes colours{Image2D<float>(cw, ch), Image2D<float>(cw, ch), Image2D<float>(cw, ch)};
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            start(x, y) = maskLevel(x0 + x, y0 + y);
            const l_uint32 v = data[(y0 + y) * wpl + x0 + x];
            colours.red(x, y) = float(v >> 24 & 0xff);
            colours.green(x, y) = float(v >> 16 & 0xff);
            colours.blue(x, y) = float(v >> 8 & 0xff);
        }
    }
    pixDestroy(&mask32);

    // Every pixel is fixed at most once per march, so the pixel count bounds the steps of
    // any selection, however large.
    const long long maxSteps = std::max<long long>(1000000, (long long)cw * ch + 1);
    Image2D<int> flags = Classify(start, -1.0f);
    const Image2D<float> distance = SignedDistance(start, maxSteps);
    Image2D<float> gradientX, gradientY;
    Gradient(distance, gradientX, gradientY);
    {
        ModifiedFastMarchingMethod march(start, flags, colours, distance, gradientX, gradientY,
                                         kRadius, kDistanceWeighting, kLevelSetWeighting, maxSteps);
        march.Run(nullptr, nullptr, kInfinity);
    }
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x)
            data[(y0 + y) * wpl + x0 + x]
                = pack(colours.red(x, y), colours.green(x, y), colours.blue(x, y));
    }
    return result;
}
