// The performance counter and the stopwatch object that measures on it.
#include "core/YStopwatch.h"

#include "core/YCheck.h"
#include "core/YDateTime.h"
#include "core/YObjectInternal.h"
#include "core/YStopwatchInternal.h"
#include "core/YTimeInternal.h"
#include "platform/clock.h"

using namespace y::time;

namespace {

// Measures elapsed time as the distance between two stamps of one process-wide counter, either the
// monotonic clock or the system clock. Starting takes a stamp, stopping adds the distance to a
// running total, and the elapsed-time getters include an unfinished run without ending it. Totals
// stay in raw counts and are scaled only when read, so the counter choice has to stay the same
// from a stopwatch's first start to its last reading. The counter and the instance fields are
// plain unsynchronised variables, so threads that share a stopwatch must serialise their calls.
struct YStopwatchInstance {
    YObject base;
    YInt64 elapsed; // counter counts of the finished runs
    YBool isRunning;
    YInt64 startTimestamp; // counter value when the current run began
};

struct CounterState {
    YBool isHighResolution;
    YInt64 frequency;   // counts per second
    YDouble tickFactor; // ticks per count
};

// The cast comes before the division because integer division would give 0 for a counter faster
// than the tick: 10,000,000 ticks over 1,000,000,000 counts must give 0.01.
constexpr CounterState highResolutionCounter{Y_TRUE, platform::monotonicFrequency,
                                             static_cast<YDouble>(ticksPerSecond) / platform::monotonicFrequency};
constexpr CounterState systemClockCounter{Y_FALSE, ticksPerSecond, 1.0};

// Constant-initialised to the monotonic counter, so that code which never ran the
// core's start-up (a camera module) still measures with a valid frequency.
constinit CounterState counter = highResolutionCounter;

// Counter counts measured so far, the current run included.
YResult elapsedCounts(const YStopwatchInstance* stopwatch, YInt64* counts)
{
    YInt64 total = stopwatch->elapsed;
    if (stopwatch->isRunning) {
        YInt64 now = 0;
        Y_RETURN_IF_FAILED(YStopwatchGetTimestamp(&now));
        // With 500 counts from finished runs, a start at 1000 and a reading of 1300, the total is
        // 800. Nothing is stored back, so repeated readings do not count the run twice.
        total += now - stopwatch->startTimestamp;
    }
    *counts = total;
    return Y_OK;
}

YResult elapsedTicks(const YStopwatchInstance* stopwatch, YInt64* ticks)
{
    YInt64 counts = 0;
    Y_RETURN_IF_FAILED(elapsedCounts(stopwatch, &counts));
    if (!counter.isHighResolution) {
        *ticks = counts;
        return Y_OK;
    }
    // Range-checked as a double before the truncating conversion.
    YDouble scaled = static_cast<YDouble>(counts) * counter.tickFactor;
    // The upper bound is 2^63, which a double holds exactly, unlike the largest YInt64. The
    // negated form also refuses NaN, and converting an out-of-range double would be undefined
    // behaviour.
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0)) return y::raise(Y_ERROR_OVERFLOW);
    *ticks = static_cast<YInt64>(scaled);
    return Y_OK;
}

YStopwatchInstance* stopwatchOf(HYStopwatch handle) { return y::instanceOf<YStopwatchInstance>(handle); }

} // namespace

Y_DEFINE_TYPE(YStopwatch, YObjectTypeDescriptor, Y_FALSE, YStopwatchInstance, YObjectFreeInstance, 0, nullptr,
              nullptr)

namespace y::time {

// Replaces the flag, frequency and factor together, since a factor from one counter would misscale
// the counts of the other.
void useCounter(bool highResolution) { counter = highResolution ? highResolutionCounter : systemClockCounter; }

} // namespace y::time

extern "C" {

void YStopwatchInitialize(void) { y::time::useCounter(platform::monotonicClockAvailable()); }

YBool YStopwatchIsHighResolution(void) { return counter.isHighResolution; }

YInt64 YStopwatchGetFrequency(void) { return counter.frequency; }

YResult YStopwatchGetTimestamp(YInt64* pValue)
{
    Y_CHECK_NOT_NULL(pValue);
    if (!counter.isHighResolution) return YDateTimeGetUtcNow(pValue);
    if (int error = platform::monotonicNow(pValue)) return y::raiseErrno(error, "clock_gettime");
    return Y_OK;
}

YResult YStopwatchCreate(HYStopwatch* pHStopwatch)
{
    Y_CHECK_NOT_NULL(pHStopwatch);
    return YObjectCreateInstance(YStopwatchTypeDescriptor(), pHStopwatch);
}

YResult YStopwatchStartNew(HYStopwatch* pHStopwatch)
{
    Y_RETURN_IF_FAILED(YStopwatchCreate(pHStopwatch));
    YResult result = YStopwatchStart(*pHStopwatch);
    // The object exists by now, so a failed start has to free it and clear the handle, or the
    // caller would keep a dangling one.
    if (result < 0) {
        YObjectFree(*pHStopwatch);
        *pHStopwatch = nullptr;
    }
    return result;
}

YResult YStopwatchReset(HYStopwatch hStopwatch)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    YStopwatchInstance* stopwatch = stopwatchOf(hStopwatch);
    stopwatch->elapsed = 0;
    // Resetting also stops: a run in progress is discarded, and measuring resumes only with
    // another start.
    stopwatch->isRunning = Y_FALSE;
    stopwatch->startTimestamp = 0;
    return Y_OK;
}

YResult YStopwatchStart(HYStopwatch hStopwatch)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    YStopwatchInstance* stopwatch = stopwatchOf(hStopwatch);
    // A second start must not move the start stamp, or the time since the first one would be lost.
    if (stopwatch->isRunning) return Y_OK;
    Y_RETURN_IF_FAILED(YStopwatchGetTimestamp(&stopwatch->startTimestamp));
    stopwatch->isRunning = Y_TRUE;
    return Y_OK;
}

YResult YStopwatchStop(HYStopwatch hStopwatch)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    YStopwatchInstance* stopwatch = stopwatchOf(hStopwatch);
    if (!stopwatch->isRunning) return Y_OK;
    YInt64 now = 0;
    // If the clock cannot be read, the stopwatch stays running with its total unchanged, so the
    // stop can be tried again.
    Y_RETURN_IF_FAILED(YStopwatchGetTimestamp(&now));
    stopwatch->elapsed += now - stopwatch->startTimestamp;
    stopwatch->isRunning = Y_FALSE;
    return Y_OK;
}

YResult YStopwatchGetElapsedTicks(HYStopwatch hStopwatch, YInt64* pValue)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    return elapsedCounts(stopwatchOf(hStopwatch), pValue);
}

YResult YStopwatchGetElapsed(HYStopwatch hStopwatch, YTimeSpan* pValue)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    return elapsedTicks(stopwatchOf(hStopwatch), pValue);
}

YResult YStopwatchGetElapsedMilliseconds(HYStopwatch hStopwatch, YInt64* pValue)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    YInt64 ticks = 0;
    // Goes through a local so that a failure leaves the caller's value alone. The division then
    // drops the fraction: 29,999 ticks of 100 ns give 2 ms.
    Y_RETURN_IF_FAILED(elapsedTicks(stopwatchOf(hStopwatch), &ticks));
    *pValue = ticks / ticksPerMillisecond;
    return Y_OK;
}

YResult YStopwatchIsRunning(HYStopwatch hStopwatch, YBool* pValue)
{
    Y_CHECK_HANDLE(hStopwatch, YStopwatchTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = stopwatchOf(hStopwatch)->isRunning;
    return Y_OK;
}

} // extern "C"
