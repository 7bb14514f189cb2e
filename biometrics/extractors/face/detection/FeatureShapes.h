// The rectangles of the fourteen feature kinds, written once as sums of G1 to G6, so
// that the per-scale preparation, the window transformations and the tests all read the
// same geometry.
//
// A feature compares the mean intensity of its region A with that of its region B:
// v = trunc(S(A) / AreaA) - trunc(S(B) / AreaB). Rectangles are relative to the
// feature's origin (X, Y) in the window.
#pragma once

#include "core/YTypes.h"

namespace y::face {

// A coordinate as a sum of G values: bit i stands for G(i + 1); 0 is the origin.
using GTerms = YByte;
inline constexpr GTerms G1 = 1, G2 = 2, G3 = 4, G4 = 8, G5 = 16, G6 = 32;

struct RectTerms {
    GTerms left, top, width, height;
};

struct FeatureShape {
    YUInt16 kind;
    YUInt16 cornerCount; // integral cells read per window: 4 per rectangle sum
    int regionACount;
    RectTerms regionA[2]; // kind 50: the outer rectangle, with region B cut out of it
    int regionBCount;
    RectTerms regionB[2];
    RectTerms enclosing; // kinds below 100: region A and region B together
    bool regionASurroundsB;
};

// The shape of a kind, or NULL for a kind outside the fourteen.
const FeatureShape* featureShapeOf(YUInt32 kind);

// The G values of a feature, taken as wide integers so that scaled values and
// transformed coordinates never overflow.
using GValues = YInt64[6];

struct FeatureRect {
    YInt64 left, top, width, height;
    bool operator==(const FeatureRect&) const = default;
};

FeatureRect rectOf(const RectTerms& terms, const GValues& g);

inline YInt64 areaOf(const FeatureRect& rect) { return rect.width * rect.height; }

// The rectangles whose sums a window evaluation reads, in the order of their cells:
// the first sum (the enclosing rectangle below kind 100, region A's first rectangle
// otherwise), region B's first, region B's second (12 and 16 cells), region A's second
// (16 cells). Returns their number, cornerCount / 4.
int summedRectsOf(const FeatureShape& shape, const GValues& g, FeatureRect rects[4]);

struct FeatureAreas {
    YInt64 a, b;
};

FeatureAreas areasOf(const FeatureShape& shape, const GValues& g);

} // namespace y::face
