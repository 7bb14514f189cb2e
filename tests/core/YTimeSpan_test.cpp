/*
 * Checks time spans, signed 64-bit counts of 100 ns ticks, in both directions: built from parts or
 * floating counts, and taken apart into parts or totals. The tables concentrate on the ends of the
 * range, where a conversion must report an overflow and leave its output alone. Building from
 * floating counts rounds to whole milliseconds, while the parts are truncated toward zero.
 */
#include "core/YTimeSpan.h"

#include "support/error_assertions.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// 24 x 3600 seconds of 10000000 ticks each.
constexpr YInt64 ticksPerDay = 864000000000;

TEST(YTimeSpan, CreateAndIsValidAgreeOnTheRange)
{
    // Parts may exceed their usual range and are simply added: 25 h, 61 min, 61 s and 1001 ms make
    // 93722.001 s, or 937220010000 ticks. The largest count of whole days that fits is 10675199,
    // since one more passes the 64-bit limit.
    const struct {
        YInt32 days, hours, minutes, seconds, milliseconds;
        YInt64 ticks; // 0 with valid false: overflow
        bool valid;
    } cases[] = {
        {1, 0, 0, 0, 0, 864000000000, true},
        {30, 0, 0, 0, 0, 25920000000000, true}, // beyond 2^31 milliseconds
        {0, 0, 0, 0, -1, -10000, true},
        {0, 25, 61, 61, 1001, 937220010000, true},
        {10675199, 0, 0, 0, 0, 10675199 * ticksPerDay, true},
        {-10675199, 0, 0, 0, 0, -10675199 * ticksPerDay, true},
        {10675200, 0, 0, 0, 0, 0, false},
        {-10675200, 0, 0, 0, 0, 0, false},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, false},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(YTimeSpanIsValid(c.days, c.hours, c.minutes, c.seconds, c.milliseconds), c.valid ? 1 : 0);
        // The start value 7 is no expected result, so it shows that a failed call did not write.
        YTimeSpan span = 7;
        if (c.valid) {
            ASSERT_EQ(YTimeSpanCreate(c.days, c.hours, c.minutes, c.seconds, c.milliseconds, &span), 0);
            EXPECT_EQ(span, c.ticks);
        } else {
            EXPECT_Y_ERROR(YTimeSpanCreate(c.days, c.hours, c.minutes, c.seconds, c.milliseconds, &span), -8,
                           L"Overflow occured");
            EXPECT_EQ(span, 7);
        }
    }
    EXPECT_Y_ERROR(YTimeSpanCreate(1, 0, 0, 0, 0, nullptr), -11, L"pTimeSpan is NULL", L"pTimeSpan");
}

TEST(YTimeSpan, FromFloatingCountsRoundsAndRangeChecks)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    using Convert = YResult (*)(YDouble, YTimeSpan*);
    // Halves round away from zero: 0.0005 s is half a millisecond and becomes 10000 ticks, while
    // 0.0004 s becomes 0. Near the limit doubles lie 0.125 apart, so 922337203685477.5 is exact;
    // it rounds up to a millisecond count whose ticks no longer fit.
    const struct {
        Convert convert;
        double value;
        YInt64 ticks;
        YResult result;
    } cases[] = {
        {YTimeSpanFromSeconds, 1.0, 10000000, 0},
        {YTimeSpanFromSeconds, 0.0004, 0, 0},
        {YTimeSpanFromSeconds, 0.0005, 10000, 0},
        {YTimeSpanFromSeconds, -0.0005, -10000, 0},
        {YTimeSpanFromDays, 1.5, 1296000000000, 0},
        {YTimeSpanFromHours, -2.0, -72000000000, 0},
        {YTimeSpanFromMinutes, 0.5, 300000000, 0},
        {YTimeSpanFromMilliseconds, 922337203685477.0, 9223372036854770000, 0},
        {YTimeSpanFromMilliseconds, -922337203685477.4, -9223372036854770000, 0},
        {YTimeSpanFromMilliseconds, 922337203685477.5, 0, -8}, // rounds past the longest span
        {YTimeSpanFromDays, 1e12, 0, -8},
        {YTimeSpanFromDays, -1e12, 0, -8},
        {YTimeSpanFromSeconds, 1e300, 0, -8},
        {YTimeSpanFromDays, DBL_MAX, 0, -8}, // the product itself is infinite
        {YTimeSpanFromSeconds, infinity, 0, -8},
        {YTimeSpanFromSeconds, -infinity, 0, -8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        YTimeSpan span = 7;
        if (c.result == 0) {
            ASSERT_EQ(c.convert(c.value, &span), 0);
            EXPECT_EQ(span, c.ticks);
        } else {
            EXPECT_Y_ERROR(c.convert(c.value, &span), -8, L"Overflow occured");
            EXPECT_EQ(span, 7);
        }
    }
    YTimeSpan span = 0;
    // NaN compares false with any bound, so it needs a check of its own and gets its own code. The
    // next call shows that a null pointer is reported before it.
    EXPECT_Y_ERROR(YTimeSpanFromSeconds(std::nan(""), &span), -10, L"value is NaN");
    EXPECT_Y_ERROR(YTimeSpanFromHours(std::nan(""), nullptr), -11, L"pTimeSpan is NULL", L"pTimeSpan");
}

TEST(YTimeSpan, PartsTruncateTowardZero)
{
    const struct {
        // Each nonzero part carries the sign of the span. INT64_MIN is a case of its own because
        // its magnitude does not fit a YInt64, so the sign can't be removed first.
        YTimeSpan span;
        YInt32 days, hours, minutes, seconds, milliseconds;
    } cases[] = {
        {-36000000000, 0, -1, 0, 0, 0},
        {93784005 * 10000LL, 1, 2, 3, 4, 5},
        {-93784005 * 10000LL, -1, -2, -3, -4, -5},
        {9999, 0, 0, 0, 0, 0},
        {INT64_MAX, 10675199, 2, 48, 5, 477},
        {INT64_MIN, -10675199, -2, -48, -5, -477},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(YTimeSpanGetDays(c.span), c.days);
        EXPECT_EQ(YTimeSpanGetHours(c.span), c.hours);
        EXPECT_EQ(YTimeSpanGetMinutes(c.span), c.minutes);
        EXPECT_EQ(YTimeSpanGetSeconds(c.span), c.seconds);
        EXPECT_EQ(YTimeSpanGetMilliseconds(c.span), c.milliseconds);
        YInt32 days = 0, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
        // The combined call must give the same parts as the five single functions.
        YTimeSpanGetParts(c.span, &days, &hours, &minutes, &seconds, &milliseconds);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(hours, c.hours);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(milliseconds, c.milliseconds);
    }
    YInt32 minutes = 0;
    // Null skips a part, so callers pass only the pointers they need. The LL suffix is required
    // because the product exceeds 32 bits.
    YTimeSpanGetParts(-93784005 * 10000LL, nullptr, nullptr, &minutes, nullptr, nullptr);
    EXPECT_EQ(minutes, -3);
}

TEST(YTimeSpan, TotalsInEachUnit)
{
    EXPECT_DOUBLE_EQ(YTimeSpanGetTotalDays(ticksPerDay * 3 / 2), 1.5);
    EXPECT_DOUBLE_EQ(YTimeSpanGetTotalHours(-36000000000), -1.0);
    EXPECT_DOUBLE_EQ(YTimeSpanGetTotalMinutes(900000000), 1.5);
    EXPECT_DOUBLE_EQ(YTimeSpanGetTotalSeconds(5000000), 0.5);
    // The total keeps the fraction that YTimeSpanGetMilliseconds would cut off.
    EXPECT_DOUBLE_EQ(YTimeSpanGetTotalMilliseconds(15000), 1.5);
    // The totals in milliseconds stop at the longest span, either sign.
    EXPECT_EQ(YTimeSpanGetTotalMilliseconds(INT64_MAX), 922337203685477.0);
    EXPECT_EQ(YTimeSpanGetTotalMilliseconds(INT64_MIN), -922337203685477.0);
}

} // namespace
