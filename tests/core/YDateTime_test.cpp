/*
 * Pins down how YDateTime stores an instant as one count of 100-nanosecond ticks, with 0 at
 * midnight on 1 January of year 1. Dates go in through the create functions, come back through the
 * part getters, and are compared with fixed values or walked day by day. Many failing calls are
 * wrong in more than one way, so the expected error also fixes the order of the checks. That order
 * differs: functions that build an instant look at the values before the out-argument, while
 * single-value getters given an instant look at the out-argument first.
 */
#include "core/YDateTime.h"

#include "support/error_assertions.h"

#include <cstdint>

namespace {

// Last tick of 31 December 9999: 3652059 days of 864000000000 ticks, less one because counting
// starts at 0. One tick more still fits a 64-bit integer, so the tests can pass maxDateTime + 1
// without overflow.
constexpr YDateTime maxDateTime = 3155378975999999999;
// 86400 seconds of 10000000 ticks each.
constexpr YInt64 ticksPerDay = 864000000000;

// Several rows spoil the named part and the parts after it. {2001, 13, 40, 24, 60, 60, 1000} must
// report month, which shows that month is checked before the day and the time of day.
TEST(YDateTime, CreateChecksPartsInOrder)
{
    const struct {
        YInt32 year, month, day, hour, minute, second, millisecond;
        const wchar_t* failingPart; // NULL: succeeds
    } cases[] = {
        {2000, 2, 29, 0, 0, 0, 0, nullptr},
        {2000, 2, 30, 0, 0, 0, 0, L"day"},
        {2001, 2, 29, 0, 0, 0, 0, L"day"},
        {1900, 2, 29, 0, 0, 0, 0, L"day"},
        {2001, 4, 31, 0, 0, 0, 0, L"day"},
        {2001, 4, 0, 0, 0, 0, 0, L"day"},
        {0, 13, 40, 24, 60, 60, 1000, L"year"},
        {10000, 1, 1, 0, 0, 0, 0, L"year"},
        {2001, 13, 40, 24, 60, 60, 1000, L"month"},
        {2001, 0, 1, 0, 0, 0, 0, L"month"},
        {2001, 1, 1, 24, 60, 60, 1000, L"hour"},
        {2001, 1, 1, -1, 0, 0, 0, L"hour"},
        {2001, 1, 1, 23, 60, 60, 1000, L"minute"},
        {2001, 1, 1, 23, 59, 60, 1000, L"second"},
        {2001, 1, 1, 23, 59, 59, 1000, L"millisecond"},
        {2001, 1, 1, 23, 59, 59, -1, L"millisecond"},
    };
    for (const auto& c : cases) {
        // Packs the date into one readable number, so a failure for 30 February 2000 is traced as
        // 20000230.
        SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
        bool valid = c.failingPart == nullptr;
        EXPECT_EQ(YDateTimeIsValidDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond),
                  valid ? 1 : 0);
        // The parts are checked before the out-argument.
        YResult result = YDateTimeCreate(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, nullptr);
        // The out-argument is null in every row, so even a valid date fails here, but with the
        // pointer's error instead of a part's.
        if (valid) {
            EXPECT_Y_ERROR(result, -11, L"pDateTime is NULL", L"pDateTime");
        } else {
            std::wstring part = c.failingPart;
            EXPECT_Y_ERROR(result, -12, part + L" is out of range", part.c_str());
        }
    }
}

TEST(YDateTime, CreateAndPartsAtKnownInstants)
{
    // Weekdays count from 0 for Sunday, so the first row, a Monday, expects 1. The row for 9999
    // lies 9999 ticks below maxDateTime, because the create call takes whole milliseconds of 10000
    // ticks each.
    const struct {
        YInt32 year, dayOfYear, month, day, dayOfWeek, hour, minute, second, millisecond;
        YDateTime ticks;
    } cases[] = {
        {1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {9999, 365, 12, 31, 5, 23, 59, 59, 999, 3155378975999990000},
        {2010, 264, 9, 21, 2, 12, 30, 45, 500, 634206690455000000},
        {1970, 1, 1, 1, 4, 0, 0, 0, 0, 621355968000000000},
        {2000, 60, 2, 29, 2, 0, 0, 0, 0, 630873792000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        YDateTime dateTime = -1;
        ASSERT_EQ(YDateTimeCreate(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, &dateTime), 0);
        EXPECT_EQ(dateTime, c.ticks);
        // p, expected and getters share one order: year, day of year, month, day, weekday, then
        // the time parts. Index i must mean the same part in all three, so a change to one needs
        // the same change in the others.
        YInt32 p[9] = {};
        ASSERT_EQ(YDateTimeGetParts(dateTime, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8]), 0);
        const YInt32 expected[9] = {c.year, c.dayOfYear, c.month, c.day, c.dayOfWeek,
                                    c.hour, c.minute, c.second, c.millisecond};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(p[i], expected[i]) << "part " << i;

        using Getter = YResult (*)(YDateTime, YInt32*);
        const Getter getters[9] = {YDateTimeGetYear,      YDateTimeGetDayOfYear, YDateTimeGetMonth,
                                   YDateTimeGetDay,       YDateTimeGetDayOfWeek, YDateTimeGetHour,
                                   YDateTimeGetMinute,    YDateTimeGetSecond,    YDateTimeGetMillisecond};
        for (int i = 0; i < 9; ++i) {
            // No part can be -1, so a getter that returned 0 without writing its result would be
            // noticed.
            YInt32 value = -1;
            ASSERT_EQ(getters[i](dateTime, &value), 0);
            EXPECT_EQ(value, expected[i]) << "getter " << i;
        }
    }

    // The last tick of the range keeps its sub-millisecond part out of the parts.
    YInt32 year = 0, dayOfYear = 0, millisecond = 0;
    // Null out-arguments are accepted here and just left out. The instant is 9999 ticks past
    // millisecond 999, and the result must be cut down to 999, not rounded up to 1000.
    ASSERT_EQ(YDateTimeGetParts(maxDateTime, &year, &dayOfYear, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, &millisecond),
              0);
    EXPECT_EQ(year, 9999);
    EXPECT_EQ(dayOfYear, 365);
    EXPECT_EQ(millisecond, 999);
}

// Every day of years at the edges of the 4-, 100- and 400-year cycles: the parts give
// back the date, and consecutive dates are one day apart.
TEST(YDateTime, EveryDayOfCycleEdgeYearsRoundTrips)
{
    // 1900 and 2100 divide by 100 but not by 400 and have no leap day; 1600 and 2000 divide by 400
    // and have one. 1 and 9999 are the ends of the range.
    for (YInt32 year : {1, 4, 100, 400, 1600, 1900, 2000, 2001, 2004, 2100, 9999}) {
        SCOPED_TRACE(year);
        // Minus one means that no day has been seen yet. Zero could not serve, as it is the real
        // tick count of 1 January of year 1. The reset for each year keeps the gaps between the
        // listed years out of the comparison.
        YDateTime previous = -1;
        YInt32 previousDayOfWeek = -1, dayOfYear = 0;
        for (YInt32 month = 1; month <= 12; ++month) {
            YInt32 length = 0;
            ASSERT_EQ(YDateTimeGetDaysInMonth(year, month, &length), 0);
            for (YInt32 day = 1; day <= length; ++day) {
                // Counted by the test itself, so it checks the library's day of year and, after
                // the last month, the length of the year.
                ++dayOfYear;
                YDateTime dateTime = 0;
                ASSERT_EQ(YDateTimeCreateDate(year, month, day, &dateTime), 0);
                YInt32 y = 0, doy = 0, m = 0, d = 0, dow = 0;
                ASSERT_EQ(YDateTimeGetParts(dateTime, &y, &doy, &m, &d, &dow, nullptr, nullptr, nullptr, nullptr),
                          0);
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
                ASSERT_EQ(doy, dayOfYear);
                if (previous >= 0) {
                    ASSERT_EQ(dateTime - previous, ticksPerDay);
                    // The remainder takes Saturday, 6, back to Sunday, 0.
                    ASSERT_EQ(dow, (previousDayOfWeek + 1) % 7);
                }
                previous = dateTime;
                previousDayOfWeek = dow;
            }
        }
        YBool leap = 0;
        ASSERT_EQ(YDateTimeIsLeapYear(year, &leap), 0);
        EXPECT_EQ(dayOfYear, leap ? 366 : 365);
    }
}

TEST(YDateTime, LeapYearsAndMonthLengths)
{
    const struct {
        YInt32 year;
        YBool leap;
    } years[] = {{2000, 1}, {1900, 0}, {2004, 1}, {2001, 0}, {1, 0}, {9999, 0}};
    for (const auto& c : years) {
        // Neither 0 nor 1, so the call has to write the answer.
        YBool leap = -1;
        ASSERT_EQ(YDateTimeIsLeapYear(c.year, &leap), 0);
        EXPECT_EQ(leap, c.leap) << c.year;
        YInt32 february = 0;
        ASSERT_EQ(YDateTimeGetDaysInMonth(c.year, 2, &february), 0);
        EXPECT_EQ(february, c.leap ? 29 : 28);
    }
    // The year is checked before the out-argument.
    EXPECT_Y_ERROR(YDateTimeIsLeapYear(0, nullptr), -12, L"year is out of range", L"year");
    EXPECT_Y_ERROR(YDateTimeIsLeapYear(2000, nullptr), -11, L"pValue is NULL", L"pValue");
    // Year, month and pointer are all bad here; the next two calls repair one of them at a time,
    // which fixes the order year, month, pointer.
    EXPECT_Y_ERROR(YDateTimeGetDaysInMonth(10000, 13, nullptr), -12, L"year is out of range", L"year");
    EXPECT_Y_ERROR(YDateTimeGetDaysInMonth(2000, 13, nullptr), -12, L"month is out of range", L"month");
    EXPECT_Y_ERROR(YDateTimeGetDaysInMonth(2000, 1, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_EQ(YDateTimeIsValidDate(2000, 2, 29), 1);
    EXPECT_EQ(YDateTimeIsValidDate(2100, 2, 29), 0);
    // An impossible month is answered with 0, like an impossible day.
    EXPECT_EQ(YDateTimeIsValidDate(2100, 0, 1), 0);
}

TEST(YDateTime, TicksRangeAndInvalidValues)
{
    EXPECT_EQ(YDateTimeIsValid(maxDateTime), 1);
    EXPECT_EQ(YDateTimeIsValid(maxDateTime + 1), 0);
    EXPECT_EQ(YDateTimeIsValid(-1), 0);

    YDateTime dateTime = 7;
    ASSERT_EQ(YDateTimeFromTicks(maxDateTime, &dateTime), 0);
    EXPECT_EQ(dateTime, maxDateTime);
    // The braces need one common type for the loop to deduce, hence YInt64{-1} in place of a plain
    // int.
    for (YInt64 ticks : {maxDateTime + 1, YInt64{-1}, INT64_MIN}) {
        EXPECT_Y_ERROR(YDateTimeFromTicks(ticks, nullptr), -12, L"ticks is out of range", L"ticks");
    }
    EXPECT_Y_ERROR(YDateTimeFromTicks(0, nullptr), -11, L"pDateTime is NULL", L"pDateTime");

    YInt64 ticks = 0;
    ASSERT_EQ(YDateTimeGetTicks(maxDateTime, &ticks), 0);
    EXPECT_EQ(ticks, maxDateTime);
    // The out-argument is checked before the value.
    EXPECT_Y_ERROR(YDateTimeGetTicks(-1, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YDateTimeGetTicks(-1, &ticks), -10, L"dateTime is invalid", L"dateTime");

    YInt32 part = 0;
    // The out-arguments of this call are optional, so the instant itself is what gets refused.
    EXPECT_Y_ERROR(YDateTimeGetParts(maxDateTime + 1, &part, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr),
                   -10, L"dateTime is invalid", L"dateTime");
    EXPECT_Y_ERROR(YDateTimeGetHour(-1, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YDateTimeGetHour(-1, &part), -10, L"dateTime is invalid", L"dateTime");
}

TEST(YDateTime, DateAndTimeOfDaySplitTheDay)
{
    YDateTime dateTime = 0, midnight = 0, date = 0;
    ASSERT_EQ(YDateTimeCreate(2010, 9, 21, 12, 30, 45, 500, &dateTime), 0);
    ASSERT_EQ(YDateTimeCreateDate(2010, 9, 21, &midnight), 0);
    // The 1234 extra ticks are less than a millisecond. The date must drop them along with the
    // time, while the time of day must keep them.
    ASSERT_EQ(YDateTimeGetDate(dateTime + 1234, &date), 0);
    EXPECT_EQ(date, midnight);
    YTimeSpan timeOfDay = 0;
    ASSERT_EQ(YDateTimeGetTimeOfDay(dateTime + 1234, &timeOfDay), 0);
    // 12:30:45.5 is 45045.5 seconds, or 450455000000 ticks, plus the 1234 added above.
    EXPECT_EQ(timeOfDay, 450455001234);

    EXPECT_Y_ERROR(YDateTimeGetDate(-1, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YDateTimeGetDate(-1, &date), -10, L"dateTime is invalid", L"dateTime");
    EXPECT_Y_ERROR(YDateTimeGetTimeOfDay(maxDateTime + 1, &timeOfDay), -10, L"dateTime is invalid", L"dateTime");
}

} // namespace
