#include "platform/clock.h"

#include <gtest/gtest.h>

// The tick count is the monotonic clock in milliseconds.
TEST(Clock, TickCountFollowsTheMonotonicClock)
{
    int64_t before = 0, after = 0;
    ASSERT_EQ(platform::monotonicNow(&before), 0);
    uint32_t ticks = platform::tickCount();
    ASSERT_EQ(platform::monotonicNow(&after), 0);
    EXPECT_LE(ticks - static_cast<uint32_t>(before / 1000000), static_cast<uint32_t>((after - before) / 1000000) + 1);
}
