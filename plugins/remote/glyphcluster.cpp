/*
 * Splits the glyph nodes of one language into spatial groups. The group count comes from counting
 * large gaps in the sorted x and then y coordinates. Start centres are random weighted averages of
 * all points; each point joins its nearest centre, and the centres then become group means. Points
 * are then moved one at a time while a move lowers the cost, with centres and populations updated
 * in place. The generator seed is a member, so successive calls draw different start centres.
 */
#include "glyphcluster.h"
#include "glyphnode.h"

#include <algorithm>
#include <vector>

namespace {

struct Point
{
    double x;
    double y;
};

// Squared distance; the comparisons below need no square root.
double distance2(const Point &a, const Point &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Counts a gap when it is more than twice the running mean of the gaps counted before it.
void countGaps(std::vector<unsigned> values, int *k, unsigned long long *mean)
{
    // values is a copy, so sorting leaves the caller's vector untouched. Equal values give a gap
    // of 0, which is never counted. Example with mean 0 and values 1, 2, 10: gap 1 > 0 counts and
    // sets mean to 1; gap 8 > 2 counts and mean becomes (1 + 8) / 2 = 4.
    std::sort(values.begin(), values.end());
    for (size_t i = 1; i < values.size(); ++i) {
        const unsigned long long gap = values[i] - values[i - 1];
        if (gap > 2 * *mean) {
            ++*k;
            *mean = *mean == 0 ? gap : (*mean + gap) / 2;
        }
    }
}

} // namespace

GlyphCluster::GlyphCluster(int maxPasses, int seed)
    : m_maxPasses(maxPasses)
    , m_seed(seed)
{
}

double GlyphCluster::Random()
{
    // Park-Miller minimal standard generator, by Schrage's method so nothing overflows.
    const int hi = m_seed / 127773;
    const int lo = m_seed % 127773;
    m_seed = 16807 * lo - 2836 * hi;
    if (m_seed < 0)
        m_seed += 2147483647;
    return m_seed * 4.656612875e-10;
}

int GlyphCluster::EstimateClusterCount(const LangNode *input)
{
    std::vector<unsigned> xs, ys;
    for (const GlyphNode *n : input->nodes) {
        xs.push_back(n->x);
        ys.push_back(n->y);
    }
    // k starts at 1 and both axes add to it, with the running mean carried from x into y, so
    // points with no large gap form one group.
    int k = 1;
    unsigned long long mean = 0;
    countGaps(xs, &k, &mean);
    countGaps(ys, &k, &mean);
    return k;
}

int GlyphCluster::Cluster(LangNode *input, LangNode **out, int *count)
{
    if (!input || !out || !count)
        return 0x10000;
    *out = nullptr;
    *count = 0;
    const int n = int(input->nodes.size());
    if (n == 0)
        return 0;

    std::vector<Point> points;
    points.reserve(size_t(n));
    for (const GlyphNode *g : input->nodes)
        points.push_back({double(g->x), double(g->y)});
    // k is at least 1, so the centre and population vectors are never empty.
    const int k = EstimateClusterCount(input);

    // Start centres: random convex combinations of all points.
    std::vector<Point> centre(size_t(k), Point{0, 0});
    std::vector<double> r(static_cast<size_t>(n));
    for (int c = 0; c < k; ++c) {
        double sum = 0;
        for (int j = 0; j < n; ++j) {
            r[size_t(j)] = Random();
            sum += r[size_t(j)];
        }
        for (int j = 0; j < n; ++j) {
            centre[size_t(c)].x += r[size_t(j)] / sum * points[size_t(j)].x;
            centre[size_t(c)].y += r[size_t(j)] / sum * points[size_t(j)].y;
        }
    }

    // Nearest centre; the lowest index wins a tie.
    std::vector<int> cluster(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        double best = 1e30;
        for (int c = 0; c < k; ++c) {
            const double d = distance2(points[size_t(i)], centre[size_t(c)]);
            if (d < best) {
                best = d;
                cluster[size_t(i)] = c;
            }
        }
    }
    std::vector<int> population(size_t(k), 0);
    std::vector<Point> sum(size_t(k), Point{0, 0});
    for (int i = 0; i < n; ++i) {
        const int c = cluster[size_t(i)];
        ++population[size_t(c)];
        sum[size_t(c)].x += points[size_t(i)].x;
        sum[size_t(c)].y += points[size_t(i)].y;
    }
    for (int c = 0; c < k; ++c) {
        const int p = population[size_t(c)];
        // An empty group's centre is set to the origin and its population stays 0.
        centre[size_t(c)] = p ? Point{sum[size_t(c)].x / p, sum[size_t(c)].y / p} : Point{0, 0};
    }

    std::vector<double> cost(static_cast<size_t>(n));
    // A point's cost is its squared distance to its centre, scaled by p / (p - 1) when its group
    // has p > 1 points: p = 3 at squared distance 4 costs 6.
    auto costOf = [&](int i) {
        const int c = cluster[size_t(i)];
        const int p = population[size_t(c)];
        double e = distance2(points[size_t(i)], centre[size_t(c)]);
        if (p > 1)
            e *= double(p) / double(p - 1);
        return e;
    };
    for (int i = 0; i < n; ++i)
        cost[size_t(i)] = costOf(i);

    // Single-point moves while one lowers the total cost.
    for (int pass = 0; pass < m_maxPasses; ++pass) {
        bool moved = false;
        for (int i = 0; i < n; ++i) {
            const int a = cluster[size_t(i)];
            // A lone point is never moved, so no group empties through a move, and pa - 1 below is
            // never zero.
            if (population[size_t(a)] <= 1)
                continue;
            double best = cost[size_t(i)];
            int target = a;
            for (int t = 0; t < k; ++t) {
                if (t == a)
                    continue;
                const double p = population[size_t(t)];
                // Joining a group of p points costs p / (p + 1) of the squared distance. The point
                // above, with cost 6, moves to a group of 1 at squared distance 10, since 1 * 10 /
                // 2 = 5 is lower; a tie keeps the current group.
                const double v = p * distance2(points[size_t(i)], centre[size_t(t)]) / (p + 1);
                if (best > v) {
                    best = v;
                    target = t;
                }
            }
            if (target == a)
                continue;
            const Point &pt = points[size_t(i)];
            const double pa = population[size_t(a)], pt2 = population[size_t(target)];
            Point &ca = centre[size_t(a)];
            Point &ct = centre[size_t(target)];
            // Both means are updated incrementally from the populations before the move, instead
            // of being summed again.
            ca = {(pa * ca.x - pt.x) / (pa - 1), (pa * ca.y - pt.y) / (pa - 1)};
            ct = {(pt2 * ct.x + pt.x) / (pt2 + 1), (pt2 * ct.y + pt.y) / (pt2 + 1)};
            ++population[size_t(target)];
            --population[size_t(a)];
            cluster[size_t(i)] = target;
            // Only points of the two changed groups need new costs, since every other centre and
            // population is unchanged.
            for (int j = 0; j < n; ++j) {
                if (cluster[size_t(j)] == a || cluster[size_t(j)] == target)
                    cost[size_t(j)] = costOf(j);
            }
            moved = true;
        }
        if (!moved)
            break;
    }

    // Non-empty clusters, numbered in cluster order.
    std::vector<int> number(size_t(k), -1);
    int used = 0;
    for (int c = 0; c < k; ++c) {
        if (population[size_t(c)] > 0)
            number[size_t(c)] = used++;
    }
    // n > 0 here, so at least one group is used; the array comes from new[] and the caller deletes
    // it.
    auto *nodes = new LangNode[size_t(used)];
    for (int c = 0; c < used; ++c)
        nodes[c].language = input->language;
    for (int i = 0; i < n; ++i)
        nodes[number[size_t(cluster[size_t(i)])]].AddNode(input->nodes[size_t(i)]);
    *out = nodes;
    *count = used;
    return 0;
}
