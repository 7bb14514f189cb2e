// The rate snapping and frame counting of opening.
#include "modules/videofile/YVideoReaderInternal.h"

#include <gtest/gtest.h>

#include <limits>

using namespace videofile;

TEST(FrameArithmetic, RatesWithinAThousandthOfAWholeNumberSnapToIt)
{
    EXPECT_EQ(snapFrameRate(29.9995f), 30.0);
    EXPECT_EQ(snapFrameRate(25.0004f), 25.0);
    EXPECT_EQ(snapFrameRate(24.0f), 24.0);
    EXPECT_EQ(snapFrameRate(29.97f), static_cast<double>(29.97f));
}

TEST(FrameArithmetic, CountsFramesRoundingUp)
{
    EXPECT_EQ(frameCountOf(100000000, 25.0), 250u);
    EXPECT_EQ(frameCountOf(100000000, snapFrameRate(25.0004f)), 250u);
    EXPECT_EQ(frameCountOf(100000001, 25.0), 251u);
    EXPECT_EQ(frameCountOf(0, 25.0), 0u);
    EXPECT_EQ(frameCountOf(2000000000, 24.0), 4800u);
}

TEST(FrameArithmetic, CountsOutsideTheUnsignedRangeAreRefused)
{
    EXPECT_FALSE(frameCountOf(-10000000, 25.0).has_value());
    EXPECT_FALSE(frameCountOf(std::numeric_limits<int64_t>::max(), 1e9).has_value());
    EXPECT_FALSE(frameCountOf(10000000, std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(frameCountOf(10000000, std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_EQ(frameCountOf(10000000, 4294967295.0), 4294967295u);
    EXPECT_FALSE(frameCountOf(10000000, 4294967296.0).has_value());
}

TEST(FrameArithmetic, StepPositionsUseTheUnsnappedRate)
{
    EXPECT_EQ(framePosition(0, 24.0), 0);
    EXPECT_EQ(framePosition(2400, 24.0), 1000000000);
    EXPECT_EQ(framePosition(1, 29.9995), static_cast<int64_t>(10000000.0 / 29.9995));
}
