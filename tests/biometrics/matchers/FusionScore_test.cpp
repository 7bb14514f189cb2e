#include "biometrics/matchers/FusionScore.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace y::matchers;

TEST(FusionScore, WeightByModalitiesAndFingerRecordCount)
{
    struct Case {
        YInt32 modalities;
        bool faces, irises;
        YInt32 fingerRecords;
        YInt32 weight;
    };
    const Case cases[] = {
        {0, false, false, 0, 1000},  {1, true, false, 0, 1000},   {1, false, false, 5, 1000},
        {2, true, false, 2, 1370},   {2, false, true, 1, 1430},   {2, true, true, 0, 1520},
        {3, true, true, 1, 1900},    {3, true, true, 9, 1650},    {3, true, true, 200, 1650},
        {2, false, true, 10, 1250},  {2, true, false, 4, 1320},   {3, true, true, 5, 1680},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fusionWeight(c.modalities, c.faces, c.irises, c.fingerRecords), c.weight)
            << c.modalities << " " << c.faces << c.irises << " " << c.fingerRecords;
}

TEST(FusionScore, FaceScoreMapsTheSimilarityAndRoundsHalfUp)
{
    EXPECT_EQ(faceScore(0.8, 0.55, 400), 100);
    EXPECT_EQ(faceScore(0.6, 0.55, 400), 20);
    EXPECT_EQ(faceScore(0.5, 0.55, 400), 0);
    EXPECT_EQ(faceScore(0.6, 0.5, 4), 0);   // 0.4 rounds down
    EXPECT_EQ(faceScore(0.625, 0.5, 4), 1); // 0.5 rounds up
    EXPECT_EQ(faceScore(0.9, 0.55, 0), 0);
    // A FacesK that leaves the int32 range gives the largest score, not a wrapped one.
    EXPECT_EQ(faceScore(1.0, 0.0, INT_MAX), INT_MAX);
    EXPECT_EQ(faceScore(0.99, 0.55, INT_MAX), 944892805);
}

TEST(FusionScore, FusedScoreRoundsHalfUpAndSaturates)
{
    EXPECT_EQ(fusedScore(1000, 100, 1), 100);
    EXPECT_EQ(fusedScore(1370, 160, 2), 110); // fingers 60 and faces 100, two finger records
    EXPECT_EQ(fusedScore(1520, 130, 2), 99);  // faces 100 and irises 30
    EXPECT_EQ(fusedScore(1000, 0, 4), 0);
    EXPECT_EQ(fusedScore(1000, 7, 0), 7);
    // Sums of huge finger scores: no wrap in W x sum.
    EXPECT_EQ(fusedScore(1430, 2LL * INT_MAX, 2), INT_MAX);
    EXPECT_EQ(fusedScore(1000, INT_MAX, 1), INT_MAX);
    EXPECT_EQ(fusedScore(1000, 4LL * INT_MAX, 0), INT_MAX);
}

} // namespace
