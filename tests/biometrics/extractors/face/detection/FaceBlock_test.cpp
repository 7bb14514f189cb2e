// The stored confidence threshold of the Face block and the early-stop threshold that
// follows from it.
#include "biometrics/extractors/face/detection/FaceBlock.h"

#include <gtest/gtest.h>

namespace {

TEST(FaceBlock, theConfidenceThresholdIsStoredAsHalfPlus25AndReadBack)
{
    struct Case {
        double value, stored;
    };
    const Case cases[] = {{50, 50}, {0, 0}, {1e-17, 0}, {100, 75}, {1, 25.5}, {2.220446e-16, 25 + 1.110223e-16}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(FaceConfidenceThresholdStored(c.value), c.stored) << c.value;
        if (c.stored != 0) {
            EXPECT_NEAR(FaceConfidenceThresholdRead(c.stored), c.value, 1e-13) << c.value;
        } else {
            EXPECT_EQ(FaceConfidenceThresholdRead(c.stored), 0) << c.value;
        }
    }
}

TEST(FaceBlock, theEarlyStopThresholdIsTheRawScoreOfTheStoredPercentage)
{
    struct Case {
        YUInt32 normalizer;
        double stored;
        YUInt32 threshold;
    };
    const Case cases[] = {
        {7280, 50, 364000u << 10},      // half the largest upright score
        {7049, 50, 352450u << 10},      // half the largest tilted score
        {7280, 37.75, 274820u << 10},   // trunc(274820.0)
        {7049, 25.5, 179749u << 10},    // trunc(179749.5)
        {7280, 0, 0},
        {41943, 75, 3145725u << 10},    // the largest normaliser at the largest threshold
        {7280, 1e12, 0xFFFFFC00u},      // saturated, then shifted in 32 bits
        {7280, -5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FaceEarlyStopThreshold(c.normalizer, c.stored), c.threshold) << c.stored;
}

} // namespace
