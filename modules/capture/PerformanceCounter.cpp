/*
 * Reads the monotonic clock and converts tick counts to microseconds, with no state of its own.
 */
#include "modules/capture/PerformanceCounter.h"

#include <limits>

namespace capture {

int64_t performanceCounter()
{
    int64_t now = 0;
    return platform::monotonicNow(&now) == 0 ? now : 0;
}

int64_t ticksToMicroseconds(int64_t ticks, int64_t frequency)
{
    // Division drops the fraction toward zero: 1,999 ticks at 1,000,000,000 per second give 1
    // microsecond.
    __int128 microseconds = static_cast<__int128>(ticks) * 1000000 / frequency;
    if (microseconds > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (microseconds < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(microseconds);
}

} // namespace capture
