// The current date-time and conversions between universal and local time. Local
// time uses the offset that the time-zone database gives for that very instant, so a
// winter date converts with the winter offset even in summer.
#include "core/YDateTime.h"

#include "core/YCheck.h"
#include "core/YTimeInternal.h"
#include "platform/clock.h"

#include <initializer_list>

using namespace y::time;

namespace {

// Whole seconds since 1970-01-01 00:00:00 of a date-time, rounded down (also before 1970).
YInt64 unixSecondsOf(YDateTime dateTime)
{
    YInt64 ticks = dateTime - unixEpochTicks;
    YInt64 seconds = ticks / ticksPerSecond;
    return ticks % ticksPerSecond < 0 ? seconds - 1 : seconds;
}

// The offset that turns the local wall-clock time localSeconds into UTC. Both offsets
// around the instant are tried, the one before first: a local time that occurs twice
// (the clocks went back) reads as its first occurrence, and one that never occurred
// (the clocks went forward) reads with the offset before the change, which lands it
// after the change by the skipped amount.
int offsetForLocal(YInt64 localSeconds, YInt32* offsetSeconds)
{
    constexpr YInt64 secondsPerDay = 86400;
    YInt32 before = 0, after = 0;
    if (int error = platform::utcOffsetAt(localSeconds - secondsPerDay, &before)) return error;
    if (int error = platform::utcOffsetAt(localSeconds + secondsPerDay, &after)) return error;
    for (YInt32 candidate : {before, after}) {
        YInt32 actual = 0;
        if (int error = platform::utcOffsetAt(localSeconds - candidate, &actual)) return error;
        if (actual == candidate) {
            *offsetSeconds = candidate;
            return 0;
        }
    }
    *offsetSeconds = before;
    return 0;
}

// Checks a converted file time and turns it back into a date-time: before 1601 and
// past 9999 overflow.
YResult storeFileTime(YInt64 fileTime, YDateTime* pValue)
{
    if (fileTime < 0 || fileTime >= fileTimeEnd) return y::raise(Y_ERROR_OVERFLOW);
    *pValue = fileTime + fileTimeOriginTicks;
    return Y_OK;
}

enum class Direction { toLocal, toUniversal };

YResult convertZone(YDateTime dateTime, Direction direction, const YWChar* resultName, YDateTime* pResult)
{
    if (!YDateTimeIsValid(dateTime)) return y::raiseInvalid(L"dateTime");
    if (pResult == nullptr) return y::raiseNull(resultName);
    YInt64 fileTime = dateTime - fileTimeOriginTicks;
    if (fileTime < 0) return y::raise(Y_ERROR_OVERFLOW);
    YInt32 offset = 0;
    YInt64 seconds = unixSecondsOf(dateTime);
    if (direction == Direction::toLocal) {
        if (int error = platform::utcOffsetAt(seconds, &offset)) return y::raiseErrno(error, "localtime_r");
        return storeFileTime(fileTime + offset * ticksPerSecond, pResult);
    }
    if (int error = offsetForLocal(seconds, &offset)) return y::raiseErrno(error, "localtime_r");
    return storeFileTime(fileTime - offset * ticksPerSecond, pResult);
}

} // namespace

extern "C" {

YResult YDateTimeGetUtcNow(YDateTime* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    YInt64 seconds = 0;
    YInt32 nanoseconds = 0;
    if (int error = platform::realtimeNow(&seconds, &nanoseconds)) return y::raiseErrno(error, "clock_gettime");
    // Bounded before the multiplication so that no clock value can overflow it.
    constexpr YInt64 firstSecond = -unixEpochTicks / ticksPerSecond;
    constexpr YInt64 lastSecond = (maxDateTimeTicks - unixEpochTicks) / ticksPerSecond;
    if (seconds < firstSecond || seconds > lastSecond) return y::raise(Y_ERROR_OVERFLOW);
    YDateTime now = unixEpochTicks + seconds * ticksPerSecond + nanoseconds / 100;
    return storeFileTime(now - fileTimeOriginTicks, pValue);
}

YResult YDateTimeGetNow(YDateTime* pValue)
{
    YDateTime utcNow = 0;
    Y_RETURN_IF_FAILED(YDateTimeGetUtcNow(&utcNow));
    return YDateTimeToLocalTime(utcNow, pValue);
}

YResult YDateTimeGetToday(YDateTime* pValue)
{
    YDateTime now = 0;
    Y_RETURN_IF_FAILED(YDateTimeGetNow(&now));
    return YDateTimeGetDate(now, pValue);
}

YResult YDateTimeToLocalTime(YDateTime dateTime, YDateTime* pValue)
{
    return convertZone(dateTime, Direction::toLocal, L"pValue", pValue);
}

YResult YDateTimeToUniversalTime(YDateTime dateTime, YDateTime* pResult)
{
    return convertZone(dateTime, Direction::toUniversal, L"pResult", pResult);
}

} // extern "C"
