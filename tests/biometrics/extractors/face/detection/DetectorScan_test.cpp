// One detector's part of a run: windows turned into faces of the caller's image, and the
// scan of the scales from the largest down with and without the early stop.
#include "biometrics/extractors/face/detection/DetectorScan.h"
#include "detection_runs.h"

namespace {

using namespace ytest;

// Expected faces are written out by hand, so the mapping is checked against literal numbers and
// not against a second copy of its formula.
TEST(DetectorScan, aFaceIsTheCentralTwoThirdsOfItsWindowInPixelsOfTheCallersImage)
{
    // The -120 returns as the last angle of each expected face and the 10 divides its score, so
    // neither can be mistaken for a value of the window, whose own last angle is 0.
    const HandCascade cascade = normalizedCascade(-120, 10);
    const Classifier detector = classifierOf(cascade);
    ASSERT_EQ(detector->Normalizer, 10u);
    struct Case {
        const char* what;
        y::face::WindowMapping mapping;
        FaceCandidate window;
        FaceCandidate face;
    };
    // Worked for the second case: a sixth of 24 x 30 is cut from each side, leaving 16 x 20 at
    // (17, 30). Taking off the offsets 10 and 20 and multiplying by 2 gives (14, 20) and 32 x 40.
    // Score 14 / 10 rounds to 1, while 25 / 10 rounds up to 3. The third case shows that
    // coordinates may turn negative: (0 + 5 - 10) x 3 = -15.
    const Case cases[] = {
        {"24 pixels at the image's corner", {10, 20, 1}, FaceCandidate{10, 20, 24, 24, 5, 6, 0, 15},
         FaceCandidate{4, 4, 16, 16, 0, 0, -120, 2}},
        {"shrunk by 2", {10, 20, 2}, FaceCandidate{13, 25, 24, 30, 0, 0, 0, 14}, FaceCandidate{14, 20, 32, 40, 0, 0, -120, 1}},
        {"in the margins, shrunk by 3", {10, 20, 3}, FaceCandidate{0, 0, 30, 30, 0, 0, 0, 4},
         FaceCandidate{-15, -45, 60, 60, 0, 0, -120, 0}},
        {"a half normalises upward", {0, 0, 1}, FaceCandidate{0, 0, 24, 24, 0, 0, 0, 25}, FaceCandidate{4, 4, 16, 16, 0, 0, -120, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fieldsOf(y::face::faceOfWindow(c.window, c.mapping, *detector)), fieldsOf(c.face)) << c.what;
    }
}

TEST(DetectorScan, scansFromTheLargestScaleDownAndStopsEarlyAfterAConfidentScale)
{
    const HandCascade cascade = normalizedCascade(30, 1);
    const Classifier detector = classifierOf(cascade, 640, 480, scriptedScan);
    ASSERT_EQ(CascadeClassifierSetScaleRange(detector.get(), 1, 1.25f, 100), 0);
    const YInt32 top = detector->ScaleCount - 1;
    // The longest early-stopped case covers six scales and ends at top - 5, so with top at least 8
    // it ends well above scale 0 and cannot be confused with a full scan.
    ASSERT_GE(top, 8);
    constexpr YUInt32 strong = 100;

    struct Case {
        const char* what;
        bool earlyStop;
        YInt32 stopIndexBefore; // below the top: top - this, or 0 when negative
        std::vector<std::vector<YUInt32>> scoresFromTop; // window scores of the scales top, top - 1, ...
        YInt32 scanned;        // scales scanned from the top; -1: all
        YInt32 stopIndexAfter; // below the top, as before
    };
    // A scale with three scores above 100 moves the stop index to the next scale down, and the
    // scan ends at or below that index once a scale adds nothing. With {200, 200, 200}, {50}, {}
    // the index goes to top - 1, the 50 carries it on to top - 2, and the empty scale ends the
    // scan after three.
    const Case cases[] = {
        {"no early stop", false, -1, {{200, 200, 200}}, -1, -1},
        {"three strong windows, then an empty scale", true, -1, {{200, 200, 200}, {}}, 2, 1},
        {"two strong windows are not enough", true, -1, {{200, 200}}, -1, -1},
        {"windows at the threshold are not strong", true, -1, {{100, 100, 100}}, -1, -1},
        {"two and two strong windows on two scales", true, -1, {{200, 200}, {200, 200}}, -1, -1},
        {"confident on a later scale", true, -1, {{200}, {}, {200, 200, 200}, {}}, 4, 3},
        {"a weak scale after a confident one goes on", true, -1, {{200, 200, 200}, {50}, {}}, 3, 2},
        {"an earlier detector's stop index", true, 4, {}, 5, 4},
        {"scales that add windows go on below it", true, 4, {{50}, {50}, {50}, {50}, {50}, {}}, 6, 4},
    };
    for (const Case& c : cases) {
        ScannerScript script;
        for (size_t i = 0; i < c.scoresFromTop.size(); ++i) {
            // The 30 matches the value the cascade was built with, and the same 30 is expected
            // beside each scanned scale below.
            for (YUInt32 score : c.scoresFromTop[i]) script.windows.push_back({30, top - YInt32(i), 0, 0, score});
        }
        const ScriptScope scope(script);
        CandidateList raw;
        FaceCandidate best{};
        y::face::EarlyStop earlyStop;
        earlyStop.enabled = c.earlyStop;
        earlyStop.stopIndex = c.stopIndexBefore < 0 ? 0 : top - c.stopIndexBefore;
        ASSERT_EQ(y::face::scanDetector(*detector, strong, earlyStop, raw.list, best), 0) << c.what;

        std::vector<std::pair<YInt16, YInt32>> expected;
        // The last scale counts itself: 2 scanned scales end at top - 1, hence the + 1.
        const YInt32 last = c.scanned < 0 ? 0 : top - c.scanned + 1;
        for (YInt32 k = top; k >= last; --k) expected.push_back({30, k});
        EXPECT_EQ(script.scanned, expected) << c.what;
        EXPECT_EQ(earlyStop.stopIndex, c.stopIndexAfter < 0 ? 0 : top - c.stopIndexAfter) << c.what;
    }
}

} // namespace
