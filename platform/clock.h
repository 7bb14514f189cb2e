// The system clocks under the core's time functions: the monotonic clock that drives
// the stopwatch, the real-time clock, and the local time zone's offset from UTC at a
// given instant (from the time-zone database, so past and future daylight-saving
// rules apply, not just today's).
//
// Each call returns 0 on success or the errno value of the failing system call.
#pragma once

#include <cstdint>

namespace platform {

// Counts of the monotonic clock run at this rate (nanoseconds).
constexpr int64_t monotonicFrequency = 1000000000;

// True when the monotonic clock can be read.
bool monotonicClockAvailable();

// The monotonic clock in nanoseconds.
int monotonicNow(int64_t* nanoseconds);

// Milliseconds of the monotonic clock, wrapping at 2^32: a tick count that any copy of
// this library in the process reads alike, so that one side can time what another
// began. Differences of two readings are taken in 32-bit unsigned arithmetic. 0 when
// the clock cannot be read.
uint32_t tickCount();

// The real-time clock: seconds since 1970-01-01 00:00:00 UTC and the nanoseconds
// within that second (0 to 999999999).
int realtimeNow(int64_t* seconds, int32_t* nanoseconds);

// Seconds that local time is ahead of UTC at the instant utcSeconds (seconds since
// 1970-01-01 00:00:00 UTC), in the process's time zone.
int utcOffsetAt(int64_t utcSeconds, int32_t* offsetSeconds);

} // namespace platform
