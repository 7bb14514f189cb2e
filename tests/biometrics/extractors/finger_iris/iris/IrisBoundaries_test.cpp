#include "biometrics/extractors/finger_iris/iris/IrisBoundaries.h"
#include "biometrics/extractors/finger_iris/iris/IrisEdgeStrength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace y::iris {
namespace {

std::array<float, YIRISR_BOUNDARY_VALUE_COUNT> CircleBoundaries()
{
    std::array<float, YIRISR_BOUNDARY_VALUE_COUNT> b{};
    InitialBoundaries({1, 90, 70, 40, 40}, {1, 60, 40, 100, 100}, 240, b.data());
    return b;
}

TEST(IrisBoundaries, StartFromTheCircles)
{
    const auto b = CircleBoundaries();
    EXPECT_FLOAT_EQ(b[centreX], 110);
    EXPECT_FLOAT_EQ(b[centreY], 90);
    EXPECT_FLOAT_EQ(b[innerSeries], 20);
    EXPECT_FLOAT_EQ(b[outerSeries], 50);
    EXPECT_FLOAT_EQ(b[secondPairOffset], 240);
    double x = 0, y = 0;
    BoundaryPoint(b.data(), true, std::numbers::pi / 2, &x, &y); // straight up on the image
    EXPECT_NEAR(x, 110, 1e-4);
    EXPECT_NEAR(y, 40, 1e-4);
}

TEST(IrisBoundaries, TableSeriesMatchesTheExactOne)
{
    auto b = CircleBoundaries();
    for (int k = 1; k <= seriesHarmonics; ++k) {
        b[size_t(innerSeries + k)] = 0.5f / float(k);
        b[size_t(innerSeries + seriesHarmonics + k)] = -0.25f / float(k);
    }
    for (int i = 0; i < boundaryAngles; i += 7)
        EXPECT_NEAR(SeriesAtIndex(b.data() + innerSeries, i), SeriesAt(b.data() + innerSeries, 2 * std::numbers::pi * i / 256), 1e-4);
    EXPECT_FLOAT_EQ(BoundarySineTable()[64], 1.0f);
    EXPECT_EQ(&BoundarySineTable(), &BoundarySineTable()); // built once
}

TEST(IrisBoundaries, InverseStretchUndoesTheStretch)
{
    for (const double lambda : {-0.5, 0.0, 0.3, 2.5}) {
        double x = 3.5, y = -7.25;
        Stretch(0.7, lambda, &x, &y);
        InverseStretch(0.7, lambda, &x, &y);
        EXPECT_NEAR(x, 3.5, 1e-9);
        EXPECT_NEAR(y, -7.25, 1e-9);
    }
    double x = 2, y = 0;
    Stretch(0, 0.5, &x, &y); // along the stretch direction: by 1 + lambda
    EXPECT_DOUBLE_EQ(x, 3);
}

TEST(IrisBoundaries, ScalingLeavesTheStretchAndSlopes)
{
    auto b = CircleBoundaries();
    b[stretchAngle] = 0.3f;
    b[stretchAmount] = 0.2f;
    b[firstPairSlope] = 0.1f;
    b[size_t(outerSeries + 3)] = 1.5f;
    ScaleBoundaries(2, b.data());
    EXPECT_FLOAT_EQ(b[centreX], 220);
    EXPECT_FLOAT_EQ(b[outerSeries], 100);
    EXPECT_FLOAT_EQ(b[size_t(outerSeries + 3)], 3);
    EXPECT_FLOAT_EQ(b[secondPairOffset], 480);
    EXPECT_FLOAT_EQ(b[stretchAngle], 0.3f);
    EXPECT_FLOAT_EQ(b[stretchAmount], 0.2f);
    EXPECT_FLOAT_EQ(b[firstPairSlope], 0.1f);
}

TEST(IrisEdgeStrength, FlatImageGivesNoNaN)
{
    GradientDirections directions;
    const FloatImage q = EdgeStrength(FloatImage(64, 64, 80.0f), 4, 17, 4, true, directions);
    for (float v : q.pixels)
        ASSERT_EQ(v, 0.0f);
}

TEST(IrisEdgeStrength, StrongEdgesStandOut)
{
    FloatImage image(64, 64, 50.0f);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            image.at(x, y) = 150.0f + float((x * 7 + y * 3) % 5);
    GradientDirections directions;
    const FloatImage q = EdgeStrength(image, 1, 8, 1, true, directions);
    EXPECT_GT(q.at(32, 32), q.at(16, 32) + 0.1f);
    EXPECT_NEAR(directions.ux.at(32, 32), 1.0f, 1e-3);
    for (float v : q.pixels)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(IrisRefinementMask, LongRunsAreNeitherFilledNorKept)
{
    // A bright run of n pixels marks n + 2 after the dilation by one: 12 bright pixels
    // (k = l + 15) are filled and masked, 13 (k = l + 16) are left and unmasked.
    for (const int bright : {12, 13}) {
        ByteImage image(60, 9, 100);
        for (int x = 10; x < 10 + bright; ++x)
            image.at(x, 4) = 240;
        const ByteImage mask = RefinementMask(image);
        const bool filled = bright == 12;
        EXPECT_EQ(image.at(15, 4), filled ? 100 : 240) << bright;
        EXPECT_EQ(mask.at(15, 4), filled ? 1 : 0) << bright;
        EXPECT_EQ(mask.at(15, 6), filled ? 1 : 0) << bright; // grown by two
    }
}

} // namespace
} // namespace y::iris
