#include "biometrics/extractors/finger_iris/iris/IrisCircleVote.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace y::iris {
namespace {

constexpr int spreadDegrees = 5;
constexpr int sideDistance = 4;
constexpr int maxDarkerCandidates = 15;

struct Accumulator {
    int64_t U, V, nb;
    std::vector<int32_t> votes, side;
    int64_t cell(int64_t bin, int64_t row, int64_t column) const { return (bin * U + row) * V + column; }
};

// dx = round(r cos d), dy = round(r sin d) for d = 0..180 degrees; row 180 is zero.
struct OffsetTable {
    int rmin, columns;
    std::vector<int> dx, dy;
    OffsetTable(int rmin_, int rmax) : rmin(rmin_), columns(rmax - rmin_ + 1), dx(static_cast<std::size_t>(181 * columns), 0), dy(static_cast<std::size_t>(181 * columns), 0)
    {
        for (int d = 0; d < 180; ++d)
            for (int r = rmin; r <= rmax; ++r) {
                const double a = d * std::numbers::pi / 180.0;
                dx[static_cast<std::size_t>(d * columns + r - rmin)] = static_cast<int>(std::round(r * std::cos(a)));
                dy[static_cast<std::size_t>(d * columns + r - rmin)] = static_cast<int>(std::round(r * std::sin(a)));
            }
    }
};

int RoundedDirection(float degrees) { return static_cast<int>(std::round(degrees)); }

void CastVotes(const ByteImage& edges, const IrisEdges& g, int rmin, int rmax, CircleHint hint, Accumulator& acc)
{
    const int w = edges.width, h = edges.height;
    int x0 = 0, x1 = w, y0 = 0, y1 = h;
    if (hint.x != -1 && hint.tolerance != -1) {
        x0 = std::max(0, hint.x - rmax - hint.tolerance);
        x1 = std::min(w, hint.x + rmax + hint.tolerance + 1);
    }
    if (hint.y != -1 && hint.tolerance != -1) {
        y0 = std::max(0, hint.y - rmax - hint.tolerance);
        y1 = std::min(h, hint.y + rmax + hint.tolerance + 1);
    }
    const OffsetTable table(rmin, rmax);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!edges.at(x, y))
                continue;
            const bool forward = g.theta.at(x, y) >= 0;
            const int base = RoundedDirection(g.direction.at(x, y)) + 180 - spreadDegrees;
            for (int i = 0; i <= 2 * spreadDegrees; ++i) {
                const int e = (base + i) % 180;
                for (int r = rmin, bin = 0; r <= rmax; r += 2, ++bin) {
                    const int dx = table.dx[static_cast<std::size_t>(e * table.columns + r - rmin)];
                    const int dy = table.dy[static_cast<std::size_t>(e * table.columns + r - rmin)];
                    const int cx = forward ? x - dx : x + dx, cy = forward ? y + dy : y - dy;
                    if (cx < 0 || cy < 0 || cx >= w || cy >= h)
                        continue;
                    const int64_t c = acc.cell(bin, cy / 2, cx / 2);
                    ++acc.votes[static_cast<std::size_t>(c)];
                    if (x >= cx + sideDistance)
                        ++acc.side[static_cast<std::size_t>(c)];
                    else if (x <= cx - sideDistance)
                        --acc.side[static_cast<std::size_t>(c)];
                }
            }
        }
}

void DropOneSidedCells(Accumulator& acc)
{
    for (size_t c = 0; c < acc.votes.size(); ++c)
        if (std::abs(acc.side[c]) > acc.votes[c] / 2)
            acc.votes[c] = 0;
}

// Each value becomes the sum of itself and its two neighbours; the ends are kept.
void SumThreeTaps(std::vector<int32_t>& v, int64_t start, int64_t step, int64_t count)
{
    if (count < 3)
        return;
    int32_t previous = v[static_cast<std::size_t>(start)];
    for (int64_t i = 1; i + 1 < count; ++i) {
        const int64_t at = start + i * step;
        const int32_t current = v[static_cast<std::size_t>(at)];
        v[static_cast<std::size_t>(at)] = previous + current + v[static_cast<std::size_t>(at + step)];
        previous = current;
    }
}

void SmoothVotes(Accumulator& acc, int rmin, int rmax, CircleHint hint)
{
    const int64_t bins = std::min<int64_t>(acc.nb, (rmax - rmin + 1) / 2);
    const int64_t c0 = std::max<int64_t>(0, hint.x / 2 - hint.tolerance / 2);
    const int64_t c1 = std::min<int64_t>(acc.V - 1, hint.x / 2 + hint.tolerance / 2);
    const int64_t r0 = std::max<int64_t>(0, hint.y / 2 - hint.tolerance / 2);
    const int64_t r1 = std::min<int64_t>(acc.U - 1, hint.y / 2 + hint.tolerance / 2);
    if (c1 < c0 || r1 < r0 || bins < 1)
        return;
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t b = 0; b < bins; ++b)
            for (int64_t r = r0; r <= r1; ++r)
                SumThreeTaps(acc.votes, acc.cell(b, r, c0), 1, c1 - c0 + 1);
        for (int64_t b = 0; b < bins; ++b)
            for (int64_t c = c0; c <= c1; ++c)
                SumThreeTaps(acc.votes, acc.cell(b, r0, c), acc.V, r1 - r0 + 1);
        if (bins >= 3)
            for (int64_t r = r0; r <= r1; ++r)
                for (int64_t c = c0; c <= c1; ++c)
                    SumThreeTaps(acc.votes, acc.cell(0, r, c), acc.U * acc.V, bins);
    }
}

// Weights the votes by closeness to the hinted centre; cells beyond the tolerance drop out.
void ApplyHintPrior(Accumulator& acc, CircleHint hint)
{
    const double t2 = double(hint.tolerance) * hint.tolerance;
    for (int64_t b = 0; b < acc.nb; ++b)
        for (int64_t r = 0; r < acc.U; ++r)
            for (int64_t c = 0; c < acc.V; ++c) {
                const double dx = hint.x - 2.0 * c, dy = hint.y - 2.0 * r, d2 = dx * dx + dy * dy;
                int32_t& votes = acc.votes[static_cast<std::size_t>(acc.cell(b, r, c))];
                if (d2 > t2)
                    votes = 0;
                else if (t2 > 0)
                    votes = static_cast<int32_t>(std::floor(0.5 + (1.0 - d2 / t2) * votes));
            }
}

// The best candidate cell (first on ties), or -1 when none beats the first cell.
int64_t BestCell(const Accumulator& acc)
{
    const int64_t begin = acc.U * acc.V, end = (acc.U * acc.V - 1) * acc.nb;
    int64_t best = -1;
    int32_t bestVotes = acc.votes.empty() ? 0 : acc.votes[0];
    for (int64_t c = begin; c < end; ++c)
        if (acc.votes[static_cast<std::size_t>(c)] > bestVotes) {
            bestVotes = acc.votes[static_cast<std::size_t>(c)];
            best = c;
        }
    return best;
}

FoundCircle CircleOfCell(const Accumulator& acc, int64_t cell, int rmin)
{
    const int64_t plane = acc.U * acc.V;
    const int64_t bin = cell / plane, inPlane = cell % plane;
    return {true, int(2 * (inPlane % acc.V)), int(2 * (inPlane / acc.V)), int(rmin + 2 * bin)};
}

// A much darker circle with more than half the winner's votes replaces it: the pupil is
// the darkest round region, and an iris or eyelid circle may collect more votes.
FoundCircle PreferDarkerCandidate(const ByteImage& darkness, Accumulator& acc, int64_t winner, int rmin)
{
    const FoundCircle first = CircleOfCell(acc, winner, rmin);
    const int32_t winnerVotes = acc.votes[static_cast<std::size_t>(winner)];
    const int winnerMedian = CircleMedian(darkness, first.cx, first.cy, first.r);
    FoundCircle result = first;
    for (int64_t b = 0; b < acc.nb; ++b)
        for (int64_t r = 0; r < acc.U; ++r)
            for (int64_t c = 0; c < acc.V; ++c)
                if (b == 0 || b == acc.nb - 1 || r == 0 || r == acc.U - 1 || c == 0 || c == acc.V - 1)
                    acc.votes[static_cast<std::size_t>(acc.cell(b, r, c))] = 0;
    acc.votes[static_cast<std::size_t>(winner)] = 0;
    for (int n = 0; n < maxDarkerCandidates; ++n) {
        const int64_t next = BestCell(acc);
        if (next < 0 || !(2 * int64_t(acc.votes[static_cast<std::size_t>(next)]) > winnerVotes))
            break;
        const FoundCircle candidate = CircleOfCell(acc, next, rmin);
        if (2 * CircleMedian(darkness, candidate.cx, candidate.cy, candidate.r) < winnerMedian)
            result = candidate;
        acc.votes[static_cast<std::size_t>(next)] = 0;
    }
    return result;
}

} // namespace

int CircleMedian(const ByteImage& image, int cx, int cy, int r)
{
    int64_t histogram[256] = {};
    int64_t total = 0;
    for (int y = std::max(0, cy - r); y <= std::min(image.height - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(image.width - 1, cx + r); ++x)
            if (int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy) <= int64_t(r) * r) {
                ++histogram[image.at(x, y)];
                ++total;
            }
    int64_t running = 0;
    for (int level = 0; level < 256; ++level) {
        running += histogram[level];
        if (running >= total / 2)
            return level + 1;
    }
    return 256;
}

YResult VoteForCircle(const ByteImage& darkness, ByteImage& edges, const IrisEdges& gradients, int rmin, int rmax,
                      CircleHint hint, VoteMode mode, FoundCircle* pCircle)
{
    *pCircle = FoundCircle{};
    if (rmin > rmax)
        return 0;
    Accumulator acc{(int64_t(edges.height) + 1) / 2, (int64_t(edges.width) + 1) / 2, (int64_t(rmax) - rmin + 2) / 2, {}, {}};
    const uint64_t cells = uint64_t(acc.U) * uint64_t(acc.V) * uint64_t(acc.nb);
    if (cells * sizeof(int32_t) > maxAccumulatorBytes)
        return -4;
    try {
        acc.votes.assign(cells, 0);
        acc.side.assign(cells, 0);
    } catch (const std::bad_alloc&) {
        return -4;
    }
    if (mode == VoteMode::refining)
        for (int y = 0; y < edges.height; ++y)
            for (int x = 0; x < edges.width; ++x) {
                const int e = RoundedDirection(gradients.direction.at(x, y));
                if (edges.at(x, y) && e >= 61 && e <= 119)
                    edges.at(x, y) = 0;
            }
    CastVotes(edges, gradients, rmin, rmax, hint, acc);
    if (mode == VoteMode::first)
        DropOneSidedCells(acc);
    else
        SmoothVotes(acc, rmin, rmax, hint);
    if (hint.tolerance >= 0 && hint.x != -1 && hint.y != -1)
        ApplyHintPrior(acc, hint);
    const int64_t winner = BestCell(acc);
    if (winner < 0)
        return 0;
    *pCircle = mode == VoteMode::first ? PreferDarkerCandidate(darkness, acc, winner, rmin) : CircleOfCell(acc, winner, rmin);
    return 0;
}

} // namespace y::iris
