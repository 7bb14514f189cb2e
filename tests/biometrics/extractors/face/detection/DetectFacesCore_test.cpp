// The detection run: its argument checks, the shrink factor and integral image it binds,
// the scales it scans, windows turned into faces and merged per detector and across
// detectors, the fallback to the best window, and what a failing run leaves.
#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "biometrics/extractors/face/imaging/allocation_failures.h"
#include "detection_runs.h"
#include "support/error_assertions.h"

#include <optional>

namespace {

using namespace ytest;

// Runs whole detections on small synthetic images through DetectFacesCore and checks the faces,
// the scan order, the error codes and the state left in the detectors. The detect helper makes a
// run that must succeed and hands back its candidates, while the tests of failing runs call the
// function directly to see its code. Detectors owns the classifiers and the block that refers to
// them, so it has to outlive each run. Tests that need exact windows or the sequence of scans swap
// in a replacement scanner, which reads and records through a ScannerScript while a ScriptScope is
// alive.
std::vector<FaceCandidate> detect(const Image& image, const FaceBlock& block, YBool earlyStop = 0)
{
    CandidateList faces;
    // A non-fatal check, since the fatal gtest assertions can't be used in a function that returns
    // a value; after a failed run the caller still gets whatever the list holds.
    EXPECT_EQ(DetectFacesCore(image.get(), &block, earlyStop, &faces.list), 0);
    return faces.items();
}

TEST(DetectFacesCore, checksItsArgumentsBeforeItAllocates)
{
    const HandCascade cascade = acceptingCascade(0);
    Detectors detectors({&cascade}, 1, 1.25f, 100);
    const Image image = uniformImage(40, 30, 9);
    const Image rgb = makeImage(ypfRgb, 40, 30);
    CascadeClassifier* uninitialised = nullptr;
    // Created but never given a cascade, so it is a valid pointer without tables; the holder on
    // the next line takes it over so that it is released when the test ends.
    ASSERT_EQ(CascadeClassifierCreate(640, 480, &uninitialised), 0);
    const Classifier uninitialisedHolder(uninitialised);
    CandidateList faces;

    struct Case {
        const char* what;
        HYImage image;
        bool params;
        YInt32 count;
        // Placed in a one-element array for the run, so a NULL here means a NULL entry in the
        // array, not a missing array; the classifiers flag controls the latter.
        CascadeClassifier* classifier; // the block's only classifier
        bool classifiers;
        bool list;
        YResult code;
        const wchar_t* message;
        const wchar_t* paramName;
    };
    // Cases about other arguments use this initialised classifier, so that the classifier can't be
    // what the run objects to.
    CascadeClassifier* good = detectors.classifiers[0];
    const Case cases[] = {
        {"no image", nullptr, true, 1, good, true, true, -11, L"pImage is NULL", L"pImage"},
        {"no block", image.get(), false, 1, good, true, true, -11, L"pParams is NULL", L"pParams"},
        {"no classifier", image.get(), true, 0, good, true, true, -12, L"pParams->ClassifierCount is out of range",
         L"pParams->ClassifierCount"},
        {"a negative count", image.get(), true, -1, good, true, true, -12, L"pParams->ClassifierCount is out of range",
         L"pParams->ClassifierCount"},
        {"no classifier array", image.get(), true, 1, good, false, true, -11, L"pParams->Classifiers is NULL",
         L"pParams->Classifiers"},
        {"no result list", image.get(), true, 1, good, true, false, -11, L"pFaces is NULL", L"pFaces"},
        {"everything missing but the image", image.get(), true, 0, good, false, false, -12,
         L"pParams->ClassifierCount is out of range", L"pParams->ClassifierCount"},
        {"a NULL classifier", image.get(), true, 1, nullptr, true, true, -10, L"pParams->Classifiers is invalid",
         L"pParams->Classifiers"},
        {"a classifier without tables", image.get(), true, 1, uninitialised, true, true, -10,
         L"pParams->Classifiers is invalid", L"pParams->Classifiers"},
    };
    for (const Case& c : cases) {
        CascadeClassifier* classifiers[] = {c.classifier};
        // Each case edits its own copy of the block, so a bad count or array doesn't carry over
        // into the next case or into the RGB call at the end.
        FaceBlock block = detectors.block;
        block.ClassifierCount = c.count;
        block.Classifiers = c.classifiers ? classifiers : nullptr;
        SCOPED_TRACE(c.what);
        // Where several arguments are wrong, the expected code also fixes the order of the checks:
        // with a count of 0, no array and no list, the count is reported, so it is tested before
        // both.
        EXPECT_Y_ERROR(DetectFacesCore(c.image, c.params ? &block : nullptr, 0, c.list ? &faces.list : nullptr), c.code,
                       c.message, c.paramName);
        // The list is shared by the cases, so this also shows that no refused call left a face in
        // it.
        EXPECT_EQ(faces.list.Count, 0);
    }
    // Everything but the pixel format is valid here, so -10 can only come from the image not being
    // gray.
    EXPECT_EQ(DetectFacesCore(rgb.get(), &detectors.block, 0, &faces.list), -10);
}

// The factor is visible only through what the run leaves bound. For 8.000001 it is 6: the image
// becomes 40 x 32, the margins trunc(13.7) = 13 and trunc(11.06) = 11, and the integral image 67 x
// 55 with its extra column and row.
TEST(DetectFacesCore, shrinksTheImageWhenTheSmallestScaleIsLarge)
{
    // A 240 x 192 image, margins trunc(0.33 x side + 0.5) of the shrunk image.
    struct Case {
        YSingle minScale;
        YUInt32 f;
        YUInt32 marginX, marginY;
    };
    const Case cases[] = {
        {3.99f, 1, 79, 63},
        {4.0f, 2, 40, 32},
        {8.000001f, 6, 13, 11},
    };
    const HandCascade cascade = acceptingCascade(0);
    for (const Case& c : cases) {
        // New detectors for each case, because a classifier already bound to the same sizes keeps
        // its old scales and ignores a new range.
        Detectors detectors({&cascade}, c.minScale, 1.25f, 1000, scriptedScan);
        ScannerScript script;
        // Declared after the script it refers to, so it is destroyed first and the scanner never
        // sees a dead script.
        const ScriptScope scope(script);
        // With no scripted window there is neither a face nor a best window to fall back on.
        EXPECT_TRUE(detect(uniformImage(240, 192, 50), detectors.block).empty());
        const CascadeClassifier& bound = *detectors.classifiers[0];
        EXPECT_EQ(bound.MarginX, c.marginX) << c.minScale;
        EXPECT_EQ(bound.MarginY, c.marginY) << c.minScale;
        EXPECT_EQ(bound.IntegralWidth, 240 / c.f + 2 * c.marginX + 1) << c.minScale;
        EXPECT_EQ(bound.IntegralHeight, 192 / c.f + 2 * c.marginY + 1) << c.minScale;
        // Fatal, because the next line reads the first scale.
        ASSERT_GT(bound.ScaleCount, 0) << c.minScale;
        // The scales are divided by the factor as the image is, so 8.000001 starts at about 1.33.
        // The comparison is exact because both sides make the same single-precision division.
        EXPECT_EQ(bound.Scales[0].Scale, c.f > 1 ? c.minScale / YSingle(c.f) : c.minScale) << c.minScale;
    }
}

TEST(DetectFacesCore, anImageNarrowerOrLowerThanTheShrinkFactorFails)
{
    const HandCascade cascade = acceptingCascade(0);
    Detectors detectors({&cascade}, 8.000001f, 1.25f, 1000); // f = 6
    // Whole blocks of 6 pixels are needed, and 5 / 6 is 0, so each pair leaves one side of the
    // shrunk image empty while the other would be fine.
    for (auto [width, height] : {std::pair{5u, 100u}, std::pair{100u, 5u}}) {
        FaceBlock block = detectors.block;
        block.Deinterlace = true;
        CandidateList faces;
        EXPECT_EQ(DetectFacesCore(uniformImage(width, height, 3).get(), &block, 0, &faces.list), -12)
            << width << " x " << height;
    }
}

TEST(DetectFacesCore, scansEveryScaleOfEveryDetectorWithoutTheEarlyStop)
{
    // Every window is accepted with 60000, above the stop threshold of 51200.
    const HandCascade upright = acceptingCascade(0, 20000);
    const HandCascade turned = acceptingCascade(90, 20000);
    Detectors detectors({&upright, &turned}, 1, 1.1f, 100, countingScan);
    ScannerScript script;
    const ScriptScope scope(script);
    EXPECT_FALSE(detect(uniformImage(24, 24, 128), detectors.block, 0).empty());
    std::vector<std::pair<YInt16, YInt32>> expected;
    for (const CascadeClassifier* detector : detectors.classifiers) {
        // With more than three scales, a scan that stopped early would leave visible gaps in the
        // recorded sequence.
        ASSERT_GT(detector->ScaleCount, 3);
        // Scales run from the largest window down to the smallest, and one detector finishes
        // before the next begins.
        for (YInt32 k = detector->ScaleCount - 1; k >= 0; --k) expected.push_back({detector->Angle, k});
    }
    EXPECT_EQ(script.scanned, expected);
}

TEST(DetectFacesCore, theEarlyStopOfOneDetectorLetsTheNextStopAtTheSameScale)
{
    const HandCascade upright = normalizedCascade(0, 1);
    const HandCascade turned = normalizedCascade(30, 1);
    Detectors detectors({&upright, &turned}, 1, 1.25f, 100, scriptedScan);
    const Image image = uniformImage(60, 50, 128);
    ScannerScript script;
    const ScriptScope scope(script);
    EXPECT_EQ(detect(image, detectors.block, 0).size(), 0u); // binds the scales
    // The top index depends on the image and the range, so it is known only after a first run has
    // bound them; the windows are scripted afterwards, and the second run, of the same size, keeps
    // these scales.
    const YInt32 top = detectors.classifiers[0]->ScaleCount - 1;
    ASSERT_GT(top, 3);
    // Three windows above 51200 on the top scale of the upright detector, none below.
    for (YInt32 x : {20, 22, 24}) script.windows.push_back({0, top, x, 20, 60000});
    // Drops what the binding run recorded, so that only the run with the early stop is compared.
    script.scanned.clear();
    // The three windows lie 2 pixels apart and merge into one face.
    EXPECT_EQ(detect(image, detectors.block, 1).size(), 1u);
    // The stop takes effect after the scale below the one with the strong windows. The 30-degree
    // detector has no windows at all, yet it ends at the same scale, so the stop is carried over
    // from the detector before it.
    const std::vector<std::pair<YInt16, YInt32>> expected = {{0, top}, {0, top - 1}, {30, top}, {30, top - 1}};
    EXPECT_EQ(script.scanned, expected);
}

TEST(DetectFacesCore, windowsAreMergedPerDetectorThenAcrossDetectors)
{
    // Scale 0 is 2 (48-pixel windows, 32-pixel faces 8 in); margins 66 of a 200 x 200
    // image. The upright detector's two windows average to the face (50, 48); the
    // 30-degree face at (54, 48) joins it with weights 46 (score 60000) and 1 (46080); the
    // 60-degree face at (36, 48) is not similar to either but overlaps the merged face.
    const HandCascade cascades[] = {normalizedCascade(0, 1), normalizedCascade(30, 1), normalizedCascade(60, 1)};
    // A smallest scale of 2 gives a shrink factor of 1, so window positions turn into face
    // positions without being scaled back.
    Detectors detectors({&cascades[0], &cascades[1], &cascades[2]}, 2, 1.25f, 100, scriptedScan);
    const Image image = uniformImage(200, 200, 128);
    struct Case {
        const char* what;
        YUInt32 score60;
        std::vector<FaceCandidate> faces;
    };
    const Case cases[] = {
        {"the weaker overlapping face is removed", 40000, {FaceCandidate{50, 48, 32, 32, 0, 0, 1, 60000}}},
        {"the stronger overlapping face stays", 70000, {FaceCandidate{36, 48, 32, 32, 0, 0, 60, 70000}}},
    };
    for (const Case& c : cases) {
        ScannerScript script;
        // Positions are in the padded integral image, hence the added margin: the first window
        // starts at 40 in the image, and its face 8 further in, at 48. The second gives 52, and
        // their mean is 50.
        script.windows = {
            {0, 0, 66 + 40, 66 + 40, 60000},
            {0, 0, 66 + 44, 66 + 40, 50000},
            {30, 0, 66 + 46, 66 + 40, 46080},
            {60, 0, 66 + 28, 66 + 40, c.score60},
        };
        const ScriptScope scope(script);
        // In the first case the merged roll is (0 x 46 + 30 x 1) / 47 = 0.64, rounded to 1, and x
        // is 50.09, rounded to 50. The 60-degree face then wins or loses against this merged face
        // by score alone.
        EXPECT_EQ(fieldsOf(detect(image, detectors.block)), fieldsOf(c.faces)) << c.what;
    }
}

TEST(DetectFacesCore, withoutAnAcceptedWindowTheBestWindowOfAllDetectorsIsTheFace)
{
    // Every window passes only the first stage; its running score is that stage's vote.
    HandCascade weakScore;
    // This cascade separates a score of 0 from no window at all: its first stage passes, so the
    // run must still report a face although the normalised score is 0.
    weakScore.angle = 60;
    weakScore.addStage(0, {votingAlways(4)});
    weakScore.addStage(UINT32_MAX, {votingAlways(1024000)}); // Normalizer 11: 4 normalises to 0
    const HandCascade cascades[] = {firstStageCascade(0, 500),         firstStageCascade(30, 700),
                                    firstStageCascade(-30, 600),       firstStageCascade(0, 600, false),
                                    weakScore,                         firstStageCascade(90, 600)};
    struct Case {
        const char* what;
        std::vector<int> detectors; // indices into cascades
        // Empty when the run must find no face.
        std::optional<std::pair<YInt16, YUInt32>> face; // roll and score of the one face
    };
    const Case cases[] = {
        {"the best of all detectors", {0, 1, 2}, std::pair<YInt16, YUInt32>{30, 700}},
        {"the earliest on ties", {0, 2, 5}, std::pair<YInt16, YUInt32>{-30, 600}},
        {"one detector", {0}, std::pair<YInt16, YUInt32>{0, 500}},
        {"nothing past a first stage", {3, 3}, std::nullopt},
        {"a passed window whose score normalises to 0", {3, 4}, std::pair<YInt16, YUInt32>{60, 0}},
    };
    const Image image = uniformImage(64, 48, 77);
    for (const Case& c : cases) {
        std::vector<const HandCascade*> chosen;
        for (int i : c.detectors) chosen.push_back(&cascades[i]);
        // The order of the chosen detectors matters: on equal scores a later one doesn't replace
        // an earlier one, so of -30 and 90 degrees at 600 the first is kept.
        Detectors detectors(chosen, 1, 1.25f, 100);
        const std::vector<FaceCandidate> faces = detect(image, detectors.block);
        if (!c.face) {
            EXPECT_TRUE(faces.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(faces.size(), 1u) << c.what;
        const auto [roll, score] = *c.face;
        EXPECT_EQ(faces[0].Angle3, roll) << c.what;
        EXPECT_EQ(faces[0].Score, score) << c.what;
        // The first window of the largest scale, as a face.
        const CascadeClassifier& detector = *detectors.classifiers[0];
        // Any detector would do here, since all of them are bound to the same image and range and
        // so have equal scales.
        const ScaleInfo& scale = detector.Scales[detector.ScaleCount - 1];
        const YInt32 size = scale.WindowWidth;
        // Windows may overhang the image, so the start can be smaller than the margin and the
        // result negative; the cast keeps the subtraction signed. The face is inset by about a
        // sixth of the window: 8 for a window of 48, which leaves a width of 48 - 16 = 32.
        EXPECT_EQ(faces[0].X, scale.XStart - YInt32(detector.MarginX) + (size + 3) / 6) << c.what;
        EXPECT_EQ(faces[0].Y, scale.YStart - YInt32(detector.MarginY) + (size + 3) / 6) << c.what;
        EXPECT_EQ(faces[0].Width, size - (size + 1) / 3) << c.what;
    }
}

TEST(DetectFacesCore, leavesTheCallersImageAsItWasNoIntegralBehindAndRunsAgainAlike)
{
    const HandCascade upright = acceptingCascade(0);
    const HandCascade turned = acceptingCascade(180);
    // A smallest scale of 4 makes the run shrink by 2, so together with the two options below
    // every step that changes pixels is active.
    Detectors detectors({&upright, &turned}, 4, 1.25f, 100);
    detectors.block.Deinterlace = true;
    detectors.block.StretchContrast = true;
    const Image image = grayImage(80, 60, [](YUInt32 x, YUInt32 y) { return int((x * 7 + y * 13) % 256); });
    const Rows before = rowsOf(image);
    const std::vector<FaceCandidate> first = detect(image, detectors.block);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(rowsOf(image), before);
    EXPECT_EQ(fieldsOf(detect(image, detectors.block)), fieldsOf(first));

    // The detectors keep no reference to the run's integral image.
    for (CascadeClassifier* detector : detectors.classifiers) {
        // The integral image belongs to the run, so a pointer kept here would dangle; with NULL, a
        // later scan fails with -1 instead of reading freed memory.
        EXPECT_EQ(detector->Integral, nullptr);
        CandidateList windows;
        EXPECT_EQ(CascadeClassifierScan(detector, 0, nullptr, &windows.list, nullptr), -1);
    }
}

TEST(DetectFacesCore, aRunThatRunsOutOfMemoryFreesWhatItMadeAndFailsWithMinus4)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const HandCascade upright = acceptingCascade(0);
    const HandCascade turned = acceptingCascade(30);
    Detectors detectors({&upright, &turned}, 4, 1.25f, 100);
    detectors.block.Deinterlace = true;
    detectors.block.StretchContrast = true;
    const Image image = grayImage(48, 40, [](YUInt32 x, YUInt32 y) { return int((x * x + y * 5) % 256); });
    const std::vector<FaceCandidate> expected = detect(image, detectors.block);
    CandidateList faces;
    const auto run = [&] {
        // The list outlives the single attempts, so each one starts by emptying it.
        YListClear(&faces.list);
        return DetectFacesCore(image.get(), &detectors.block, 0, &faces.list);
    };
    const size_t failures = failEachAllocation(run, [](YResult result) { EXPECT_EQ(result, -4); });
    // Guards against a vacuous pass: with few or no failed allocations, the check of the result
    // code would have proved little.
    EXPECT_GT(failures, 5u);
    // The detectors are left ready for the next run.
    EXPECT_EQ(fieldsOf(detect(image, detectors.block)), fieldsOf(expected));
}

} // namespace
