// The high-resolution counter that time-stamps frames (the monotonic clock in
// nanoseconds) and the conversion of counter ticks to microseconds.
#pragma once

#include "platform/clock.h"

#include <cstdint>

namespace capture {

constexpr int64_t performanceFrequency = platform::monotonicFrequency;

// Counter ticks now; 0 when the clock cannot be read.
int64_t performanceCounter();

// ticks × 1,000,000 / frequency, computed in 128 bits so that large counts do not wrap;
// results beyond 64 bits saturate. The frequency must be positive.
int64_t ticksToMicroseconds(int64_t ticks, int64_t frequency);

} // namespace capture
