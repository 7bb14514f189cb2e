// The counter behind the stopwatch, for the core's start-up and for tests.
#pragma once

namespace y::time {

// Chooses the time stamps of the stopwatch: the high-resolution monotonic counter, or
// the system clock in ticks when that counter cannot be read.
void useCounter(bool highResolution);

} // namespace y::time
