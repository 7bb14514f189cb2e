// The second skeleton repair: small ridge loops (eyes), ridge triangles and short
// bridges between two neighbouring bifurcations are artefacts of noise and pores; each
// would give two false bifurcations. They are found by tracing the three branches of a
// bifurcation a short way and comparing where the branches end.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

#include <array>

namespace y::ridges {

// Points kept per traced branch; longer trace lengths are traced to this length.
constexpr YInt32 eyeBranchPoints = 30;

// How a traced branch ended.
constexpr YInt32 eyeBranchBlocked = -1;  // a junction of three or more branches, or the image edge
constexpr YInt32 eyeBranchEnded = 0;     // the ridge's end
constexpr YInt32 eyeBranchFull = 1;      // the whole trace length used
constexpr YInt32 eyeBranchMet = 2;       // a point where the ridge meets another, or an earlier branch

struct EyeBranch {
    std::array<YInt32, eyeBranchPoints> xs{};
    std::array<YInt32, eyeBranchPoints> ys{};
    YInt32 count = 0;
    YInt32 status = eyeBranchBlocked;
    YInt32 direction = -1;

    YInt32 lastX() const { return xs[size_t(count - 1)]; }
    YInt32 lastY() const { return ys[size_t(count - 1)]; }
    bool contains(YInt32 x, YInt32 y, YInt32 from = 0) const;
};

// The branches traced from a start pixel; the pairwise direction differences (branches 0
// and 1, 1 and 2, 0 and 2) only when exactly three branches were found, else -1.
struct EyeTrace {
    YInt32 x0 = 0;
    YInt32 y0 = 0;
    std::array<EyeBranch, 3> branches{};
    YInt32 diff01 = -1;
    YInt32 diff12 = -1;
    YInt32 diff02 = -1;
    YInt32 branchCount = 0;
};

struct EyeParameters {
    YInt32 traceLength = 10;
    YInt32 dir1 = 117;
    YInt32 dir2 = 100;
    YInt32 dir3 = 75;
    YInt32 dir4 = 53;
    YInt32 dir5 = 32;
    YInt32 length1 = 10;
    YInt32 length2 = 15;
    YInt32 length3 = 5;
    YInt32 lengthT = 3;
    YInt32 dirDiff = 43;
    bool oldMode = false;
};

// Traces up to three branches from (x0, y0), each at most traceLength points (1 to 30),
// erasing as it goes; afterwards every traced point is set back to 0 (restore) or left
// erased. The start pixel is every branch's first point. (x0, y0) must lie at least two
// pixels inside the image.
void TraceEyeBranches(YInt32 y0, EyeTrace& trace, YInt32 w, YInt32 h, RowArray skeleton, YInt32 x0, bool restore,
                      YInt32 traceLength, bool oldMode);

// 1 when the widest pair of branch directions is wider than dir1 and the other two pairs
// lie strictly between dir4 and dir3 (an even Y); 2 when the widest pair is wider than
// dir2 and the other two lie strictly between dir5 and dir2 (a Y with a stem); else -1.
YInt32 ClassifyBranchAngles(const EyeTrace& trace, YInt32 dir1, YInt32 dir2, YInt32 dir3, YInt32 dir4, YInt32 dir5);

// Repairs the skeleton around the bifurcation (x, y): an eye loses its longer side, a
// triangle of junctions becomes a star from its centre, and a short bridge to a
// neighbouring bifurcation is removed when both sides form Y shapes or run parallel.
void EliminateEyeAt(YInt32 y, YInt32 x, YInt32 w, YInt32 h, RowArray skeleton, const EyeParameters& parameters);

// EliminateEyeAt for every pixel at least 21 pixels inside the image whose orientation is
// not bad, rows outer; later pixels see the repairs of earlier ones.
void EliminateEyes(YInt32 w, YInt32 h, RowArray skeleton, const YByte* const* orientations,
                   const EyeParameters& parameters);

} // namespace y::ridges
