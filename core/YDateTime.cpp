// Date-times: validity, construction from calendar parts and splitting into parts.
#include "core/YDateTime.h"

#include "core/YCheck.h"
#include "core/YTimeInternal.h"

using namespace y::time;

namespace {

// Days before each month; the last entry is the year's length.
constexpr YInt32 daysToMonthCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// From the entry after January onwards, each value is one higher than in the common table, for 29
// February.
constexpr YInt32 daysToMonthLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// Century years need the 400 rule: 1900 is a common year, 2000 a leap year.
bool isLeap(YInt32 year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

const YInt32* daysToMonth(bool leap) { return leap ? daysToMonthLeap : daysToMonthCommon; }

bool yearInRange(YInt32 year) { return year >= 1 && year <= 9999; }
bool monthInRange(YInt32 month) { return month >= 1 && month <= 12; }

// Callers have checked the year and the month.
YInt32 daysIn(YInt32 year, YInt32 month)
{
    // Neighbouring entries differ by the month's length: February of a leap year gives 60 - 31 =
    // 29.
    const YInt32* table = daysToMonth(isLeap(year));
    return table[month] - table[month - 1];
}

// Year and month must be checked before this, since daysIn uses the month as a table index.
bool dayInRange(YInt32 year, YInt32 month, YInt32 day) { return day >= 1 && day <= daysIn(year, month); }

// Compared as unsigned, so a value that is negative as a signed number is invalid too.
bool isValid(YDateTime dateTime) { return static_cast<YUInt64>(dateTime) <= static_cast<YUInt64>(maxDateTimeTicks); }

// Expects parts that are already checked. Whole days are counted first, then widened step by step
// to hours, minutes, seconds and ticks.
YDateTime fromParts(YInt32 year, YInt32 month, YInt32 day, YInt32 hour, YInt32 minute, YInt32 second,
                    YInt32 millisecond)
{
    // Counts the full years before this one. It is 64-bit so that the tick arithmetic below does
    // not overflow 32 bits.
    YInt64 y = year - 1;
    // For 2000-03-01, y is 1999: 729635 + 499 - 19 + 4 = 730119 days before the year, plus 60 for
    // January and February, gives 730179.
    YInt64 days = y * 365 + y / 4 - y / 100 + y / 400 + daysToMonth(isLeap(year))[month - 1] + day - 1;
    return (((days * 24 + hour) * 60 + minute) * 60 + second) * ticksPerSecond + millisecond * ticksPerMillisecond;
}

struct DateParts {
    // The day of year, month and day count from 1, the day of week from 0 for Sunday.
    YInt32 year, dayOfYear, month, day, dayOfWeek;
};

// Splits whole days since 0001-01-01 into the calendar date by 400-, 100-, 4- and
// 1-year cycles.
DateParts dateOf(YInt64 ticks)
{
    // The largest valid date-time is day 3652058, so the cast fits.
    auto n = static_cast<YInt32>(ticks / ticksPerDay);
    DateParts parts{};
    // Day 0 is a Monday, hence the 1 added. Day 730179 gives 730180 % 7 = 3, a Wednesday.
    parts.dayOfWeek = (n + 1) % 7;
    YInt32 q400 = n / 146097;
    n %= 146097;
    YInt32 q100 = n / 36524;
    // The fourth century of the cycle is one day longer: 2000-12-31 leaves n = 146096, and 146096
    // / 36524 is 4.
    if (q100 == 4) q100 = 3; // the last day of a 400-year cycle
    n -= q100 * 36524;
    YInt32 q4 = n / 1461;
    n %= 1461;
    YInt32 q1 = n / 365;
    // Day 1460 of a 4-year cycle divides to 4. Left so, 31 December would count as day 1 of the
    // following year.
    if (q1 == 4) q1 = 3; // the last day of a leap year
    parts.year = q400 * 400 + q100 * 100 + q4 * 4 + q1 + 1;
    n -= q1 * 365;
    parts.dayOfYear = n + 1;
    // The fourth year of a 4-year cycle is a leap year, except when it closes a century (q4 is 24)
    // that is not the last of its 400 years.
    const YInt32* table = daysToMonth(q1 == 3 && (q4 != 24 || q100 == 3));
    // A low first guess that shortens the search. Day 60 of a leap year starts at 0 and steps to
    // 3, as 60 is not below table[2] = 60 but is below table[3] = 91: 1 March. The last table
    // entry exceeds any n, which ends the loop.
    YInt32 m = n / 64; // never past the wanted month
    while (n >= table[m]) ++m;
    parts.month = m;
    parts.day = n - table[m - 1] + 1;
    return parts;
}

// The order of the out-arguments of YDateTimeGetParts.
enum PartIndex {
    yearPart, dayOfYearPart, monthPart, dayPart, dayOfWeekPart, hourPart, minutePart, secondPart,
    // Kept last so that it equals the number of parts and sizes the array in getOnePart.
    millisecondPart, partCount
};

// Reads a single part by calling YDateTimeGetParts with every other out-argument null.
YResult getOnePart(YDateTime dateTime, PartIndex index, YInt32* pValue)
{
    // Needed here because YDateTimeGetParts takes null as "not wanted" and would report success
    // without storing anything.
    Y_CHECK_NOT_NULL(pValue);
    YInt32* wanted[partCount] = {};
    wanted[index] = pValue;
    return YDateTimeGetParts(dateTime, wanted[yearPart], wanted[dayOfYearPart], wanted[monthPart], wanted[dayPart],
                             wanted[dayOfWeekPart], wanted[hourPart], wanted[minutePart], wanted[secondPart],
                             wanted[millisecondPart]);
}

} // namespace

extern "C" {

YResult YDateTimeIsLeapYear(YInt32 year, YBool* pValue)
{
    // The range is tested before the pointer, so a bad year is the error reported when both are
    // wrong.
    if (!yearInRange(year)) return y::raiseOutOfRange(L"year");
    Y_CHECK_NOT_NULL(pValue);
    *pValue = isLeap(year) ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YDateTimeGetDaysInMonth(YInt32 year, YInt32 month, YInt32* pValue)
{
    if (!yearInRange(year)) return y::raiseOutOfRange(L"year");
    if (!monthInRange(month)) return y::raiseOutOfRange(L"month");
    Y_CHECK_NOT_NULL(pValue);
    *pValue = daysIn(year, month);
    return Y_OK;
}

YBool YDateTimeIsValid(YDateTime dateTime) { return isValid(dateTime) ? Y_TRUE : Y_FALSE; }

YBool YDateTimeIsValidDate(YInt32 year, YInt32 month, YInt32 day)
{
    // The order matters: dayInRange runs once year and month have passed, since month 13 would
    // index past the table's end.
    return yearInRange(year) && monthInRange(month) && dayInRange(year, month, day) ? Y_TRUE : Y_FALSE;
}

YBool YDateTimeIsValidDateTime(YInt32 year, YInt32 month, YInt32 day, YInt32 hour, YInt32 minute, YInt32 second,
                               YInt32 millisecond)
{
    // Second 60 is refused, so a leap second cannot be expressed.
    return YDateTimeIsValidDate(year, month, day) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                   second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999
               ? Y_TRUE
               : Y_FALSE;
}

YResult YDateTimeFromTicks(YInt64 ticks, YDateTime* pDateTime)
{
    if (!isValid(ticks)) return y::raiseOutOfRange(L"ticks");
    Y_CHECK_NOT_NULL(pDateTime);
    *pDateTime = ticks;
    return Y_OK;
}

YResult YDateTimeCreate(YInt32 year, YInt32 month, YInt32 day, YInt32 hour, YInt32 minute, YInt32 second,
                        YInt32 millisecond, YDateTime* pDateTime)
{
    // Tested from the largest part to the smallest, so the error names the first bad one. The day
    // test relies on the year and month tests before it.
    if (!yearInRange(year)) return y::raiseOutOfRange(L"year");
    if (!monthInRange(month)) return y::raiseOutOfRange(L"month");
    if (!dayInRange(year, month, day)) return y::raiseOutOfRange(L"day");
    if (hour < 0 || hour > 23) return y::raiseOutOfRange(L"hour");
    if (minute < 0 || minute > 59) return y::raiseOutOfRange(L"minute");
    if (second < 0 || second > 59) return y::raiseOutOfRange(L"second");
    if (millisecond < 0 || millisecond > 999) return y::raiseOutOfRange(L"millisecond");
    Y_CHECK_NOT_NULL(pDateTime);
    *pDateTime = fromParts(year, month, day, hour, minute, second, millisecond);
    return Y_OK;
}

YResult YDateTimeCreateDate(YInt32 year, YInt32 month, YInt32 day, YDateTime* pDateTime)
{
    return YDateTimeCreate(year, month, day, 0, 0, 0, 0, pDateTime);
}

YResult YDateTimeGetTicks(YDateTime dateTime, YInt64* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    // A YDateTime is a plain integer and can hold any value, so it is checked again on use.
    if (!isValid(dateTime)) return y::raiseInvalid(L"dateTime");
    *pValue = dateTime;
    return Y_OK;
}

YResult YDateTimeGetParts(YDateTime dateTime, YInt32* pYear, YInt32* pDayOfYear, YInt32* pMonth, YInt32* pDay,
                          YInt32* pDayOfWeek, YInt32* pHour, YInt32* pMinute, YInt32* pSecond,
                          YInt32* pMillisecond)
{
    if (!isValid(dateTime)) return y::raiseInvalid(L"dateTime");
    // The calendar split is skipped when just time parts are wanted.
    if (pYear != nullptr || pDayOfYear != nullptr || pMonth != nullptr || pDay != nullptr || pDayOfWeek != nullptr) {
        DateParts date = dateOf(dateTime);
        if (pYear != nullptr) *pYear = date.year;
        if (pDayOfYear != nullptr) *pDayOfYear = date.dayOfYear;
        if (pMonth != nullptr) *pMonth = date.month;
        if (pDay != nullptr) *pDay = date.day;
        if (pDayOfWeek != nullptr) *pDayOfWeek = date.dayOfWeek;
    }
    // Ticks below a millisecond are dropped, not rounded, so the last tick of a day still reads
    // 23:59:59.999.
    YInt64 totalMilliseconds = dateTime / ticksPerMillisecond;
    if (pMillisecond != nullptr) *pMillisecond = static_cast<YInt32>(totalMilliseconds % 1000);
    YInt64 totalSeconds = totalMilliseconds / 1000;
    if (pSecond != nullptr) *pSecond = static_cast<YInt32>(totalSeconds % 60);
    if (pMinute != nullptr) *pMinute = static_cast<YInt32>(totalSeconds / 60 % 60);
    // Tick 0 is a midnight, so the remainder of whole hours by 24 is the hour of the day.
    if (pHour != nullptr) *pHour = static_cast<YInt32>(totalSeconds / 3600 % 24);
    return Y_OK;
}

YResult YDateTimeGetYear(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, yearPart, pValue);
}

YResult YDateTimeGetDayOfYear(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, dayOfYearPart, pValue);
}

YResult YDateTimeGetMonth(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, monthPart, pValue);
}

YResult YDateTimeGetDay(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, dayPart, pValue);
}

YResult YDateTimeGetDayOfWeek(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, dayOfWeekPart, pValue);
}

YResult YDateTimeGetHour(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, hourPart, pValue);
}

YResult YDateTimeGetMinute(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, minutePart, pValue);
}

YResult YDateTimeGetSecond(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, secondPart, pValue);
}

YResult YDateTimeGetMillisecond(YDateTime dateTime, YInt32* pValue)
{
    return getOnePart(dateTime, millisecondPart, pValue);
}


// Rounds down to midnight. A day and a half, 1296000000000 ticks, gives 864000000000.
YResult YDateTimeGetDate(YDateTime dateTime, YDateTime* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    if (!isValid(dateTime)) return y::raiseInvalid(L"dateTime");
    *pValue = dateTime - dateTime % ticksPerDay;
    return Y_OK;
}

// The remainder that YDateTimeGetDate cuts off, from 0 to one tick less than a day; the two
// results add up to the original value.
YResult YDateTimeGetTimeOfDay(YDateTime dateTime, YTimeSpan* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    if (!isValid(dateTime)) return y::raiseInvalid(L"dateTime");
    *pValue = dateTime % ticksPerDay;
    return Y_OK;
}

} // extern "C"
