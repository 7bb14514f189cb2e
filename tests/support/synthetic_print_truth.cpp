#include "synthetic_print_truth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ytest {

namespace {

constexpr int edgeMargin = 16;
constexpr int minimumSpacing = 10;
// Detections of one minutia on a thick junction lie this close together.
constexpr int sameMinutiaDistance = 2;
// Steps traced along a ridge for a direction, and the fewest that make one.
constexpr int traceSteps = 12;
constexpr int shortestTrace = 5;

struct Offset {
    int dx, dy;
};
// Clockwise from north, y growing downwards.
constexpr std::array<Offset, 8> ring = {{{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

class Skeleton {
public:
    Skeleton(std::vector<uint8_t> pixels, int width, int height)
        : pixels_(std::move(pixels)), width_(width), height_(height)
    {
    }

    bool on(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && pixels_[size_t(y) * size_t(width_) + size_t(x)] != 0;
    }

    // The runs of skeleton pixels in the 8-neighbour ring of (x, y): each run as the ring
    // indexes it covers. As many runs as background-to-ridge transitions round the ring.
    std::vector<std::vector<int>> neighbourRuns(int x, int y) const
    {
        std::array<bool, 8> set{};
        for (int i = 0; i < 8; ++i) set[i] = on(x + ring[i].dx, y + ring[i].dy);
        std::vector<std::vector<int>> runs;
        for (int i = 0; i < 8; ++i) {
            if (!set[i] || set[(i + 7) % 8]) continue; // not the first pixel of a run
            std::vector<int> run;
            for (int j = i; set[j % 8] && run.size() < 8; ++j) run.push_back(j % 8);
            runs.push_back(run);
        }
        if (runs.empty() && std::all_of(set.begin(), set.end(), [](bool b) { return b; })) runs.push_back({});
        return runs;
    }

private:
    std::vector<uint8_t> pixels_;
    int width_;
    int height_;
};

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

int directionTowards(Point from, Point to)
{
    const double angle = std::atan2(double(to.y - from.y), double(to.x - from.x));
    return int(std::lround(angle * 128 / std::numbers::pi)) & 0xFF;
}

// Follows the skeleton from start (next to origin), never back through the origin or the
// blocked pixels; the point reached and the steps taken.
std::pair<Point, int> traceFrom(const Skeleton& skeleton, Point origin, Point start, std::vector<Point> visited)
{
    visited.push_back(origin);
    visited.push_back(start);
    Point current = start;
    int steps = 1;
    // Side neighbours first, so that a staircase is walked pixel by pixel.
    static constexpr std::array<int, 8> order = {0, 2, 4, 6, 1, 3, 5, 7};
    while (steps < traceSteps) {
        bool moved = false;
        for (int i : order) {
            const Point next{current.x + ring[i].dx, current.y + ring[i].dy};
            if (!skeleton.on(next.x, next.y) || std::find(visited.begin(), visited.end(), next) != visited.end())
                continue;
            visited.push_back(next);
            current = next;
            moved = true;
            break;
        }
        if (!moved) break;
        ++steps;
    }
    return {current, steps};
}

Point runStart(Point at, const std::vector<int>& run)
{
    int chosen = run.front();
    for (int i : run)
        if (i % 2 == 0) {
            chosen = i;
            break;
        }
    return {at.x + ring[chosen].dx, at.y + ring[chosen].dy};
}

// -1 when a branch is too short to give a direction.
int branchDirection(const Skeleton& skeleton, Point at, const std::vector<std::vector<int>>& runs, size_t branch)
{
    std::vector<Point> blocked;
    for (size_t other = 0; other < runs.size(); ++other)
        if (other != branch)
            for (int i : runs[other]) blocked.push_back({at.x + ring[i].dx, at.y + ring[i].dy});
    const auto [end, steps] = traceFrom(skeleton, at, runStart(at, runs[branch]), blocked);
    return steps < shortestTrace ? -1 : directionTowards(at, end);
}

int circularDifference(int a, int b)
{
    const int d = std::abs(a - b);
    return d > 128 ? 256 - d : d;
}

int circularMean(int a, int b)
{
    const int d = std::abs(a - b);
    if (d <= 128) return (a + b) / 2;
    return (std::max(a, b) + (256 - d) / 2) & 0xFF;
}

// The two branches of a bifurcation leave side by side; its direction runs between them.
int bifurcationDirection(const Skeleton& skeleton, Point at, const std::vector<std::vector<int>>& runs)
{
    std::array<int, 3> d{};
    for (size_t b = 0; b < 3; ++b) {
        d[b] = branchDirection(skeleton, at, runs, b);
        if (d[b] < 0) return -1;
    }
    std::pair<int, int> closest{0, 1};
    for (const auto& pair : {std::pair{0, 2}, std::pair{1, 2}})
        if (circularDifference(d[pair.first], d[pair.second]) < circularDifference(d[closest.first], d[closest.second]))
            closest = pair;
    return circularMean(d[closest.first], d[closest.second]);
}

bool farFromEdge(const Ellipse& foreground, Point p)
{
    for (int k = 0; k < 32; ++k) {
        const double angle = 2 * std::numbers::pi * k / 32;
        if (foreground.normalisedRadiusSquared(p.x + edgeMargin * std::cos(angle), p.y + edgeMargin * std::sin(angle)) >= 1)
            return false;
    }
    return true;
}

double distanceBetween(const MinutiaTruth& a, const MinutiaTruth& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

// The first of several detections of one minutia, in scan order.
std::vector<MinutiaTruth> mergeDetections(const std::vector<MinutiaTruth>& found)
{
    std::vector<MinutiaTruth> merged;
    for (const MinutiaTruth& m : found) {
        const bool seen = std::any_of(merged.begin(), merged.end(), [&](const MinutiaTruth& kept) {
            return kept.type == m.type && std::abs(kept.x - m.x) <= sameMinutiaDistance &&
                   std::abs(kept.y - m.y) <= sameMinutiaDistance;
        });
        if (!seen) merged.push_back(m);
    }
    return merged;
}

} // namespace

std::vector<uint8_t> ThinRidges(const std::vector<uint8_t>& binary, int width, int height)
{
    std::vector<uint8_t> on(binary.size());
    for (size_t i = 0; i < binary.size(); ++i) on[i] = binary[i] == 0;
    const auto at = [&](int x, int y) -> int {
        return x >= 0 && y >= 0 && x < width && y < height ? on[size_t(y) * size_t(width) + size_t(x)] : 0;
    };
    std::vector<size_t> removable;
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            removable.clear();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    if (!at(x, y)) continue;
                    std::array<int, 8> p{};
                    for (int i = 0; i < 8; ++i) p[i] = at(x + ring[i].dx, y + ring[i].dy);
                    int neighbours = 0;
                    int transitions = 0;
                    for (int i = 0; i < 8; ++i) {
                        neighbours += p[i];
                        transitions += !p[i] && p[(i + 1) % 8];
                    }
                    if (neighbours < 2 || neighbours > 6 || transitions != 1) continue;
                    // p[0] north, p[2] east, p[4] south, p[6] west.
                    const bool first = !(p[0] && p[2] && p[4]) && !(p[2] && p[4] && p[6]);
                    const bool second = !(p[0] && p[2] && p[6]) && !(p[0] && p[4] && p[6]);
                    if (pass == 0 ? first : second) removable.push_back(size_t(y) * size_t(width) + size_t(x));
                }
            for (size_t i : removable) on[i] = 0;
            changed = changed || !removable.empty();
        }
    }
    return on;
}

std::vector<MinutiaTruth> FindMinutiaTruth(const SyntheticPrint& print)
{
    const Skeleton skeleton(ThinRidges(print.master, print.width, print.height), print.width, print.height);
    std::vector<MinutiaTruth> found;
    for (int y = 1; y < print.height - 1; ++y)
        for (int x = 1; x < print.width - 1; ++x) {
            if (!skeleton.on(x, y)) continue;
            const Point at{x, y};
            const std::vector<std::vector<int>> runs = skeleton.neighbourRuns(x, y);
            if (runs.size() != 1 && runs.size() != 3) continue;
            const bool ending = runs.size() == 1;
            // A lone run of more than two pixels is the side of a thick stroke, not an end.
            if (ending && (runs.front().empty() || runs.front().size() > 2)) continue;
            const int direction = ending ? branchDirection(skeleton, at, runs, 0) : bifurcationDirection(skeleton, at, runs);
            if (direction < 0) continue;
            found.push_back({x, y, ending ? ridgeEnding : ridgeBifurcation, direction});
        }
    found = mergeDetections(found);

    std::vector<MinutiaTruth> truth;
    for (const MinutiaTruth& m : found) {
        if (!farFromEdge(print.foreground, {m.x, m.y})) continue;
        const bool crowded = std::any_of(found.begin(), found.end(), [&](const MinutiaTruth& other) {
            return &other != &m && distanceBetween(m, other) < minimumSpacing;
        });
        if (!crowded) truth.push_back(m);
    }
    return truth;
}

} // namespace ytest
