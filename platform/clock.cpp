/*
 * Wraps the POSIX clock and time-zone calls, writing results only on success. tickCount is built
 * on monotonicNow.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

bool monotonicClockAvailable()
{
    timespec resolution{};
    return clock_getres(CLOCK_MONOTONIC, &resolution) == 0;
}

int monotonicNow(int64_t* nanoseconds)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return errno;
    *nanoseconds = static_cast<int64_t>(now.tv_sec) * monotonicFrequency + now.tv_nsec;
    return 0;
}

uint32_t tickCount()
{
    int64_t nanoseconds = 0;
    if (monotonicNow(&nanoseconds) != 0) return 0;
    // The cast keeps the low 32 bits: 4294967297 ms reads as 1.
    return static_cast<uint32_t>(nanoseconds / 1000000);
}

int realtimeNow(int64_t* seconds, int32_t* nanoseconds)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return errno;
    *seconds = now.tv_sec;
    *nanoseconds = static_cast<int32_t>(now.tv_nsec);
    return 0;
}

int utcOffsetAt(int64_t utcSeconds, int32_t* offsetSeconds)
{
    time_t instant = static_cast<time_t>(utcSeconds);
    // Catches an instant that a narrower time_t would cut off.
    if (static_cast<int64_t>(instant) != utcSeconds) return EOVERFLOW;
    tm local{};
    // Cleared first, so a null result without an error code reports EOVERFLOW instead of a stale
    // errno.
    errno = 0;
    if (localtime_r(&instant, &local) == nullptr) return errno != 0 ? errno : EOVERFLOW;
    *offsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
    return 0;
}

} // namespace platform
