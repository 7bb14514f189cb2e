#include "biometrics/extractors/finger_iris/ridges/EyeElimination.h"

#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"
#include "skeleton_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace y::ridges;
using ytest::PaddedPicture;
using ytest::SkeletonPicture;

constexpr int margin = 21;

void EliminateWithDefaults(SkeletonPicture& p)
{
    EliminateEyes(p.skeleton.w(), p.skeleton.h(), p.skeleton.rows(), p.orientations.rows(), EyeParameters{});
}

// A loop between the junctions (10, 2) and (17, 2), its two sides of equal length.
SkeletonPicture SymmetricEye()
{
    return PaddedPicture(
        {
            "............####..........",
            "...........#....#.........",
            "###########......#########",
            "...........#....#.........",
            "............####..........",
        },
        margin);
}

TEST(SkeletonEyeElimination, ASymmetricEyeKeepsTheSecondBranchOfThePair)
{
    SkeletonPicture p = SymmetricEye();
    EliminateWithDefaults(p);
    const SkeletonPicture expected = PaddedPicture({
                                                       "..........................",
                                                       "..........................",
                                                       "###########......#########",
                                                       "...........#....#.........",
                                                       "............####..........",
                                                   },
                                                   margin);
    EXPECT_EQ(p.text(), expected.text());
}

TEST(SkeletonEyeElimination, AnEyeLosesItsLongerSide)
{
    SkeletonPicture p = PaddedPicture({
                                          "............####..........",
                                          "...........#....#.........",
                                          "###########......#########",
                                          "...........#.....#........",
                                          "............#...#.........",
                                          ".............###..........",
                                      },
                                      margin);
    EliminateWithDefaults(p);
    const SkeletonPicture expected = PaddedPicture({
                                                       "............####..........",
                                                       "...........#....#.........",
                                                       "###########......#########",
                                                       "..........................",
                                                       "..........................",
                                                       "..........................",
                                                   },
                                                   margin);
    EXPECT_EQ(p.text(), expected.text());
}

TEST(SkeletonEyeElimination, LeavesPlainBifurcationsAndBadPlacesAlone)
{
    // A Y whose branches run apart, and an eye whose both junctions lie on bad pixels.
    SkeletonPicture y = PaddedPicture({
                                          "..................#",
                                          ".................#.",
                                          "................#..",
                                          "###############....",
                                          "................#..",
                                          ".................#.",
                                          "..................#",
                                      },
                                      margin);
    // The junction is the last stem pixel.
    y.skeleton.at(margin + 15, margin + 3) = 0;
    const std::string before = y.text();
    EliminateWithDefaults(y);
    EXPECT_EQ(y.text(), before);

    SkeletonPicture eye = SymmetricEye();
    eye.orientations.at(margin + 10, margin + 2) = badOrientationBit;
    eye.orientations.at(margin + 17, margin + 2) = badOrientationBit;
    const std::string eyeBefore = eye.text();
    EliminateWithDefaults(eye);
    EXPECT_EQ(eye.text(), eyeBefore);
}

// Draws pixels given in the unpadded coordinates of a padded picture.
void DrawPoints(SkeletonPicture& p, std::initializer_list<std::pair<int, int>> points)
{
    for (const auto& [x, y] : points) p.skeleton.at(x + margin, y + margin) = 0;
}

void DrawRow(SkeletonPicture& p, int y, int x0, int x1)
{
    ytest::DrawRidgeRow(p, y + margin, x0 + margin, x1 + margin);
}

void DrawColumn(SkeletonPicture& p, int x, int y0, int y1)
{
    ytest::DrawRidgeColumn(p, x + margin, y0 + margin, y1 + margin);
}

TEST(SkeletonEyeElimination, AShortBridgeBetweenTwoYShapesGoes)
{
    // Two parallel ridges joined by a bridge from (15, 2) down to (18, 10); each end
    // forms a Y with a stem with its ridge (branch angles about 49 and 79 apart).
    SkeletonPicture p = ytest::BlankPicture(31 + 2 * margin, 13 + 2 * margin);
    DrawRow(p, 2, 0, 30);
    DrawRow(p, 10, 0, 30);
    SkeletonPicture expected(p);
    DrawPoints(p, {{15, 3}, {16, 4}, {16, 5}, {17, 6}, {17, 7}, {18, 8}, {18, 9}});
    EliminateWithDefaults(p);
    EXPECT_EQ(p.text(), expected.text());

    // A bridge of 9 points is not shorter than a length limit of 9: it stays.
    EyeParameters shortBridges;
    shortBridges.length2 = 9;
    SkeletonPicture kept = ytest::BlankPicture(31 + 2 * margin, 13 + 2 * margin);
    DrawRow(kept, 2, 0, 30);
    DrawRow(kept, 10, 0, 30);
    DrawPoints(kept, {{15, 3}, {16, 4}, {16, 5}, {17, 6}, {17, 7}, {18, 8}, {18, 9}});
    const std::string before = kept.text();
    EliminateEyes(kept.skeleton.w(), kept.skeleton.h(), kept.skeleton.rows(), kept.orientations.rows(),
                  shortBridges);
    EXPECT_EQ(kept.text(), before);
}

TEST(SkeletonEyeElimination, AShortBridgeBetweenParallelForksGoesBetweenItsEnds)
{
    // Two forks opening to the right, their tines 18 apart, joined by a bridge of five
    // points (junctions included) from (1, 3) to (1, 7).
    const auto forks = [](bool longBridge) {
        return PaddedPicture(
            {
                ".............",
                "..###########",
                ".#...........",
                ".############",
                ".#...........",
                ".#...........",
                ".#...........",
                longBridge ? ".#..........." : ".############",
                longBridge ? ".############" : ".#...........",
                longBridge ? ".#..........." : "..###########",
                longBridge ? "..###########" : ".............",
            },
            margin);
    };
    SkeletonPicture p = forks(false);
    SkeletonPicture expected = forks(false);
    for (const int y : {4, 5, 6}) expected.skeleton.at(1 + margin, y + margin) = 255;
    EliminateWithDefaults(p);
    EXPECT_EQ(p.text(), expected.text());

    // Six points are more than EyesEliminationLength3 (5).
    SkeletonPicture kept = forks(true);
    const std::string before = kept.text();
    EliminateWithDefaults(kept);
    EXPECT_EQ(kept.text(), before);
}

TEST(SkeletonEyeElimination, ATriangleBecomesAStarFromItsCentre)
{
    // Junctions A (10, 10), B (16, 10) and C (13, 13), each with a stem outwards.
    SkeletonPicture p = ytest::BlankPicture(31 + 2 * margin, 26 + 2 * margin);
    DrawRow(p, 10, 0, 10);
    DrawRow(p, 10, 16, 30);
    DrawColumn(p, 13, 13, 25);
    SkeletonPicture expected(p);
    DrawRow(p, 9, 11, 15);
    DrawPoints(p, {{11, 11}, {12, 12}, {15, 11}, {14, 12}});
    EliminateWithDefaults(p);
    // Lines from the centroid (13, 11) to the three junctions.
    DrawPoints(expected, {{13, 11}, {12, 11}, {11, 10}, {14, 11}, {15, 10}, {13, 12}});
    EXPECT_EQ(p.text(), expected.text());
}

TEST(SkeletonEyeTrace, FindsTheBranchesOfAnEye)
{
    SkeletonPicture p = SymmetricEye();
    const std::vector<uint8_t> before = p.skeleton.pixels();
    EyeTrace trace;
    TraceEyeBranches(margin + 2, trace, p.skeleton.w(), p.skeleton.h(), p.skeleton.rows(), margin + 10, true, 10,
                     false);
    EXPECT_EQ(p.skeleton.pixels(), before) << "restored";
    ASSERT_EQ(trace.branchCount, 3);
    // The stem first (west before the corners), then north-east and south-east.
    EXPECT_EQ(trace.branches[0].status, eyeBranchFull);
    EXPECT_EQ(trace.branches[0].count, 10);
    EXPECT_EQ(trace.branches[0].direction, 128);
    for (const int j : {1, 2}) {
        EXPECT_EQ(trace.branches[size_t(j)].status, eyeBranchMet) << j;
        EXPECT_EQ(trace.branches[size_t(j)].count, 8) << j;
        EXPECT_EQ(trace.branches[size_t(j)].lastX(), margin + 17) << j;
        EXPECT_EQ(trace.branches[size_t(j)].lastY(), margin + 2) << j;
    }
    EXPECT_EQ(trace.diff12, 0);
    EXPECT_EQ(trace.diff01, 128);

    // Lengths beyond the points kept per branch are traced to that many.
    TraceEyeBranches(margin + 2, trace, p.skeleton.w(), p.skeleton.h(), p.skeleton.rows(), margin + 10, true, 1000,
                     false);
    EXPECT_EQ(trace.branches[0].count, 11) << "the stem's end";
    EXPECT_EQ(trace.branches[0].status, eyeBranchEnded);
    EXPECT_EQ(p.skeleton.pixels(), before);
}

TEST(SkeletonEyeTrace, ClassifiesBranchAngles)
{
    struct Case {
        YInt32 d01;
        YInt32 d12;
        YInt32 d02;
        YInt32 expected;
    };
    // Defaults 117, 100, 75, 53, 32: an even Y (1), a Y with a stem (2), else -1.
    const Case cases[] = {
        {120, 60, 60, 1},  {60, 120, 60, 1},  {60, 60, 120, 1},  {118, 54, 74, 1},
        {117, 60, 60, 2},  {110, 40, 70, 2},  {100, 50, 50, -1}, {110, 32, 78, -1},
        {120, 53, 67, 2},  {128, 100, 28, -1}, {128, 96, 33, 2},
    };
    for (const Case& c : cases) {
        EyeTrace trace;
        trace.diff01 = c.d01;
        trace.diff12 = c.d12;
        trace.diff02 = c.d02;
        EXPECT_EQ(ClassifyBranchAngles(trace, 117, 100, 75, 53, 32), c.expected)
            << c.d01 << " " << c.d12 << " " << c.d02;
    }
}

TEST(SkeletonEyeTrace, RestoringTraceAndRepairsStayInsideRandomSkeletons)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        const int w = 64;
        const int h = 56;
        const std::vector<uint8_t> skeleton = ytest::RandomSkeleton(w, h, seed, 45);
        RowImage image;
        ASSERT_EQ(image.allocate(w, h), 0);
        RowImage orientations;
        ASSERT_EQ(orientations.allocate(w, h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                image[y][x] = skeleton[size_t(y) * size_t(w) + size_t(x)];
                orientations[y][x] = 0;
            }
        const auto pixels = [&] {
            std::vector<uint8_t> out;
            for (int y = 0; y < h; ++y) out.insert(out.end(), image[y], image[y] + w);
            return out;
        };
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x) {
                if (image[y][x] != 0) continue;
                EyeTrace trace;
                TraceEyeBranches(y, trace, w, h, image.rows(), x, true, 30, false);
                ASSERT_EQ(pixels(), skeleton) << x << ", " << y;
            }
        EliminateEyes(w, h, image.rows(), orientations.rows(), EyeParameters{});
        for (const uint8_t v : pixels()) ASSERT_TRUE(v == 0 || v == 255);
    }
}

} // namespace
