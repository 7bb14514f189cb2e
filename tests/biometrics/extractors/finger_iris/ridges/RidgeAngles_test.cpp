#include "biometrics/extractors/finger_iris/ridges/LineStepper.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeGradient.h"
#include "biometrics/extractors/finger_iris/ridges/RoundedSqrt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using namespace y::ridges;

std::vector<std::pair<int64_t, int64_t>> linePoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    std::vector<std::pair<int64_t, int64_t>> points;
    ForEachLinePoint(x0, y0, x1, y1, [&](int64_t x, int64_t y) { points.push_back({x, y}); });
    return points;
}

// The worked values of the shared arithmetic, one row each.
TEST(RidgeArithmetic, WorkedValues)
{
    const struct {
        const char* what;
        int64_t actual;
        int64_t expected;
    } cases[] = {
        {"DirectionOf(5, 0)", DirectionOf(5, 0, false), 0},
        {"DirectionOf(0, 5)", DirectionOf(0, 5, false), 64},
        {"DirectionOf(-5, 0)", DirectionOf(-5, 0, false), 128},
        {"DirectionOf(0, -5)", DirectionOf(0, -5, false), 192},
        {"DirectionOf(3, 3)", DirectionOf(3, 3, false), 32},
        {"DirectionOf(0, 0)", DirectionOf(0, 0, false), 192},
        {"DirectionOf(0, 0) old", DirectionOf(0, 0, true), 192},
        {"DirectionOf(-3, -3) old", DirectionOf(-3, -3, true), 160},
        {"DirectionOf(1000, -1000)", DirectionOf(1000, -1000, false), 224},
        {"DirectionOf(1000, -1000) old", DirectionOf(1000, -1000, true), 224},
        {"AngleDiff(10, 250)", AngleDiff(10, 250), 16},
        {"AngleDiff(0, 128)", AngleDiff(0, 128), 128},
        {"OrientDiff(2, 120)", OrientDiff(2, 120), 10},
        {"RoundedSqrt(65535)", RoundedSqrt(65535), 255},
        {"RoundedSqrt(90000)", RoundedSqrt(90000), 255},
        {"RoundedSqrt(2)", RoundedSqrt(2), 1},
        {"RoundedSqrt(3)", RoundedSqrt(3), 2},
        {"RoundedSqrt(-7)", RoundedSqrt(-7), 0},
        {"doubled angle (0, 0)", doubledAngleTable()[0], 32},
        {"Mxx = Myy, Mxy = 0", OrientationFromMoments(500, 500, 0, false), 32},
        {"Mxx = Myy, Mxy = 0 old", OrientationFromMoments(500, 500, 0, true), 32},
        {"gradient along x: vertical ridge", OrientationFromMoments(900, 0, 0, false), 64},
        {"gradient along y: horizontal ridge", OrientationFromMoments(0, 900, 0, false), 0},
        {"gradient down-right: ridge up-right", OrientationFromMoments(400, 400, 400, false), 96},
        {"gradient down-left: ridge down-right", OrientationFromMoments(400, 400, -400, false), 32},
        {"parallel ridges: coherence", CoherenceFromMoments(360000, 0, 0, 10), 255},
        {"no dominant orientation: coherence", CoherenceFromMoments(360000, 360000, 0, 10), 0},
        {"below the minimum module: coherence", CoherenceFromMoments(3599, 0, 0, 10), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

    const std::vector<std::pair<int64_t, int64_t>> line = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1},
                                                           {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}};
    EXPECT_EQ(linePoints(0, 0, 10, 3), line);
    EXPECT_TRUE(linePoints(4, 7, 4, 7).empty());
}

TEST(RidgeArithmetic, NewModeDirectionWithinOneStepOfTheExactAngle)
{
    for (int dy = -300; dy <= 300; ++dy)
        for (int dx = -300; dx <= 300; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const double exact = std::atan2(double(dy), double(dx)) * 128 / std::numbers::pi;
            double off = std::fabs(DirectionOf(dx, dy, false) - exact);
            off = std::fmin(off, 256 - off);
            ASSERT_LE(off, 1.0) << dx << ", " << dy;
        }
}

TEST(RidgeArithmetic, RoundedSqrtIsTheNearestIntegerCappedAt255)
{
    for (int64_t v = 0; v <= (int64_t{1} << 17); ++v) {
        const int64_t nearest = std::llround(std::sqrt(double(v)));
        ASSERT_EQ(RoundedSqrt(v), nearest < 255 ? nearest : 255) << v;
    }
    EXPECT_EQ(RoundedSqrt(INT64_MAX / 4), 255);
}

TEST(RidgeArithmetic, TableFloorSqrtIsExactBelow256AndNeverAbove)
{
    for (int64_t v = 0; v <= 65025; ++v) {
        const int64_t floor = int64_t(std::sqrt(double(v)));
        if (v < 256) {
            ASSERT_EQ(TableFloorSqrt(v), floor) << v;
        }
        ASSERT_LE(TableFloorSqrt(v), floor) << v;
        ASSERT_GE(TableFloorSqrt(v), floor - 1) << v;
    }
    EXPECT_EQ(TableFloorSqrt(-1), 0);
}

// FNV-1a over the 4096 entries, from an independent build of the table by the same rule.
TEST(RidgeArithmetic, DoubledAngleTableChecksum)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 4096; ++i) {
        hash ^= doubledAngleTable()[i];
        hash *= 0x100000001B3ull;
    }
    EXPECT_EQ(hash, 0xC00A856A45691FF5ull);
    for (int k = 1; k < 64; ++k) EXPECT_EQ(doubledAngleTable()[k * 64 + k], 16) << k;
    EXPECT_EQ(doubledAngleTable()[63 * 64], 32);
    EXPECT_EQ(doubledAngleTable()[63], 0);
}

// Orientations from the moments of straight ridges in every direction come back within
// a step or two of the ridge's own orientation.
TEST(RidgeArithmetic, OrientationOfStraightStripes)
{
    for (int orientation = 0; orientation < 128; orientation += 3) {
        const double theta = orientation * std::numbers::pi / 128;
        // Grey level varies across the ridge: along the normal (-sin, cos).
        std::vector<std::vector<YByte>> pixels(31, std::vector<YByte>(31));
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 31; ++x)
                pixels[y][x] = YByte(128 + 100 * std::cos(2 * std::numbers::pi * (-x * std::sin(theta) + y * std::cos(theta)) / 9));
        std::vector<const YByte*> rows;
        for (const auto& row : pixels) rows.push_back(row.data());
        GradientMoments moments;
        for (int y = 1; y < 30; ++y)
            for (int x = 1; x < 30; ++x) moments.add(GradientAt(rows.data(), x, y));
        const int64_t n = 29 * 29;
        for (bool oldMode : {false, true}) {
            const YInt32 found = OrientationFromMoments(MomentMean(moments.sxx, n), MomentMean(moments.syy, n),
                                                        MomentMean(moments.sxy, n), oldMode);
            EXPECT_LE(OrientDiff(found, orientation), oldMode ? 3 : 2) << orientation << (oldMode ? " old" : "");
        }
        EXPECT_GT(CoherenceFromMoments(MomentMean(moments.sxx, n), MomentMean(moments.syy, n),
                                       MomentMean(moments.sxy, n), 10),
                  200)
            << orientation;
    }
}

TEST(RidgeArithmetic, MomentMeansRoundHalfAwayFromZero)
{
    EXPECT_EQ(MomentMean(7, 2), 4);
    EXPECT_EQ(MomentMean(-7, 2), -3); // (-7 + 1) / 2, truncating toward zero
    EXPECT_EQ(MomentMean(0, 256), 0);
}

TEST(RidgeArithmetic, LinesInEveryOctantStopBeforeTheirEnd)
{
    const struct {
        int64_t x1, y1;
    } ends[] = {{7, 2}, {2, 7}, {-7, 2}, {-2, 7}, {7, -2}, {2, -7}, {-7, -2}, {-2, -7}, {5, 5}, {-5, 5}, {0, -4}};
    for (const auto& end : ends) {
        const auto points = linePoints(0, 0, end.x1, end.y1);
        ASSERT_EQ(points.size(), size_t(std::max(std::llabs(end.x1), std::llabs(end.y1)))) << end.x1 << ", " << end.y1;
        EXPECT_EQ(points.front(), std::make_pair(int64_t{0}, int64_t{0}));
        for (size_t i = 1; i < points.size(); ++i) {
            EXPECT_LE(std::llabs(points[i].first - points[i - 1].first), 1);
            EXPECT_LE(std::llabs(points[i].second - points[i - 1].second), 1);
        }
        const auto last = points.back();
        EXPECT_LE(std::max(std::llabs(end.x1 - last.first), std::llabs(end.y1 - last.second)), 1)
            << end.x1 << ", " << end.y1;
    }
    int visited = 0;
    EXPECT_FALSE(ForEachLinePoint(0, 0, 10, 0, [&](int64_t, int64_t) { return ++visited < 3; }));
    EXPECT_EQ(visited, 3);
}

} // namespace
