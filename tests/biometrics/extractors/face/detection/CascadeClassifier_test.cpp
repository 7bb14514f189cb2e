// Creating a classifier, binding its tables, its Normalizer and freeing it.
#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "detection_fixtures.h"
#include "support/error_assertions.h"

#include <cstring>

namespace {

using namespace ytest;

// Stands in where a scanner is required; the tests compare its address and run no scan.
YResult dummyScanner(CascadeClassifier*, YInt32, const ScanRegion*, YList*, FaceCandidate*) { return 0; }

TEST(CascadeClassifier, createSetsMarginsOfAnEighthAndTheIntegralSize)
{
    struct Case {
        YUInt32 width, height, marginX, marginY;
    };
    // The margin is the size divided by 8, rounded down: 7 gives 0, 9 gives 1 and 2993 gives 374.
    // The integral image adds a margin on both sides and one more row and column, so 640 x 480
    // becomes 801 x 601.
    for (const Case& c : {Case{640, 480, 80, 60}, Case{7, 9, 0, 1}, Case{2993, 73, 374, 9}}) {
        CascadeClassifier* raw = nullptr;
        ASSERT_EQ(CascadeClassifierCreate(c.width, c.height, &raw), 0);
        // Takes ownership of the raw pointer, which stays usable for the checks until the end of
        // this pass.
        const Classifier classifier(raw);
        EXPECT_EQ(raw->CreatedWidth, c.width);
        EXPECT_EQ(raw->CreatedHeight, c.height);
        EXPECT_EQ(raw->MarginX, c.marginX);
        EXPECT_EQ(raw->MarginY, c.marginY);
        EXPECT_EQ(raw->IntegralWidth, c.width + 2 * c.marginX + 1);
        EXPECT_EQ(raw->IntegralHeight, c.height + 2 * c.marginY + 1);
        EXPECT_EQ(raw->Integral, nullptr);
        EXPECT_EQ(raw->ScaleCount, 0);
        EXPECT_EQ(raw->Scales, nullptr);
        EXPECT_EQ(raw->ScaledFeatures, nullptr);
    }
    EXPECT_Y_ERROR(CascadeClassifierCreate(1, 1, nullptr), -11, L"ppClassifier is NULL", L"ppClassifier");
}

TEST(CascadeClassifier, initChecksItsPointersInOrderAndLeavesTheClassifierAsItWas)
{
    HandCascade cascade;
    cascade.addStage(0, {feature(20, 0, 0, {2, 2, 2}, 0, 0, 1, 0)});
    const Classifier classifier = classifierOf(cascade);
    const YUInt32* counts = cascade.featureCounts.data();
    const YUInt32* thresholds = cascade.thresholds.data();
    const YUInt32* totals = cascade.totalErrors.data();
    const CalcFeature* calc = cascade.calc.data();
    struct Case {
        CascadeClassifier* classifier;
        const YUInt32 *counts, *thresholds, *totals;
        const CalcFeature* calc;
        const HiddenFeature* hidden;
        const wchar_t* name;
    };
    CascadeClassifier* c = classifier.get();
    // Each row supplies one more valid pointer than the row before and leaves the rest null. The
    // error must name the first null one, which fixes the order of the checks.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, L"pClassifier"},
        {c, nullptr, nullptr, nullptr, nullptr, nullptr, L"pFeatureCounts"},
        {c, counts, nullptr, nullptr, nullptr, nullptr, L"pThresholds"},
        {c, counts, thresholds, nullptr, nullptr, nullptr, L"pTotalErrors"},
        {c, counts, thresholds, totals, nullptr, nullptr, L"pCalcFeatures"},
        {c, counts, thresholds, totals, calc, nullptr, L"pHiddenFeatures"},
    };
    CascadeClassifier before;
    // Copies raw bytes, padding included, so that the later memcmp of the whole structure cannot
    // differ through padding alone.
    std::memcpy(&before, c, sizeof before);
    for (const Case& k : cases) {
        EXPECT_Y_ERROR(CascadeClassifierInit(k.classifier, 90, 30, 30, 9, 9, k.counts, k.thresholds, k.totals, k.calc,
                                             k.hidden, dummyScanner, 1, 2),
                       -11, std::wstring(k.name) + L" is NULL", k.name);
        EXPECT_EQ(std::memcmp(&before, c, sizeof before), 0) << "changed by the check of " << k.name;
    }
}

TEST(CascadeClassifier, initSelectsTheGenericScannerForNoneAndLeavesTheScales)
{
    HandCascade cascade;
    cascade.addStage(0, {feature(20, 0, 0, {2, 2, 2}, 0, 0, 1, 0)});
    const Classifier classifier = classifierOf(cascade);
    EXPECT_EQ(classifier->Scanner, &CascadeClassifierScan);
    // Scales are set up before the second init so that there is something for it to disturb.
    ASSERT_EQ(CascadeClassifierSetScaleRange(classifier.get(), 1, 1.5f, 4), 0);
    const YInt32 scaleCount = classifier->ScaleCount;
    const ScaleInfo* scales = classifier->Scales;
    ASSERT_GT(scaleCount, 0);
    // Initialises the same classifier again with a different angle and scanner. Both must change,
    // while the scale array must keep its address as well as its count.
    ASSERT_EQ(CascadeClassifierInit(classifier.get(), -30, 24, 24, 1, 1, cascade.featureCounts.data(),
                                    cascade.thresholds.data(), cascade.totalErrors.data(), cascade.calc.data(),
                                    cascade.hidden.data(), dummyScanner, 0, 0),
              0);
    EXPECT_EQ(classifier->Scanner, &dummyScanner);
    EXPECT_EQ(classifier->Angle, -30);
    EXPECT_EQ(classifier->ScaleCount, scaleCount);
    EXPECT_EQ(classifier->Scales, scales);
}

TEST(CascadeClassifier, normalizerIsTheTotalOfTheStagesLargestSumsOver102400)
{
    struct Case {
        std::vector<YUInt32> totals;
        YUInt32 normalizer;
    };
    // The figures fit (total + 50) / 102400 in whole numbers. 102349 falls one short and gives 0,
    // 102350 gives 1, and 745471950 + 50 is exactly 7280 * 102400. In the last row the total wraps
    // to 102399 and gives 1; in wider arithmetic it would be 41944.
    const Case cases[] = {
        {{102349}, 0},
        {{102300, 50}, 1},
        {{745000000, 471950}, 7280}, // the upright cascade's normaliser
        {{0xFFFFFFFFu, 102400}, 1},  // uint32 arithmetic: the total wraps
    };
    for (const Case& c : cases) {
        HandCascade cascade;
        // One stage is added per total so that the stage count matches, and the totals are then
        // replaced by the case's own.
        for (size_t s = 0; s < c.totals.size(); ++s) cascade.addStage(0, {feature(20, 0, 0, {2, 2, 2}, 0, 0, 1, 0)});
        cascade.totalErrors = c.totals;
        const Classifier classifier = classifierOf(cascade);
        EXPECT_EQ(classifier->Normalizer, c.normalizer);
    }
    // A window that reaches every stage's largest sum normalises to 1024 x 100.
    const YUInt32 full = 745000000 + 471950, normalizer = 7280;
    // Adding half the divisor rounds to nearest: 745471950 + 3640 = 745475590, and dividing by
    // 7280 gives 102400 with 3590 left over. The bare division would give 102399.
    EXPECT_EQ((full + normalizer / 2) / normalizer, 102400u);
}

TEST(CascadeClassifier, freeOfNullSucceeds)
{
    // Null counts as nothing to free and returns success, so a caller can free a classifier that
    // was not created.
    EXPECT_EQ(CascadeClassifierFree(nullptr), 0);
}

} // namespace
