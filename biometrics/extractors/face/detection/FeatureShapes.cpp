// The kind table: every rectangle of every kind as sums of G1 to G6.
#include "biometrics/extractors/face/detection/FeatureShapes.h"

#include "biometrics/extractors/face/detection/ClassifierTables.h"

#include <iterator>

namespace y::face {

namespace {

constexpr RectTerms none{};

// Rows: kind, cells, region A, region B, enclosing rectangle (adjacent kinds only).
constexpr FeatureShape shapes[] = {
    // Two bands, A above B.
    {20, 8, 1, {{0, 0, G1, G2}, none}, 1, {{0, G2, G1, G3}, none}, {0, 0, G1, G2 | G3}, false},
    // Two bands, A left of B.
    {21, 8, 1, {{0, 0, G1, G3}, none}, 1, {{G1, 0, G2, G3}, none}, {0, 0, G1 | G2, G3}, false},
    // Three bands stacked, B in the middle.
    {30, 8, 2, {{0, 0, G1, G2}, {0, G2 | G3, G1, G4}}, 1, {{0, G2, G1, G3}, none}, {0, 0, G1, G2 | G3 | G4}, false},
    // Three bands side by side, B in the middle.
    {31, 8, 2, {{0, 0, G1, G4}, {G1 | G2, 0, G3, G4}}, 1, {{G1, 0, G2, G4}, none}, {0, 0, G1 | G2 | G3, G4}, false},
    // Checkerboard, A top-left and bottom-right.
    {40, 12, 2, {{0, 0, G1, G3}, {G1, G3, G2, G4}}, 2, {{G1, 0, G2, G3}, {0, G3, G1, G4}}, {0, 0, G1 | G2, G3 | G4},
     false},
    // Centre-surround: A the outer rectangle without B.
    {50, 8, 1, {{0, 0, G1 | G2 | G3, G4 | G5 | G6}, none}, 1, {{G1, G4, G2, G5}, none},
     {0, 0, G1 | G2 | G3, G4 | G5 | G6}, true},
    // A above B, apart.
    {122, 8, 1, {{G3, 0, G1, G2}, none}, 1, {{G5, G2 | G4, G1, G2}, none}, none, false},
    // A right of B, apart.
    {123, 8, 1, {{G1 | G4, G3, G1, G2}, none}, 1, {{0, G5, G1, G2}, none}, none, false},
    // A below a row of two B.
    {132, 12, 1, {{G5, G2 | G4, G1, G2}, none}, 2, {{G6, 0, G1, G2}, {G6 | G1 | G3, 0, G1, G2}}, none, false},
    // A above a row of two B.
    {133, 12, 1, {{G5, 0, G1, G2}, none}, 2, {{G6, G2 | G4, G1, G2}, {G6 | G1 | G3, G2 | G4, G1, G2}}, none, false},
    // A left of a column of two B.
    {134, 12, 1, {{0, G5, G1, G2}, none}, 2, {{G1 | G4, G6, G1, G2}, {G1 | G4, G6 | G2 | G3, G1, G2}}, none, false},
    // A right of a column of two B.
    {135, 12, 1, {{G1 | G4, G5, G1, G2}, none}, 2, {{0, G6, G1, G2}, {0, G6 | G2 | G3, G1, G2}}, none, false},
    // Two rows of two, A top-left and bottom-right.
    {141, 16, 2, {{G6, 0, G1, G2}, {G5 | G1 | G3, G2 | G4, G1, G2}}, 2,
     {{G6 | G1 | G3, 0, G1, G2}, {G5, G2 | G4, G1, G2}}, none, false},
    // Two columns of two, A top-right and bottom-left.
    {142, 16, 2, {{G1 | G4, G6, G1, G2}, {0, G5 | G2 | G3, G1, G2}}, 2,
     {{G1 | G4, G6 | G2 | G3, G1, G2}, {0, G5, G1, G2}}, none, false},
};

static_assert(std::size(shapes) == std::size(featureKindOrder));

YInt64 sumOf(GTerms terms, const GValues& g)
{
    YInt64 sum = 0;
    for (int i = 0; i < 6; ++i) {
        if ((terms & (1 << i)) != 0) sum += g[i];
    }
    return sum;
}

} // namespace

const FeatureShape* featureShapeOf(YUInt32 kind)
{
    for (const FeatureShape& shape : shapes) {
        if (shape.kind == kind) return &shape;
    }
    return nullptr;
}

FeatureRect rectOf(const RectTerms& terms, const GValues& g)
{
    return {sumOf(terms.left, g), sumOf(terms.top, g), sumOf(terms.width, g), sumOf(terms.height, g)};
}

int summedRectsOf(const FeatureShape& shape, const GValues& g, FeatureRect rects[4])
{
    const bool adjacent = shape.kind < firstSeparatedFeatureKind;
    rects[0] = rectOf(adjacent ? shape.enclosing : shape.regionA[0], g);
    rects[1] = rectOf(shape.regionB[0], g);
    if (shape.cornerCount > 8) rects[2] = rectOf(shape.regionB[1], g);
    if (shape.cornerCount > 12) rects[3] = rectOf(shape.regionA[1], g);
    return shape.cornerCount / 4;
}

FeatureAreas areasOf(const FeatureShape& shape, const GValues& g)
{
    FeatureAreas areas{0, 0};
    for (int i = 0; i < shape.regionBCount; ++i) areas.b += areaOf(rectOf(shape.regionB[i], g));
    if (shape.kind < firstSeparatedFeatureKind) {
        areas.a = areaOf(rectOf(shape.enclosing, g)) - areas.b;
    } else {
        for (int i = 0; i < shape.regionACount; ++i) areas.a += areaOf(rectOf(shape.regionA[i], g));
    }
    return areas;
}

} // namespace y::face
