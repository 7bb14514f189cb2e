// Following ridges on a skeleton (ridge pixels 0, background 255, one pixel wide): the
// crossing number that tells ends, interiors and junctions apart, one step along a ridge,
// straight lines between pixels, and the traces from a ridge end or a bifurcation that
// turn a stretch of ridge into a direction (0-255, as DirectionOf).
//
// A trace erases the pixels it visits (sets them to 255) and records them in a point
// record, so that the caller can restore them or leave them erased. Minutiae detection,
// the skeleton repairs and ridge counting all trace through these functions.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

#include <array>
#include <cstdint>

namespace y::ridges {

// Row and column coordinates of traced or line pixels, in the order they were added, up
// to a capacity fixed when the record is allocated.
class PointRecord {
public:
    PointRecord() = default;
    ~PointRecord();
    PointRecord(const PointRecord&) = delete;
    PointRecord& operator=(const PointRecord&) = delete;

    // Room for capacity points (none below 1); drops what it held. -4 without memory.
    YResult allocate(int64_t capacity);

    // Adds (x, y); false, and nothing added, when the record is full.
    bool append(YInt32 x, YInt32 y);

    YInt32 count() const { return count_; }
    YInt32 capacity() const { return capacity_; }
    bool full() const { return count_ >= capacity_; }
    YInt32 x(YInt32 i) const { return xs_[i]; }
    YInt32 y(YInt32 i) const { return ys_[i]; }
    void clear() { count_ = 0; }

    // Sets every recorded pixel to value: 0 restores a trace, 255 erases it.
    void paint(RowArray skeleton, YByte value) const;

private:
    YInt32* xs_ = nullptr;
    YInt32* ys_ = nullptr;
    YInt32 count_ = 0;
    YInt32 capacity_ = 0;
};

// The room a trace of length L needs: L^2 points in distance mode (the trace runs until
// its squared distance from the start reaches L^2), L in step mode; computed in 64 bits,
// 0 for L <= 0, and never more than the image's w * h pixels, since every recorded pixel
// is erased and so recorded at most once.
int64_t TraceCapacity(YInt32 L, bool distanceMode, YInt32 w, YInt32 h);

// The eight neighbours of a pixel clockwise from north (y grows downwards), with north
// repeated at the end; CrossingNumber fills them.
using RidgeNeighbours = std::array<YByte, 9>;

struct PixelOffset {
    YInt32 dx;
    YInt32 dy;
};

// Clockwise from north: the offsets of RidgeNeighbours' first eight entries.
extern const std::array<PixelOffset, 8> clockwiseNeighbourOffsets;

// The side neighbours of a trace's start across its first step, blocked (set to 255)
// while the trace leaves the start, so that it does not fall back into the start's other
// branches, and given their old values back after the second step.
class SideBlock {
public:
    // Blocks the left and right neighbours of (x0, y0) when the first step kept x, the
    // upper and lower ones when it kept y. (x0, y0) must not lie on the image border.
    void block(RowArray skeleton, YInt32 x0, YInt32 y0, bool keptX, bool keptY);
    // Blocks all four side neighbours of (x0, y0) except (x, y), where the trace stands.
    void blockAllBut(RowArray skeleton, YInt32 x0, YInt32 y0, YInt32 x, YInt32 y);
    // Gives the blocked pixels their old values back; nothing when none is blocked.
    void release(RowArray skeleton);

private:
    struct Held {
        YInt32 x;
        YInt32 y;
        YByte value;
    };

    void hold(RowArray skeleton, YInt32 x, YInt32 y);

    std::array<Held, 4> held_{};
    YInt32 count_ = 0;
};

// The number of ridge branches around (x, y): the places where a neighbour is 255 and
// the next one clockwise is 0. 1 a ridge end, 2 a ridge interior, 3 or more a junction,
// 0 an isolated pixel or one inside a black area. The centre is not read; (x, y) must
// not lie on the outermost rows or columns.
YInt32 CrossingNumber(YInt32 x, YInt32 y, RidgeNeighbours& neighbours, const YByte* const* skeleton);

// The clockwise index (0-7) of the first ridge neighbour in the stepping order north,
// east, south, west, north-east, south-east, south-west, north-west; -1 when none is 0.
YInt32 NextRidgeNeighbour(const RidgeNeighbours& neighbours);

// Erases (x, y), records it and moves to NextRidgeNeighbour (staying when there is none).
// False, with nothing changed, when the record is full.
bool StepAlongRidge(YInt32& x, YInt32& y, PointRecord& record, const RidgeNeighbours& neighbours,
                    RowArray skeleton);

// Straight lines by the line stepper: the start point visited, the end point not.
// RecordLinePoints appends every visited point that fits; IsLineClear is 0 when no
// visited point after the start is ridge, 1 otherwise and 1 when the points coincide;
// DrawRidgeLine sets the visited points and the end point to 0.
void RecordLinePoints(YInt32 x0, YInt32 y0, YInt32 x1, YInt32 y1, PointRecord& record);
YInt32 IsLineClear(YInt32 x0, YInt32 y0, YInt32 x1, YInt32 y1, const YByte* const* skeleton);
void DrawRidgeLine(YInt32 x0, YInt32 y0, YInt32 x1, YInt32 y1, RowArray skeleton);

// Follows the ridge from its end (x0, y0), erasing and recording each pixel, until the
// trace is long enough (distance mode: squared distance from the start >= L^2; step
// mode: L steps), reaches the image border, meets a pixel that is not a ridge end once
// the pixels behind it are erased (a junction or the ridge's other end), or has taken
// capacity steps. The direction from the start to where it stopped; -1 when the trace
// is shorter than min (by the same measure). The trace stays erased.
YInt32 TraceRidgeDirection(YInt32 w, YInt32 h, RowArray skeleton, YInt32 y0, YInt32 x0, YInt32 L, YInt32 min,
                           int64_t capacity, bool distanceMode, bool oldMode, PointRecord& record);

// TraceRidgeDirection with its own record of TraceCapacity(L), the trace restored
// afterwards; the direction or -1 in *pDirection. -4 without memory.
YResult RidgeEndDirection(bool distanceMode, RowArray skeleton, YInt32 w, YInt32 h, YInt32 y0, YInt32 x0,
                          YInt32 L, YInt32 min, bool oldMode, YInt32* pDirection);

// Traces the three branches of the bifurcation (x0, y0) one after the other, as
// TraceRidgeDirection, within a shared budget of steps; a junction stops a branch only
// after its first three points, and after a branch's first step the start's two side
// neighbours across that step are blocked until its second step, so that the branch
// does not fall back into the start's other branches. A branch shorter than min leaves
// its own and the following directions -1. The traces stay erased.
void TraceBranches(YInt32 y0, YInt32 w, YInt32 h, RowArray skeleton, YInt32 x0, YInt32 L, YInt32 min,
                   int64_t stepBudget, bool distanceMode, bool oldMode, YInt32 directions[3], PointRecord& record);

// TraceBranches with its own record and budget of 3 * TraceCapacity(L), the traces
// restored afterwards. -4 without memory.
YResult TraceBranchesRestoring(YInt32 y0, YInt32 w, YInt32 h, RowArray skeleton, YInt32 x0, YInt32 L,
                               YInt32 min, bool distanceMode, bool oldMode, YInt32 directions[3]);

// The circular mean of two directions.
YInt32 MeanDirection(YInt32 a, YInt32 b);

// The direction of a bifurcation: the circular mean of its two closest branch directions;
// -1 when a branch is too short, and with the heuristics when two branches share a
// direction or all three lie within 63 of each other. -4 without memory.
YResult BifurcationDirection(YInt32 w, YInt32 h, RowArray skeleton, YInt32 y0, YInt32 x0, YInt32 L, YInt32 min,
                             bool distanceMode, bool oldMode, bool useHeuristics, YInt32* pDirection);

} // namespace y::ridges
