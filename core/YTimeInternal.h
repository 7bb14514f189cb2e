// Tick arithmetic shared by the time span, date-time and stopwatch code.
#pragma once

#include "core/YTypes.h"

namespace y::time {

constexpr YInt64 ticksPerMillisecond = 10000;
constexpr YInt64 ticksPerSecond = 10000000;
constexpr YInt64 ticksPerMinute = 600000000;
constexpr YInt64 ticksPerHour = 36000000000;
constexpr YInt64 ticksPerDay = 864000000000;

// The longest time span in whole milliseconds, either sign.
constexpr YInt64 maxSpanMilliseconds = 922337203685477;

// The last tick of 9999-12-31.
constexpr YInt64 maxDateTimeTicks = 3155378975999999999;

// File times count ticks from 1601-01-01 00:00:00; the first file time past the
// last date-time is the end of their usable range.
constexpr YInt64 fileTimeOriginTicks = 504911232000000000;
constexpr YInt64 fileTimeEnd = maxDateTimeTicks + 1 - fileTimeOriginTicks;

// 1970-01-01 00:00:00, the origin of the system clocks, in date-time ticks.
constexpr YInt64 unixEpochTicks = 621355968000000000;

} // namespace y::time
