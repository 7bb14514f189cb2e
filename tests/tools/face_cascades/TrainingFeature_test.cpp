/*
 * Checks compiled features, which read their value from an integral image, against a direct sum
 * over the pixels of the same regions. Random features on random windows go down both paths and
 * must give the same integer. A few features made by hand then probe the limits of what fits a
 * window.
 */
#include "tools/face_cascades/training/TrainingFeature.h"

#include "biometrics/extractors/face/detection/FeatureShapes.h"

#include <gtest/gtest.h>

namespace {

using namespace facecascades;

// The rectangle is relative to the feature's corner (x0, y0), and its right and bottom ends are
// excluded.
int64_t pixelSum(const Window& w, const y::face::FeatureRect& r, int x0, int y0)
{
    int64_t sum = 0;
    for (int64_t y = r.top; y < r.top + r.height; ++y)
        for (int64_t x = r.left; x < r.left + r.width; ++x) sum += w[static_cast<size_t>((y0 + y) * windowSize + x0 + x)];
    return sum;
}

// The value straight from the kind's regions: trunc(mean A) - trunc(mean B).
int directValue(const CalcFeature& f, const Window& w)
{
    const y::face::FeatureShape& shape = *y::face::featureShapeOf(f.Kind);
    y::face::GValues g;
    for (int i = 0; i < 6; ++i) g[i] = f.G[i];
    int64_t b = 0;
    for (int i = 0; i < shape.regionBCount; ++i) b += pixelSum(w, y::face::rectOf(shape.regionB[i], g), f.X, f.Y);
    int64_t a = 0;
    // Kinds below firstSeparatedFeatureKind have region B inside the enclosing rectangle and A is
    // what remains of it. Later kinds list A's rectangles themselves.
    if (shape.kind < firstSeparatedFeatureKind) {
        a = pixelSum(w, y::face::rectOf(shape.enclosing, g), f.X, f.Y) - b;
    } else {
        for (int i = 0; i < shape.regionACount; ++i) a += pixelSum(w, y::face::rectOf(shape.regionA[i], g), f.X, f.Y);
    }
    const y::face::FeatureAreas areas = y::face::areasOf(shape, g);
    // Each mean is truncated before subtracting: means of 10.7 and 3.9 give 10 - 3 = 7, where
    // truncating their difference would give 6.
    return static_cast<int>(a / areas.a - b / areas.b);
}

TEST(TrainingFeature, RandomFeaturesOfEveryKindFitAndReadTheirRegions)
{
    TrainingRandom random(3);
    std::set<int> kinds;
    for (int i = 0; i < 600; ++i) {
        const CalcFeature f = randomFeature(random);
        ASSERT_TRUE(fitsWindow(f));
        kinds.insert(f.Kind);
        Window w;
        for (uint8_t& p : w) p = static_cast<uint8_t>(random.below(256));
        const WindowIntegral integral = integralOf(w);
        const int v = CompiledFeature(f, integralStride).value(integral);
        EXPECT_EQ(v, directValue(f, w)) << "kind " << int{f.Kind};
        EXPECT_GE(v, -255);
        EXPECT_LE(v, 255);
    }
    // Fails unless the 600 draws have met as many kinds as featureKindOrder lists.
    EXPECT_EQ(kinds.size(), std::size(featureKindOrder));
}

TEST(TrainingFeature, FitRejectsFeaturesLeavingTheWindowOrOfUnknownKind)
{
    EXPECT_TRUE(fitsWindow(CalcFeature{0, 20, 0, 0, {24, 12, 12, 0, 0, 0}}));
    EXPECT_FALSE(fitsWindow(CalcFeature{0, 20, 1, 0, {24, 12, 12, 0, 0, 0}}));
    EXPECT_FALSE(fitsWindow(CalcFeature{0, 20, 0, 0, {24, 12, 0, 0, 0, 0}}));
    EXPECT_FALSE(fitsWindow(CalcFeature{0, 77, 0, 0, {4, 4, 4, 0, 0, 0}}));
}

} // namespace
