/*
 * Computes arrival times over a raster by fast marching, writing into the caller's time and flag
 * rasters. Run repeats Step, and each Step fixes the earliest band pixel and gives its open
 * neighbours times from Solve. The band is a four-way heap keyed by time and insertion order, plus
 * a list for infinite times. Insert and Remove go through a per-pixel ticket, so a replaced entry
 * stays in place and is skipped when popped.
 */
#include "fastmarchingmethod.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

FastMarchingMethod::FastMarchingMethod(Image2D<float> &times, Image2D<int> &flags,
                                       long long maxSteps)
    : m_times(times)
    , m_flags(flags)
    , m_ticket(size_t(flags.count()), 0)
    , m_maxSteps(maxSteps)
    , m_stopTime(std::numeric_limits<float>::infinity())
{
    // Entering in raster order makes equal starting times leave in raster order.
    const int n = flags.count();
    for (int i = 0; i < n; ++i) {
        if (flags[i] == MarchBand)
            Insert(i, times[i]);
    }
}

FastMarchingMethod::~FastMarchingMethod() = default;

uint64_t FastMarchingMethod::Key(float time, uint32_t order)
{
    // The bits of -0 would order above every positive time.
    time += 0.0f; // -0 becomes +0
    uint32_t bits;
    std::memcpy(&bits, &time, sizeof bits);
    // Time bits sit above and insertion order below, so time 1.0f with order 5 gives
    // 0x3F80000000000005, and equal times fall back to the order.
    return uint64_t(bits) << 32 | order;
}

void FastMarchingMethod::Push(Entry entry)
{
    size_t i = m_band.size();
    m_band.push_back(entry);
    while (i > 0) {
        // The children of i are 4i+1 to 4i+4, so the parent of entry 5 is 1 and the parent of 1 is
        // 0. Larger parents move down until the new entry fits.
        const size_t parent = (i - 1) / 4;
        if (m_band[parent].key <= entry.key)
            break;
        m_band[i] = m_band[parent];
        i = parent;
    }
    m_band[i] = entry;
}

FastMarchingMethod::Entry FastMarchingMethod::PopTop()
{
    const Entry top = m_band.front();
    const Entry last = m_band.back();
    m_band.pop_back();
    const size_t n = m_band.size();
    if (n == 0)
        return top;
    size_t i = 0;
    for (;;) {
        // The former last entry sinks from the root, trading places with the smallest of up to
        // four children while it is larger.
        const size_t first = 4 * i + 1;
        if (first >= n)
            break;
        size_t best = first;
        const size_t end = std::min(first + 4, n);
        for (size_t c = first + 1; c < end; ++c) {
            if (m_band[c].key < m_band[best].key)
                best = c;
        }
        if (last.key <= m_band[best].key)
            break;
        m_band[i] = m_band[best];
        i = best;
    }
    m_band[i] = last;
    return top;
}

void FastMarchingMethod::Insert(int index, float time)
{
    const uint32_t order = m_nextOrder++;
    m_ticket[size_t(index)] = order;
    const Entry entry{Key(time, order), index};
    if (time < std::numeric_limits<float>::infinity())
        Push(entry);
    else
        m_unreached.push_back(entry);
}

void FastMarchingMethod::Remove(int index)
{
    // The heap entry stays where it is. PopEarliest skips it because orders start at 1 and no live
    // ticket is 0.
    m_ticket[size_t(index)] = 0;
}

bool FastMarchingMethod::PopEarliest(int *index)
{
    while (!m_band.empty()) {
        const Entry entry = PopTop();
        // The low 32 bits of the key are the entry's order, and only the order matching the
        // pixel's current ticket is live.
        if (m_ticket[size_t(entry.index)] == uint32_t(entry.key)) {
            m_ticket[size_t(entry.index)] = 0;
            *index = entry.index;
            return true;
        }
    }
    // Fixing an unreached pixel adds nothing to the band (its time is beyond any stop), so
    // these leave last, in the order they came.
    while (m_unreachedNext < m_unreached.size()) {
        const Entry entry = m_unreached[m_unreachedNext++];
        if (m_ticket[size_t(entry.index)] == uint32_t(entry.key)) {
            m_ticket[size_t(entry.index)] = 0;
            *index = entry.index;
            return true;
        }
    }
    return false;
}

long long FastMarchingMethod::Run(long long *failedUpdates, long long *isolatedPixels,
                                  float stopTime)
{
    m_steps = 0;
    m_failedUpdates = 0;
    m_isolatedPixels = 0;
    // The counters restart on each call, so the counts reported cover this run only.
    m_stopTime = stopTime;
    while (m_steps < m_maxSteps && Step())
        ++m_steps;
    if (failedUpdates)
        *failedUpdates = m_failedUpdates;
    if (isolatedPixels)
        *isolatedPixels = m_isolatedPixels;
    return m_steps;
}

void FastMarchingMethod::AddToBand(int x, int y, int fromX, int fromY)
{
    const int index = y * m_flags.width() + x;
    m_flags[index] = MarchBand;
    Remove(index);
    Insert(index, m_times[index]);
}

bool FastMarchingMethod::Step()
{
    int index = 0;
    if (!PopEarliest(&index))
        return false;
    m_flags[index] = MarchKnown;
    if (m_times[index] >= m_stopTime)
        return true;

    const int width = m_flags.width();
    const int x = index % width;
    const int y = index / width;
    static const int dx[4] = {-1, 1, 0, 0}; // left, right, up, down
    static const int dy[4] = {0, 0, -1, 1};
    int collected[4];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (!m_flags.contains(nx, ny))
            continue;
        const int flag = m_flags(nx, ny);
        if (flag == MarchKnown || flag == MarchIsolated)
            continue;
        if (flag != MarchBand)
            AddToBand(nx, ny, x, y);
        collected[count++] = ny * width + nx;
    }
    // With no open neighbour left, the pixel is marked isolated rather than known, and counted.
    if (count == 0) {
        m_flags[index] = MarchIsolated;
        ++m_isolatedPixels;
        return true;
    }

    float noted[4];
    bool hasNote[4] = {false, false, false, false};
    for (int c = count - 1; c >= 0; --c) {
        const int nx = collected[c] % width, ny = collected[c] / width;
        // index() mirrors at the border, so the neighbours of an edge pixel are read inside the
        // raster.
        const int li = m_flags.index(nx - 1, ny), ri = m_flags.index(nx + 1, ny);
        const int ui = m_flags.index(nx, ny - 1), di = m_flags.index(nx, ny + 1);
        float best = std::numeric_limits<float>::infinity();
        Solve(m_flags[li], m_flags[ui], m_times[li], m_times[ui], best);
        Solve(m_flags[ri], m_flags[ui], m_times[ri], m_times[ui], best);
        Solve(m_flags[li], m_flags[di], m_times[li], m_times[di], best);
        Solve(m_flags[ri], m_flags[di], m_times[ri], m_times[di], best);
        if (std::isfinite(best)) {
            noted[c] = best;
            hasNote[c] = true;
        }
    }
    // Every candidate is found before any time is written. Re-insertion in collection order (left,
    // right, up, down) then decides which of several equal new times leaves first.
    for (int c = 0; c < count; ++c) {
        if (!hasNote[c])
            continue;
        Remove(collected[c]);
        Insert(collected[c], noted[c]);
        m_times[collected[c]] = noted[c];
    }
    return true;
}

void FastMarchingMethod::Solve(int flagA, int flagB, float a, float b, float &best)
{
    const bool knownA = flagA == MarchKnown || flagA == MarchIsolated;
    const bool knownB = flagB == MarchKnown || flagB == MarchIsolated;
    if (knownA && knownB) {
        // With both fixed, t solves (t-a)^2+(t-b)^2=1. For a=b=0 the smaller root, -0.707, is
        // below both, so the larger, 0.707, is taken. When a and b differ by more than the square
        // root of 2 there is no root, and the update counts as failed.
        const float discriminant = 2.0f - (a - b) * (a - b);
        if (discriminant < 0.0f) {
            ++m_failedUpdates;
            return;
        }
        const float s = std::sqrt(discriminant);
        float t = (a + b - s) / 2.0f;
        if (t < a || t < b)
            t = (a + b + s) / 2.0f;
        if (t < a || t < b)
            return;
        best = std::min(best, t);
    } else if (knownA) {
        // With one side fixed, the candidate is one step beyond it.
        best = std::min(best, a + 1.0f);
    } else if (knownB) {
        best = std::min(best, b + 1.0f);
    }
}
