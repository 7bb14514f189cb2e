#include "biometrics/extractors/finger_iris/ridges/LineElimination.h"

#include "skeleton_pictures.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace y::ridges;
using ytest::BlankPicture;
using ytest::DrawRidgeColumn;
using ytest::DrawRidgeRow;
using ytest::SkeletonPicture;

// The finger extractor's defaults: trace length 10, minimum 4, window 15, direction
// difference 117 (about 165 degrees), by steps, new directions.
YResult EliminateWithDefaults(SkeletonPicture& p)
{
    return EliminateLines(p.skeleton.w(), p.skeleton.h(), p.skeleton.rows(), p.orientations.rows(), 10, 4, false,
                          false, 15, 117);
}

TEST(SkeletonLineElimination, JoinsACollinearGap)
{
    for (const bool distanceMode : {false, true}) {
        SkeletonPicture p = BlankPicture(60, 40);
        DrawRidgeRow(p, 20, 5, 24);
        DrawRidgeRow(p, 20, 30, 49);
        ASSERT_EQ(EliminateLines(60, 40, p.skeleton.rows(), p.orientations.rows(), 10, 4, distanceMode, false, 15,
                                 117),
                  0);
        SkeletonPicture expected = BlankPicture(60, 40);
        DrawRidgeRow(expected, 20, 5, 49);
        EXPECT_EQ(p.text(), expected.text()) << distanceMode;
    }
}

TEST(SkeletonLineElimination, LeavesGapsThatDoNotFaceEachOther)
{
    struct Case {
        const char* name;
        void (*draw)(SkeletonPicture&);
    };
    const Case cases[] = {
        {"ends side by side on parallel ridges",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 5, 24);
             DrawRidgeRow(p, 24, 5, 24);
         }},
        {"a gap crossed by a third ridge",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 5, 24);
             DrawRidgeRow(p, 20, 30, 49);
             DrawRidgeColumn(p, 27, 8, 32);
         }},
        {"a gap wider than the window",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 2, 21);
             DrawRidgeRow(p, 20, 38, 57);
         }},
        {"a ridge shorter than the minimum",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 22, 24);
             DrawRidgeRow(p, 20, 30, 49);
         }},
        {"ends bent away from the gap",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 20, 24);
             DrawRidgeColumn(p, 20, 5, 19);
             DrawRidgeRow(p, 20, 30, 34);
             DrawRidgeColumn(p, 34, 21, 35);
         }},
    };
    for (const Case& c : cases) {
        SkeletonPicture p = BlankPicture(60, 40);
        c.draw(p);
        const std::string before = p.text();
        ASSERT_EQ(EliminateWithDefaults(p), 0);
        EXPECT_EQ(p.text(), before) << c.name;
    }
}

TEST(SkeletonLineElimination, SkipsEndsOnBadOrientations)
{
    SkeletonPicture p = BlankPicture(60, 40);
    DrawRidgeRow(p, 20, 5, 24);
    DrawRidgeRow(p, 20, 30, 49);
    // Both ends of the gap lie on bad pixels; the far ends have no partner in reach.
    p.orientations.at(24, 20) = badOrientationBit;
    p.orientations.at(30, 20) = badOrientationBit;
    const std::string before = p.text();
    ASSERT_EQ(EliminateWithDefaults(p), 0);
    EXPECT_EQ(p.text(), before);
}

TEST(SkeletonLineElimination, HugeParametersAreBoundedByTheImage)
{
    SkeletonPicture p = BlankPicture(60, 40);
    DrawRidgeRow(p, 20, 5, 24);
    DrawRidgeRow(p, 20, 30, 49);
    Y_REQUIRE_ALLOCATION_COUNTING();
    ytest::AllocationCounter allocations;
    ASSERT_EQ(EliminateLines(60, 40, p.skeleton.rows(), p.orientations.rows(), 2147483647, 4, true, false,
                             2147483647, 117),
              0);
    EXPECT_LE(allocations.largest(), (60u * 40u + 2u * 60u) * sizeof(YInt32));
    SkeletonPicture expected = BlankPicture(60, 40);
    DrawRidgeRow(expected, 20, 5, 49);
    EXPECT_EQ(p.text(), expected.text());
}

TEST(SkeletonLineElimination, FailsCleanlyWithoutMemory)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    for (const std::size_t successes : {0u, 1u, 2u, 3u}) {
        SkeletonPicture p = BlankPicture(60, 40);
        DrawRidgeRow(p, 20, 5, 24);
        DrawRidgeRow(p, 20, 30, 49);
        const std::string before = p.text();
        ytest::AllocationFailure failure(successes);
        EXPECT_EQ(EliminateWithDefaults(p), -4) << successes;
        EXPECT_TRUE(failure.failed());
        EXPECT_EQ(p.text(), before);
    }
}

} // namespace
