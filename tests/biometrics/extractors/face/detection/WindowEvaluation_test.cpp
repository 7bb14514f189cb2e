// Evaluation of one window by a hand-made cascade on an image whose feature values are
// known: stage thresholds, interval edges, the running score and the stages read.
#include "biometrics/extractors/face/detection/WindowEvaluation.h"
#include "detection_fixtures.h"

namespace {

using namespace ytest;

// Top half at level top, bottom half at level bottom: the two-band feature over the
// whole window has the value top - bottom.
Image halves(int top, int bottom)
{
    return grayImage(24, 24, [&](YUInt32, YUInt32 y) { return y < 12 ? top : bottom; });
}

std::pair<CalcFeature, HiddenFeature> halvesFeature(YInt32 low, YUInt32 range, YUInt32 voteInside,
                                                    YUInt32 voteOutside)
{
    return feature(20, 0, 0, {24, 12, 12}, low, range, voteInside, voteOutside);
}

y::face::WindowResult evaluate(const HandCascade& cascade, const Image& image)
{
    const BoundCascade bound(cascade, image, 0, 1, 2, 1);
    return y::face::evaluateWindow(*bound.classifier, bound.classifier->ScaledFeatures[0], bound.integral.at(0, 0));
}

TEST(WindowEvaluation, aStageSumEqualToItsThresholdRejectsOneAbovePasses)
{
    for (YUInt32 threshold : {7u, 6u}) {
        HandCascade cascade;
        cascade.addStage(threshold, {halvesFeature(0, 0, 7, 0)});
        const y::face::WindowResult result = evaluate(cascade, halves(50, 50));
        EXPECT_EQ(result.accepted, threshold < 7) << threshold;
        EXPECT_EQ(result.score, threshold < 7 ? 7u : 0u) << threshold;
    }
}

TEST(WindowEvaluation, valuesLowAndLowPlusRangeAreInsideOneBeyondEitherIsOutside)
{
    struct Case {
        YInt32 value; // of the image
        YInt32 low;
        YUInt32 range;
        bool inside;
    };
    const Case cases[] = {
        {-30, -30, 5, true},  {-30, -35, 5, true},  {-30, -29, 5, false}, {-30, -36, 5, false},
        {17, 17, 0, true},    {17, 16, 0, false},   {17, 18, 0, false},   {0, -236, 252, true},
        {16, -236, 252, true}, {17, -236, 252, false},
    };
    for (const Case& c : cases) {
        HandCascade cascade;
        cascade.addStage(3, {halvesFeature(c.low, c.range, 5, 1)});
        const y::face::WindowResult result = evaluate(cascade, halves(100 + c.value, 100));
        EXPECT_EQ(result.accepted, c.inside) << c.value << " in " << c.low << " + " << c.range;
    }
}

TEST(WindowEvaluation, theRunningScoreIsTheTotalOfThePassedStages)
{
    struct Case {
        YUInt32 firstThreshold, secondThreshold;
        bool accepted;
        YUInt32 score;
    };
    // Stage 0 sums 7 (inside), stage 1 sums 4 + 9 (inside, outside).
    const Case cases[] = {{6, 12, true, 20}, {6, 13, false, 7}, {7, 0, false, 0}};
    for (const Case& c : cases) {
        HandCascade cascade;
        cascade.addStage(c.firstThreshold, {halvesFeature(-10, 20, 7, 0)});
        cascade.addStage(c.secondThreshold, {halvesFeature(0, 0, 4, 0), halvesFeature(50, 1, 0, 9)});
        const y::face::WindowResult result = evaluate(cascade, halves(80, 80));
        EXPECT_EQ(result.accepted, c.accepted);
        EXPECT_EQ(result.score, c.score);
    }
}

// A tilted row keeps 20-entry stage tables and uses 19 of them: the twentieth entries,
// here set to reject every window and to count a feature that does not exist, are never read.
TEST(WindowEvaluation, aNineteenStageCascadeNeverReadsTheTwentiethEntries)
{
    HandCascade cascade;
    for (int stage = 0; stage < 19; ++stage) cascade.addStage(2, {halvesFeature(0, 0, 3, 0)});
    const YUInt32 sum19 = std::accumulate(cascade.totalErrors.begin(), cascade.totalErrors.end(), 0u);
    cascade.featureCounts.push_back(1);
    cascade.thresholds.push_back(UINT32_MAX);
    cascade.totalErrors.push_back(1u << 31);
    CascadeClassifier* raw = nullptr;
    ASSERT_EQ(CascadeClassifierCreate(640, 480, &raw), 0);
    Classifier classifier(raw);
    ASSERT_EQ(CascadeClassifierInit(raw, 0, 24, 24, 19, 19, cascade.featureCounts.data(),
                                    cascade.thresholds.data(), cascade.totalErrors.data(), cascade.calc.data(),
                                    cascade.hidden.data(), nullptr, 0, 0),
              0);
    EXPECT_EQ(classifier->Normalizer, (sum19 + 50) / 102400);
    const Integral integral = integralOf(halves(9, 9), 0, 0);
    ASSERT_EQ(bind(classifier.get(), integral, 1, 2, 1), 0);
    const y::face::WindowResult result =
        y::face::evaluateWindow(*classifier, classifier->ScaledFeatures[0], integral.at(0, 0));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.score, 19u * 3);
}

} // namespace
