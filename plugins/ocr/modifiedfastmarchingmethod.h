#pragma once

#include "fastmarchingmethod.h"

// Three float planes of one size: red, green and blue.
struct ColorPlanes
{
    Image2D<float> red, green, blue;
};

// The inpainting march: each hole pixel gets its colour when the front first reaches it, a
// weighted mean of the fixed pixels within the radius. The weights follow the direction of
// the signed distance map's gradient, the distance and the level-set difference.
class ModifiedFastMarchingMethod : public FastMarchingMethod
{
public:
    ModifiedFastMarchingMethod(Image2D<float> &times, Image2D<int> &flags, ColorPlanes &colours,
                               const Image2D<float> &distance, const Image2D<float> &gradientX,
                               const Image2D<float> &gradientY, int radius, bool distanceWeighting,
                               bool levelSetWeighting, long long maxSteps);

    void AddToBand(int x, int y, int fromX, int fromY) override;

private:
    void InpaintPixel(int x, int y);

    struct Offset
    {
        int i, j;
        float distance, inverseSquare, ux, uy;
        int step; // j rows and i columns away, as an index difference
    };

    ColorPlanes &m_colours;
    const Image2D<float> &m_distance;
    const Image2D<float> &m_gradientX;
    const Image2D<float> &m_gradientY;
    int m_radius;
    bool m_distanceWeighting;
    bool m_levelSetWeighting;
    std::vector<Offset> m_window;
};
