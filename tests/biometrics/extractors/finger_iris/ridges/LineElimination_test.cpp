/*
 * Draws small skeletons, ridges 0 on a background of 255, and checks which gaps between ridge ends
 * the elimination closes in place. One facing pair must be joined into a single line, while
 * pictures that each break one condition must come back unchanged. Further tests pass extreme
 * parameters, random skeletons that touch the border, and failing allocations. Pictures are
 * compared as text, so that any stray pixel shows.
 */
#include "biometrics/extractors/finger_iris/ridges/LineElimination.h"

#include "skeleton_pictures.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The gap of columns 25..29 lies between ends 6 apart that point straight at each other, so
    // measuring by steps or by distance has to give the same line.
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
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    struct Case {
        const char* name;
        void (*draw)(SkeletonPicture&);
    };
    const Case cases[] = {
        {"ends side by side on parallel ridges",
         [](SkeletonPicture& p) {
             // The ends are only 4 apart, well within the window, but each pair points the same
             // way instead of towards each other.
             DrawRidgeRow(p, 20, 5, 24);
             DrawRidgeRow(p, 24, 5, 24);
         }},
        {"a gap crossed by a third ridge",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 5, 24);
             DrawRidgeRow(p, 20, 30, 49);
             // The column passes through the middle of a gap that would otherwise be joined, so a
             // line drawn across would cut it.
             DrawRidgeColumn(p, 27, 8, 32);
         }},
        {"a gap wider than the window",
         [](SkeletonPicture& p) {
             DrawRidgeRow(p, 20, 2, 21);
             // Columns 21 and 38 are 17 apart, just out of reach of the window of 15.
             DrawRidgeRow(p, 20, 38, 57);
         }},
        {"a ridge shorter than the minimum",
         [](SkeletonPicture& p) {
             // Three pixels against a minimum of 4; the gap itself is the one that is joined when
             // both ridges are long.
             DrawRidgeRow(p, 20, 22, 24);
             DrawRidgeRow(p, 20, 30, 49);
         }},
        {"ends bent away from the gap",
         [](SkeletonPicture& p) {
             // A trace from (24, 20) goes about 4 pixels left and then up the column; the one from
             // (30, 20) is its mirror image, right and then down. The two directions are therefore
             // opposite to each other, yet neither runs along the gap.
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
    // Created after the picture is drawn, so that it records the tested call and not the drawing.
    ytest::AllocationCounter allocations;
    ASSERT_EQ(EliminateLines(60, 40, p.skeleton.rows(), p.orientations.rows(), 2147483647, 4, true, false,
                             2147483647, 117),
              0);
    // For this image the limit is 2520 entries: one for each of the 2400 pixels plus two rows. A
    // buffer sized by the trace length or the window would be far beyond it.
    EXPECT_LE(allocations.largest(), (60u * 40u + 2u * 60u) * sizeof(YInt32));
    SkeletonPicture expected = BlankPicture(60, 40);
    DrawRidgeRow(expected, 20, 5, 49);
    EXPECT_EQ(p.text(), expected.text());
}

// Random skeletons reaching the image edge, with rows allocated one by one so that the
// sanitizer sees any read beside them: every repair only adds ridge pixels (traces are
// restored, gaps drawn in), whatever the trace lengths and windows.
TEST(SkeletonLineElimination, RandomSkeletonsOnlyGainRidgePixels)
{
    struct Settings {
        YInt32 L, min;
        bool distanceMode;
        YInt32 e, f;
    };
    // The last row takes the limits to their extremes, with no minimum length and a trace and
    // window far larger than the image.
    const Settings settings[] = {{10, 4, false, 15, 117}, {10, 4, true, 15, 117}, {40, 1, true, 60, 0},
                                 {2147483647, 0, false, 2147483647, 64}};
    for (uint64_t seed = 1; seed <= 4; ++seed)
        for (const Settings& s : settings) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", L " << s.L << ", window " << s.e);
            const int w = 48;
            const int h = 40;
            std::vector<uint8_t> skeleton = ytest::RandomSkeleton(w, h, seed, 45);
            // Ridge pixels are set along the top row and the right column, so that traces and
            // windows meet the border.
            for (int x = 0; x < w; x += 3) skeleton[size_t(x)] = 0;
            for (int y = 0; y < h; y += 4) skeleton[size_t(y) * size_t(w) + size_t(w - 1)] = 0;
            ytest::SeparateRows image(skeleton, w, h);
            // No orientation carries the bad bit, so no ridge end is skipped on that account.
            ytest::SeparateRows orientations(std::vector<uint8_t>(size_t(w) * size_t(h), 0), w, h);
            ASSERT_EQ(EliminateLines(w, h, image.image.rows(), orientations.image.rows(), s.L, s.min, s.distanceMode,
                                     false, s.e, s.f),
                      0);
            const std::vector<uint8_t> after = image.pixels();
            for (size_t i = 0; i < after.size(); ++i) {
                // Any other value would be a mark left behind by a trace.
                ASSERT_TRUE(after[i] == 0 || after[i] == 255) << i;
                if (skeleton[i] == 0) {
                    ASSERT_EQ(after[i], 0) << "pixel " << i % size_t(w) << ", " << i / size_t(w);
                }
            }
        }
}

TEST(SkeletonLineElimination, FailsCleanlyWithoutMemory)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    // Each of these four counts must really run into a failure, so the call has to make at least
    // four allocations on this picture. If it ever needs fewer, the list has to shrink with it.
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
