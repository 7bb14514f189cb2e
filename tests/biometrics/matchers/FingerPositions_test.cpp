#include "biometrics/matchers/FingerPositions.h"

#include <gtest/gtest.h>

namespace {

using y::matchers::positionsCompatible;

TEST(FingerPositions, FingersMatchTheSamePositionOrAnUnknownOne)
{
    EXPECT_TRUE(positionsCompatible(false, 0, 7));
    EXPECT_TRUE(positionsCompatible(false, 3, 0));
    EXPECT_TRUE(positionsCompatible(false, 10, 10));
    EXPECT_FALSE(positionsCompatible(false, 2, 7));
}

TEST(FingerPositions, PalmsFollowTheOverlapTable)
{
    EXPECT_TRUE(positionsCompatible(true, 20, 36));
    EXPECT_TRUE(positionsCompatible(true, 27, 20));
    EXPECT_TRUE(positionsCompatible(true, 21, 29));
    EXPECT_TRUE(positionsCompatible(true, 36, 23));
    EXPECT_FALSE(positionsCompatible(true, 21, 22));
    EXPECT_FALSE(positionsCompatible(true, 22, 36));
    // The table is symmetric and every area overlaps itself.
    for (int p = 21; p <= 36; ++p) {
        EXPECT_TRUE(positionsCompatible(true, p, p)) << p;
        for (int g = 21; g <= 36; ++g) EXPECT_EQ(positionsCompatible(true, p, g), positionsCompatible(true, g, p));
    }
}

TEST(FingerPositions, PalmPositionsOutsideTheTableMatchOnlyTheUnknownPalm)
{
    for (int outside : {-1, 0, 10, 15, 19, 37, 255}) {
        EXPECT_FALSE(positionsCompatible(true, outside, 21)) << outside;
        EXPECT_FALSE(positionsCompatible(true, 36, outside)) << outside;
        EXPECT_FALSE(positionsCompatible(true, outside, outside)) << outside;
        EXPECT_TRUE(positionsCompatible(true, outside, 20)) << outside;
    }
}

} // namespace
