/*
 * Pins the weights by record count and the fused score, which is weight * sum / (1000 * count),
 * rounded half up and limited to INT_MAX.
 */
#include "biometrics/matchers/RecordCountFusion.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace y::matchers;

TEST(RecordCountFusion, WeightGrowsWithTheRecordCount)
{
    // Pairs of record count and weight, picked at both sides of each step, such as 4 and 5.
    const YInt32 expected[][2] = {{1, 1000}, {2, 1330}, {3, 1620}, {4, 1620}, {5, 1950},
                                  {8, 1950}, {9, 2070}, {255, 2070}};
    for (const auto& [k, w] : expected) EXPECT_EQ(recordCountWeight(k), w) << k;
}

TEST(RecordCountFusion, IrisWeightAndFusedScore)
{
    EXPECT_EQ(irisRecordCountWeight(1), 1000);
    EXPECT_EQ(irisRecordCountWeight(2), 1550);
    EXPECT_EQ(irisRecordCountWeight(255), 1550);
    EXPECT_EQ(fusedRecordScore(2, 60, irisRecordCountWeight), 47);
    EXPECT_EQ(fusedRecordScore(1, 60, irisRecordCountWeight), 60);
    // 23.25 rounds down.
    EXPECT_EQ(fusedRecordScore(2, 30, irisRecordCountWeight), 23);
    // The sum needs 64 bits; the result would be 1.55 times INT_MAX.
    EXPECT_EQ(fusedRecordScore(255, 255LL * INT_MAX, irisRecordCountWeight), INT_MAX);
}

TEST(RecordCountFusion, FusedScoreRoundsHalfUpAndSaturates)
{
    EXPECT_EQ(fusedRecordScore(2, 60), 40); // ((1330 * 60 + 1000) * 2) / 4000
    EXPECT_EQ(fusedRecordScore(1, 23), 23);
    EXPECT_EQ(fusedRecordScore(10, 0), 0);
    // 2070 * 1000 / 10000.
    EXPECT_EQ(fusedRecordScore(10, 1000), 207);
    EXPECT_EQ(fusedRecordScore(1, 255LL * INT_MAX), INT_MAX);
}

} // namespace
