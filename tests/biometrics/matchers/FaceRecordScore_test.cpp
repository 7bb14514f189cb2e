#include "biometrics/matchers/FaceRecordScore.h"

#include <gtest/gtest.h>

#include <limits>

using namespace y::matchers;

namespace {

constexpr YInt32 blockSize = 2268; // 18144 bits
const FaceMatcherNormalization defaults{Y_TRUE, 0.4, 0.6, 1.0 / (0.6 - 0.4)};

struct ScoreCase {
    const char* name;
    YInt32 agreement, probeBlocks, galleryBlocks;
    YDouble threshold;
    YDouble expected;
};

// The scores of the face extractor's blocks with the default normalisation.
const ScoreCase cases[] = {
    {"identical single blocks clip at 1", 18144, 1, 1, 0.65, 1.0},
    {"one block each, +0.015", 10160, 1, 1, 0.65, 0.81482},
    {"below the threshold", 9434, 1, 1, 0.65, 0.0},
    {"the same without threshold", 9434, 1, 1, 0.0, 0.61476},
    {"five blocks each, -0.03", 10160, 5, 5, 0.0, 0.76982},
    {"25 blocks each, -0.055", 10160, 25, 25, 0.0, 0.74482},
    {"five against one, no correction", 10160, 5, 1, 0.0, 0.79982},
    {"beyond the table, no correction", 10160, 26, 26, 0.0, 0.79982},
    {"far below ScoreLow", 0, 1, 1, 0.0, 0.0},
};

TEST(FaceRecordScore, NormalisesCorrectsAndCuts)
{
    for (const ScoreCase& c : cases) {
        EXPECT_NEAR(faceRecordScore(defaults, c.threshold, c.agreement, c.probeBlocks, c.galleryBlocks, blockSize),
                    c.expected, 5e-6)
            << c.name;
    }
}

// The arithmetic order is fixed (no fused multiply-add), so the value is exactly the
// one of these steps.
TEST(FaceRecordScore, ReproducesTheStepsExactly)
{
    const YDouble x = 10160.0 / 18144.0;
    YDouble y = (x - 0.4) * (1.0 / (0.6 - 0.4));
    y += 0.015;
    EXPECT_EQ(faceRecordScore(defaults, 0.65, 10160, 1, 1, blockSize), y);
    // A similarity exactly at the threshold passes.
    EXPECT_EQ(faceRecordScore(defaults, y, 10160, 1, 1, blockSize), y);
}

TEST(FaceRecordScore, WithoutNormalisationCutsTheRawFractionAtTheThresholdTakenBack)
{
    FaceMatcherNormalization raw = defaults;
    raw.Use = Y_FALSE;
    // 0.65 / 5 + 0.4 = 0.53 of the bits.
    EXPECT_EQ(faceRecordScore(raw, 0.65, 10160, 1, 1, blockSize), 10160.0 / 18144.0);
    EXPECT_EQ(faceRecordScore(raw, 0.65, 9434, 1, 1, blockSize), 0.0);
}

TEST(FaceRecordScore, NeverGivesNaN)
{
    const YDouble nan = std::numeric_limits<YDouble>::quiet_NaN();
    EXPECT_EQ(faceRecordScore(defaults, nan, 18144, 1, 1, blockSize), 0.0);
    FaceMatcherNormalization broken = defaults;
    broken.normalisationFactor = std::numeric_limits<YDouble>::infinity();
    broken.ScoreLow = 0.5;
    // (0.5 - 0.5) x infinity is NaN: scored as no match.
    EXPECT_EQ(faceRecordScore(broken, 0.0, 9072, 2, 2, blockSize), 0.0);
    broken.Use = Y_FALSE;
    EXPECT_EQ(faceRecordScore(broken, nan, 9072, 2, 2, blockSize), 0.0);
}

} // namespace
