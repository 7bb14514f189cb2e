// The scale series and scan regions: how many scales fit, their windows, steps and
// regions, the shrink of SetScaleRange, the binds that rebuild or keep the scales, and
// the limits on windows and tables.
#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "detection_fixtures.h"
#include "support/error_assertions.h"

#include <cmath>

namespace {

using namespace ytest;

const YSingle cubeRootOf2 = std::cbrt(2.0f);

HandCascade oneFeature()
{
    HandCascade cascade;
    cascade.addStage(0, {feature(20, 2, 2, {20, 10, 10}, 0, 0, 1, 0)});
    return cascade;
}

// Builds the scales for an integral size and margins (no integral image is needed).
YResult buildFor(CascadeClassifier* classifier, YUInt32 integralWidth, YUInt32 integralHeight, YUInt32 margin,
                 YSingle minScale, YSingle step, YSingle maxScale)
{
    return CascadeClassifierSetImage(classifier, integralWidth, integralHeight, margin, margin, nullptr, minScale,
                                     step, maxScale);
}

TEST(DetectionScales, theScaleCountFollowsTheRangeAndTheIntegralSize)
{
    const YSingle aboveOne = std::nextafter(1.0f, 2.0f); // 1 + 1.1920929e-07
    struct Case {
        const char* what;
        YUInt32 integralWidth, integralHeight;
        YSingle minScale, step, maxScale;
        YInt32 count;
    };
    const Case cases[] = {
        {"minimum equals maximum", 100, 100, 1, cubeRootOf2, 1, 1},
        {"minimum above maximum by more than the tolerance", 100, 100, 1.5f, cubeRootOf2, 1.4f, 0},
        {"minimum above maximum by the tolerance", 100, 100, aboveOne, cubeRootOf2, 1, 0},
        {"window as wide as the integral image", 24, 100, 1, cubeRootOf2, 1, 0},
        {"window one cell narrower", 25, 100, 1, cubeRootOf2, 1, 1},
        {"window as high as the integral image", 100, 24, 1, cubeRootOf2, 1, 0},
        {"doubling windows up to the image", 200, 200, 1, 2, 100, 4},     // 24, 48, 96, 192
        {"doubling windows up to the maximum", 2000, 2000, 1, 2, 4, 3},   // 1, 2, 4
        {"the maximum within the tolerance", 2000, 2000, 1, 2, 3.9999999f, 3},
        // The float cube of the cube root of 2 is 2.0000002, beyond 2 by more than the tolerance.
        {"the maximum missed by rounding", 2000, 2000, 1, cubeRootOf2, 2, 3},
    };
    for (const Case& c : cases) {
        const HandCascade cascade = oneFeature();
        Classifier classifier = classifierOf(cascade);
        ASSERT_EQ(buildFor(classifier.get(), c.integralWidth, c.integralHeight, 0, c.minScale, c.step, c.maxScale), 0)
            << c.what;
        EXPECT_EQ(classifier->ScaleCount, c.count) << c.what;
    }
}

TEST(DetectionScales, eachScaleHasItsWindowStepAndScanRegion)
{
    const HandCascade cascade = oneFeature();
        Classifier classifier = classifierOf(cascade);
    // A 100 x 60 image with margins 30 and 20.
    ASSERT_EQ(CascadeClassifierSetImage(classifier.get(), 161, 101, 30, 20, nullptr, 1, cubeRootOf2, 2.5f), 0);
    ASSERT_EQ(classifier->ScaleCount, 4);
    struct Expected {
        YSingle scale;
        YInt32 window, step, xStart, xEnd, yStart, yEnd;
    };
    // Overhang r = nearest(0.33 window), at most the margin; start = margin - r,
    // end = (integral - window) - margin + r - 2.
    const Expected expected[] = {
        {1.0f, 24, 1, 22, 113, 12, 63},
        {cubeRootOf2, 30, 1, 20, 109, 10, 59},
        {cubeRootOf2 * cubeRootOf2, 38, 2, 17, 104, 7, 54},
        {cubeRootOf2 * cubeRootOf2 * cubeRootOf2, 48, 2, 14, 97, 4, 47},
    };
    for (int i = 0; i < 4; ++i) {
        const ScaleInfo& s = classifier->Scales[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s.Scale, e.scale) << i;
        EXPECT_EQ(s.WindowWidth, e.window) << i;
        EXPECT_EQ(s.WindowHeight, e.window) << i;
        EXPECT_EQ(s.Step, e.step) << i;
        EXPECT_EQ(s.XStart, e.xStart) << i;
        EXPECT_EQ(s.XEnd, e.xEnd) << i;
        EXPECT_EQ(s.YStart, e.yStart) << i;
        EXPECT_EQ(s.YEnd, e.yEnd) << i;
    }
}

// With margins of 30 around a 24-pixel image, windows of 24 to 76 pixels fit, but the
// region of the 76-pixel one is empty: the series ends there and drops the scale
// before it too. When the very first region is empty no scale remains, never -1.
TEST(DetectionScales, anEmptyScanRegionEndsTheSeriesAndDropsTheScaleBefore)
{
    struct Case {
        YUInt32 integralSize, margin;
        YInt32 count;
    };
    for (const Case& c : {Case{85, 30, 4}, Case{29, 10, 0}}) {
        const HandCascade cascade = oneFeature();
        Classifier classifier = classifierOf(cascade);
        ASSERT_EQ(buildFor(classifier.get(), c.integralSize, c.integralSize, c.margin, 1, cubeRootOf2, 100), 0);
        EXPECT_EQ(classifier->ScaleCount, c.count) << c.integralSize;
    }
}

TEST(DetectionScales, setScaleRangeDividesTheRangeByTheShrinkFactor)
{
    struct Case {
        YSingle minScale, maxScale;
        YSingle firstScale, lastScale;
    };
    // Shrink factor trunc(minScale) - 2: 2 for 4, so 2 to 4 (the float step's cube
    // overshoots 4, so the last scale is 2 x step^2); 1 for 3.9, nothing divided; 6 for
    // 8.000001 (MinIod 80).
    const YSingle s = cubeRootOf2;
    for (const Case& c : {Case{4, 8, 2, 2 * s * s}, Case{3.9f, 8, 3.9f, 3.9f * s * s * s},
                          Case{8.000001f, 16, 8.000001f / 6, 8.000001f / 6 * s * s}}) {
        const HandCascade cascade = oneFeature();
        Classifier classifier = classifierOf(cascade);
        ASSERT_EQ(CascadeClassifierSetScaleRange(classifier.get(), c.minScale, cubeRootOf2, c.maxScale), 0);
        ASSERT_GT(classifier->ScaleCount, 0) << c.minScale;
        EXPECT_EQ(classifier->Scales[0].Scale, c.firstScale) << c.minScale;
        EXPECT_EQ(classifier->Scales[classifier->ScaleCount - 1].Scale, c.lastScale) << c.minScale;
    }
}

TEST(DetectionScales, aBindOfTheSameSizeKeepsTheScalesAndSwapsTheImage)
{
    const HandCascade cascade = oneFeature();
        Classifier classifier = classifierOf(cascade);
    const YUInt32 first[1] = {}, second[1] = {}, third[1] = {};
    ASSERT_EQ(CascadeClassifierSetImage(classifier.get(), 500, 400, 50, 40, first, 1, 2, 8), 0);
    const ScaleInfo* scales = classifier->Scales;
    ASSERT_EQ(classifier->ScaleCount, 4);
    ASSERT_EQ(CascadeClassifierSetImage(classifier.get(), 500, 400, 50, 40, second, 2, 2, 2), 0);
    EXPECT_EQ(classifier->Integral, second);
    EXPECT_EQ(classifier->Scales, scales);
    EXPECT_EQ(classifier->ScaleCount, 4);
    // Another margin rebuilds with the new range.
    ASSERT_EQ(CascadeClassifierSetImage(classifier.get(), 500, 400, 50, 41, third, 2, 2, 2), 0);
    EXPECT_EQ(classifier->Integral, third);
    ASSERT_EQ(classifier->ScaleCount, 1);
    EXPECT_EQ(classifier->Scales[0].Scale, 2);
}

// Windows of more than 4096 x 4096 pixels could hold regions whose sums exceed a uint32
// or divide inexactly by their reciprocals.
TEST(DetectionScales, noWindowIsLargerThan4096By4096Pixels)
{
    struct Case {
        YSingle minScale, step;
        YInt32 count, largestWindow;
    };
    // A window of 4096 pixels square is the largest allowed.
    for (const Case& c : {Case{1, 2, 8, 3072}, Case{4096.0f / 24, 2, 1, 4096}, Case{4097.0f / 24, 2, 0, 0}}) {
        const HandCascade cascade = oneFeature();
        Classifier classifier = classifierOf(cascade);
        ASSERT_EQ(buildFor(classifier.get(), 20000, 20000, 0, c.minScale, c.step, 1e6f), 0);
        ASSERT_EQ(classifier->ScaleCount, c.count) << c.minScale;
        if (c.count > 0) {
            EXPECT_EQ(classifier->Scales[c.count - 1].WindowWidth, c.largestWindow);
        }
    }
}

// A step of 1.0000001 (the smallest the extractor allows) asks for millions of scales.
TEST(DetectionScales, tablesAboveOneGibibyteAreRefusedAndTheNextBindRebuilds)
{
    // The upright cascade's 2061 features take about 150 KB per scale.
    HandCascade cascade;
    cascade.addStage(0, std::vector(2061, feature(20, 2, 2, {20, 10, 10}, 0, 0, 1, 0)));
    for (YSingle step : {1.0000001f, 1.0f}) {
        Classifier classifier = classifierOf(cascade);
        EXPECT_Y_ERROR(CascadeClassifierSetScaleRange(classifier.get(), 1, step, 30), -4, L"Out of memory");
        EXPECT_EQ(classifier->ScaleCount, 0);
        EXPECT_EQ(classifier->Scales, nullptr);
        EXPECT_EQ(classifier->IntegralWidth, 0u);

        const Integral integral = integralOf(uniformImage(64, 48, 7), 8, 6);
        CandidateList detected;
        EXPECT_Y_ERROR(CascadeClassifierScan(classifier.get(), 0, nullptr, &detected.list, nullptr), -1,
                       L"Operation failed");
        EXPECT_Y_ERROR(CascadeClassifierBuildScales(classifier.get(), 1, 2, 2), -1, L"Operation failed");
        ASSERT_EQ(bind(classifier.get(), integral, 1, 2, 2), 0);
        EXPECT_EQ(classifier->ScaleCount, 2);
        const ScanRegion oneWindow{8, 6, 1, 1}; // over the image, where every feature votes

        EXPECT_EQ(CascadeClassifierScan(classifier.get(), 0, &oneWindow, &detected.list, nullptr), 0);
        EXPECT_EQ(detected.list.Count, 1);
    }
}

// Features that reach past the window (here by their trained geometry; by rounding at
// some scales) never make the scan read outside the integral image.
TEST(DetectionScales, originsWhoseCellsWouldLeaveTheIntegralImageAreNotScanned)
{
    HandCascade cascade;
    cascade.addStage(0, {feature(21, 20, 22, {4, 4, 6}, 0, 0, 1, 0)}); // reaches column 28 and row 28
    Classifier classifier = classifierOf(cascade);
    const Integral integral = integralOf(uniformImage(40, 50, 3), 0, 0); // 41 x 51 cells
    ASSERT_EQ(bind(classifier.get(), integral, 1, 2, 1), 0);
    EXPECT_EQ(classifier->Scales[0].XEnd, 41 - 28);
    EXPECT_EQ(classifier->Scales[0].YEnd, 51 - 28);
}

// Cells are int32 offsets: an integral row of 100,000,000 cells puts row 22 beyond them.
TEST(DetectionScales, cellsBeyondInt32OffsetsFailTheBuild)
{
    const HandCascade cascade = oneFeature();
    Classifier classifier = classifierOf(cascade);
    EXPECT_Y_ERROR(buildFor(classifier.get(), 100000000, 100, 0, 1, 2, 1), -1, L"Operation failed");
    EXPECT_EQ(classifier->ScaleCount, 0);
    ASSERT_EQ(buildFor(classifier.get(), 1000000, 100, 0, 1, 2, 1), 0);
    EXPECT_EQ(classifier->ScaleCount, 1);
    EXPECT_Y_ERROR(CascadeClassifierPrepareScale(classifier.get(), 1), -12, L"scaleIndex is out of range",
                   L"scaleIndex");
}

TEST(DetectionScales, nullClassifierIsRefused)
{
    EXPECT_Y_ERROR(CascadeClassifierBuildScales(nullptr, 1, 2, 3), -11, L"pClassifier is NULL", L"pClassifier");
    EXPECT_Y_ERROR(CascadeClassifierSetImage(nullptr, 1, 1, 0, 0, nullptr, 1, 2, 3), -11, L"pClassifier is NULL",
                   L"pClassifier");
    EXPECT_Y_ERROR(CascadeClassifierSetScaleRange(nullptr, 1, 2, 3), -11, L"pClassifier is NULL", L"pClassifier");
    EXPECT_Y_ERROR(CascadeClassifierPrepareScale(nullptr, 0), -11, L"pClassifier is NULL", L"pClassifier");
}

} // namespace
