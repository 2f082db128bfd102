#pragma once

#include "image2d.h"

#include <cstdint>
#include <vector>

// Pixel states of a march.
enum MarchFlag : int {
    MarchBand = 0,     // on the front
    MarchKnown = 1,    // arrival time fixed
    MarchInside = 2,   // not reached yet
    MarchIsolated = 3, // fixed, and no open neighbour was left when it was
};

// A fast-marching front over a raster: pixels leave the band in order of arrival time (equal
// times in the order they entered) and give their open neighbours an arrival time from the
// eikonal update. Every band pixel of `flags` enters the band in raster order.
class FastMarchingMethod
{
public:
    FastMarchingMethod(Image2D<float> &times, Image2D<int> &flags, long long maxSteps);
    virtual ~FastMarchingMethod();

    // Marches until the band is empty or the step budget is spent; pixels whose time is at or
    // beyond stopTime are fixed without spreading further. Returns the steps done.
    virtual long long Run(long long *failedUpdates, long long *isolatedPixels, float stopTime);
    virtual void AddToBand(int x, int y, int fromX, int fromY);
    virtual bool Step();
    virtual void Solve(int flagA, int flagB, float a, float b, float &best);

protected:
    void Insert(int index, float time);
    void Remove(int index);

    Image2D<float> &m_times;
    Image2D<int> &m_flags;

private:
    // A band entry: arrival time and order of insertion in one key (the bits of a
    // non-negative float order like the float), so the heap compares one integer.
    struct Entry
    {
        uint64_t key;
        int index;
    };
    static uint64_t Key(float time, uint32_t order);
    void Push(Entry entry);
    Entry PopTop();
    bool PopEarliest(int *index);

    // The band: a four-way heap ordered by (time, order of insertion), with the pixels not
    // reached yet (infinite time) in a list of their own, in insertion order, since they
    // leave after every reached one. A replaced or removed entry stays where it is but no
    // longer matches its pixel's current ticket.
    std::vector<Entry> m_band;
    std::vector<Entry> m_unreached;
    size_t m_unreachedNext = 0;
    std::vector<uint32_t> m_ticket; // per pixel: order of its live entry, 0 when none
    uint32_t m_nextOrder = 1;
    long long m_maxSteps;
    long long m_steps = 0;
    long long m_failedUpdates = 0;
    long long m_isolatedPixels = 0;
    float m_stopTime;
};
