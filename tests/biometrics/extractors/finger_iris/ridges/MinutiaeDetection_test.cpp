#include "biometrics/extractors/finger_iris/ridges/MinutiaeDetection.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "finger_record.h"
#include "skeleton_pictures.h"
#include "support/counting_allocator.h"
#include "support/synthetic_prints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace y::ridges;
using ytest::BlankPicture;
using ytest::DrawRidgeColumn;
using ytest::DrawRidgeRow;
using ytest::SkeletonPicture;

std::vector<YFingerMinutia> MinutiaeOf(const YFingerSubRecord& subRecord)
{
    const YFingerMinutia* items = y::templates::minutiaeOf(subRecord);
    return {items, items + subRecord.Minutiae.Count};
}

// Short traces, so that the pictures stay small.
MinutiaTracing ShortTraces()
{
    MinutiaTracing tracing;
    tracing.lineTraceLength = 8;
    tracing.endMinLength = 5;
    tracing.branchMinLength = 5;
    return tracing;
}

TEST(MinutiaeDetection, FindsEndingsAndBifurcationsWithTheirDirections)
{
    // A ridge from (5, 20) to the right that forks at (20, 20) into branches to the upper
    // and lower right, and a cross of two ridges (crossing number 4, no minutia) whose
    // arm ends lie on bad orientations.
    SkeletonPicture p = BlankPicture(70, 40);
    DrawRidgeRow(p, 20, 5, 20);
    for (int i = 1; i <= 12; ++i) p.skeleton.at(20 + i, 20 - i) = 0, p.skeleton.at(20 + i, 20 + i) = 0;
    DrawRidgeRow(p, 20, 45, 65);
    DrawRidgeColumn(p, 55, 8, 32);
    for (const auto& [x, y] : {std::pair{45, 20}, std::pair{65, 20}, std::pair{55, 8}, std::pair{55, 32}})
        p.orientations.at(x, y) = badOrientationBit;
    ytest::TestFingerRecord record;
    YFingerSubRecord& subRecord = record.record->subRecords[0];
    ASSERT_EQ(DetectMinutiae(70, 40, p.skeleton.rows(), p.orientations.rows(), nullptr, nullptr, &subRecord,
                             ShortTraces(), 8, -1),
              0);
    const std::vector<YFingerMinutia> found = MinutiaeOf(subRecord);
    ASSERT_EQ(found.size(), 4u);
    // Rows outer: the upper branch's end, the left end and the fork, the lower end.
    const YFingerMinutia expected[] = {
        {32, 8, 1, 96, 0, 255, 255},
        {5, 20, 1, 0, 0, 255, 255},
        {20, 20, 2, 0, 0, 255, 255},
        {32, 32, 1, 160, 0, 255, 255},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].x, expected[i].x);
        EXPECT_EQ(found[i].y, expected[i].y);
        EXPECT_EQ(found[i].type, expected[i].type);
        EXPECT_EQ(found[i].angle, expected[i].angle);
        EXPECT_EQ(found[i].quality, 0);
        EXPECT_EQ(found[i].curvature, 255);
        EXPECT_EQ(found[i].g, 255);
    }
    ASSERT_EQ(subRecord.MinutiaeNeighbors.Count, 4);
    const YFingerMinutiaNeighbors* entries = y::templates::neighborListsOf(subRecord);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].count, 0);
        for (const YFingerMinutiaNeighbor& slot : entries[i].entries) {
            EXPECT_EQ(slot.index, -1);
            EXPECT_EQ(slot.ridgeCount, 255);
        }
    }

    // A second run starts from an empty list and leaves the skeleton as it was.
    const std::vector<uint8_t> before = p.skeleton.pixels();
    ASSERT_EQ(DetectMinutiae(70, 40, p.skeleton.rows(), p.orientations.rows(), nullptr, nullptr, &subRecord,
                             ShortTraces(), 8, -1),
              0);
    EXPECT_EQ(subRecord.Minutiae.Count, 4);
    EXPECT_EQ(p.skeleton.pixels(), before);
}

TEST(MinutiaeDetection, EndingsNearTheEdge)
{
    // An ending 2 pixels from the left edge is scanned, one on column 1 is not (their far
    // ends lie on bad orientations). A ridge running into the left border gives its right
    // end a trace that stops there: 4 steps are below the minimum of 5, 5 are not.
    struct Case {
        int x0;
        int x1;
        bool farEndBad;
        int expected;
    };
    const Case cases[] = {{2, 30, true, 1}, {1, 30, true, 0}, {0, 4, false, 0}, {0, 5, false, 1}};
    for (const Case& c : cases) {
        SkeletonPicture p = BlankPicture(40, 10);
        DrawRidgeRow(p, 5, c.x0, c.x1);
        if (c.farEndBad) p.orientations.at(c.x1, 5) = badOrientationBit;
        ytest::TestFingerRecord record;
        YFingerSubRecord& subRecord = record.record->subRecords[0];
        ASSERT_EQ(DetectMinutiae(40, 10, p.skeleton.rows(), p.orientations.rows(), nullptr, nullptr, &subRecord,
                                 ShortTraces(), 8, -1),
                  0);
        EXPECT_EQ(subRecord.Minutiae.Count, c.expected) << c.x0 << ".." << c.x1;
    }
}

TEST(MinutiaeDetection, AttributesFromTheirImages)
{
    SkeletonPicture p = BlankPicture(40, 20);
    DrawRidgeRow(p, 10, 5, 30);
    p.orientations.at(30, 10) = badOrientationBit;
    ytest::TestRows coherence(40, 20, 255);
    ytest::TestRows g(40, 20, 7);
    g.at(5, 10) = 42;
    // Orientations 32 from column 3 on, 0 left of it: the ending's curvature window of
    // radius 1 lies wholly on 32s.
    for (int y = 0; y < 20; ++y)
        for (int x = 3; x < 40; ++x) p.orientations.at(x, y) |= 32;
    ytest::TestFingerRecord record;
    YFingerSubRecord& subRecord = record.record->subRecords[0];
    ASSERT_EQ(DetectMinutiae(40, 20, p.skeleton.rows(), p.orientations.rows(), coherence.rows(), g.rows(),
                             &subRecord, ShortTraces(), 4, 1),
              0);
    ASSERT_EQ(subRecord.Minutiae.Count, 1);
    const YFingerMinutia m = MinutiaeOf(subRecord)[0];
    EXPECT_EQ(m.quality, 100);
    EXPECT_EQ(m.g, 42);
    // Window x 4..6, y 9..11: all 32, the centre too.
    EXPECT_EQ(m.curvature, 0);
}

TEST(MinutiaeAttributes, QualityAndCurvatureOfWindows)
{
    EXPECT_EQ(MinutiaQuality(3, 5, 5, 20, 20, ytest::TestRows(20, 20, 255).rows()), 100);
    EXPECT_EQ(MinutiaQuality(3, 5, 5, 20, 20, ytest::TestRows(20, 20, 1).rows()), 1);
    EXPECT_EQ(MinutiaQuality(3, 5, 5, 20, 20, ytest::TestRows(20, 20, 128).rows()), 50);
    EXPECT_EQ(MinutiaQuality(-1, 5, 5, 20, 20, ytest::TestRows(20, 20, 255).rows()), 1) << "empty window";
    // A window clipped at the corner counts only its pixels inside.
    ytest::TestRows corner(20, 20, 0);
    corner.at(0, 0) = 255;
    corner.at(1, 0) = 255;
    corner.at(0, 1) = 255;
    corner.at(1, 1) = 255;
    EXPECT_EQ(MinutiaQuality(1, 0, 0, 20, 20, corner.rows()), 100);

    // Orientations 0 and 64 (perpendicular) alternate by column.
    ytest::TestRows orientations(20, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) orientations.at(x, y) = YByte((x % 2) * 64);
    // Centre (4, 4): columns 3 and 5 are 64 (difference 64), column 4 is 0: mean 64 * 6 / 9.
    EXPECT_EQ(MinutiaCurvature(1, 4, 4, 20, 20, orientations.rows()), 64 * 6 * 255 / (64 * 9));
    // Bit 7 is left out of the orientation.
    orientations.at(4, 4) = badOrientationBit;
    EXPECT_EQ(MinutiaCurvature(1, 4, 4, 20, 20, orientations.rows()), 64 * 6 * 255 / (64 * 9));
    EXPECT_EQ(MinutiaCurvature(-1, 4, 4, 20, 20, orientations.rows()), 0);
}

TEST(MinutiaeDetection, FindsTheMinutiaeOfAGeneratedPrint)
{
    const ytest::SyntheticPrint& print = ytest::SharedSyntheticPrint(ytest::PrintPattern::Whorl);
    const std::vector<uint8_t> thin = ytest::ThinRidges(print.master, print.width, print.height);
    std::vector<uint8_t> skeleton(thin.size());
    for (size_t i = 0; i < thin.size(); ++i) skeleton[i] = thin[i] ? 0 : 255;
    ytest::TestRows rows(print.width, print.height, skeleton);
    ytest::TestRows orientations(print.width, print.height, 0);
    ytest::TestFingerRecord record(print.width, print.height);
    YFingerSubRecord& subRecord = record.record->subRecords[0];
    ASSERT_EQ(DetectMinutiae(print.width, print.height, rows.rows(), orientations.rows(), nullptr, nullptr,
                             &subRecord, MinutiaTracing{}, 8, -1),
              0);
    EXPECT_EQ(rows.pixels(), skeleton);

    // The generator's minutiae come from the same skeleton: nearly all are found where
    // it put them, of its type and pointing its way give or take the ridges' bends.
    const std::vector<YFingerMinutia> found = MinutiaeOf(subRecord);
    int matched = 0;
    for (const ytest::MinutiaTruth& truth : print.minutiae)
        for (const YFingerMinutia& m : found)
            if (m.x == truth.x && m.y == truth.y && m.type == truth.type && AngleDiff(m.angle, truth.direction) <= 24) {
                ++matched;
                break;
            }
    ASSERT_GT(print.minutiae.size(), 20u);
    EXPECT_GE(matched * 10, int(print.minutiae.size()) * 8) << matched << " of " << print.minutiae.size();
}

TEST(MinutiaeDetection, FailsCleanlyWithoutMemory)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    SkeletonPicture p = BlankPicture(40, 10);
    DrawRidgeRow(p, 5, 5, 30);
    ytest::TestFingerRecord record;
    YFingerSubRecord& subRecord = record.record->subRecords[0];
    const std::vector<uint8_t> before = p.skeleton.pixels();
    ytest::AllocationFailure failure(0);
    EXPECT_EQ(DetectMinutiae(40, 10, p.skeleton.rows(), p.orientations.rows(), nullptr, nullptr, &subRecord,
                             ShortTraces(), 8, -1),
              -4);
    EXPECT_TRUE(failure.failed());
    EXPECT_EQ(p.skeleton.pixels(), before);
}

} // namespace
