#include "biometrics/extractors/finger_iris/ridges/EyeElimination.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"

#include <algorithm>

namespace y::ridges {

namespace {

constexpr YByte ridge = 0;
constexpr YByte background = 255;

bool nearEdge(YInt32 x, YInt32 y, YInt32 w, YInt32 h)
{
    return x < 2 || y < 2 || x > w - 3 || y > h - 3;
}

// Whether two adjacent side neighbours (north and east, east and south, south and west,
// west and north) are both ridge: a start where a straight step could fall back.
bool hasAdjacentRidgeSides(const RidgeNeighbours& n)
{
    return (n[0] == ridge && n[2] == ridge) || (n[2] == ridge && n[4] == ridge) ||
           (n[4] == ridge && n[6] == ridge) || (n[6] == ridge && n[0] == ridge);
}

bool metEarlierBranch(const EyeTrace& trace, YInt32 branch, YInt32 x, YInt32 y)
{
    for (YInt32 k = 0; k < branch; ++k)
        if (trace.branches[size_t(k)].contains(x, y, 2)) return true;
    return false;
}

// Traces one branch from the start; false when no branch is left at the start.
bool traceBranch(EyeTrace& trace, YInt32 j, YInt32 w, YInt32 h, RowArray skeleton, YInt32 length)
{
    EyeBranch& branch = trace.branches[size_t(j)];
    branch = EyeBranch{};
    YInt32 x = trace.x0;
    YInt32 y = trace.y0;
    SideBlock sides;
    for (YInt32 i = 0;; ++i) {
        if (nearEdge(x, y, w, h)) {
            branch.status = eyeBranchBlocked;
            break;
        }
        RidgeNeighbours neighbours{};
        const YInt32 c = CrossingNumber(x, y, neighbours, skeleton);
        if (c == 0 && i == 0) return false;
        branch.xs[size_t(branch.count)] = x;
        branch.ys[size_t(branch.count)] = y;
        ++branch.count;
        if (j > 0 && metEarlierBranch(trace, j, x, y)) {
            skeleton[y][x] = background;
            branch.status = eyeBranchMet;
            break;
        }
        if (c != 1 && i > 1) {
            branch.status = c == 0 ? eyeBranchEnded : c == 2 ? eyeBranchMet : eyeBranchBlocked;
            break;
        }
        const bool blockSides = i == 0 && hasAdjacentRidgeSides(neighbours);
        skeleton[y][x] = background;
        const YInt32 next = NextRidgeNeighbour(neighbours);
        if (next >= 0) {
            x += clockwiseNeighbourOffsets[size_t(next)].dx;
            y += clockwiseNeighbourOffsets[size_t(next)].dy;
        }
        if (blockSides) sides.block(skeleton, trace.x0, trace.y0, x == trace.x0, y == trace.y0);
        if (i == 1) sides.release(skeleton);
        if (branch.count == length) {
            branch.status = eyeBranchFull;
            break;
        }
    }
    sides.release(skeleton);
    return true;
}

void paintBranch(const EyeBranch& branch, RowArray skeleton, YByte value, YInt32 from = 0, YInt32 to = -1)
{
    const YInt32 end = to < 0 ? branch.count : std::min(to, branch.count);
    for (YInt32 i = from; i < end; ++i) skeleton[branch.ys[size_t(i)]][branch.xs[size_t(i)]] = value;
}

void paintTrace(const EyeTrace& trace, RowArray skeleton, YByte value)
{
    for (YInt32 j = 0; j < trace.branchCount; ++j) paintBranch(trace.branches[size_t(j)], skeleton, value);
}

bool sameLastPoint(const EyeBranch& a, const EyeBranch& b)
{
    return a.lastX() == b.lastX() && a.lastY() == b.lastY();
}

// The two branches of T other than k.
std::array<YInt32, 2> others(YInt32 k)
{
    return {k == 0 ? 1 : 0, k == 2 ? 1 : 2};
}

// Redraws the first lengthT points of T's branches other than k and of T2's branches
// other than the bridge's, after branch k (the bridge) was erased.
void redrawBridgeEnds(const EyeTrace& t, YInt32 k, const EyeTrace& t2, YInt32 bridgeInT2, RowArray skeleton,
                      YInt32 lengthT)
{
    for (const YInt32 m : others(k)) paintBranch(t.branches[size_t(m)], skeleton, ridge, 0, std::max(lengthT, 0));
    for (const YInt32 n : others(bridgeInT2)) paintBranch(t2.branches[size_t(n)], skeleton, ridge, 0, std::max(lengthT, 0));
}

bool otherBranchesParallel(const EyeTrace& trace, YInt32 k, YInt32 dirDiff)
{
    const std::array<YInt32, 2> m = others(k);
    return AngleDiff(trace.branches[size_t(m[0])].direction, trace.branches[size_t(m[1])].direction) <= dirDiff;
}

// Branch k of T leads to another junction: looks there for a triangle or a bridge.
// True when it changed the skeleton, or when the far junction has no three branches
// (which ends the search).
bool repairBridge(const EyeTrace& t, YInt32 k, YInt32 shortBranches, YInt32 w, YInt32 h, RowArray skeleton,
                  const EyeParameters& p)
{
    const EyeBranch& bridge = t.branches[size_t(k)];
    EyeTrace t2;
    TraceEyeBranches(bridge.lastY(), t2, w, h, skeleton, bridge.lastX(), true, p.traceLength, p.oldMode);
    if (t2.branchCount != 3) return true;

    if (shortBranches > 1) {
        for (const YInt32 m : others(k))
            for (YInt32 n = 0; n < 3; ++n) {
                const EyeBranch& side = t.branches[size_t(m)];
                if (!sameLastPoint(side, t2.branches[size_t(n)])) continue;
                paintBranch(bridge, skeleton, background);
                paintBranch(side, skeleton, background);
                paintBranch(t2.branches[size_t(n)], skeleton, background);
                const YInt32 cx = (t.x0 + bridge.lastX() + side.lastX()) / 3;
                const YInt32 cy = (t.y0 + bridge.lastY() + side.lastY()) / 3;
                DrawRidgeLine(cx, cy, t.x0, t.y0, skeleton);
                DrawRidgeLine(cx, cy, bridge.lastX(), bridge.lastY(), skeleton);
                DrawRidgeLine(cx, cy, side.lastX(), side.lastY(), skeleton);
                return true;
            }
    }

    const YInt32 middle = bridge.count / 2;
    YInt32 bridgeInT2 = 0;
    for (YInt32 n = 0; n < 3; ++n)
        if (t2.branches[size_t(n)].contains(bridge.xs[size_t(middle)], bridge.ys[size_t(middle)])) {
            bridgeInT2 = n;
            break;
        }

    if (bridge.count < p.length2 && ClassifyBranchAngles(t, p.dir1, p.dir2, p.dir3, p.dir4, p.dir5) == 2 &&
        ClassifyBranchAngles(t2, p.dir1, p.dir2, p.dir3, p.dir4, p.dir5) == 2) {
        paintBranch(bridge, skeleton, background);
        redrawBridgeEnds(t, k, t2, bridgeInT2, skeleton, p.lengthT);
        return true;
    }
    if (bridge.count <= p.length3 && otherBranchesParallel(t, k, p.dirDiff) &&
        otherBranchesParallel(t2, bridgeInT2, p.dirDiff)) {
        paintBranch(bridge, skeleton, background, 1, bridge.count - 1);
        redrawBridgeEnds(t, k, t2, bridgeInT2, skeleton, p.lengthT);
        return true;
    }
    return false;
}

} // namespace

bool EyeBranch::contains(YInt32 x, YInt32 y, YInt32 from) const
{
    for (YInt32 i = from; i < count; ++i)
        if (xs[size_t(i)] == x && ys[size_t(i)] == y) return true;
    return false;
}

void TraceEyeBranches(YInt32 y0, EyeTrace& trace, YInt32 w, YInt32 h, RowArray skeleton, YInt32 x0, bool restore,
                      YInt32 traceLength, bool oldMode)
{
    trace = EyeTrace{};
    trace.x0 = x0;
    trace.y0 = y0;
    const YInt32 length = std::clamp(traceLength, 1, eyeBranchPoints);
    for (YInt32 j = 0; j < 3 && traceBranch(trace, j, w, h, skeleton, length); ++j) trace.branchCount = j + 1;
    paintTrace(trace, skeleton, restore ? ridge : background);
    for (YInt32 j = 0; j < trace.branchCount; ++j) {
        EyeBranch& branch = trace.branches[size_t(j)];
        branch.direction = DirectionOf(int64_t(branch.lastX()) - x0, int64_t(branch.lastY()) - y0, oldMode);
    }
    if (trace.branchCount == 3) {
        trace.diff01 = AngleDiff(trace.branches[0].direction, trace.branches[1].direction);
        trace.diff12 = AngleDiff(trace.branches[1].direction, trace.branches[2].direction);
        trace.diff02 = AngleDiff(trace.branches[0].direction, trace.branches[2].direction);
    }
}

YInt32 ClassifyBranchAngles(const EyeTrace& trace, YInt32 dir1, YInt32 dir2, YInt32 dir3, YInt32 dir4, YInt32 dir5)
{
    YInt32 widest;
    YInt32 p;
    YInt32 q;
    if (trace.diff02 > trace.diff01 && trace.diff02 > trace.diff12) {
        widest = trace.diff02, p = trace.diff01, q = trace.diff12;
    } else if (trace.diff01 < trace.diff12) {
        widest = trace.diff12, p = trace.diff02, q = trace.diff01;
    } else {
        widest = trace.diff01, p = trace.diff12, q = trace.diff02;
    }
    const auto between = [](YInt32 v, YInt32 low, YInt32 high) { return low < v && v < high; };
    if (dir1 < widest && between(p, dir4, dir3) && between(q, dir4, dir3)) return 1;
    if (widest <= dir2) return -1;
    if (between(p, dir5, dir2) && between(q, dir5, dir2)) return 2;
    return -1;
}

void EliminateEyeAt(YInt32 y, YInt32 x, YInt32 w, YInt32 h, RowArray skeleton, const EyeParameters& p)
{
    if (nearEdge(x, y, w, h) || skeleton[y][x] != ridge) return;
    RidgeNeighbours neighbours{};
    if (CrossingNumber(x, y, neighbours, skeleton) != 3) return;

    EyeTrace t;
    TraceEyeBranches(y, t, w, h, skeleton, x, false, p.traceLength, p.oldMode);
    const auto anyMet = [&] {
        for (YInt32 j = 0; j < t.branchCount; ++j)
            if (t.branches[size_t(j)].status == eyeBranchMet) return true;
        return false;
    };
    if (t.branchCount < 3 || !anyMet()) {
        paintTrace(t, skeleton, ridge);
        return;
    }

    // An eye: two branches end on the same point; the longer side of the loop goes.
    YInt32 loopA = -1;
    YInt32 loopB = -1;
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}})
        if (sameLastPoint(t.branches[size_t(a)], t.branches[size_t(b)])) loopA = a, loopB = b;
    if (loopA >= 0) {
        const YInt32 erased = t.branches[size_t(loopB)].count > t.branches[size_t(loopA)].count ? loopB : loopA;
        for (YInt32 j = 0; j < 3; ++j)
            if (j != erased) paintBranch(t.branches[size_t(j)], skeleton, ridge);
        return;
    }

    paintTrace(t, skeleton, ridge);
    YInt32 shortBranches = 0;
    for (const EyeBranch& branch : t.branches) shortBranches += branch.count <= p.length1;
    for (YInt32 k = 0; k < 3; ++k)
        if (t.branches[size_t(k)].status == eyeBranchMet && repairBridge(t, k, shortBranches, w, h, skeleton, p))
            return;
}

void EliminateEyes(YInt32 w, YInt32 h, RowArray skeleton, const YByte* const* orientations, const EyeParameters& p)
{
    constexpr YInt32 margin = 21;
    for (YInt32 y = margin; y < h - margin; ++y)
        for (YInt32 x = margin; x < w - margin; ++x)
            if ((orientations[y][x] & badOrientationBit) == 0) EliminateEyeAt(y, x, w, h, skeleton, p);
}

} // namespace y::ridges
