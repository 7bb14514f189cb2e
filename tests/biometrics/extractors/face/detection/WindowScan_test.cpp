// The generic scanner: window origins on the scale's grid within the region, the
// accepted windows appended, the best running score kept, and the failures.
#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "detection_fixtures.h"
#include "support/error_assertions.h"

#include <optional>

namespace {

using namespace ytest;

// Votes 1 whatever its value: every window passes a stage of threshold 0.
std::pair<CalcFeature, HiddenFeature> anyValue(YUInt32 vote = 1)
{
    // The interval from INT32_MIN over UINT32_MAX covers every 32-bit value, and the votes inside
    // and outside it are equal, so the image content cannot change a stage sum.
    return feature(21, 0, 0, {12, 12, 24}, INT32_MIN, UINT32_MAX, vote, vote);
}

// A stage passes only when its sum exceeds its threshold: 1 > 0 in stage 0, then 1 + 1 > 1 in
// stage 1. Every accepted window therefore carries the running score 1 + 2 = 3, which the tests
// below rely on.
HandCascade acceptingEverything(YInt16 angle)
{
    HandCascade cascade;
    cascade.angle = angle;
    cascade.addStage(0, {anyValue()});
    cascade.addStage(1, {anyValue(), anyValue()});
    return cascade;
}

// Keeps the list order, so comparing the result with an expected list also checks the order in
// which windows were scanned.
std::vector<std::pair<YInt32, YInt32>> originsOf(const std::vector<FaceCandidate>& candidates)
{
    std::vector<std::pair<YInt32, YInt32>> origins;
    for (const FaceCandidate& c : candidates) origins.push_back({c.X, c.Y});
    return origins;
}

TEST(WindowScan, acceptedWindowsAreAppendedForEveryOriginOfTheGridWithinTheRegion)
{
    // 61 x 51 cells; scale 1.6: window 38, step 2; origins 0 <= x < 61 - 38 - 2, 0 <= y < 51 - 38 - 2.
    const BoundCascade bound(acceptingEverything(-60), uniformImage(40, 30, 90), 10, 1.6f, 2, 1.6f);
    // The 40 x 30 image with margin 10 gives 40 + 20 + 1 = 61 by 51 cells, and 24 x 1.6 = 38.4
    // gives window 38. XEnd and YEnd are exclusive.
    const ScaleInfo& scale = bound.classifier->Scales[0];
    ASSERT_EQ(scale.Step, 2);
    ASSERT_EQ(scale.WindowWidth, 38);
    ASSERT_EQ(scale.XStart, 0);
    ASSERT_EQ(scale.XEnd, 21);
    ASSERT_EQ(scale.YEnd, 11);
    struct Case {
        const char* what;
        std::optional<ScanRegion> region;
        std::vector<YInt32> xs, ys;
    };
    // The grid starts at the region's own corner, not at a multiple of the step: left 3 and width
    // 5 give 3, 5, 7. A region is clipped to the scale at both ends: 17 + 50 stops below 21, and
    // -5 + 6 leaves only origin 0.
    const Case cases[] = {
        {"whole scale", std::nullopt, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, {0, 2, 4, 6, 8, 10}},
        {"region inside", ScanRegion{3, 4, 5, 3}, {3, 5, 7}, {4, 6}},
        {"region over the far edges", ScanRegion{17, 9, 50, 50}, {17, 19}, {9}},
        {"region before the scale", ScanRegion{-5, -5, 6, 6}, {0}, {0}},
    };
    for (const Case& c : cases) {
        CandidateList detected;
        ASSERT_EQ(bound.scan(c.region ? &*c.region : nullptr, &detected.list, nullptr), 0);
        std::vector<std::pair<YInt32, YInt32>> expected;
        // Rows are the outer loop because windows are appended row by row, left to right.
        for (YInt32 y : c.ys) {
            for (YInt32 x : c.xs) expected.push_back({x, y});
        }
        const std::vector<FaceCandidate> found = detected.items();
        EXPECT_EQ(originsOf(found), expected) << c.what;
        for (const FaceCandidate& f : found) {
            EXPECT_EQ(f.Width, 38);
            EXPECT_EQ(f.Height, 38);
            EXPECT_EQ(f.Angle1, 0);
            EXPECT_EQ(f.Angle2, 0);
            EXPECT_EQ(f.Angle3, -60);
            EXPECT_EQ(f.Score, 3u);
        }
    }
}

TEST(WindowScan, regionsOutsideTheScaleOrOfNoWidthYieldNothing)
{
    const BoundCascade bound(acceptingEverything(0), uniformImage(40, 30, 90), 10, 1, 2, 1);
    // In turn: starting beyond the last origin, ending at row -10 above the first, no width, no
    // height. Each is a success with nothing found, and the best record stays untouched.
    for (const ScanRegion& region : {ScanRegion{100, 0, 10, 10}, ScanRegion{0, -20, 10, 10}, ScanRegion{5, 5, 0, 10},
                                     ScanRegion{5, 5, 10, 0}}) {
        CandidateList detected;
        FaceCandidate best{};
        EXPECT_EQ(bound.scan(&region, &detected.list, &best), 0);
        EXPECT_EQ(detected.list.Count, 0);
        EXPECT_EQ(best.Score, 0u);
    }
}

// A bright 24 x 12 block over a dark one: the window whose feature covers exactly
// these blocks is the only one whose value is 255; nearby ones score less.
TEST(WindowScan, theBestRecordKeepsTheHighestRunningScoreOfRejectedWindows)
{
    HandCascade cascade;
    cascade.angle = 150;
    std::vector<std::pair<CalcFeature, HiddenFeature>> steps;
    // The range 1000 puts the upper edge out of reach, so a window gets one vote for each low
    // value it reaches. The value 255 reaches all 11; one column aside it is 255 x 23 / 24, cut to
    // 244, which reaches only 9.
    for (YInt32 low : {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255})
        steps.push_back(feature(20, 0, 0, {24, 12, 12}, low, 1000, 1, 0));
    cascade.addStage(0, steps);
    cascade.addStage(UINT32_MAX, {anyValue()}); // rejects every window
    const Image image =
        grayImage(60, 50, [](YUInt32 x, YUInt32 y) { return x >= 20 && x < 44 && y >= 10 && y < 22 ? 255 : 0; });
    const BoundCascade bound(cascade, image, 8, 1, 2, 1);
    CandidateList detected;
    // Score must start at 0 because only a higher running score replaces the record; the other
    // values are markers that show which fields get written.
    FaceCandidate best{-1, -1, -1, -1, 5, 6, 7, 0};
    ASSERT_EQ(bound.scan(nullptr, &detected.list, &best), 0);
    EXPECT_EQ(detected.list.Count, 0);
    // Origins are counted in cells of the padded integral image, so the margin 8 is added to the
    // block's position in the image.
    EXPECT_EQ(best.X, 20 + 8);
    EXPECT_EQ(best.Y, 10 + 8);
    EXPECT_EQ(best.Width, 24);
    EXPECT_EQ(best.Height, 24);
    EXPECT_EQ(best.Angle1, 5); // not written by the scan
    EXPECT_EQ(best.Angle2, 6);
    EXPECT_EQ(best.Angle3, 150);
    EXPECT_EQ(best.Score, 11u);

    // A better record from an earlier scan stays.
    best.Score = 12;
    // A marker: if the scan replaced the record, 28 would stand here again. Its best score of 11
    // does not beat 12.
    best.X = -3;
    ASSERT_EQ(bound.scan(nullptr, &detected.list, &best), 0);
    EXPECT_EQ(best.X, -3);
}

TEST(WindowScan, whenEveryWindowFailsTheFirstStageTheBestRecordKeepsScore0)
{
    HandCascade cascade;
    // The sum 1 equals the threshold and so fails. No stage is passed, the running score stays 0,
    // and 0 does not beat the record's initial 0.
    cascade.addStage(1, {anyValue()});
    const BoundCascade bound(cascade, uniformImage(40, 30, 90), 10, 1, 2, 1);
    CandidateList detected;
    FaceCandidate best{-1, -2, -3, -4, 5, 6, 7, 0};
    ASSERT_EQ(bound.scan(nullptr, &detected.list, &best), 0);
    EXPECT_EQ(detected.list.Count, 0);
    EXPECT_EQ(best.X, -1);
    EXPECT_EQ(best.Y, -2);
    EXPECT_EQ(best.Width, -3);
    EXPECT_EQ(best.Angle3, 7);
    EXPECT_EQ(best.Score, 0u);
}

TEST(WindowScan, amongEqualScoresTheFirstWindowScannedStaysBest)
{
    const BoundCascade bound(acceptingEverything(0), uniformImage(40, 30, 90), 10, 1, 2, 1);
    // At step 1 this region holds 10 x 10 origins, all scoring 3. A later window would need a
    // strictly higher score, so the region's first corner remains.
    const ScanRegion region{6, 4, 10, 10};
    CandidateList detected;
    FaceCandidate best{};
    ASSERT_EQ(bound.scan(&region, &detected.list, &best), 0);
    EXPECT_EQ(detected.list.Count, 100);
    EXPECT_EQ(best.X, 6);
    EXPECT_EQ(best.Y, 4);
    EXPECT_EQ(best.Score, 3u);
}

TEST(WindowScan, aFailedAppendEndsTheScanAndKeepsWhatWasAppended)
{
    const BoundCascade bound(acceptingEverything(0), uniformImage(40, 30, 90), 10, 1, 2, 1);

    CandidateList fixed;
    // Without growth the list ends at its initial capacity of 16, and the seventeenth append
    // fails.
    fixed.list.GrowDelta = 0;
    EXPECT_Y_ERROR(bound.scan(nullptr, &fixed.list, nullptr), -7,
                   L"YList is not growable");
    EXPECT_EQ(fixed.list.Count, 16);

    CandidateList broken;
    broken.list.Count = -1;
    EXPECT_Y_ERROR(bound.scan(nullptr, &broken.list, nullptr), -12, L"(*detected).Count is less than zero",
                   L"(*detected).Count");
    // Restores a valid count before the destructor hands the list to YListFree.
    broken.list.Count = 0;
}

TEST(WindowScan, refusesMissingArgumentsAndAClassifierWithoutImage)
{
    // Held in a named variable because the classifier refers to the cascade's tables; the overload
    // of classifierOf for temporaries is deleted.
    const HandCascade cascade = acceptingEverything(0);
    Classifier classifier = classifierOf(cascade);
    CandidateList detected;
    EXPECT_Y_ERROR(CascadeClassifierScan(nullptr, 0, nullptr, &detected.list, nullptr), -11, L"pClassifier is NULL",
                   L"pClassifier");
    ASSERT_EQ(CascadeClassifierSetScaleRange(classifier.get(), 1, 2, 1), 0);
    // The missing list is reported with -11 even though no image is bound, so the arguments are
    // checked before the classifier's state.
    EXPECT_Y_ERROR(CascadeClassifierScan(classifier.get(), 0, nullptr, nullptr, nullptr), -11, L"detected is NULL",
                   L"detected");
    // Scales for the created size exist, but no integral image is bound yet.
    EXPECT_Y_ERROR(CascadeClassifierScan(classifier.get(), 0, nullptr, &detected.list, nullptr), -1,
                   L"Operation failed");
}

} // namespace
