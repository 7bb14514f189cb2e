/*
 * Follows ridges by erasing the pixels already walked, so that the interior of a ridge looks like
 * a ridge end and a crossing number of 1 means exactly one way on. The trace loops share a fixed
 * order: test the length, test the border, let CrossingNumber fill the neighbours, then let
 * StepAlongRidge record, erase and move. The displacement from the start becomes the direction.
 * The point record is what allows RidgeEndDirection and TraceBranchesRestoring to paint the
 * skeleton back, while BifurcationDirection combines three such branch directions into one.
 */
#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"

#include "biometrics/extractors/finger_iris/ridges/LineStepper.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "core/YMemory.h"

#include <algorithm>
#include <limits>

namespace y::ridges {

namespace {

constexpr YByte ridge = 0;
constexpr YByte background = 255;

// Clockwise indexes in the order a step tries them: the four side neighbours first.
constexpr std::array<YInt32, 8> stepOrder = {0, 2, 4, 6, 1, 3, 5, 7};

int64_t squaredDistance(int64_t dx, int64_t dy)
{
    return dx * dx + dy * dy;
}

// Whether a trace that has taken `steps` steps to (x, y) from (x0, y0) has reached
// length L (or min): by squared distance or by steps.
bool reached(int64_t steps, YInt32 x, YInt32 y, YInt32 x0, YInt32 y0, YInt32 length, bool distanceMode)
{
    // Comparing squares avoids a root: with length 10, a displacement of (8, 6) gives 100 and has
    // arrived, however many steps the ridge took to get there.
    if (distanceMode) return squaredDistance(int64_t(x) - x0, int64_t(y) - y0) >= int64_t(length) * length;
    return steps >= length;
}

// The trace loops test this before CrossingNumber, which reads all eight neighbours without
// checking bounds.
bool onBorder(YInt32 x, YInt32 y, YInt32 w, YInt32 h)
{
    return x <= 0 || y <= 0 || x >= w - 1 || y >= h - 1;
}

} // namespace

const std::array<PixelOffset, 8> clockwiseNeighbourOffsets = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

void SideBlock::block(RowArray skeleton, YInt32 x0, YInt32 y0, bool keptX, bool keptY)
{
    // A diagonal first step keeps neither coordinate, so nothing is blocked. A step that found no
    // neighbour keeps both, and all four sides are held.
    if (keptX) hold(skeleton, x0 - 1, y0), hold(skeleton, x0 + 1, y0);
    if (keptY) hold(skeleton, x0, y0 - 1), hold(skeleton, x0, y0 + 1);
}

void SideBlock::blockAllBut(RowArray skeleton, YInt32 x0, YInt32 y0, YInt32 x, YInt32 y)
{
    for (const YInt32 side : {0, 2, 4, 6}) {
        const YInt32 sx = x0 + clockwiseNeighbourOffsets[size_t(side)].dx;
        const YInt32 sy = y0 + clockwiseNeighbourOffsets[size_t(side)].dy;
        // If (x, y) is a diagonal neighbour, no side matches it and all four are held, which just
        // fills held_.
        if (sx != x || sy != y) hold(skeleton, sx, sy);
    }
}

void SideBlock::release(RowArray skeleton)
{
    // Given back in reverse, so that a pixel held twice ends with its first value.
    while (count_ > 0) {
        --count_;
        skeleton[held_[count_].y][held_[count_].x] = held_[count_].value;
    }
}

void SideBlock::hold(RowArray skeleton, YInt32 x, YInt32 y)
{
    // There is no bounds check: at most four pixels may be held between two releases. The old
    // value must be read before it is overwritten.
    held_[size_t(count_++)] = {x, y, skeleton[y][x]};
    skeleton[y][x] = background;
}

PointRecord::~PointRecord()
{
    YMemFree(xs_);
    YMemFree(ys_);
}

YResult PointRecord::allocate(int64_t capacity)
{
    YMemFree(xs_);
    YMemFree(ys_);
    // Cleared before the new allocations, so that a failure leaves an empty record and the
    // destructor does not free the old arrays again.
    xs_ = ys_ = nullptr;
    count_ = capacity_ = 0;
    const int64_t room = std::clamp<int64_t>(capacity, 1, std::numeric_limits<YInt32>::max());
    const YSizeType bytes = YSizeType(room) * sizeof(YInt32);
    void* xs = nullptr;
    void* ys = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(bytes, &xs));
    const YResult result = YMemAlloc(bytes, &ys);
    if (result < 0) {
        // The members do not own xs yet, so the destructor would not free it.
        YMemFree(xs);
        return result;
    }
    xs_ = static_cast<YInt32*>(xs);
    ys_ = static_cast<YInt32*>(ys);
    capacity_ = YInt32(room);
    return 0;
}

bool PointRecord::append(YInt32 x, YInt32 y)
{
    if (full()) return false;
    xs_[count_] = x;
    ys_[count_] = y;
    ++count_;
    return true;
}

void PointRecord::paint(RowArray skeleton, YByte value) const
{
    // A pixel recorded more than once, like the start of a bifurcation, does no harm because all
    // entries get the same value.
    for (YInt32 i = 0; i < count_; ++i) skeleton[ys_[i]][xs_[i]] = value;
}

int64_t TraceCapacity(YInt32 L, bool distanceMode, YInt32 w, YInt32 h)
{
    if (L <= 0) return 0;
    // L = 20 allows 400 steps in distance mode, as a winding ridge needs more steps than its
    // reach, and 20 in step mode. A 15 x 15 image lowers the 400 to 225.
    const int64_t wanted = distanceMode ? int64_t(L) * L : int64_t(L);
    return std::min(wanted, int64_t(std::max(w, 0)) * std::max(h, 0));
}

YInt32 CrossingNumber(YInt32 x, YInt32 y, RidgeNeighbours& neighbours, const YByte* const* skeleton)
{
    for (size_t i = 0; i < clockwiseNeighbourOffsets.size(); ++i)
        neighbours[i] = skeleton[y + clockwiseNeighbourOffsets[i].dy][x + clockwiseNeighbourOffsets[i].dx];
    // Repeating north closes the circle, so the pair north-west to north is counted too. Ridge at
    // north and south only gives 2; ridge at north and north-east gives 1, since touching
    // neighbours form one branch.
    neighbours[8] = neighbours[0];
    YInt32 crossings = 0;
    for (size_t i = 0; i < 8; ++i) crossings += neighbours[i] == background && neighbours[i + 1] == ridge;
    return crossings;
}

YInt32 NextRidgeNeighbour(const RidgeNeighbours& neighbours)
{
    // Sides come before diagonals so that a corner is walked pixel by pixel. Going straight to
    // north-east would leave a ridge pixel at east behind, still black, to disturb later crossing
    // numbers.
    for (const YInt32 i : stepOrder)
        if (neighbours[size_t(i)] == ridge) return i;
    return -1;
}

bool StepAlongRidge(YInt32& x, YInt32& y, PointRecord& record, const RidgeNeighbours& neighbours,
                    RowArray skeleton)
{
    // Recording comes before erasing, because a pixel erased without a record could not be
    // restored. The neighbours must be those CrossingNumber filled for this same (x, y).
    if (!record.append(x, y)) return false;
    skeleton[y][x] = background;
    const YInt32 next = NextRidgeNeighbour(neighbours);
    if (next >= 0) {
        x += clockwiseNeighbourOffsets[size_t(next)].dx;
        y += clockwiseNeighbourOffsets[size_t(next)].dy;
    }
    return true;
}

void RecordLinePoints(YInt32 x0, YInt32 y0, YInt32 x1, YInt32 y1, PointRecord& record)
{
    ForEachLinePoint(x0, y0, x1, y1, [&](int64_t x, int64_t y) { return record.append(YInt32(x), YInt32(y)); });
}

YInt32 IsLineClear(YInt32 x0, YInt32 y0, YInt32 x1, YInt32 y1, const YByte* const* skeleton)
{
    if (x0 == x1 && y0 == y1) return 1;
    const bool clear = ForEachLinePoint(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
        // The start may be ridge without blocking the line, and the end point is not visited, so a
        // line between two ridge pixels can still count as clear.
        return (x == x0 && y == y0) || skeleton[y][x] != ridge;
    });
    return clear ? 0 : 1;
}

void DrawRidgeLine(YInt32 x0, YInt32 y0, YInt32 x1, YInt32 y1, RowArray skeleton)
{
    // The stepper leaves out the end point, so it is painted separately; this also covers
    // coinciding points.
    skeleton[y1][x1] = ridge;
    ForEachLinePoint(x0, y0, x1, y1, [&](int64_t x, int64_t y) { skeleton[y][x] = ridge; });
}

YInt32 TraceRidgeDirection(YInt32 w, YInt32 h, RowArray skeleton, YInt32 y0, YInt32 x0, YInt32 L, YInt32 min,
                           int64_t capacity, bool distanceMode, bool oldMode, PointRecord& record)
{
    YInt32 x = x0;
    YInt32 y = y0;
    int64_t steps = 0;
    RidgeNeighbours neighbours{};
    while (steps < capacity) {
        if (reached(steps, x, y, x0, y0, L, distanceMode)) break;
        if (onBorder(x, y, w, h)) break;
        // Also fills the neighbours for the step below. A result of 1 guarantees a ridge
        // neighbour, so the step does move. The pixel where the trace stops is neither erased nor
        // recorded.
        if (CrossingNumber(x, y, neighbours, skeleton) != 1) break;
        if (!StepAlongRidge(x, y, record, neighbours, skeleton)) break;
        ++steps;
    }
    // Checked whatever ended the loop, so a trace cut short by a junction or the border still
    // counts if it got as far as min.
    if (!reached(steps, x, y, x0, y0, min, distanceMode)) return -1;
    return DirectionOf(int64_t(x) - x0, int64_t(y) - y0, oldMode);
}

YResult RidgeEndDirection(bool distanceMode, RowArray skeleton, YInt32 w, YInt32 h, YInt32 y0, YInt32 x0,
                          YInt32 L, YInt32 min, bool oldMode, YInt32* pDirection)
{
    const int64_t capacity = TraceCapacity(L, distanceMode, w, h);
    PointRecord record;
    Y_RETURN_IF_FAILED(record.allocate(capacity));
    *pDirection = TraceRidgeDirection(w, h, skeleton, y0, x0, L, min, capacity, distanceMode, oldMode, record);
    // The record holds exactly the pixels this trace erased, so painting them black undoes it.
    record.paint(skeleton, ridge);
    return 0;
}

void TraceBranches(YInt32 y0, YInt32 w, YInt32 h, RowArray skeleton, YInt32 x0, YInt32 L, YInt32 min,
                   int64_t stepBudget, bool distanceMode, bool oldMode, YInt32 directions[3], PointRecord& record)
{
    directions[0] = directions[1] = directions[2] = -1;
    int64_t budget = stepBudget;
    RidgeNeighbours neighbours{};
    for (YInt32 branch = 0; branch < 3; ++branch) {
        YInt32 x = x0;
        YInt32 y = y0;
        int64_t steps = 0;
        SideBlock sides;
        while (steps < budget) {
            if (reached(steps, x, y, x0, y0, L, distanceMode)) break;
            if (onBorder(x, y, w, h)) break;
            // CrossingNumber stands first so that it runs, and fills the neighbours, even during
            // the early steps. Those steps ignore its value because the start is itself a junction
            // and the other branches are still close by.
            if (CrossingNumber(x, y, neighbours, skeleton) != 1 && steps > 2) break;
            if (!StepAlongRidge(x, y, record, neighbours, skeleton)) break;
            ++steps;
            // After a vertical first step the left and right neighbours of the start are hidden,
            // after a horizontal one the upper and lower. The second step then cannot turn into
            // another branch.
            if (steps == 1) sides.block(skeleton, x0, y0, x == x0, y == y0);
            if (steps == 2) sides.release(skeleton);
        }
        sides.release(skeleton); // a branch that ended after one step
        // Pixels of finished branches stay erased, which is why the next round, starting again
        // from (x0, y0), picks a different branch. After a short one the rest are not tried.
        if (!reached(steps, x, y, x0, y0, min, distanceMode)) return;
        directions[branch] = DirectionOf(int64_t(x) - x0, int64_t(y) - y0, oldMode);
        // The budget is shared, so the three branches together take no more than stepBudget steps,
        // which is also the room TraceBranchesRestoring gives the record.
        budget -= steps;
    }
}

YResult TraceBranchesRestoring(YInt32 y0, YInt32 w, YInt32 h, RowArray skeleton, YInt32 x0, YInt32 L,
                               YInt32 min, bool distanceMode, bool oldMode, YInt32 directions[3])
{
    const int64_t capacity = 3 * TraceCapacity(L, distanceMode, w, h);
    PointRecord record;
    Y_RETURN_IF_FAILED(record.allocate(capacity));
    TraceBranches(y0, w, h, skeleton, x0, L, min, capacity, distanceMode, oldMode, directions, record);
    record.paint(skeleton, ridge);
    return 0;
}

YInt32 MeanDirection(YInt32 a, YInt32 b)
{
    const YInt32 spread = a > b ? a - b : b - a;
    // Up to half a circle apart the plain average lies on the shorter arc. Beyond that the mean
    // crosses the seam: 250 and 10 have spread 240, and 250 + 16 / 2 = 258 wraps to 2.
    if (spread < 129) return (a + b) / 2;
    return (std::max(a, b) + (256 - spread) / 2) % 256;
}

YResult BifurcationDirection(YInt32 w, YInt32 h, RowArray skeleton, YInt32 y0, YInt32 x0, YInt32 L, YInt32 min,
                             bool distanceMode, bool oldMode, bool useHeuristics, YInt32* pDirection)
{
    YInt32 d[3];
    // A failure returns before *pDirection is written, so the caller must check the result first.
    Y_RETURN_IF_FAILED(TraceBranchesRestoring(y0, w, h, skeleton, x0, L, min, distanceMode, oldMode, d));
    *pDirection = -1;
    if (d[0] < 0 || d[1] < 0 || d[2] < 0) return 0;
    const YInt32 o = AngleDiff(d[2], d[1]);
    const YInt32 t = AngleDiff(d[1], d[0]);
    const YInt32 v = AngleDiff(d[2], d[0]);
    // Directions 0, 30 and 60 differ by 30, 30 and 60, all within 63, so no pair stands out and
    // the result stays -1.
    if (useHeuristics && (std::min({o, t, v}) == 0 || std::max({o, t, v}) <= 63)) return 0;
    // Directions 10, 100 and 200 give o = 100, t = 90 and v = 66, so the third and first are
    // averaged across the seam to 233. On a tie for the smallest, v gives way to the others, and t
    // gives way to o.
    if (v < std::min(o, t)) *pDirection = MeanDirection(d[2], d[0]);
    else if (t < o) *pDirection = MeanDirection(d[1], d[0]);
    else *pDirection = MeanDirection(d[2], d[1]);
    return 0;
}

} // namespace y::ridges
