/* Date-times: calendar instants counted in ticks of 100 ns from 0001-01-01 00:00:00
 * in the proleptic Gregorian calendar. A date-time carries no time zone; whether it
 * holds universal or local time is the caller's knowledge. */
#ifndef VIGILUX_CORE_YDATETIME_H
#define VIGILUX_CORE_YDATETIME_H

#include "core/YTimeSpan.h"
#include "core/YTypes.h"

/* Valid values run from 0 to 3155378975999999999 (9999-12-31 23:59:59.9999999). */
typedef YInt64 YDateTime;

Y_BEGIN_C_DECLS

YResult YDateTimeIsLeapYear(YInt32 year, YBool* pValue);
YResult YDateTimeGetDaysInMonth(YInt32 year, YInt32 month, YInt32* pValue);
YBool YDateTimeIsValid(YDateTime dateTime);
YBool YDateTimeIsValidDate(YInt32 year, YInt32 month, YInt32 day);
YBool YDateTimeIsValidDateTime(YInt32 year, YInt32 month, YInt32 day, YInt32 hour, YInt32 minute, YInt32 second,
                               YInt32 millisecond);

YResult YDateTimeFromTicks(YInt64 ticks, YDateTime* pDateTime);
YResult YDateTimeCreate(YInt32 year, YInt32 month, YInt32 day, YInt32 hour, YInt32 minute, YInt32 second,
                        YInt32 millisecond, YDateTime* pDateTime);
YResult YDateTimeCreateDate(YInt32 year, YInt32 month, YInt32 day, YDateTime* pDateTime);
YResult YDateTimeGetTicks(YDateTime dateTime, YInt64* pValue);

/* Day of year counts from 1; day of week from 0 (Sunday) to 6 (Saturday). Any of the
 * out-arguments may be NULL. */
YResult YDateTimeGetParts(YDateTime dateTime, YInt32* pYear, YInt32* pDayOfYear, YInt32* pMonth, YInt32* pDay,
                          YInt32* pDayOfWeek, YInt32* pHour, YInt32* pMinute, YInt32* pSecond,
                          YInt32* pMillisecond);
YResult YDateTimeGetYear(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetDayOfYear(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetMonth(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetDay(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetDayOfWeek(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetHour(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetMinute(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetSecond(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetMillisecond(YDateTime dateTime, YInt32* pValue);
YResult YDateTimeGetDate(YDateTime dateTime, YDateTime* pValue);
YResult YDateTimeGetTimeOfDay(YDateTime dateTime, YTimeSpan* pValue);

/* The clock, and conversions between universal and local time with the offset that
 * the local time zone applies at that instant. */
YResult YDateTimeGetUtcNow(YDateTime* pValue);
YResult YDateTimeGetNow(YDateTime* pValue);
YResult YDateTimeGetToday(YDateTime* pValue);
YResult YDateTimeToLocalTime(YDateTime dateTime, YDateTime* pValue);
YResult YDateTimeToUniversalTime(YDateTime dateTime, YDateTime* pResult);

Y_END_C_DECLS

#endif
