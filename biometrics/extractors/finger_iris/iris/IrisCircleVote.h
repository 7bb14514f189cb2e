// The edge-voting circle search: edge pixels vote for centres against their gradient at
// every searched radius, on a half-resolution accumulator.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisEdges.h"
#include "core/YTypes.h"

namespace y::iris {

struct CircleHint {
    int x = -1, y = -1, tolerance = -1;
};

struct FoundCircle {
    bool found = false;
    int cx = 0, cy = 0, r = 0;
};

enum class VoteMode { first, refining };

// The largest accumulator the vote allocates, in bytes; a larger one is refused with -4.
constexpr uint64_t maxAccumulatorBytes = uint64_t(1) << 30;

// Votes for a circle of radius rmin..rmax in `edges` (refining mode clears the near-
// horizontal edges it skips). darkness is the stretched image of the darkness check of
// the first mode. Returns 0 with *pCircle set (found or not), or -4.
YResult VoteForCircle(const ByteImage& darkness, ByteImage& edges, const IrisEdges& gradients, int rmin, int rmax,
                      CircleHint hint, VoteMode mode, FoundCircle* pCircle);

// The median grey level (plus 1) of the pixels of `image` inside the circle.
int CircleMedian(const ByteImage& image, int cx, int cy, int r);

} // namespace y::iris
