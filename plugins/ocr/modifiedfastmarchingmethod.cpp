#include "modifiedfastmarchingmethod.h"

#include <cmath>

ModifiedFastMarchingMethod::ModifiedFastMarchingMethod(Image2D<float> &times, Image2D<int> &flags,
                                                       ColorPlanes &colours,
                                                       const Image2D<float> &distance,
                                                       const Image2D<float> &gradientX,
                                                       const Image2D<float> &gradientY, int radius,
                                                       bool distanceWeighting,
                                                       bool levelSetWeighting, long long maxSteps)
    : FastMarchingMethod(times, flags, maxSteps)
    , m_colours(colours)
    , m_distance(distance)
    , m_gradientX(gradientX)
    , m_gradientY(gradientY)
    , m_radius(radius)
    , m_distanceWeighting(distanceWeighting)
    , m_levelSetWeighting(levelSetWeighting)
{
    // Pixels in the filled pixel's own row or column carry no direction and are left out.
    for (int j = -radius; j <= radius; ++j) {
        for (int i = -radius; i <= radius; ++i) {
            if (i == 0 || j == 0)
                continue;
            const float d = std::sqrt(float(i * i + j * j));
            if (d > float(radius))
                continue;
            m_window.push_back(
                {i, j, d, 1.0f / (d * d), -float(i) / d, -float(j) / d, j * flags.width() + i});
        }
    }
}

void ModifiedFastMarchingMethod::AddToBand(int x, int y, int fromX, int fromY)
{
    InpaintPixel(x, y);
    FastMarchingMethod::AddToBand(x, y, fromX, fromY);
}

void ModifiedFastMarchingMethod::InpaintPixel(int x, int y)
{
    const Image2D<int> &flags = m_flags;
    const int p = y * flags.width() + x;
    const float gpx = m_gradientX[p], gpy = m_gradientY[p];
    const float dp = m_distance[p];
    const Image2D<float> &red = m_colours.red, &green = m_colours.green, &blue = m_colours.blue;

    // Sums in double: float rounding alone would otherwise leave gradients just above the
    // threshold below on a flat ground, and the normalised term would make it drift.
    double weightSum = 0.0, sumR = 0.0, sumG = 0.0, sumB = 0.0;
    double xWeightSum = 0.0, xR = 0.0, xG = 0.0, xB = 0.0;
    double yWeightSum = 0.0, yR = 0.0, yG = 0.0, yB = 0.0;
    // Away from the border every neighbour is a fixed step from p; near it they mirror.
    const int width = flags.width();
    const bool interior = x > m_radius && y > m_radius && x < width - m_radius - 1
                          && y < flags.height() - m_radius - 1;
    for (const Offset &o : m_window) {
        const int qx = x + o.i, qy = y + o.j;
        const int q = interior ? p + o.step : flags.index(qx, qy);
        if (flags[q] != MarchKnown)
            continue;
        double w = std::fabs(o.ux * gpx + o.uy * gpy);
        if (m_distanceWeighting)
            w *= o.inverseSquare;
        if (m_levelSetWeighting) {
            const double dd = m_distance[q] - dp;
            w /= 1.0 + dd * dd;
        }
        sumR += w * red[q];
        sumG += w * green[q];
        sumB += w * blue[q];
        weightSum += w;

        const int qr = interior ? q + 1 : flags.index(qx + 1, qy);
        const int ql = interior ? q - 1 : flags.index(qx - 1, qy);
        if (flags[qr] != MarchInside && flags[ql] != MarchInside) {
            const double s = w * -o.i;
            xR += s * (red[qr] - red[ql]);
            xG += s * (green[qr] - green[ql]);
            xB += s * (blue[qr] - blue[ql]);
            xWeightSum += w;
        }
        const int qd = interior ? q + width : flags.index(qx, qy + 1);
        const int qu = interior ? q - width : flags.index(qx, qy - 1);
        if (flags[qd] != MarchInside && flags[qu] != MarchInside) {
            const double s = w * -o.j;
            yR += s * (red[qd] - red[qu]);
            yG += s * (green[qd] - green[qu]);
            yB += s * (blue[qd] - blue[qu]);
            yWeightSum += w;
        }
    }

    if (weightSum == 0.0 || xWeightSum == 0.0 || yWeightSum == 0.0) {
        // No usable direction: the plain mean of the reached pixels nearby.
        float r = 0.0f, g = 0.0f, b = 0.0f;
        int count = 0;
        for (int j = -2; j <= 2; ++j) {
            for (int i = -2; i <= 2; ++i) {
                const int q = flags.index(x + i, y + j);
                if (flags[q] == MarchInside)
                    continue;
                r += red[q];
                g += green[q];
                b += blue[q];
                ++count;
            }
        }
        if (count > 0) {
            m_colours.red[p] = r / float(count);
            m_colours.green[p] = g / float(count);
            m_colours.blue[p] = b / float(count);
        }
        return;
    }

    // The correction along the level lines: the x and y changes of colour, summed and scaled
    // by their length, so a pixel moves by at most the square root of two levels.
    auto term = [&](double sumX, double sumY) {
        const double gx = sumX / xWeightSum, gy = sumY / yWeightSum;
        const double length = std::sqrt(gx * gx + gy * gy);
        return length > 1e-5 ? (gx + gy) / length : gx + gy;
    };
    m_colours.red[p] = float(sumR / weightSum + term(xR, yR));
    m_colours.green[p] = float(sumG / weightSum + term(xG, yG));
    m_colours.blue[p] = float(sumB / weightSum + term(xB, yB));
}
