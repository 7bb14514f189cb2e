/*
 * Checks the voting that finds the centre of a dark round spot, and the box mean filter for 64-bit
 * values. Drawn discs and rings have known centres, so the peak can be compared with the geometry,
 * while patches without votes must give a peak of zeros. The search changes the patch it is given,
 * which one test pins, so a patch should not be reused as if it were untouched.
 */
#include "biometrics/extractors/face/eyes/RadialSymmetry.h"

#include "synthetic_faces.h"
#include "support/error_assertions.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

RadialSymmetryResult peakOf(const ytest::Image& patch, YInt32 minRadius, YInt32 maxRadius)
{
    // Starting from -1 tells a peak written as zeros from one never written.
    RadialSymmetryResult peak{-1, -1, -1};
    EXPECT_EQ(RadialSymmetryPeak(patch.get(), minRadius, maxRadius, &peak), 0);
    return peak;
}

// A dark disc on a light ground, centred in pixel (cx, cy).
ytest::Image discPatch(YUInt32 width, YUInt32 height, double cx, double cy, double radius)
{
    return ytest::drawnImage(width, height, cx, cy, 0, [radius](double u, double v) {
        return u * u + v * v <= radius * radius ? 40 : 200;
    });
}

TEST(RadialSymmetryPeak, ADarkDiscVotesForItsCentre)
{
    struct Case {
        double cx, cy, radius;
    };
    // The radii 11, 10 and 12 are the middle and both ends of the range searched. The centre
    // (44.5, 19.5) falls between pixels, which the tolerance of 1 allows for.
    for (const Case& c : {Case{31, 20, 11}, Case{20, 25, 10}, Case{44.5, 19.5, 12}}) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        const RadialSymmetryResult peak = peakOf(discPatch(63, 42, c.cx, c.cy, c.radius), 10, 12);
        EXPECT_NEAR(peak.X, c.cx, 1);
        EXPECT_NEAR(peak.Y, c.cy, 1);
        EXPECT_GT(peak.Value, 200000);
    }
}

TEST(RadialSymmetryPeak, NoVotesGiveAZeroPeakAtTheOrigin)
{
    struct Case {
        const char* name;
        ytest::Image patch;
        YInt32 minRadius, maxRadius;
    };
    // The second patch does hold a disc, so its zero peak comes from the empty radius range and
    // not from a lack of edges.
    Case cases[] = {
        {"a uniform patch", ytest::uniformImage(63, 42, 128), 10, 12},
        {"MinRadius above MaxRadius", discPatch(63, 42, 31, 20, 11), 13, 12},
        {"a patch too small for a gradient", ytest::uniformImage(2, 9, 50), 1, 3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RadialSymmetryResult peak = peakOf(c.patch, c.minRadius, c.maxRadius);
        EXPECT_EQ(peak.X, 0);
        EXPECT_EQ(peak.Y, 0);
        EXPECT_EQ(peak.Value, 0);
    }
}

TEST(RadialSymmetryPeak, LevelsAboveTwoHundredTwentyAreCut)
{
    ytest::Image patch = ytest::grayImage({{0, 219, 220}, {221, 255, 100}});
    // The cut is made in the patch itself: 221 and 255 become 220, while 220 and lower levels
    // stay.
    peakOf(patch, 1, 1);
    EXPECT_EQ(ytest::rowsOf(patch), (ytest::Rows{{0, 219, 220}, {220, 220, 100}}));
}

// Rings alternately dark and light, every edge voting at its own radius toward the
// centre: the votes there pass 2^31, which 32-bit sums would wrap.
TEST(RadialSymmetryPeak, VotesAddUpBeyondTheInt32Range)
{
    // The distance divided by 12 and truncated numbers the rings: 11.9 is in ring 0, dark, and 12
    // in ring 1, light. The edges lie 12 pixels apart, and those from 12 to 180 fall within the
    // radii searched.
    const ytest::Image rings = ytest::drawnImage(361, 361, 180, 180, 0, [](double u, double v) {
        return int(std::sqrt(u * u + v * v) / 12) % 2 == 0 ? 0 : 255;
    });
    const RadialSymmetryResult peak = peakOf(rings, 1, 180);
    EXPECT_NEAR(peak.X, 180, 1);
    EXPECT_NEAR(peak.Y, 180, 1);
    EXPECT_GT(peak.Value * 25, INT64_C(1) << 31);
}

TEST(RadialSymmetryPeak, RefusesNullArguments)
{
    const ytest::Image patch = ytest::uniformImage(5, 5, 1);
    RadialSymmetryResult peak;
    EXPECT_Y_ERROR(RadialSymmetryPeak(nullptr, 1, 2, &peak), -11, L"pPatch is NULL", L"pPatch");
    EXPECT_Y_ERROR(RadialSymmetryPeak(patch.get(), 1, 2, nullptr), -11, L"pResult is NULL", L"pResult");
}

TEST(BoxMeanFilterInt, MeansOfClippedWindowsInSixtyFourBits)
{
    struct Case {
        YInt32 width, height, radius;
        std::vector<YInt64> values, means;
    };
    const YInt64 big = INT64_C(3000000000);
    // Windows are clipped at the borders, divided by the pixels they really hold, and truncated:
    // 765 / 4 gives 191 and 21 / 6 gives 3. In the last case each value already exceeds the int32
    // range, and their sum exceeds the unsigned one too.
    const Case cases[] = {
        {2, 2, 1, {255, 255, 255, 0}, {191, 191, 191, 191}},
        {3, 1, 0, {1, 2, 3}, {1, 2, 3}},
        {3, 1, 1, {1, 2, 4}, {1, 2, 3}}, // (1 + 2) / 2, 7 / 3, 6 / 2
        {3, 2, 5, {1, 2, 3, 4, 5, 6}, {3, 3, 3, 3, 3, 3}},
        {2, 1, 1, {big, big}, {big, big}},
    };
    for (const Case& c : cases) {
        // The filter works in place, so it gets a copy of the constant case.
        std::vector<YInt64> values = c.values;
        EXPECT_EQ(BoxMeanFilterInt(c.width, c.height, values.data(), c.radius), 0);
        EXPECT_EQ(values, c.means);
    }
    std::vector<YInt64> values{1, 2};
    EXPECT_Y_ERROR(BoxMeanFilterInt(2, 1, values.data(), -1), -12, L"radius is less than zero", L"radius");
}

} // namespace
