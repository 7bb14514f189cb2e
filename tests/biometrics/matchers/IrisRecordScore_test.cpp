#include "biometrics/matchers/IrisRecordScore.h"

#include <gtest/gtest.h>

using namespace y::matchers;

namespace {

TEST(IrisRecordScore, MapsEstimatesToNonNegativeScores)
{
    const struct {
        YSingle estimate;
        bool use;
        YInt32 score;
    } cases[] = {
        {10.0f, true, 10},      {10.5f, true, 11},     {-0.49f, true, 0},
        {-220.0f, false, 0},    {10.0f, false, 575},   {-219.9f, false, 0}, // 0.25 rounds to 0
        {-219.75f, false, 1},   // 0.625
        // Below zero the laws would give negative scores: those score 0.
        {-0.6f, true, 0},       {-13.9f, true, 0},     {-221.0f, false, 0}, {-1000.0f, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scoreOfEstimate(c.estimate, c.use), c.score) << c.estimate << " " << c.use;
}

// Identical codes give the largest fine measure, twelve sectors of 512 squared; weak
// measures fall below zero.
TEST(IrisRecordScore, FineLawRisesWithTheMeasure)
{
    EXPECT_LT(fineEstimate(0), 0.0f);
    EXPECT_LT(fineEstimate(100000), fineEstimate(200000));
    EXPECT_GT(scoreOfEstimate(fineEstimate(12u * 512 * 512), true), 1000);
}

// Real codes never fall to the coarse law (every coarse sector agrees on at least 64
// more than the floor), so its threshold edge is shown here: a coarse measure of
// exactly the threshold maps by the coarse law without a fine search, one more runs
// the fine search.
TEST(IrisRecordScore, CoarseLawUpToTheCoarseThreshold)
{
    int fineSearches = 0;
    auto fine = [&fineSearches] {
        ++fineSearches;
        return YUInt32{12u * 512 * 512};
    };
    for (YInt32 threshold : {1024, 1536}) {
        const auto edge = static_cast<YUInt32>(threshold);
        EXPECT_EQ(comparisonEstimate(edge, threshold, fine), coarseEstimate(edge));
        EXPECT_EQ(fineSearches, 0);
        EXPECT_EQ(comparisonEstimate(edge + 1, threshold, fine), fineEstimate(12u * 512 * 512));
        EXPECT_EQ(fineSearches, 1);
        fineSearches = 0;
    }
    // The coarse law: about -1.7 at 1024, so 0 normalised and 546 stretched.
    EXPECT_NEAR(coarseEstimate(1024), 14807.09 / 1000 * 0.4531 - 8.4322, 0.01);
    EXPECT_EQ(scoreOfEstimate(coarseEstimate(1024), true), 0);
    EXPECT_EQ(scoreOfEstimate(coarseEstimate(1024), false), 546);
}

} // namespace
