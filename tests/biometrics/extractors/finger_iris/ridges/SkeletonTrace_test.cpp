#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"

#include "skeleton_pictures.h"
#include "support/synthetic_prints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace y::ridges;
using ytest::BlankPicture;
using ytest::Picture;
using ytest::SkeletonPicture;

YInt32 CrossingAt(const SkeletonPicture& p, int x, int y)
{
    RidgeNeighbours neighbours{};
    return CrossingNumber(x, y, neighbours, p.skeleton.rows());
}

TEST(SkeletonCrossingNumber, CountsBranchesAroundThePixel)
{
    struct Case {
        const char* name;
        SkeletonPicture picture;
        YInt32 expected;
    };
    Case cases[] = {
        {"isolated", Picture({"...", ".#.", "..."}), 0},
        {"end", Picture({"...", ".##", "..."}), 1},
        {"end with two touching neighbours", Picture({"..#", ".##", "..."}), 1},
        {"interior", Picture({"...", "###", "..."}), 2},
        {"bend", Picture({"#..", ".#.", ".#."}), 2},
        {"bifurcation", Picture({"..#", "##.", "..#"}), 3},
        {"crossing", Picture({"#.#", ".#.", "#.#"}), 4},
        {"inside a black area", Picture({"###", "###", "###"}), 0},
        // The centre is not read.
        {"centre background", Picture({"...", "#.#", "..."}), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CrossingAt(c.picture, 1, 1), c.expected) << c.name;
}

TEST(SkeletonCrossingNumber, ReturnsTheNeighboursClockwiseFromNorthWithNorthRepeated)
{
    const SkeletonPicture p = Picture({"#..", "..#", ".#."});
    RidgeNeighbours neighbours{};
    CrossingNumber(1, 1, neighbours, p.skeleton.rows());
    const RidgeNeighbours expected = {255, 255, 0, 255, 0, 255, 255, 0, 255};
    EXPECT_EQ(neighbours, expected);
}

TEST(SkeletonStep, ErasesRecordsAndMovesToTheFirstRidgeNeighbourSidesBeforeCorners)
{
    struct Case {
        SkeletonPicture picture;
        YInt32 x;
        YInt32 y;
    };
    // Each picture has ridge neighbours competing for the step; the expected one wins.
    Case cases[] = {
        {Picture({"##.", ".#.", "..."}), 1, 0},  // north before north-west
        {Picture({"..#", ".##", "..."}), 2, 1},  // east before north-east
        {Picture({"...", ".#.", "###"}), 1, 2},  // south before the corners
        {Picture({"#..", "##.", "#.."}), 0, 1},  // west before the corners
        {Picture({"..#", ".#.", "#.#"}), 2, 0},  // north-east first of the corners
        {Picture({"...", ".#.", "#.#"}), 2, 2},  // south-east before south-west
        {Picture({"#..", ".#.", "#.."}), 0, 2},  // south-west before north-west
        {Picture({"#..", ".#.", "..."}), 0, 0},  // north-west
        {Picture({"...", ".#.", "..."}), 1, 1},  // no ridge neighbour: stays
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.picture.text());
        PointRecord record;
        ASSERT_EQ(record.allocate(4), 0);
        RidgeNeighbours neighbours{};
        CrossingNumber(1, 1, neighbours, c.picture.skeleton.rows());
        YInt32 x = 1;
        YInt32 y = 1;
        ASSERT_TRUE(StepAlongRidge(x, y, record, neighbours, c.picture.skeleton.rows()));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(c.picture.skeleton.at(1, 1), 255);
        ASSERT_EQ(record.count(), 1);
        EXPECT_EQ(record.x(0), 1);
        EXPECT_EQ(record.y(0), 1);
    }
}

TEST(SkeletonStep, AFullRecordLeavesThePixelAndThePosition)
{
    SkeletonPicture p = Picture({"...", ".##", "..."});
    PointRecord record;
    ASSERT_EQ(record.allocate(1), 0);
    ASSERT_TRUE(record.append(7, 7));
    RidgeNeighbours neighbours{};
    CrossingNumber(1, 1, neighbours, p.skeleton.rows());
    YInt32 x = 1;
    YInt32 y = 1;
    EXPECT_FALSE(StepAlongRidge(x, y, record, neighbours, p.skeleton.rows()));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(p.skeleton.at(1, 1), 0);
    EXPECT_EQ(record.count(), 1);
}

TEST(SkeletonLines, RecordVisitsTheStartNotTheEnd)
{
    PointRecord record;
    ASSERT_EQ(record.allocate(20), 0);
    RecordLinePoints(0, 0, 10, 3, record);
    const std::vector<YInt32> ys = {0, 0, 1, 1, 1, 1, 2, 2, 2, 3};
    ASSERT_EQ(record.count(), 10);
    for (YInt32 i = 0; i < 10; ++i) {
        EXPECT_EQ(record.x(i), i);
        EXPECT_EQ(record.y(i), ys[size_t(i)]) << i;
    }
    record.clear();
    RecordLinePoints(4, 4, 4, 4, record);
    EXPECT_EQ(record.count(), 0);

    // A record too small keeps what fits.
    PointRecord small;
    ASSERT_EQ(small.allocate(3), 0);
    RecordLinePoints(0, 0, 10, 0, small);
    EXPECT_EQ(small.count(), 3);
}

TEST(SkeletonLines, ClearUnlessARidgeLiesOnTheWayAfterTheStart)
{
    const SkeletonPicture p = Picture({
        "#.........",
        "......#...",
        "......#...",
        "..........",
    });
    EXPECT_EQ(IsLineClear(0, 0, 9, 0, p.skeleton.rows()), 0) << "the start is not looked at";
    EXPECT_EQ(IsLineClear(0, 1, 9, 1, p.skeleton.rows()), 1) << "crosses the ridge at x 6";
    EXPECT_EQ(IsLineClear(0, 2, 6, 2, p.skeleton.rows()), 0) << "the end is not looked at";
    EXPECT_EQ(IsLineClear(3, 3, 3, 3, p.skeleton.rows()), 1) << "coinciding points";
}

TEST(SkeletonLines, DrawSetsTheLineAndItsEnd)
{
    SkeletonPicture p = BlankPicture(6, 3);
    DrawRidgeLine(0, 0, 5, 2, p.skeleton.rows());
    EXPECT_EQ(p.text(), "##....\n..##..\n....##\n");
}

// A straight ridge of n pixels from (x0, y0) along (dx, dy).
void DrawRidge(SkeletonPicture& p, int x0, int y0, int dx, int dy, int n)
{
    for (int i = 0; i < n; ++i) p.skeleton.at(x0 + i * dx, y0 + i * dy) = 0;
}

TEST(SkeletonRidgeTrace, StopsAtTheLengthByStepsOrByDistance)
{
    struct Case {
        const char* name;
        int dx;
        int dy;
        bool distanceMode;
        YInt32 steps;
        YInt32 direction;
    };
    // A 30-pixel ridge traced from its end with L = 20: a horizontal one reaches both
    // lengths after 20 steps, a diagonal one reaches distance 20 after 15 steps.
    const Case cases[] = {
        {"horizontal by steps", 1, 0, false, 20, 0},
        {"horizontal by distance", 1, 0, true, 20, 0},
        {"diagonal by steps", 1, 1, false, 20, 32},
        {"diagonal by distance", 1, 1, true, 15, 32},
        {"upwards by steps", 0, -1, false, 20, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonPicture p = BlankPicture(40, 40);
        const int x0 = c.dx < 0 ? 35 : 4;
        const int y0 = c.dy < 0 ? 35 : 4;
        DrawRidge(p, x0, y0, c.dx, c.dy, 30);
        PointRecord record;
        const int64_t capacity = TraceCapacity(20, c.distanceMode, 40, 40);
        ASSERT_EQ(record.allocate(capacity), 0);
        EXPECT_EQ(TraceRidgeDirection(40, 40, p.skeleton.rows(), y0, x0, 20, 5, capacity, c.distanceMode, false,
                                      record),
                  c.direction);
        ASSERT_EQ(record.count(), c.steps);
        for (YInt32 i = 0; i < c.steps; ++i) {
            EXPECT_EQ(record.x(i), x0 + i * c.dx);
            EXPECT_EQ(record.y(i), y0 + i * c.dy);
            EXPECT_EQ(p.skeleton.at(record.x(i), record.y(i)), 255) << "the trace stays erased";
        }
        EXPECT_EQ(p.skeleton.at(x0 + c.steps * c.dx, y0 + c.steps * c.dy), 0);
    }
}

TEST(SkeletonRidgeTrace, ARidgeShorterThanTheMinimumGetsNoDirection)
{
    for (const bool distanceMode : {false, true}) {
        SkeletonPicture p = BlankPicture(20, 5);
        DrawRidge(p, 2, 2, 1, 0, 6);
        const std::vector<uint8_t> before = p.skeleton.pixels();
        YInt32 direction = 0;
        // The trace ends when the ridge does, 5 steps from the start.
        ASSERT_EQ(RidgeEndDirection(distanceMode, p.skeleton.rows(), 20, 5, 2, 2, 20, 6, false, &direction), 0);
        EXPECT_EQ(direction, -1) << distanceMode;
        EXPECT_EQ(p.skeleton.pixels(), before) << "restored";
        ASSERT_EQ(RidgeEndDirection(distanceMode, p.skeleton.rows(), 20, 5, 2, 2, 20, 5, false, &direction), 0);
        EXPECT_EQ(direction, 0) << distanceMode;
        EXPECT_EQ(p.skeleton.pixels(), before) << "restored";
    }
}

TEST(SkeletonRidgeTrace, StopsBeforeAJunctionAndAtTheBorder)
{
    SkeletonPicture p = Picture({
        "..........",
        ".######...",
        "......#...",
        "......#...",
        "#####.....",
        "..........",
    });
    PointRecord record;
    ASSERT_EQ(record.allocate(30), 0);
    // From (1, 1) along the top ridge: at (6, 1) the ridge turns down; it ends at (6, 3).
    EXPECT_EQ(TraceRidgeDirection(10, 6, p.skeleton.rows(), 1, 1, 30, 1, 30, false, false, record),
              DirectionOf(5, 2, false));
    EXPECT_EQ(record.count(), 7);
    EXPECT_EQ(p.skeleton.at(6, 3), 0) << "the ridge's other end is not erased";

    // From (4, 4) leftwards: the trace stops on the border column.
    record.clear();
    EXPECT_EQ(TraceRidgeDirection(10, 6, p.skeleton.rows(), 4, 4, 30, 1, 30, false, false, record), 128);
    EXPECT_EQ(record.count(), 4);
    EXPECT_EQ(p.skeleton.at(0, 4), 0);

    // A junction: the fork below stops the trace from (1, 1) without erasing the junction.
    SkeletonPicture t = Picture({
        ".......",
        ".####..",
        ".....#.",
        ".....#.",
        "....#.#",
        ".......",
    });
    record.clear();
    EXPECT_EQ(TraceRidgeDirection(7, 6, t.skeleton.rows(), 1, 1, 30, 1, 30, false, false, record),
              DirectionOf(4, 2, false));
    EXPECT_EQ(t.skeleton.at(5, 3), 0);
}

// A Y: the stem runs left from (20, 20), two branches leave to the upper and lower right.
SkeletonPicture YShape(int stem, int upper, int lower)
{
    SkeletonPicture p = BlankPicture(50, 41);
    DrawRidge(p, 20, 20, -1, 0, stem + 1);
    DrawRidge(p, 21, 19, 1, -1, upper);
    DrawRidge(p, 21, 21, 1, 1, lower);
    return p;
}

TEST(SkeletonBifurcation, BranchesAreTracedStemFirstAndRestored)
{
    SkeletonPicture p = YShape(15, 15, 15);
    ASSERT_EQ(CrossingAt(p, 20, 20), 3);
    const std::vector<uint8_t> before = p.skeleton.pixels();
    YInt32 d[3] = {};
    ASSERT_EQ(TraceBranchesRestoring(20, 50, 41, p.skeleton.rows(), 20, 10, 5, false, false, d), 0);
    // West first (sides before corners), then north-east before south-east.
    EXPECT_EQ(d[0], 128);
    EXPECT_EQ(d[1], 224);
    EXPECT_EQ(d[2], 32);
    EXPECT_EQ(p.skeleton.pixels(), before);

    // The closest pair, the two right branches, give their mean: away from the stem.
    YInt32 direction = -1;
    for (const bool heuristics : {false, true}) {
        ASSERT_EQ(BifurcationDirection(50, 41, p.skeleton.rows(), 20, 20, 10, 5, false, false, heuristics, &direction), 0);
        EXPECT_EQ(direction, 0) << heuristics;
        EXPECT_EQ(p.skeleton.pixels(), before);
    }
}

TEST(SkeletonBifurcation, AShortBranchEndsTheTracing)
{
    SkeletonPicture p = YShape(15, 3, 15);
    const std::vector<uint8_t> before = p.skeleton.pixels();
    YInt32 d[3] = {};
    ASSERT_EQ(TraceBranchesRestoring(20, 50, 41, p.skeleton.rows(), 20, 10, 5, false, false, d), 0);
    EXPECT_EQ(d[0], 128);
    EXPECT_EQ(d[1], -1) << "the short upper branch";
    EXPECT_EQ(d[2], -1) << "not traced after it";
    EXPECT_EQ(p.skeleton.pixels(), before);
    YInt32 direction = 0;
    ASSERT_EQ(BifurcationDirection(50, 41, p.skeleton.rows(), 20, 20, 10, 5, false, false, false, &direction), 0);
    EXPECT_EQ(direction, -1);
}

// Three branches that leave north, east and south but all run east: their directions lie
// within 63 of each other, so the heuristics give no direction; without them the
// closest pair's mean is taken.
TEST(SkeletonBifurcation, ThreeBranchesWithinAQuarterTurnGetNoDirectionWithTheHeuristics)
{
    SkeletonPicture p = BlankPicture(50, 41);
    DrawRidge(p, 20, 19, 0, -1, 3);
    DrawRidge(p, 21, 17, 1, 0, 12);
    DrawRidge(p, 20, 20, 1, 0, 14);
    DrawRidge(p, 20, 21, 0, 1, 3);
    DrawRidge(p, 21, 23, 1, 0, 12);
    ASSERT_EQ(CrossingAt(p, 20, 20), 3) << p.text();
    const std::vector<uint8_t> before = p.skeleton.pixels();
    YInt32 d[3] = {};
    ASSERT_EQ(TraceBranchesRestoring(20, 50, 41, p.skeleton.rows(), 20, 10, 5, false, false, d), 0);
    EXPECT_EQ(d[0], DirectionOf(7, -3, false)) << "north, then east";
    EXPECT_EQ(d[1], 0) << "east";
    EXPECT_EQ(d[2], DirectionOf(7, 3, false)) << "south, then east";
    EXPECT_LE(std::max({AngleDiff(d[0], d[1]), AngleDiff(d[1], d[2]), AngleDiff(d[0], d[2])}), 63);

    YInt32 direction = 0;
    ASSERT_EQ(BifurcationDirection(50, 41, p.skeleton.rows(), 20, 20, 10, 5, false, false, true, &direction), 0);
    EXPECT_EQ(direction, -1);
    ASSERT_EQ(BifurcationDirection(50, 41, p.skeleton.rows(), 20, 20, 10, 5, false, false, false, &direction), 0);
    EXPECT_EQ(direction, MeanDirection(d[2], d[1])) << "equal pairs: the last two branches";
    EXPECT_EQ(p.skeleton.pixels(), before);
}

TEST(SkeletonBifurcation, MeanOfTwoDirectionsAcrossZero)
{
    EXPECT_EQ(MeanDirection(10, 30), 20);
    EXPECT_EQ(MeanDirection(0, 128), 64);
    EXPECT_EQ(MeanDirection(250, 10), 2);
    EXPECT_EQ(MeanDirection(32, 224), 0);
    EXPECT_EQ(MeanDirection(200, 0), 228);
}

TEST(SkeletonTraceCapacity, SixtyFourBitsCappedAtThePixelCount)
{
    EXPECT_EQ(TraceCapacity(20, true, 100, 100), 400);
    EXPECT_EQ(TraceCapacity(20, false, 100, 100), 20);
    EXPECT_EQ(TraceCapacity(2147483647, true, 1000, 1000), 1000000);
    EXPECT_EQ(TraceCapacity(0, true, 100, 100), 0);
    EXPECT_EQ(TraceCapacity(-5, false, 100, 100), 0);
}

// Traces every end and junction of a skeleton whose rows reach the image edge on all
// sides, with long traces in both modes; each restoring tracer leaves it as it was.
void ExpectRestoringTracersKeepTheSkeleton(ytest::SeparateRows& s)
{
    const std::vector<uint8_t> before = s.pixels();
    int ends = 0;
    int junctions = 0;
    for (const bool distanceMode : {false, true})
        for (int y = 1; y < s.h - 1; ++y)
            for (int x = 1; x < s.w - 1; ++x) {
                if (s.image[y][x] != 0) continue;
                RidgeNeighbours neighbours{};
                const YInt32 c = CrossingNumber(x, y, neighbours, s.image.rows());
                YInt32 direction = 0;
                if (c == 1) {
                    ASSERT_EQ(RidgeEndDirection(distanceMode, s.image.rows(), s.w, s.h, y, x, 25, 3, false, &direction), 0);
                    ++ends;
                } else if (c >= 3) {
                    ASSERT_EQ(BifurcationDirection(s.w, s.h, s.image.rows(), y, x, 25, 3, distanceMode, true, true,
                                                   &direction),
                              0);
                    ++junctions;
                } else {
                    continue;
                }
                ASSERT_EQ(s.pixels(), before) << "at " << x << ", " << y;
            }
    EXPECT_GT(ends, 0);
    EXPECT_GT(junctions, 0);
}

TEST(SkeletonRestoringTracers, LeaveRandomSkeletonsBitIdentical)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        const int w = 48;
        const int h = 40;
        // Thinned noise reaches the border rows, where the tracers must stop.
        std::vector<uint8_t> skeleton = ytest::RandomSkeleton(w, h, seed, 45);
        for (int x = 0; x < w; x += 3) skeleton[size_t(x)] = 0;
        ytest::SeparateRows s(skeleton, w, h);
        ExpectRestoringTracersKeepTheSkeleton(s);
    }
}

TEST(SkeletonRestoringTracers, FindEndingDirectionsOfAGeneratedPrint)
{
    const ytest::SyntheticPrint& print = ytest::SharedSyntheticPrint(ytest::PrintPattern::Loop);
    const std::vector<uint8_t> thin = ytest::ThinRidges(print.master, print.width, print.height);
    std::vector<uint8_t> skeleton(thin.size());
    for (size_t i = 0; i < thin.size(); ++i) skeleton[i] = thin[i] ? 0 : 255;
    ytest::SeparateRows s(skeleton, print.width, print.height);

    // The generator's minutiae lie on its own skeleton; ends traced into their ridges and
    // bifurcations between their branches point where the generator says, give or take
    // the ridges' bends.
    int found[2] = {};
    int agreeing[2] = {};
    for (const ytest::MinutiaTruth& m : print.minutiae) {
        const bool ending = m.type == ytest::ridgeEnding;
        RidgeNeighbours neighbours{};
        const YInt32 c = CrossingNumber(m.x, m.y, neighbours, s.image.rows());
        if (ending ? c != 1 : c != 3) continue;
        ++found[ending];
        YInt32 direction = -1;
        if (ending)
            ASSERT_EQ(RidgeEndDirection(true, s.image.rows(), s.w, s.h, m.y, m.x, 10, 5, false, &direction), 0);
        else
            ASSERT_EQ(BifurcationDirection(s.w, s.h, s.image.rows(), m.y, m.x, 10, 5, true, false, false, &direction), 0);
        agreeing[ending] += direction >= 0 && AngleDiff(direction, m.direction) <= 24;
    }
    for (const int ending : {0, 1}) {
        SCOPED_TRACE(ending ? "endings" : "bifurcations");
        ASSERT_GT(found[ending], 10);
        EXPECT_GE(agreeing[ending] * 10, found[ending] * 8) << agreeing[ending] << " of " << found[ending];
    }
    EXPECT_EQ(s.pixels(), skeleton);
}

} // namespace
